#!/usr/bin/env bash
# Runs one Windows executable under Wine 10 in the private root (wine-env.sh), in a
# throwaway prefix cloned from the template, with its own Xvfb display and wineserver,
# under a time bound; passes its exit code on.
# Usage: run.sh TEMPLATE SECONDS [--kind pe32|pe32plus]
#               [--probe32 PROBE [--emulated RESULTS NAME]] [--stage FILE]...
#               [--link LINK=TARGET]... [--foreign PATH]... EXE [ARGS...]
# Staged files and EXE are copied to C:\stage\ and EXE is started from there. --kind
# names the build of the program staged as reruzove.exe, for the test kit
# (RZ_PROGRAM_KIND), which sets up registry keys in the view that build sees. Each --link
# makes a symbolic link at C:\LINK (given with "/") to TARGET, relative to the link's
# folder: Wine follows it as Windows follows a junction or a link, and no Windows call
# under Wine makes one (CreateSymbolicLinkW does nothing, FSCTL_SET_REPARSE_POINT is not
# supported), so the tests of what a link does get theirs from here. Each --foreign
# makes a file at C:\PATH that belongs to another account (make_foreign). With
# --probe32 a staged file is a PE32 that EXE starts: where PROBE finds that this kernel
# runs no 32-bit code, the run ends with 77 (skipped) before Wine starts. With --emulated
# it instead reports the run of suite NAME that emu-session.sh made in the emulated
# machine (in RESULTS): its output and exit code, or 77 and the reason it did not run.
set -uo pipefail
template=$1; seconds=$2; shift 2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/wine-env.sh"

if [ "${1:-}" = "--kind" ]; then export RZ_PROGRAM_KIND=$2; shift 2; fi
# --locale NAME: the Unix locale the run starts in, whose language Wine 10 takes for every
# process's display language (the environment a process gives its child does not change it).
# Set inside the root (inner.sh), which has every locale.
if [ "${1:-}" = "--locale" ]; then export RZ_LOCALE=$2; shift 2; fi
probe=()
if [ "${1:-}" = "--probe32" ]; then probe=(--probe32 "$2"); shift 2; fi
if [ "${1:-}" = "--emulated" ]; then
  results=$2; name=$3; shift 3
  mode=$(cat "$results/mode" 2>/dev/null) ||
    { echo "run.sh: emu-session.sh left no $results/mode" >&2; exit 2; }
  case "$mode" in
    native) ;;
    emulated)
      if [ -f "$results/$name.none" ]; then
        echo "run.sh: PE32 run skipped: this kernel runs no 32-bit code, and $name does not run" \
          "in the emulated machine: $(cat "$results/$name.none")"
        exit 77
      fi
      [ -f "$results/$name.rc" ] ||
        { echo "run.sh: the emulated machine left no result of $name" >&2; exit 2; }
      cat "$results/$name.out"
      rc=$(cat "$results/$name.rc")
      echo "run.sh: this PE32 run ran in the emulated machine" \
        "($(cat "$results/$name.seconds" 2>/dev/null || echo '?') s there), exit code $rc"
      exit "$rc" ;;
    *) echo "run.sh: the PE32 did not run in the emulated machine either: ${mode#none: }" ;;
  esac
fi
stage=()
while [ "${1:-}" = "--stage" ]; do stage+=("$2"); shift 2; done
links=()
while [ "${1:-}" = "--link" ]; do links+=("$2"); shift 2; done
foreign=()
while [ "${1:-}" = "--foreign" ]; do foreign+=("$2"); shift 2; done
exe=$1; shift

[ -d "$template/drive_c" ] || { echo "no Wine template at $template" >&2; exit 2; }
use_wine_root || exit 2
shopt -s dotglob nullglob
work=$(mktemp -d "${TMPDIR:-/tmp}/reruzove-wine.XXXXXX")
trap 'rm -rf "$work"' EXIT
export WINEPREFIX="$work/prefix"
clone_prefix "$template"
mkdir -p "$WINEPREFIX/drive_c/stage"
for f in "${stage[@]}" "$exe"; do cp "$f" "$WINEPREFIX/drive_c/stage/"; done
for l in "${links[@]}"; do
  mkdir -p "$(dirname "$WINEPREFIX/drive_c/${l%%=*}")"
  ln -s "${l#*=}" "$WINEPREFIX/drive_c/${l%%=*}" || exit 2
done
for f in "${foreign[@]}"; do make_foreign "$WINEPREFIX" "$f" || exit 2; done
if [ ${#probe[@]} -gt 0 ]; then
  cp "${probe[1]}" "$work/probe32" || exit 2
  probe[1]=$work/probe32
fi

# Start in C:\stage: the host's working directory has no drive letter in the prefix.
in_root "$work" -- "$here/inner.sh" "${probe[@]}" --cd "$WINEPREFIX/drive_c/stage" -- \
  timeout --kill-after=5 "$seconds" "$WINE" "C:\\stage\\$(basename "$exe")" "$@"
rc=$?
[ $rc -eq 124 ] && echo "run.sh: $(basename "$exe") did not finish within ${seconds}s" >&2
exit $rc
