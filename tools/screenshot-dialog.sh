#!/usr/bin/env bash
# Shows the "Remove Application" dialog under wine64 on a private Xvfb display and saves
# it as docs/remove-dialog.png. Without a window manager Wine draws window captions only
# inside its virtual desktop, so the dialog runs in one the size of the screen; the
# picture is cut out of the screen at the rectangle that tools/show_dialog.exe reports.
# Usage: tools/screenshot-dialog.sh [WIN64_BUILD_DIR] [OUTPUT_PNG]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/win64}" && pwd)
out=${2:-$root/docs/remove-dialog.png}
for f in "$build/reruzove.exe" "$build/tools/show_dialog.exe"; do
  [ -f "$f" ] || { echo "screenshot-dialog: $f is missing; build $build first" >&2; exit 2; }
done
. "$root/tests/wine/wine-env.sh"

work=$(mktemp -d "${TMPDIR:-/tmp}/reruzove-shot.XXXXXX")
cleanup() { stop_all; rm -rf "$work"; }
trap cleanup EXIT
"$root/tests/wine/make-template.sh" "$work/prefix" >/dev/null 2>&1 ||
  { echo "screenshot-dialog: could not make a Wine prefix" >&2; exit 1; }
export WINEPREFIX="$work/prefix"
stage="$WINEPREFIX/drive_c/stage"
mkdir -p "$stage"
cp "$build/reruzove.exe" "$build/tools/show_dialog.exe" "$stage/"

start_xvfb
start_wineserver
wait_for_wineserver
"$WINE" explorer /desktop=shot,1024x768 'C:\stage\show_dialog.exe' >/dev/null 2>&1 &
for _ in $(seq 1 300); do
  [ -s "$stage/shown.txt" ] && break
  sleep 0.1
done
[ -s "$stage/shown.txt" ] || { echo "screenshot-dialog: the dialog did not show" >&2; exit 1; }
read -r left top width height < "$stage/shown.txt"

mkdir -p "$(dirname "$out")"
import -display "$DISPLAY" -window root "$work/screen.png"
convert "$work/screen.png" -crop "${width}x${height}+${left}+${top}" +repage -strip "$out"
echo "screenshot-dialog: wrote $out (${width}x${height})"
