#!/usr/bin/env bash
# Builds and runs every benchmark and prints one table, each measured figure beside its
# goal. Not part of ./test.sh: it takes several minutes and its figures depend on the
# machine. Usage: ./bench.sh [--write-docs]
#   --write-docs  also writes the table, the date and the machine to docs/benchmarks.md
# RZ_BENCH_BUILD=0 skips tools/build.sh and measures build/win32 and build/win64 as they
# are (RZ_BENCH_WIN32 and RZ_BENCH_WIN64 name other build folders).
# The Windows benchmarks run under Wine 10 in the root of tests/wine/wine-root.sh, once
# with the shipped PE32 staged as the program and once with the PE32+; the PE32 is left out,
# with a line saying so, on a kernel that runs no 32-bit code.
set -euo pipefail
cd "$(dirname "$0")"
root=$(pwd)
write_docs=
[ "${1:-}" = "--write-docs" ] && write_docs=1

load_at_start=$(cat /proc/loadavg)
tools/setup.sh
[ "${RZ_BENCH_BUILD:-1}" = 0 ] || tools/build.sh
win32=$(realpath "${RZ_BENCH_WIN32:-build/win32}")
win64=$(realpath "${RZ_BENCH_WIN64:-build/win64}")
out=$root/build/bench-host
# The host benchmarks need a build without sanitizers, optimised as the product is.
[ -f "$out/CMakeCache.txt" ] || cmake -S . -B "$out" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DRZ_BENCH=ON >/dev/null
cmake --build "$out" -j "$(nproc)" --target bench_host rz_probe32 -- --no-print-directory >/dev/null

echo "bench.sh: host benchmarks" >&2
"$out/tests/bench/bench_host" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_out="$out/bench_host.json" --benchmark_out_format=json >&2

[ -d "$out/wine-template/drive_c" ] || tests/wine/make-template.sh "$out/wine-template" >&2
. tests/wine/wine-env.sh
use_wine_root
# measure LABEL EXE FILE [--probe32 PROBE]: every Windows benchmark with EXE staged as the
# program, its figures into FILE. Ends with 77 where the probe finds that the kernel runs
# no 32-bit code, so that a PE32 cannot start.
measure() {
  local label=$1 exe=$2 file=$3 rc
  shift 3
  : >"$file"
  harness() {
    tests/wine/run.sh "$out/wine-template" 3000 "$@" \
      --stage "$exe" --stage "$win64/tests/win/spawn.exe" \
      --stage "$win64/tests/bench/bench_floor.exe" "$win64/tests/bench/bench_removal.exe" \
      "${runs[@]}" | tee -a "$file" >&2
  }
  local what
  for what in "the whole uninstall against the floor:removal 9 0 1000" \
      ":removal 15 10000" ":removal 3 50000" \
      "the dialog's replies during a removal:responsive 3 20000" "the launcher:launcher 7"; do
    [ -z "${what%%:*}" ] || echo "bench.sh: $label: ${what%%:*}" >&2
    read -r -a runs <<<"${what#*:}"
    rc=0
    harness "$@" || rc=$?
    [ $rc -eq 77 ] && return 77
    [ $rc -eq 0 ] || { echo "bench.sh: $label: ${what#*:} failed ($rc)" >&2; exit 1; }
  done
}
wine32_skipped=
rc=0
measure PE32 "$win32/reruzove.exe" "$out/wine32.txt" --probe32 "$out/tests/wine/rz_probe32" || rc=$?
if [ $rc -eq 77 ]; then
  wine32_skipped="this kernel runs no 32-bit code"
  echo "bench.sh: the PE32 is not measured: this kernel runs no 32-bit code" >&2
fi
measure PE32+ "$win64/reruzove.exe" "$out/wine.txt"

# The silent uninstall against a peer uninstaller that makensis builds from the same
# layout: the harness prints the layout, make_peer_nsi.py turns it into a script whose
# uninstaller removes just those items, and the harness runs both in turn. The PE32+
# only: the peer's stub is a 64-bit one, and the PE32 is compared with the floor above.
peer_dir=$out/peer
mkdir -p "$peer_dir"
for files_runs in 1000:9 10000:7 50000:3; do
  files=${files_runs%%:*}
  echo "bench.sh: PE32+: against a peer uninstaller, $files files" >&2
  tests/wine/run.sh "$out/wine-template" 600 "$win64/tests/bench/bench_removal.exe" layout "$files" \
    >"$peer_dir/layout-$files.txt"
  python3 tests/bench/make_peer_nsi.py "$peer_dir/layout-$files.txt" "$peer_dir/peer-$files.nsi"
  makensis -V1 -DOUTFILE="$peer_dir/peer-$files-setup.exe" "$peer_dir/peer-$files.nsi" >&2
  tests/wine/run.sh "$out/wine-template" 3000 --stage "$win64/reruzove.exe" \
    --stage "$peer_dir/peer-$files-setup.exe" "$win64/tests/bench/bench_removal.exe" \
    peer "${files_runs#*:}" "$files" | tee -a "$out/wine.txt" >&2 ||
    { echo "bench.sh: PE32+: the peer run at $files files failed" >&2; exit 1; }
done

python3 tests/bench/make_table.py --host "$out/bench_host.json" --wine "$out/wine.txt" \
  --wine32 "$out/wine32.txt" ${wine32_skipped:+--wine32-skipped "$wine32_skipped"} \
  --wine-version "$(in_root -- "$WINE" --version)" \
  --win32 "$win32/reruzove.exe" --win64 "$win64/reruzove.exe" --load-at-start "$load_at_start" \
  ${write_docs:+--docs docs/benchmarks.md}
