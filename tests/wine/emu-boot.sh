#!/usr/bin/env bash
# Boots the emulated x86-64 machine of emu-kit.sh once: its virtual CPU runs 32-bit code
# whatever this kernel allows, so Wine's WoW64 starts a PE32 there. The Wine root, the kit
# and JOB are shared with it over 9p; its /init runs JOB/guest.sh in the Wine root and
# powers off. Ends with guest.sh's exit code (in JOB/guest.rc), 124 when the machine was
# still running after SECONDS, or 2 when it went down before guest.sh ended.
# Usage: emu-boot.sh KIT JOB SECONDS
set -uo pipefail
kit=$1; job=$2; seconds=$3
here=$(cd "$(dirname "$0")" && pwd)
root=$("$here/wine-root.sh") || { echo "emu-boot: no Wine root" >&2; exit 2; }
[ -f "$kit/vmlinuz" ] && [ -f "$kit/initrd.gz" ] || { echo "emu-boot: no kit in $kit" >&2; exit 2; }
[ -f "$job/guest.sh" ] || { echo "emu-boot: no $job/guest.sh" >&2; exit 2; }
command -v qemu-system-x86_64 >/dev/null 2>&1 ||
  { echo "emu-boot: qemu-system-x86_64 is missing (tools/setup.sh installs it)" >&2; exit 2; }
rm -f "$job/guest.rc" "$job/guest.log" "$job/console.log"

share() { echo "local,path=$1,mount_tag=$2,security_model=none,multidevs=remap${3:+,$3}"; }
# TCG, so no virtualisation support is needed. -smap: QEMU 7.2 checks the frame of a
# user-mode iretq as a supervisor access, and every Wine process would die of a fault.
timeout --kill-after=10 "$seconds" qemu-system-x86_64 -accel tcg -cpu max,-smap -smp 4 -m 6G \
  -display none -monitor none -serial "file:$job/console.log" -no-reboot -nic none \
  -kernel "$kit/vmlinuz" -initrd "$kit/initrd.gz" -append "console=ttyS0 panic=-1 quiet" \
  -virtfs "$(share "$root" wineroot readonly=on)" \
  -virtfs "$(share "$kit" kit readonly=on)" \
  -virtfs "$(share "$job" job)" </dev/null
rc=$?
if [ $rc -eq 124 ] || [ $rc -eq 137 ]; then
  echo "emu-boot: the emulated machine was still running after ${seconds}s" >&2
  exit 124
fi
if [ $rc -ne 0 ]; then
  echo "emu-boot: qemu-system-x86_64 ended with $rc" >&2
  tail -n 20 "$job/console.log" >&2 2>/dev/null
  exit 2
fi
if [ ! -f "$job/guest.rc" ]; then
  echo "emu-boot: the emulated machine went down before its job ended; its console:" >&2
  tail -n 20 "$job/console.log" >&2 2>/dev/null
  exit 2
fi
exit "$(cat "$job/guest.rc")"
