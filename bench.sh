#!/usr/bin/env bash
# Builds and runs every benchmark and prints one table, each measured figure beside its
# goal. Not part of ./test.sh: it takes several minutes and its figures depend on the
# machine. Usage: ./bench.sh [--write-docs]
#   --write-docs  also writes the table, the date and the machine to docs/benchmarks.md
# RZ_BENCH_BUILD=0 skips tools/build.sh and measures build/win32 and build/win64 as they
# are (RZ_BENCH_WIN32 and RZ_BENCH_WIN64 name other build folders).
# The Windows benchmarks run under Wine 10 in the root of tests/wine/wine-root.sh, in full
# with the shipped PE32 staged as the program and in fewer runs with the PE32+ beside it;
# on a kernel that runs no 32-bit code the PE32 is left out, with a line saying so, and
# the PE32+ is measured in full instead.
# tests/bench/count_requests.sh counts the wineserver requests per item of the program
# and the floors; those counts do not depend on the machine's load, and are not part of
# this run.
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
# The harness, after what it starts besides the program, as run.sh takes them.
harness_files=(--stage "$win64/tests/win/spawn.exe" --stage "$win64/tests/bench/bench_floor.exe"
               "$win64/tests/bench/bench_removal.exe")
# measure LABEL EXE FILE SET [--probe32 PROBE]: the Windows benchmarks with EXE (the PE32
# for LABEL "PE32", the PE32+ for "PE32+") staged as
# the program, its figures into FILE; SET "full" for the shipped exe (or for the PE32+
# where the PE32 cannot run), "beside" for the PE32+ measured beside the PE32: fewer
# runs and no 50,000-file removal, so that the whole run stays within 30 minutes. Ends
# with 77 where the probe finds that the kernel runs no 32-bit code.
measure() {
  local label=$1 exe=$2 file=$3 set=$4 rc kind=pe32plus
  shift 4
  [ "$label" = PE32 ] && kind=pe32
  : >"$file"
  harness() {
    tests/wine/run.sh "$out/wine-template" 3000 --kind "$kind" "$@" \
      --stage "$exe" "${harness_files[@]}" "${runs[@]}" | tee -a "$file" >&2
  }
  local what sets
  if [ "$set" = full ]; then
    sets=("the whole uninstall against the floors:removal 9 0 1000" ":removal 9 10000" ":removal 2 50000"
          "the dialog's replies during a removal:responsive 3 20000" "the launcher:launcher 7"
          "the per-user and the per-machine path:paths 7 10000")
  else
    sets=("the whole uninstall against the floors:removal 5 0 1000 10000"
          "the dialog's replies during a removal:responsive 1 20000" "the launcher:launcher 3"
          "the per-user and the per-machine path:paths 3 10000")
  fi
  for what in "${sets[@]}"; do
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
measure PE32 "$win32/reruzove.exe" "$out/wine32.txt" full --probe32 "$out/tests/wine/rz_probe32" || rc=$?
if [ $rc -eq 77 ]; then
  wine32_skipped="this kernel runs no 32-bit code"
  echo "bench.sh: the PE32 is not measured: this kernel runs no 32-bit code" >&2
  measure PE32+ "$win64/reruzove.exe" "$out/wine.txt" full
  primary=$win64/reruzove.exe primary_file=$out/wine.txt primary_label=PE32+ probe=(--kind pe32plus)
  peer_target=amd64-unicode
else
  measure PE32+ "$win64/reruzove.exe" "$out/wine.txt" beside
  primary=$win32/reruzove.exe primary_file=$out/wine32.txt primary_label=PE32
  probe=(--kind pe32 --probe32 "$out/tests/wine/rz_probe32")
  peer_target=x86-unicode
fi

# The bare calls with the files pass on one, two and four threads: the floor program
# only, so once for both executables.
echo "bench.sh: the files pass on more threads" >&2
tests/wine/run.sh "$out/wine-template" 3000 --kind pe32plus "${harness_files[@]}" \
  threads 11 10000 | tee "$out/threads.txt" >&2 || { echo "bench.sh: the thread runs failed" >&2; exit 1; }

# The silent uninstall against a peer uninstaller that makensis builds from the same
# layout: the harness prints the layout, make_peer_nsi.py turns it into a script whose
# uninstaller removes just those items, and the harness runs both in turn, with the
# shipped exe where it runs. The runs with windows, in which the peer takes several
# times its silent time, are made in fewer rounds, and not at 50,000 files.
peer_dir=$out/peer
mkdir -p "$peer_dir"
for files_runs in 1000:7:7 10000:7:1 50000:1:0; do
  IFS=: read -r files rounds windowed <<<"$files_runs"
  echo "bench.sh: $primary_label: against a peer uninstaller, $files files" >&2
  tests/wine/run.sh "$out/wine-template" 600 --kind pe32plus "$win64/tests/bench/bench_removal.exe" layout "$files" \
    >"$peer_dir/layout-$files.txt"
  python3 tests/bench/make_peer_nsi.py "$peer_dir/layout-$files.txt" "$peer_dir/peer-$files.nsi" \
    "$peer_target"
  makensis -V1 -DOUTFILE="$peer_dir/peer-$files-setup.exe" "$peer_dir/peer-$files.nsi" >&2
  tests/wine/run.sh "$out/wine-template" 3000 "${probe[@]}" --stage "$primary" \
    --stage "$peer_dir/peer-$files-setup.exe" "$win64/tests/bench/bench_removal.exe" \
    peer "$rounds" "$files" "$windowed" | tee -a "$primary_file" >&2 ||
    { echo "bench.sh: $primary_label: the peer run at $files files failed" >&2; exit 1; }
done

python3 tests/bench/make_table.py --host "$out/bench_host.json" --wine "$out/wine.txt" --threads "$out/threads.txt" \
  --wine32 "$out/wine32.txt" ${wine32_skipped:+--wine32-skipped "$wine32_skipped"} \
  --wine-version "$(in_root -- "$WINE" --version)" \
  --win32 "$win32/reruzove.exe" --win64 "$win64/reruzove.exe" --load-at-start "$load_at_start" \
  ${write_docs:+--docs docs/benchmarks.md}
