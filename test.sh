#!/usr/bin/env bash
# Installs what is missing, builds the three builds and runs every test. Its last line says
# how the shipped PE32 was tested on this machine; a PE32 run that did not run fails it.
set -euo pipefail
cd "$(dirname "$0")"
tools/setup.sh
tools/build.sh
log=build/host/ctest-output.txt
rc=0
ctest --test-dir build/host --output-on-failure -j2 "$@" 2>&1 | tee "$log" || rc=$?
tests/wine/pe32-summary.sh "$log" build/host/wine32-emulated || [ $rc -ne 0 ] || rc=1
exit $rc
