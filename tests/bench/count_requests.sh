#!/usr/bin/env bash
# Counts the requests that the program's quiet removal and each floor make to the
# wineserver per item, by request name. Not part of ./test.sh; unlike the times of
# ./bench.sh, the counts do not depend on the machine's load.
# Usage: tests/bench/count_requests.sh [WIN64-BUILD]   (build/win64 by default)
# Each kind removes four small layouts of tests/bench/bench_layout.h under Wine, in a
# throwaway prefix with its own wineserver, which traces every request (what
# WINEDEBUG=+server has a wineserver started by wine do) and is ended after the run:
#   A  20 files in 3 directories, 20 registry keys     B  the 3 directories, 20 keys
#   C  the 20 keys (10 of HKCU, 10 of HKLM)            D  nothing
# The harness marks the removal with two named events and is itself left out; what the
# start of a process costs is the same in all four and drops out of the differences:
# per file (A-B)/20, per directory (B-C)/3, per key (C-D)/20 (with what the first key
# of a run looks up once).
# RZ_WINE_TEMPLATE names a Wine template to clone (tests/wine/make-template.sh); without
# it one is made in the work folder. RZ_COUNT_KIND is the program's build for the floors'
# registry view (pe32plus; the PE32 does not run where the kernel refuses 32-bit code).
# RZ_COUNT_KINDS picks the kinds (bare checked program by default; "user" is the program
# removing a per-user install of the harness's account, started with its limited token).
set -euo pipefail
shopt -s dotglob nullglob
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/tests/wine/wine-env.sh"

# Inside the root: a private display and a wineserver of its own that traces to TRACE,
# one harness run, then both stopped.
if [ "${1:-}" = "--inside" ]; then
  trace=$2; shift 2
  start_xvfb || exit 2
  trap stop_all EXIT
  "$WINESERVER" -f -d1 2>"$trace" &
  wineserver_pid=$!
  wait_for_wineserver || exit 2
  cd "$WINEPREFIX/drive_c/stage"
  timeout --kill-after=5 600 "$WINE" 'C:\stage\bench_removal.exe' "$@"
  exit $?
fi

win64=$(realpath "${1:-$root/build/win64}")
use_wine_root
work=$(mktemp -d "${TMPDIR:-/tmp}/rz-count.XXXXXX")
trap 'rm -rf "$work"' EXIT
template=${RZ_WINE_TEMPLATE:+$(realpath "$RZ_WINE_TEMPLATE")}
if [ -z "$template" ]; then
  template=$work/template
  echo "count_requests.sh: making a Wine template" >&2
  "$root/tests/wine/make-template.sh" "$template" >&2
fi
stage=("$win64/reruzove.exe" "$win64/tests/win/spawn.exe" "$win64/tests/bench/bench_floor.exe"
       "$win64/tests/bench/bench_removal.exe")
for f in "${stage[@]}"; do [ -f "$f" ] || { echo "count_requests.sh: no $f" >&2; exit 2; }; done
export RZ_PROGRAM_KIND=${RZ_COUNT_KIND:-pe32plus}


kinds=(${RZ_COUNT_KINDS:-bare checked program})
shapes=(A:20:3:0:20 B:0:3:0:20 C:0:0:0:20 D:0:0:0:0)
for kind in "${kinds[@]}"; do
  for entry in "${shapes[@]}"; do
    name=${entry%%:*} shape=${entry#*:}
    export WINEPREFIX=$work/prefix
    rm -rf "$WINEPREFIX"
    clone_prefix "$template"
    mkdir -p "$WINEPREFIX/drive_c/stage"
    cp "${stage[@]}" "$WINEPREFIX/drive_c/stage/"
    echo "count_requests.sh: $kind on $name ($shape)" >&2
    in_root "$work" -- "$0" --inside "$work/$kind-$name.trace" count "$kind" "$shape" >&2 ||
      { echo "count_requests.sh: the $kind run on $name failed" >&2; exit 1; }
  done
done
rm -rf "$work/prefix"
[ -z "${RZ_COUNT_KEEP:-}" ] || cp "$work"/*.trace "$RZ_COUNT_KEEP"/
python3 "$root/tests/bench/count_table.py" "$work" "${kinds[@]}"
