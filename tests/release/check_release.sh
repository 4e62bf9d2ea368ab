#!/usr/bin/env bash
# The release checks of both executables: PE images of their machine and the GUI
# subsystem, importing system DLLs only, marked for ASLR and DEP, carrying manifest 1
# and every resource in language 1033; the shipped PE32 also stripped, without debug
# information and without build-machine paths. Exits non-zero when any check fails.
# Usage: check_release.sh PE32-EXE PE32+-EXE SOURCE-DIR
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
win32=$1; win64=$2; source_dir=$3
rc=0
python3 "$here/pe_check.py" --machine i386 --shipped \
  --forbid /work/ --forbid /usr/ --forbid /build/ --forbid "$source_dir" "$win32" || rc=1
python3 "$here/pe_check.py" --machine x86-64 "$win64" || rc=1
exit $rc
