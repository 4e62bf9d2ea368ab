#!/usr/bin/env bash
# Builds the Wine prefix that every Windows-side test clones: made once per test run,
# so no single test pays for wineboot. Makes the Wine root first where there is none.
# Usage: make-template.sh DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/wine-env.sh"

if [ "${1:-}" = "--inside" ]; then
  # Inside the root, with the Xvfb of inner.sh. The wineserver is wine's own, so that
  # "wineserver -w" returns once wineboot's processes have ended and the registry is saved.
  "$WINE" wineboot -i >/dev/null 2>&1 || true
  "$WINE" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
  "$WINE" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
  "$WINESERVER" -w
  exit 0
fi

dir=$1
use_wine_root
rm -rf "$dir" "$dir.tmp"
mkdir -p "$dir.tmp"
export WINEPREFIX="$dir.tmp/prefix"
in_root "$dir.tmp" -- "$here/inner.sh" --own-wineserver -- "$here/make-template.sh" --inside
# No test may reach the host's files: keep only drive C:.
find "$WINEPREFIX/dosdevices" -mindepth 1 -maxdepth 1 ! -name 'c:' -exec rm -f {} +
grep -q '"Managed"="N"' "$WINEPREFIX/user.reg"
grep -q '"ShowCrashDialog"=dword:00000000' "$WINEPREFIX/user.reg"
mv "$dir.tmp/prefix" "$dir"
rmdir "$dir.tmp"
