#!/usr/bin/env bash
# Makes the private Debian 13 root that every Windows-side run enters under bwrap, once,
# and prints its path. Later calls find it finished and only print the path; a root made
# by an older recipe (its stamp differs) is made again. The root lives outside the clone,
# so a fresh clone on the same machine reuses it.
# Usage: wine-root.sh            (RZ_WINE_ROOT names another place for it)
# The Debian mirror is the one this machine's apt uses, or RZ_DEBIAN_MIRROR.
set -euo pipefail
root=${RZ_WINE_ROOT:-/var/cache/reruzove/wine10-root}
# Changing anything below that goes into the root: change this line too.
recipe="reruzove wine root 2: trixie minbase; wine64 libwine:i386 xvfb xauth fonts-wine procps locales-all fonts-dejavu-core fonts-wqy-microhei; i386-windows beside x86_64-windows"
. "$(dirname "$0")/made-once.sh"

case "$root" in
  /*/*) ;;
  *) echo "wine-root: $root is not a folder the root can be made in" >&2; exit 2 ;;
esac

made_once "$root" "$recipe"

for tool in debootstrap bwrap; do
  command -v "$tool" >/dev/null 2>&1 ||
    { echo "wine-root: $tool is missing (tools/setup.sh installs it)" >&2; exit 2; }
done

mirror=${RZ_DEBIAN_MIRROR:-}
if [ -z "$mirror" ]; then
  # The first archive of Debian's own packages among this machine's apt sources.
  mirror=$(cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list \
      /etc/apt/sources.list.d/*.sources 2>/dev/null |
    grep -oE '(http|https)://[^ ]+/debian/?( |$)' | head -n1 | tr -d ' ' || true)
fi
[ -n "$mirror" ] || { echo "wine-root: no Debian mirror found; set RZ_DEBIAN_MIRROR" >&2; exit 2; }

tmp=$root.tmp
started=$SECONDS
# A maker that was stopped may have left debootstrap's mounts in its folder.
unmount_under() {
  local m
  for m in $(awk -v d="$1/" 'index($2, d) == 1 { print $2 }' /proc/self/mounts | sort -r); do
    umount -l "$m" 2>/dev/null || true
  done
}
unmount_under "$tmp"
rm -rf --one-file-system "$tmp"
trap 'unmount_under "$tmp"' EXIT

echo "wine-root: making the Debian 13 root in $root (a few minutes, once)" >&2
debootstrap --variant=minbase trixie "$tmp" "$mirror" >"$root.log" 2>&1 ||
  { tail -n 20 "$root.log" >&2; echo "wine-root: debootstrap failed (log: $root.log)" >&2; exit 1; }
echo "wine-root: base system made in $((SECONDS - started)) s" >&2

inside() {
  bwrap --bind "$tmp" / --proc /proc --dev /dev --perms 1777 --tmpfs /tmp --ro-bind /sys /sys \
    --ro-bind /etc/resolv.conf /etc/resolv.conf --unshare-pid --die-with-parent \
    env DEBIAN_FRONTEND=noninteractive LC_ALL=C.UTF-8 "$@"
}
{
  inside dpkg --add-architecture i386 &&
  inside apt-get update -q &&
  inside apt-get install -y -q --no-install-recommends \
    wine64 libwine:i386 xvfb xauth fonts-wine procps locales-all fonts-dejavu-core \
    fonts-wqy-microhei &&
  inside apt-get clean
} >>"$root.log" 2>&1 ||
  { tail -n 20 "$root.log" >&2; echo "wine-root: installing Wine failed (log: $root.log)" >&2; exit 1; }

# Wine's WoW64 mode looks for the 32-bit DLLs beside wine64's own x86_64-windows folder.
mkdir -p "$tmp/usr/lib/x86_64-linux-gnu/wine/i386-windows"
cp -a "$tmp/usr/lib/i386-linux-gnu/wine/i386-windows/." "$tmp/usr/lib/x86_64-linux-gnu/wine/i386-windows/"
version=$(inside /usr/lib/wine/wine64 --version)
echo "$recipe" >"$tmp/$stamp_name"

unmount_under "$root"
rm -rf --one-file-system "$root"
mv "$tmp" "$root"
trap - EXIT
echo "wine-root: $version ready in $root after $((SECONDS - started)) s" >&2
echo "$root"
