#!/usr/bin/env bash
# Says in one line how the shipped PE32 was tested by a ctest run: natively under Wine's
# WoW64, in the emulated machine (emu-session.sh), or not at all and why. Reads ctest's
# output (CTEST-OUTPUT) and the emulated session's RESULTS folder. Exit code 0 when every
# PE32 run in the output passed, 1 when one failed or did not run: a skipped run is not a pass.
# Usage: pe32-summary.sh CTEST-OUTPUT RESULTS
set -uo pipefail
log=$1; results=$2
exe=build/win32/reruzove.exe

# "12/99 Test #84: wine32.win_removal_tests ......***Failed    37.39 sec"
runs=$(sed -nE 's/^ *[0-9]+\/[0-9]+ +Test +#[0-9]+: (wine32\.[^ ]+) \.*[ *]*([A-Za-z][A-Za-z ]*[A-Za-z]) +[0-9.]+ sec.*$/\1 \2/p' \
  "$log" | sed -E 's/ (Exception|Timeout|Failed|Not Run|Skipped|Passed).*$/ \1/')
session=$(printf '%s\n' "$runs" | awk '$1 == "wine32.emulated" { $1 = ""; print substr($0, 2) }')
runs=$(printf '%s\n' "$runs" | awk 'NF && $1 != "wine32.emulated"')
mode=$(cat "$results/mode" 2>/dev/null || echo "none: no PE32 program-starting run was asked for")

total=0; passed=0; failed=(); skipped=(); emulated=0
while read -r name state; do
  [ -n "$name" ] || continue
  total=$((total + 1))
  case "$state" in
    Passed) passed=$((passed + 1)) ;;
    Skipped|"Not Run") skipped+=("${name#wine32.}") ;;
    *) failed+=("${name#wine32.}") ;;
  esac
  [ "$mode" = emulated ] && [ -f "$results/${name#wine32.}.rc" ] && emulated=$((emulated + 1))
done <<<"$runs"

if [ $total -eq 0 ]; then
  echo "PE32 ($exe): NOT tested on this machine: this ctest run selected none of its tests"
  exit 1
fi
case "$mode" in
  native) how="tested natively under Wine's WoW64 (this kernel runs 32-bit code)" ;;
  emulated)
    why="this kernel runs no 32-bit code"
    [ "${RZ_PE32_EMULATE:-}" = 1 ] && why="RZ_PE32_EMULATE=1"
    how="tested under emulation ($why): $emulated program-starting runs in the emulated machine, $((total - emulated)) natively" ;;
  *)
    how="program-starting runs NOT tested (${mode#none: }${session:+; wine32.emulated $session})" ;;
esac
line="PE32 ($exe): $how; $passed of $total runs passed"
[ ${#failed[@]} -eq 0 ] || line="$line, FAILED: ${failed[*]}"
[ ${#skipped[@]} -eq 0 ] || line="$line, NOT RUN (not a pass): ${skipped[*]}"
echo "$line"
[ $passed -eq $total ]
