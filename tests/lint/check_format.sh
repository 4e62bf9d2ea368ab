#!/usr/bin/env bash
# The C++ sources, tests and tools included, are laid out as .clang-format says: prints
# each file that is not, and exits 1. Usage: check_format.sh CLANG-FORMAT SOURCE-DIR
set -uo pipefail
format=$1; cd "$2" || exit 1
rc=0
while IFS= read -r file; do
  if ! "$format" --style=file --dry-run --Werror "$file" >/dev/null 2>&1; then
    echo "FAIL $file: clang-format would change it"; rc=1
  fi
done < <(git ls-files '*.cpp' '*.h' '*.c')
[ $rc -eq 0 ] && echo "PASS every C++ source is laid out as .clang-format says"
exit $rc
