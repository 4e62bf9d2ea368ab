#!/usr/bin/env bash
# Installs what is missing, builds the three builds and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
tools/setup.sh
tools/build.sh
ctest --test-dir build/host --output-on-failure -j2 "$@"
