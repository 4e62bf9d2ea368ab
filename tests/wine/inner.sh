#!/usr/bin/env bash
# The part of a Wine run inside the root (see wine-env.sh): starts a private Xvfb and
# wineserver for WINEPREFIX, runs COMMAND, stops both and passes COMMAND's exit code on.
# Usage: inner.sh [--probe32 PROBE] [--display-file FILE] [--no-xvfb] [--own-wineserver]
#                 [--cd DIR] -- COMMAND...
#   --probe32 PROBE      first ask PROBE whether this kernel runs 32-bit code; where it
#                        does not, a PE32 cannot start under WoW64: exit 77 at once
#   --display-file FILE  write the display's name to FILE (for the host's screenshots)
#   --no-xvfb            use the DISPLAY given (an interactive run)
#   --own-wineserver     no persistent wineserver: wine starts one that ends with the
#                        prefix's last process, which "wineserver -w" can wait for
#   --cd DIR             start COMMAND in DIR
set -uo pipefail
. "$(dirname "$0")/wine-env.sh"
# The locale a run asks for (run.sh --locale), which the root has: its language is the
# display language of every process of the run.
if [ -n "${RZ_LOCALE:-}" ]; then export LC_ALL=$RZ_LOCALE; fi
probe=; display_file=; xvfb=1; server=1; dir=
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
  case "$1" in
    --probe32) probe=$2; shift ;;
    --display-file) display_file=$2; shift ;;
    --no-xvfb) xvfb=0 ;;
    --own-wineserver) server=0 ;;
    --cd) dir=$2; shift ;;
    *) echo "inner.sh: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done
shift
mkdir -p "$HOME"

if [ -n "$probe" ]; then
  "$probe"
  case $? in
    0) ;;
    1) echo "this kernel runs no 32-bit code: PE32 tests skipped"; exit 77 ;;
    *) echo "inner.sh: the 32-bit code probe $probe failed" >&2; exit 2 ;;
  esac
fi

trap stop_all EXIT
if [ $xvfb -eq 1 ]; then
  start_xvfb "$display_file" || exit 2
fi
if [ $server -eq 1 ]; then
  start_wineserver
  wait_for_wineserver || exit 2
fi
if [ -n "$dir" ]; then cd "$dir" || exit 2; fi
"$@"
rc=$?
stop_all
exit $rc
