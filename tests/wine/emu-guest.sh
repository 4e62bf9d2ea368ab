#!/bin/bash
# Runs in the emulated machine, in the Wine root (emu-init.sh runs it as /rz-job/guest.sh):
# each suite of /rz-job/suites.list ("NAME SECONDS KIND EXE" a line; its files in
# /rz-job/suites/NAME/files/, its links, "LINK=TARGET" a line, in /rz-job/suites/NAME/links,
# the paths of its files of another account, one a line, in /rz-job/suites/NAME/foreign,
# and the Unix locale it runs in, if any, in /rz-job/suites/NAME/locale)
# as run.sh runs it on the host: in a prefix of its own, here an overlay over the kit's
# prefix, with inner.sh's Xvfb and wineserver, under a time bound.
# Writes results/NAME.out (its output), NAME.rc (its exit code) and NAME.seconds.
set -u
job=/rz-job
. "$job/scripts/wine-env.sh"
mkdir -p "$HOME" "$job/results"
# The test kit's time bounds, for programs that run here ten and more times slower.
export RZ_TEST_TIME_SCALE=10
uptime_s() { cut -d' ' -f1 /proc/uptime; }
echo "guest: $(nproc) processors, $(awk '/MemTotal/ { print int($2 / 1024) }' /proc/meminfo) MiB, up $(uptime_s) s"

while read -r name seconds kind exe; do
  [ -n "$name" ] || continue
  work=/tmp/rz/$name
  mkdir -p "$work/upper" "$work/work" "$work/prefix"
  if ! mount -t overlay -o "lowerdir=/rz-kit/prefix,upperdir=$work/upper,workdir=$work/work" \
      overlay "$work/prefix"; then
    echo "no prefix for $name" >"$job/results/$name.out"
    echo 2 >"$job/results/$name.rc"
    continue
  fi
  export WINEPREFIX=$work/prefix
  mkdir -p "$WINEPREFIX/drive_c/stage"
  cp "$job/suites/$name"/files/* "$WINEPREFIX/drive_c/stage/"
  while read -r l; do
    mkdir -p "$(dirname "$WINEPREFIX/drive_c/${l%%=*}")"
    ln -s "${l#*=}" "$WINEPREFIX/drive_c/${l%%=*}"
  done <"$job/suites/$name/links"
  while read -r f; do make_foreign "$WINEPREFIX" "$f"; done <"$job/suites/$name/foreign"
  if [ "$kind" = - ]; then unset RZ_PROGRAM_KIND; else export RZ_PROGRAM_KIND=$kind; fi
  # The Unix locale the suite runs in (inner.sh sets it), as run.sh's --locale.
  locale=$(cat "$job/suites/$name/locale" 2>/dev/null)
  if [ -n "$locale" ]; then export RZ_LOCALE=$locale; else unset RZ_LOCALE; fi
  started=$(uptime_s)
  "$job/scripts/inner.sh" --cd "$WINEPREFIX/drive_c/stage" -- \
    timeout --kill-after=5 "$seconds" "$WINE" "C:\\stage\\$exe" >"$job/results/$name.out" 2>&1
  rc=$?
  ended=$(uptime_s)
  [ $rc -eq 124 ] && echo "emu-guest: $exe did not finish within ${seconds}s" >>"$job/results/$name.out"
  awk -v a="$started" -v b="$ended" 'BEGIN { printf "%.1f\n", b - a }' >"$job/results/$name.seconds"
  echo "$rc" >"$job/results/$name.rc"
  echo "guest: $name ended with $rc after $(cat "$job/results/$name.seconds") s"
  umount "$work/prefix"
  rm -rf "$work"
done <"$job/suites.list"
sync
