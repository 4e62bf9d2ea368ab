#!/usr/bin/env bash
# Configures and builds build/host (clang, sanitizers), build/win32 and build/win64.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
configure() {
  local dir=$1; shift
  [ -f "$dir/CMakeCache.txt" ] || cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
}
configure build/win32 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-i686.cmake -DRZ_TESTS=OFF
configure build/win64 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-x86_64.cmake
configure build/host -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DRZ_SANITIZE=ON
for dir in build/win32 build/win64 build/host; do
  cmake --build "$dir" -j "$jobs" -- --no-print-directory
done
