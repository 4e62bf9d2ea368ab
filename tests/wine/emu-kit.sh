#!/usr/bin/env bash
# Makes, once per machine, what emu-boot.sh boots: Debian 12's kernel (vmlinuz), an
# initramfs of a static busybox, the kernel's virtio, 9p and overlay modules and
# emu-init.sh, and a Wine prefix made inside the emulated machine (wineboot there takes
# minutes), all beside the Wine root; prints the kit's path. Later calls find it finished
# and only print the path; a kit made by an older recipe, or for another root, is made again.
# Usage: emu-kit.sh            (RZ_EMU_KIT names another place for it)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$("$here/wine-root.sh")
kit=${RZ_EMU_KIT:-$(dirname "$root")/wine10-emu}
# Changing anything below, emu-init.sh or the prefix's making: change this line too.
recipe="reruzove emulated machine 1: debian 12 linux-image amd64; busybox-static; prefix by wineboot -i in the guest"
modules="virtio_ring virtio virtio_pci_modern_dev virtio_pci_legacy_dev virtio_pci 9pnet 9pnet_virtio netfs fscache 9p overlay"
. "$here/made-once.sh"
want="$recipe; $(cat "$root/.reruzove-recipe"); $(sha256sum <"$here/emu-init.sh" | cut -c1-16)"

made_once "$kit" "$want"
for tool in qemu-system-x86_64 cpio gzip dpkg-deb apt-get; do
  command -v "$tool" >/dev/null 2>&1 ||
    { echo "emu-kit: $tool is missing (tools/setup.sh installs it)" >&2; exit 2; }
done
busybox=/bin/busybox
file -L "$busybox" 2>/dev/null | grep -q 'statically linked' ||
  { echo "emu-kit: no static $busybox (tools/setup.sh installs busybox-static)" >&2; exit 2; }

started=$SECONDS
tmp=$kit.tmp
rm -rf "$tmp"
mkdir -p "$tmp/deb" "$tmp/initrd/modules" "$tmp/initrd/bin"
trap 'rm -rf "$tmp"' EXIT

# Debian 12's newest generic kernel; elsewhere the kernel linux-image-amd64 stands for.
pick_package() {
  package=$(apt-cache search --names-only '^linux-image-6\.1\.0-[0-9]+-amd64$' 2>/dev/null |
    cut -d' ' -f1 | sort -t- -k4,4n | tail -n1 || true)
  [ -n "$package" ] || package=$(apt-cache depends linux-image-amd64 2>/dev/null |
    sed -n 's/^ *Depends: \(linux-image-[^ ]*\)$/\1/p' | head -n1 || true)
  [ -n "$package" ]
}
download() { pick_package && (cd "$tmp/deb" && apt-get download -q "$package" >/dev/null 2>&1); }
echo "emu-kit: making the emulated machine's kit in $kit (once)" >&2
# Package lists older than the archive name a kernel it no longer has: update them once.
sudo=
[ "$(id -u)" -eq 0 ] || sudo=sudo
download || { $sudo apt-get update -qq && download; } ||
  { echo "emu-kit: no Debian kernel package could be downloaded (${package:-none known})" >&2; exit 2; }
echo "emu-kit: kernel $package" >&2
dpkg-deb -x "$tmp"/deb/*.deb "$tmp/deb/x"
cp "$tmp"/deb/x/boot/vmlinuz-* "$tmp/vmlinuz"
order=()
for m in $modules; do
  ko=$(find "$tmp/deb/x/lib/modules" -name "$m.ko" | head -n1)
  # A newer kernel has fscache inside netfs; any other module missing is an error.
  if [ -z "$ko" ]; then
    [ "$m" = fscache ] && continue
    echo "emu-kit: $package has no module $m" >&2
    exit 2
  fi
  cp "$ko" "$tmp/initrd/modules/"
  order+=("$m")
done
printf '%s\n' "${order[@]}" >"$tmp/initrd/modules.order"
cp "$busybox" "$tmp/initrd/bin/busybox"
cp "$here/emu-init.sh" "$tmp/initrd/init"
chmod 755 "$tmp/initrd/init"
mkdir -p "$tmp/initrd/proc" "$tmp/initrd/sys" "$tmp/initrd/dev"
(cd "$tmp/initrd" && find . | cpio -o -H newc --quiet | gzip -9) >"$tmp/initrd.gz"
rm -rf "$tmp/deb" "$tmp/initrd"
echo "$package" >"$tmp/kernel"

# The prefix, made where it is used: wineboot in the guest also sets up the 32-bit side.
job=$tmp/job
mkdir -p "$job/scripts"
cp "$here/wine-env.sh" "$here/inner.sh" "$here/make-template.sh" "$job/scripts/"
cat >"$job/guest.sh" <<'EOF'
set -u
export WINEPREFIX=/tmp/prefix
mkdir -p /tmp/home
started=$(cut -d' ' -f1 /proc/uptime)
/rz-job/scripts/inner.sh --own-wineserver -- /rz-job/scripts/make-template.sh --inside || exit 1
echo "wineboot took from ${started} s to $(cut -d' ' -f1 /proc/uptime) s of uptime"
cp -a /tmp/prefix /rz-job/prefix
EOF
boot_started=$SECONDS
if ! "$here/emu-boot.sh" "$tmp" "$job" 1800; then
  cat "$job/guest.log" >&2 2>/dev/null || true
  echo "emu-kit: making the prefix in the emulated machine failed" >&2
  exit 1
fi
cat "$job/guest.log" >&2
find "$job/prefix/dosdevices" -mindepth 1 -maxdepth 1 ! -name 'c:' -exec rm -f {} +
grep -q '"Managed"="N"' "$job/prefix/user.reg"
grep -q '"ShowCrashDialog"=dword:00000000' "$job/prefix/user.reg"
mv "$job/prefix" "$tmp/prefix"
rm -rf "$job"
echo "emu-kit: the prefix took $((SECONDS - boot_started)) s in the emulated machine" >&2

echo "$want" >"$tmp/$stamp_name"
rm -rf "$kit"
mv "$tmp" "$kit"
trap - EXIT
echo "emu-kit: ready in $kit after $((SECONDS - started)) s" >&2
echo "$kit"
