#!/usr/bin/env bash
# The program's main job, shown under wine64. For now it builds what exists and shows
# the notice that a start without arguments gives; the full uninstall demo comes later.
set -euo pipefail
cd "$(dirname "$0")"
tools/setup.sh
tools/build.sh
echo "demo: only the notice of a start without arguments exists so far."
