#!/usr/bin/env bash
# Runs the PE32 runs of the tests that start the program in one boot of the emulated
# machine (emu-boot.sh), where this kernel runs no 32-bit code and Wine's WoW64 cannot
# start a PE32 here. With RZ_PE32_EMULATE=1 it does so whatever the kernel runs; with
# RZ_PE32_EMULATE=0 never. Writes RESULTS/mode, one line: "native" (the kernel runs 32-bit
# code: run.sh starts the PE32 here), "emulated" (RESULTS/NAME.out and NAME.rc hold each
# suite's output and exit code), or "none: REASON". A suite listed after --not-emulated is
# not run in the machine; RESULTS/NAME.none says why. Exit code 0 where the kernel runs
# 32-bit code (the PE32 runs take place here) and once the machine ran, 77 (skipped) where
# RZ_PE32_EMULATE=0 turned it off, 1 when it could not run.
# Usage: emu-session.sh RESULTS PROBE SECONDS
#          [--suite NAME SECONDS [--kind KIND] [--locale NAME] [--stage FILE]... [--link LINK=TARGET]...
#                   [--foreign PATH]... EXE]...
#          [--not-emulated REASON NAME...]
# A suite's --kind, --locale, --stage, --link and --foreign are those of run.sh.
# SECONDS bounds the whole boot; each suite's own SECONDS bounds it in the emulated machine.
set -uo pipefail
results=$1; probe=$2; seconds=$3; shift 3
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$results"
mkdir -p "$results"
say() { echo "$1" >"$results/mode"; echo "emu-session: $1"; }

case "${RZ_PE32_EMULATE:-}" in
  1) why="RZ_PE32_EMULATE=1 asks for the emulated machine" ;;
  0) say "none: RZ_PE32_EMULATE=0 turned the emulated machine off"; exit 77 ;;
  "")
    "$probe"
    case $? in
      0) say "native"
         echo "emu-session: this kernel runs 32-bit code: the PE32 runs here, no emulated machine is needed"
         exit 0 ;;
      1) why="this kernel runs no 32-bit code" ;;
      *) say "none: the 32-bit code probe failed"; exit 1 ;;
    esac ;;
  *) echo "emu-session: RZ_PE32_EMULATE is 0 or 1, not $RZ_PE32_EMULATE" >&2; exit 2 ;;
esac
echo "emu-session: $why: the PE32 runs go to the emulated machine"

job=$results/job
mkdir -p "$job/scripts" "$job/suites"
cp "$here/wine-env.sh" "$here/inner.sh" "$job/scripts/"
cp "$here/emu-guest.sh" "$job/guest.sh"
: >"$job/suites.list"
names=()
while [ $# -gt 0 ]; do
  case "$1" in
    --suite)
      name=$2; bound=$3; kind=-; shift 3
      mkdir -p "$job/suites/$name/files"
      : >"$job/suites/$name/links"
      : >"$job/suites/$name/foreign"
      : >"$job/suites/$name/locale"
      while :; do
        case "${1:-}" in
          --kind) kind=$2 ;;
          --locale) echo "$2" >"$job/suites/$name/locale" ;;
          --stage) cp "$2" "$job/suites/$name/files/" || exit 2 ;;
          --link) echo "$2" >>"$job/suites/$name/links" ;;
          --foreign) echo "$2" >>"$job/suites/$name/foreign" ;;
          *) break ;;
        esac
        shift 2
      done
      cp "$1" "$job/suites/$name/files/" || exit 2
      echo "$name $bound $kind $(basename "$1")" >>"$job/suites.list"
      names+=("$name")
      shift ;;
    --not-emulated)
      reason=$2; shift 2
      while [ $# -gt 0 ] && [ "$1" != "--suite" ]; do echo "$reason" >"$results/$1.none"; shift; done ;;
    *) echo "emu-session: unknown argument $1" >&2; exit 2 ;;
  esac
done

started=$SECONDS
kit=$("$here/emu-kit.sh") || { say "none: the emulated machine's kit could not be made"; exit 1; }
echo "emu-session: kit ready after $((SECONDS - started)) s"
booted=$SECONDS
"$here/emu-boot.sh" "$kit" "$job" "$seconds"
rc=$?
cat "$job/guest.log" 2>/dev/null
grep '^rz-guest:' "$job/console.log" 2>/dev/null
echo "emu-session: the emulated machine ran $((SECONDS - booted)) s"
if [ $rc -ne 0 ]; then
  say "none: the emulated machine failed (emu-boot.sh exit code $rc)"
  exit 1
fi
for name in "${names[@]}"; do
  if [ -f "$job/results/$name.rc" ]; then
    mv "$job/results/$name.out" "$job/results/$name.rc" "$results/"
    mv "$job/results/$name.seconds" "$results/" 2>/dev/null
  fi
done
rm -rf "$job"
say "emulated"
