#!/usr/bin/env bash
# Shows the "Remove Application" dialog under Wine 10 (in the root of
# tests/wine/wine-root.sh) on a private Xvfb display and saves it as
# docs/remove-dialog.png. Without a window manager Wine draws window captions only inside
# its virtual desktop, so the dialog runs in one the size of the screen; the picture is cut
# out of the screen, taken here through the display's abstract socket, at the rectangle
# that tools/show_dialog.exe reports. --unicode shows a sample name beyond any ANSI code
# page, as docs/remove-dialog-unicode.png has it.
# Usage: tools/screenshot-dialog.sh [WIN64_BUILD_DIR] [OUTPUT_PNG] [--unicode]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/tests/wine/wine-env.sh"

if [ "${1:-}" = "--inside" ]; then
  # Inside the root, with the display and wineserver of inner.sh: the dialog, until the
  # host has taken its picture (or a minute has passed).
  "$WINE" explorer /desktop=shot,1024x768 'C:\stage\show_dialog.exe' ${3:-} >/dev/null 2>&1 &
  wait_for 60 test -f "$2"
  exit
fi

build=$(cd "${1:-$root/build/win64}" && pwd)
out=${2:-$root/docs/remove-dialog.png}
sample=${3:-}
for f in "$build/reruzove.exe" "$build/tools/show_dialog.exe"; do
  [ -f "$f" ] || { echo "screenshot-dialog: $f is missing; build $build first" >&2; exit 2; }
done
use_wine_root

work=$(mktemp -d "${TMPDIR:-/tmp}/reruzove-shot.XXXXXX")
session=
trap end_session EXIT
"$root/tests/wine/make-template.sh" "$work/prefix" >/dev/null 2>&1 ||
  { echo "screenshot-dialog: could not make a Wine prefix" >&2; exit 1; }
export WINEPREFIX="$work/prefix"
stage="$WINEPREFIX/drive_c/stage"
mkdir -p "$stage"
cp "$build/reruzove.exe" "$build/tools/show_dialog.exe" "$stage/"

in_root "$work" -- "$root/tests/wine/inner.sh" --display-file "$work/display" --cd "$stage" -- \
  "$root/tools/screenshot-dialog.sh" --inside "$work/taken" $sample &
session=$!
shown_or_ended() { [ -s "$stage/shown.txt" ] || ! kill -0 "$session" 2>/dev/null; }
wait_for 60 shown_or_ended || true
[ -s "$stage/shown.txt" ] || { echo "screenshot-dialog: the dialog did not show" >&2; exit 1; }
read -r left top width height < "$stage/shown.txt"

mkdir -p "$(dirname "$out")"
import -display "$(cat "$work/display")" -window root "$work/screen.png"
convert "$work/screen.png" -crop "${width}x${height}+${left}+${top}" +repage -strip "$out"
: >"$work/taken"
wait "$session" || true
session=
echo "screenshot-dialog: wrote $out (${width}x${height})"
