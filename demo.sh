#!/usr/bin/env bash
# The program's main job, shown under Wine: installs what is missing, builds, lays out
# a sample application in a throwaway Wine prefix, starts its registered UninstallString
# as Add/Remove Programs does and shows what was removed and what is left.
#
# Usage: ./demo.sh [--interactive] [--quiet] [--per-user] [--out DIR]
#   (default)           headless on a private display: the demo answers Yes and presses
#                       OK itself and saves a picture of each stage in DIR
#   --interactive       on your display (DISPLAY must be set): you answer and press OK
#   --quiet             run the registered QuietUninstallString as a deployment tool
#                       does, and show its exit code and its log
#   --per-user          the sample installed for this user alone (%LOCALAPPDATA%\Programs,
#                       its entry and settings under HKCU, the user's Start menu, a
#                       per-user scope record naming this account), removed unelevated:
#                       shows that neither the launcher nor its copy is elevated and
#                       that everything listed went; pictures named demo-per-user-*
#   --out DIR           where the pictures go (default build/demo)
# RZ_DEMO_WIN32, RZ_DEMO_WIN64 and RZ_DEMO_HOST name other build folders to use as they
# are, without installing or building. The demo shows the shipped PE32 where this kernel
# runs 32-bit code, and the PE32+ where it does not.
# Wine runs inside the private root of tests/wine/wine-root.sh; the pictures are taken on
# this machine, through the display's abstract socket.
set -euo pipefail
cd "$(dirname "$0")"

if [ "${1:-}" = "--inside-run" ]; then
  # Inside the root, with the display and wineserver of tests/wine/inner.sh, in C:\demo:
  # the uninstall on a virtual desktop, so that Wine draws the window captions without a
  # window manager; then, when the host says so, the report of what is left. The desktop
  # is the prefix's default rather than explorer's /desktop: a console program that
  # explorer starts gets a console window of its own on the desktop under Wine 10.
  shift
  . tests/wine/wine-env.sh
  "$WINE" reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Demo /f >/dev/null 2>&1
  "$WINE" reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Demo /d 1024x768 /f >/dev/null 2>&1
  "$WINE" 'C:\demo\demo_driver.exe' run "$@" 2>>"$RZ_DEMO_WORK/wine.log" &
  wait_for 3600 test -f "$RZ_DEMO_WORK/report-go" || exit 1
  [ "$(cat "$RZ_DEMO_WORK/report-go")" = report ] || exit 0
  exec "$WINE" 'C:\demo\demo_driver.exe' report 2>>"$RZ_DEMO_WORK/wine.log"
fi

interactive=0
quiet=0
per_user=0
out=build/demo
while [ $# -gt 0 ]; do
  case "$1" in
    --interactive) interactive=1 ;;
    --quiet) quiet=1 ;;
    --out) [ $# -ge 2 ] || { echo "demo: --out needs a folder" >&2; exit 2; }; out=$2; shift ;;
    --per-user) per_user=1 ;;
    -h|--help) sed -n '2,20p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "demo: unknown option $1 (try --help)" >&2; exit 2 ;;
  esac
  shift
done
if [ $interactive -eq 1 ] && [ -z "${DISPLAY:-}" ]; then
  echo "demo: --interactive needs a display, and DISPLAY is not set" >&2
  exit 2
fi

started=$SECONDS
say() { printf '\n== %s\n' "$*"; }
die() { echo "demo: FAILED: $*" >&2; exit 1; }

win64=${RZ_DEMO_WIN64:-build/win64}
host=${RZ_DEMO_HOST:-build/host}
if [ -z "${RZ_DEMO_WIN64:-}${RZ_DEMO_HOST:-}" ]; then
  say "Installing what is missing and building"
  tools/setup.sh
  tools/build.sh
fi
win32=${RZ_DEMO_WIN32:-build/win32}
# The PE32 is what users get; it runs under WoW64 only where this kernel runs 32-bit code.
if "$host/tests/wine/rz_probe32"; then
  program=$win32/reruzove.exe
  export RZ_PROGRAM_KIND=pe32
  echo "demo: showing the shipped PE32, $program, under WoW64"
else
  program=$win64/reruzove.exe
  export RZ_PROGRAM_KIND=pe32plus
  echo "demo: this kernel runs no 32-bit code, so no PE32 can start: showing the PE32+, $program"
fi
driver=$win64/tools/demo/demo_driver.exe
info_tool=$host/tools/uninstall-info/uninstall-info
for f in "$program" "$driver" "$info_tool"; do
  [ -x "$f" ] || die "$f was not built"
done

. tests/wine/wine-env.sh
use_wine_root || die "no Wine root"
work=$(mktemp -d "${TMPDIR:-/tmp}/reruzove-demo.XXXXXX")
export RZ_DEMO_WORK=$work
session=
trap end_session EXIT
trap 'exit 130' INT TERM

say "Making a throwaway Wine prefix"
tests/wine/make-template.sh "$work/prefix" >"$work/template.log" 2>&1 ||
  { cat "$work/template.log" >&2; die "could not make a Wine prefix"; }
export WINEPREFIX="$work/prefix"
# Nothing in the prefix may write menu entries or associations.
export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winemenubuilder.exe="
# Wine searches the prefix's Fonts folder but not the folder where Debian puts Wine's own
# fonts: copied there, the dialogs get the font they ask for and the caption buttons
# their glyphs.
cp "$RZ_ROOT"/usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null ||
  echo "demo: Wine's fonts are missing from the Wine root; the pictures use stand-in fonts"
hand=$WINEPREFIX/drive_c/demo   # C:\demo: the driver and the hand-over files
mkdir -p "$hand/shots"
cp "$program" "$driver" "$hand/"
mkdir -p "$out"
# The per-user run's pictures keep their own names beside the per-machine run's.
shot_prefix=demo-
layout_option=
if [ $per_user -eq 1 ]; then shot_prefix=demo-per-user-; layout_option=--per-user; fi
rm -f "$out/$shot_prefix"*.png

# Each Windows step runs in the root with its own display and wineserver, in C:\demo: the
# host's working directory has no drive letter. Interactive, on the user's display, whose
# socket and authority file are let in.
session_binds=("$work")
session_options=()
if [ $interactive -eq 1 ]; then
  session_options=(--no-xvfb)
  [ -d /tmp/.X11-unix ] && session_binds+=(/tmp/.X11-unix)
  export XAUTHORITY=${XAUTHORITY:-$HOME/.Xauthority}
  [ -f "$XAUTHORITY" ] && session_binds+=("$XAUTHORITY")
fi
session() {
  in_root "${session_binds[@]}" -- tests/wine/inner.sh "${session_options[@]}" \
    --display-file "$work/display" --cd "$hand" -- "$@"
}
driver_step() { session "$WINE" 'C:\demo\demo_driver.exe' "$@" 2>>"$work/wine.log"; }

say "Installing the sample application"
driver_step layout $layout_option || die "the sample could not be laid out"
# Where the information file goes, as the driver registered it, on drive C:.
info_win=$(cat "$hand/info-path")
case "$info_win" in 'C:\'*) ;; *) die "the information file is not on drive C: ($info_win)" ;; esac
info_unix=${info_win#C:\\}
info_unix="$WINEPREFIX/drive_c/${info_unix//\\//}"
[ -d "$(dirname "$info_unix")" ] || die "the sample's folder is not where $info_win says"
"$info_tool" build "$hand/sample.manifest" -o "$info_unix" >/dev/null ||
  die "uninstall-info could not write $info_win"
# The writer makes each entry beyond ASCII, and each path too long for an ANSI record, a
# record of the UTF-8 twin type; its dump marks their texts u8"...".
dump=$("$info_tool" dump "$info_unix") || die "uninstall-info cannot read back $info_win"
records=$(tail -n 1 <<<"$dump" | cut -d ' ' -f 1)
utf8=$(grep -c ' u8"' <<<"$dump")
[ "$utf8" -gt 0 ] || die "the information file holds no UTF-8 records"
echo "  uninstall information file $info_win: $(stat -c %s "$info_unix") bytes," \
  "$records records, $utf8 of them UTF-8, written by uninstall-info from the sample's manifest"

if [ $quiet -eq 1 ]; then
  say "Uninstalling quietly, as a deployment tool does"
  driver_step quiet || die "the quiet removal did not do what it should"
  echo "demo: done in $((SECONDS - started)) s"
  exit 0
fi

say "Uninstalling, as Add/Remove Programs does"
[ $interactive -eq 1 ] && echo "  Answer the question and press OK in the window that opens."
run_option=
[ $interactive -eq 1 ] && run_option=--interactive
rm -f "$work/display" "$work/report-go"
session "$PWD/demo.sh" --inside-run $run_option &
session=$!
if [ $interactive -eq 0 ]; then
  wait_for 30 test -s "$work/display" || die "Xvfb did not start"
  DISPLAY=$(cat "$work/display")
  export DISPLAY
fi

# Take the pictures the driver asks for, until it has written its result. The driver's
# own marks are watched, not the desktop's process, which may hand it on and end.
shoot() {
  local request=$1 name left top right bottom m=12 x y w h
  name=$(basename "$request" .req)
  read -r left top right bottom <"$request"
  x=$((left > m ? left - m : 0)); y=$((top > m ? top - m : 0))
  w=$((right + m < 1024 ? right + m - x : 1024 - x))
  h=$((bottom + m < 768 ? bottom + m - y : 768 - y))
  import -display "$DISPLAY" -window root -crop "${w}x${h}+${x}+${y}" +repage -strip \
    "$out/$shot_prefix$name.png" || die "could not take the picture of stage $name"
  rm -f "$request"
  : >"$hand/shots/$name.ack"
}
run_start=$SECONDS
deadline=$((SECONDS + (interactive ? 3600 : 900)))
while [ ! -f "$hand/result" ] && [ $SECONDS -lt $deadline ]; do
  for request in "$hand"/shots/*.req; do
    [ -f "$request" ] && shoot "$request"
  done
  if [ ! -f "$hand/started" ] && [ $((SECONDS - run_start)) -gt 120 ]; then
    die "the demo's driver did not start"
  fi
  [ -f "$hand/result" ] || kill -0 "$session" 2>/dev/null ||
    die "Wine ended before the uninstall did (see $work/wine.log)"
  sleep 0.05
done
[ -f "$hand/result" ] || die "the uninstall did not come to an end (see above)"
result=$(cat "$hand/result")
if [ -f "$hand/shots/running.late" ]; then
  rm -f "$out/${shot_prefix}running.png"
  echo "demo: no picture of the running dialog: the removal was over before it was taken"
fi

say "What was removed and what is left"
echo report >"$work/report-go"
report=0
wait "$session" || report=$?
session=
[ $report -eq 0 ] || die "the uninstall did not leave what it should"
case "$result" in
  failed) die "a failure message stopped the uninstall (pictured in $out/${shot_prefix}failure.png)" ;;
  stopped) die "a stage of the uninstall did not happen (see above)" ;;
esac

if [ $interactive -eq 0 ]; then
  say "Pictures of each stage, in $out/"
  if [ "$result" = yes ]; then
    for stage in question finished; do
      [ -f "$out/$shot_prefix$stage.png" ] || die "no picture of the stage $stage"
    done
  fi
  (cd "$out" && ls "$shot_prefix"*.png | sed 's/^/  /')
fi
echo
echo "demo: done in $((SECONDS - started)) s"
