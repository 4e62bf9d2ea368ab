#!/usr/bin/env bash
# Checks pe32-summary.sh on a table of ctest outputs: what its one line says and that only
# a run in which every PE32 run passed ends with 0. A skipped or not-run PE32 run, or no
# PE32 run at all, must never read as a pass.
set -uo pipefail
shopt -s lastpipe  # case_ runs at the end of a pipe and counts failures in this shell
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# A line of ctest's output for test NAME with STATE ("Passed", "***Skipped", ...).
line() { printf '%3d/9 Test #%d: %s %s %s    1.00 sec\n' "$1" "$1" "$2" "........" "$3"; }

# case NAME MODE WANT-EXIT WANT-TEXT [EMULATED-SUITE...] < ctest output
case_() {
  local name=$1 mode=$2 want=$3 text=$4; shift 4
  local results=$work/$name
  mkdir -p "$results"
  cat >"$work/$name.log"
  [ "$mode" = - ] || echo "$mode" >"$results/mode"
  local s
  for s in "$@"; do echo 0 >"$results/$s.rc"; done
  local out rc
  out=$("$here/pe32-summary.sh" "$work/$name.log" "$results")
  rc=$?
  if [ "$rc" -ne "$want" ] || [[ "$out" != *"$text"* ]]; then
    echo "FAILED $name: exit code $rc (want $want), line: $out (want: $text)"
    failures=$((failures + 1))
  else
    echo "ok $name: $out"
  fi
}

{ line 1 wine32.win_entry_tests Passed; line 2 wine64.win_entry_tests Passed
  line 3 wine32.win_dialog_tests Passed; line 4 wine32.emulated Passed; } |
  case_ native-all-passed native 0 "tested natively under Wine's WoW64 (this kernel runs 32-bit code); 2 of 2 runs passed"

{ line 1 wine32.win_entry_tests '***Skipped'; line 2 wine32.win_dialog_tests Passed; } |
  case_ skipped-is-no-pass "none: RZ_PE32_EMULATE=0 turned the emulated machine off" 1 \
    "NOT tested (RZ_PE32_EMULATE=0 turned the emulated machine off); 1 of 2 runs passed, NOT RUN (not a pass): win_entry_tests"

{ line 1 wine32.emulated '***Failed'; line 2 wine32.win_removal_tests '***Not Run'
  line 3 wine32.win_dialog_tests Passed; } |
  case_ machine-failed "none: the emulated machine failed (emu-boot.sh exit code 2)" 1 \
    "wine32.emulated Failed); 1 of 2 runs passed, NOT RUN (not a pass): win_removal_tests"

{ line 1 wine32.emulated Passed; line 2 wine32.win_removal_tests Passed
  line 3 wine32.win_relaunch_tests '***Failed'; line 4 wine32.win_dialog_tests Passed; } |
  case_ emulated-one-failed emulated 1 \
    "2 program-starting runs in the emulated machine, 1 natively; 2 of 3 runs passed, FAILED: win_relaunch_tests" \
    win_removal_tests win_relaunch_tests

{ line 1 wine32.win_removal_tests '***Timeout'; } |
  case_ timeout-is-a-failure native 1 "0 of 1 runs passed, FAILED: win_removal_tests"

{ line 1 wine64.win_entry_tests Passed; line 2 host.Something Passed; } |
  case_ no-pe32-run - 1 "NOT tested on this machine: this ctest run selected none of its tests"

[ $failures -eq 0 ]
