#!/usr/bin/env bash
# Installs the build and test prerequisites from Debian's archive, skipping what is there.
# Wine, Xvfb and Wine's fonts are not among them: they live in the private Debian 13 root
# that tests/wine/wine-root.sh makes with debootstrap and enters with bwrap. ImageMagick
# stays here: the demo's and the screenshot's pictures are taken on this machine. QEMU, a
# static busybox and cpio make the emulated machine that runs the PE32's tests where this
# kernel runs no 32-bit code (tests/wine/emu-kit.sh; it fetches its kernel with apt-get
# download).
set -euo pipefail
need=()
have_cmd() { command -v "$1" >/dev/null 2>&1; }
have_pkg() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }
want_pkg() { have_pkg "$1" || need+=("$1"); }

want_pkg cmake
want_pkg make
want_pkg g++-mingw-w64-i686
want_pkg g++-mingw-w64-x86-64
want_pkg binutils-mingw-w64-i686
want_pkg binutils-mingw-w64-x86-64
want_pkg debootstrap
want_pkg bubblewrap
want_pkg googletest
want_pkg libbenchmark-dev
want_pkg clang
want_pkg clang-format
want_pkg libclang-rt-dev
want_pkg python3
want_pkg imagemagick
want_pkg file
want_pkg procps
want_pkg nsis
want_pkg qemu-system-x86
want_pkg busybox-static
want_pkg cpio
want_pkg gzip

if [ ${#need[@]} -gt 0 ]; then
  sudo=
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
fi
