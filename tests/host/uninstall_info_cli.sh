#!/bin/sh
# Runs the built uninstall-info end to end on the documented examples: build them as
# given and sorted, dump and check them, and compare every output and exit code.
#   uninstall_info_cli.sh UNINSTALL_INFO WORK_DIR
set -u
tool=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
work=$2
here=$(cd "$(dirname "$0")" && pwd)
examples=$here/../../docs/examples
expected=$here/uninstall-info-expected
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1
cp "$examples/editor.manifest" "$examples/mistakes.manifest" "$examples/typos.manifest" \
  "$examples/views.manifest" "$examples/intl.manifest" "$examples/per-user.manifest" \
  "$examples/texts.manifest" . || exit 1
failed=0

# run NAME CODE ARGS...: runs the tool, expects exit CODE and the output in NAME.txt.
run() {
  name=$1 code=$2
  shift 2
  "$tool" "$@" >"$name.out" 2>&1
  got=$?
  if [ "$got" -ne "$code" ]; then
    echo "FAIL $name: exit $got, expected $code"
    failed=1
  fi
  if ! diff -u "$expected/$name.txt" "$name.out"; then
    echo "FAIL $name: output differs"
    failed=1
  fi
}

run build 0 build editor.manifest -o editor.uninst
run check 1 check editor.uninst
run build-sorted 0 build editor.manifest -o editor-sorted.uninst --sort
run check-sorted 0 check editor-sorted.uninst
run dump-sorted 0 dump editor-sorted.uninst

run build-mistakes 0 build mistakes.manifest -o mistakes.uninst
run check-mistakes 1 check mistakes.uninst
run build-typos 1 build typos.manifest -o typos.uninst
if [ -e typos.uninst ]; then
  echo "FAIL build-typos: wrote typos.uninst"
  failed=1
fi

# Keys of both registry views, and a file in System32: warnings only, so check exits 0;
# with the file listed through Sysnative only the warnings about the keys remain.
run build-views 0 build views.manifest -o views.uninst
run check-views 0 check views.uninst
run dump-views 0 dump views.uninst
sed 's/System32/Sysnative/' views.manifest >views-fixed.manifest
run build-views-fixed 0 build views-fixed.manifest -o views-fixed.uninst
run check-views-fixed 0 check views-fixed.uninst

# Names beyond ASCII and a path past 260 characters: UTF-8 records, each a warning that
# older uninstallers leave it, so check exits 0.
run build-intl 0 build intl.manifest -o intl.uninst
run check-intl 0 check intl.uninst
run dump-intl 0 dump intl.uninst

# A per-user install with a shared file and an HKLM key: warnings, the scope written after
# the name; the same list as a per-machine install naming nobody warns of the HKCU keys and
# Start-menu items instead.
run build-per-user 0 build per-user.manifest -o per-user.uninst
run dump-per-user 0 dump per-user.uninst
run check-per-user 0 check per-user.uninst
sed 's/^scope .*/scope per-machine/' per-user.manifest >per-machine.manifest
run build-per-machine 0 build per-machine.manifest -o per-machine.uninst
run check-per-machine 0 check per-machine.uninst

# Two languages' texts, written after the name; check passes every one of them.
run build-texts 0 build texts.manifest -o texts.uninst
run check-texts 0 check texts.uninst

# A cut copy ends in a damaged record, which both dump and check report.
head -c 100 editor-sorted.uninst >cut.uninst
run dump-cut 1 dump cut.uninst
run check-cut 1 check cut.uninst

# The format document shows these manifests and outputs: each must stand in it verbatim.
doc=$(cat "$here/../../docs/uninstall-info-format.md") || exit 1
for shown in "$expected"/*.txt "$examples"/*.manifest; do
  text=$(cat "$shown")
  case $doc in
    *"$text"*) ;;
    *)
      echo "FAIL docs/uninstall-info-format.md does not show $(basename "$shown") as it is"
      failed=1
      ;;
  esac
done

[ "$failed" -eq 0 ] && echo "uninstall-info end to end: all outputs as expected"
exit "$failed"
