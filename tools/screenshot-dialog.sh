#!/usr/bin/env bash
# Shows the "Remove Application" dialog under Wine 10 (in the root of
# tests/wine/wine-root.sh) on a private Xvfb display and saves it as
# docs/remove-dialog.png. Without a window manager Wine draws window captions only inside
# its virtual desktop, so the dialog runs in one the size of the screen; the picture is cut
# out of the screen, taken here through the display's abstract socket, at the rectangle
# that tools/show_dialog.exe reports. --unicode shows a sample name beyond any ANSI code
# page, as docs/remove-dialog-unicode.png has it. --dpi N (96, 120, 144, 192...) shows it at
# that display scale: LogPixels is set in the prefix before the dialog starts, and the
# tool carries the program's manifest, so the dialog is made at N DPI as the program's is;
# the picture is then docs/remove-dialog-N.png unless OUTPUT_PNG is given. --lang TAG (fr,
# ja, ar...) shows a real run of the program on a file carrying that translation, the
# picture docs/remove-dialog-TAG.png unless OUTPUT_PNG is given.
# Usage: tools/screenshot-dialog.sh [--dpi N] [--lang TAG] [WIN64_BUILD_DIR] [OUTPUT_PNG]
#        [--unicode]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/tests/wine/wine-env.sh"

if [ "${1:-}" = "--inside" ]; then
  # Inside the root, with the display and wineserver of inner.sh: the dialog, until the
  # host has taken its picture (or a minute has passed). $3 is the DPI, the rest the tool's words.
  "$WINE" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$3" /f \
    >/dev/null 2>&1 || { echo "screenshot-dialog: could not set LogPixels" >&2; exit 1; }
  # The faces the translations name for East Asian scripts are drawn with the root's CJK font.
  for face in "MS UI Gothic" SimSun PMingLiU Gulim; do
    "$WINE" reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$face" /t REG_SZ \
      /d "WenQuanYi Micro Hei" /f >/dev/null 2>&1 || true
  done
  "$WINE" explorer /desktop=shot,1024x768 'C:\stage\show_dialog.exe' "${@:4}" >/dev/null 2>&1 &
  wait_for 60 test -f "$2"
  exit
fi

dpi=96
if [ "${1:-}" = "--dpi" ]; then
  dpi=${2:-}
  [[ "$dpi" =~ ^[1-9][0-9]*$ ]] || { echo "screenshot-dialog: --dpi takes a number" >&2; exit 2; }
  shift 2
fi
lang=
if [ "${1:-}" = "--lang" ]; then
  lang=${2:-}
  [[ "$lang" =~ ^[A-Za-z-]+$ ]] || { echo "screenshot-dialog: --lang takes a tag" >&2; exit 2; }
  shift 2
fi
build=$(cd "${1:-$root/build/win64}" && pwd)
if [ -n "$lang" ]; then
  out=${2:-$root/docs/remove-dialog-$lang.png}
elif [ "$dpi" = 96 ]; then
  out=${2:-$root/docs/remove-dialog.png}
else
  out=${2:-$root/docs/remove-dialog-$dpi.png}
fi
sample=${3:-}
[ -z "$lang" ] || sample="--lang $lang"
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
  "$root/tools/screenshot-dialog.sh" --inside "$work/taken" "$dpi" $sample &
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
