#!/usr/bin/env bash
# The release checks of both executables: PE images of their machine and the GUI
# subsystem, importing system DLLs only, marked for ASLR, DEP and terminal-server
# awareness, with read-only constant data holding the import tables, headers packed into
# 0x200 bytes without a DOS stub (and a right checksum if one is set), carrying
# manifest 1 and every resource in language 1033; the shipped PE32 also marked as having no structured exception
# handlers, with no code that could register one, at most 64 KiB, stripped, without
# debug information and without build-machine paths; both entered at the program's own
# entry. Exits non-zero when any check fails.
# Usage: check_release.sh PE32-EXE PE32+-EXE SOURCE-DIR
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
win32=$1; win64=$2; source_dir=$3
rc=0
# The entry point is the program's own start-up code, which restricts the DLL search
# before anything loads a DLL by name.
python3 "$here/pe_check.py" --machine i386 --shipped --entry RzStartup "$(dirname "$win32")/reruzove.map" \
  --forbid /work/ --forbid /usr/ --forbid /build/ --forbid "$source_dir" "$win32" || rc=1
# The PE32's handler chain starts at fs:[0]: code that never reads the fs segment
# registers no handler, which its mark promises.
if ! code=$(objdump -d "$win32"); then
  echo "FAIL $win32 no-seh-code: objdump could not read it"; rc=1
elif grep -q '%fs:' <<<"$code"; then
  echo "FAIL $win32 no-seh-code: reads the fs segment:"; grep '%fs:' <<<"$code" | head -5; rc=1
else
  echo "PASS $win32 no-seh-code: no code reads the fs segment"
fi
python3 "$here/pe_check.py" --machine x86-64 --entry RzStartup "$(dirname "$win64")/reruzove.map" \
  "$win64" || rc=1
exit $rc
