#!/usr/bin/env bash
# Builds and runs every benchmark and prints one table, each measured figure beside its
# goal. Not part of ./test.sh: it takes several minutes and its figures depend on the
# machine. Usage: ./bench.sh [--write-docs]
#   --write-docs  also writes the table, the date and the machine to docs/benchmarks.md
# RZ_BENCH_BUILD=0 skips tools/build.sh and measures build/win32 and build/win64 as they
# are (RZ_BENCH_WIN32 and RZ_BENCH_WIN64 name other build folders).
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
cmake --build "$out" -j "$(nproc)" --target bench_host -- --no-print-directory >/dev/null

echo "bench.sh: host benchmarks" >&2
"$out/tests/bench/bench_host" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_out="$out/bench_host.json" --benchmark_out_format=json >&2

[ -d "$out/wine-template/drive_c" ] || tests/wine/make-template.sh "$out/wine-template" >&2
harness() {
  tests/wine/run.sh "$out/wine-template" 3000 \
    --stage "$win64/reruzove.exe" --stage "$win64/tests/win/spawn.exe" \
    --stage "$win64/tests/bench/bench_floor.exe" "$win64/tests/bench/bench_removal.exe" "$@" |
    tee -a "$out/wine.txt" >&2
}
: >"$out/wine.txt"
echo "bench.sh: the whole uninstall against the floor" >&2
harness removal 9 0 1000
harness removal 15 10000
harness removal 3 50000
echo "bench.sh: the dialog's replies during a removal" >&2
harness responsive 3 20000
echo "bench.sh: the launcher" >&2
harness launcher 7

python3 tests/bench/make_table.py --host "$out/bench_host.json" --wine "$out/wine.txt" \
  --win32 "$win32/reruzove.exe" --win64 "$win64/reruzove.exe" --load-at-start "$load_at_start" \
  ${write_docs:+--docs docs/benchmarks.md}
