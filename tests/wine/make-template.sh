#!/usr/bin/env bash
# Builds the Wine prefix that every Windows-side test clones: made once per test run,
# so no single test pays for wineboot. Usage: make-template.sh DIR
set -euo pipefail
dir=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/wine-env.sh"

rm -rf "$dir" "$dir.tmp"
mkdir -p "$dir.tmp"
export WINEPREFIX="$dir.tmp/prefix"
start_xvfb
trap 'stop_all' EXIT
start_wineserver
wait_for_wineserver
"$WINE" wineboot -i >/dev/null 2>&1 || true
"$WINE" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
"$WINE" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
"$WINESERVER" -w
stop_all
trap - EXIT
# No test may reach the host's files: keep only drive C:.
find "$WINEPREFIX/dosdevices" -mindepth 1 -maxdepth 1 ! -name 'c:' -exec rm -f {} +
grep -q '"Managed"="N"' "$WINEPREFIX/user.reg"
grep -q '"ShowCrashDialog"=dword:00000000' "$WINEPREFIX/user.reg"
mv "$dir.tmp/prefix" "$dir"
rmdir "$dir.tmp"
