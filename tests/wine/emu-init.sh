#!/bin/busybox sh
# /init of the emulated machine's initramfs (packed by emu-kit.sh with a static busybox
# and the kernel's modules). Mounts the Wine root, shared read-only by the host, under an
# overlay whose upper layer is memory, mounts the kit and the job folder inside it, runs
# the job's script in that root with its output in the job folder (the serial console
# garbles what Wine writes), and powers the machine off.
/bin/busybox --install -s /bin
export PATH=/bin
mount -t proc proc /proc
mount -t sysfs sys /sys
mount -t devtmpfs dev /dev
up() { cut -d' ' -f1 /proc/uptime; }
echo "rz-guest: kernel up after $(up) s"

# The modules virtio's 9p file system and the overlay need, in the order they depend on.
for m in $(cat /modules.order); do
  insmod "/modules/$m.ko" || { echo "rz-guest: insmod $m failed"; poweroff -f; }
done

ninep="trans=virtio,version=9p2000.L,msize=512000,cache=loose"
mkdir -p /lower /upper /root
mount -t 9p -o "$ninep,ro" wineroot /lower || { echo "rz-guest: no Wine root"; poweroff -f; }
mount -t tmpfs -o mode=0755 upper /upper
mkdir -p /upper/data /upper/work
mount -t overlay -o lowerdir=/lower,upperdir=/upper/data,workdir=/upper/work overlay /root ||
  { echo "rz-guest: no overlay"; poweroff -f; }
mkdir -p /root/rz-kit /root/rz-job
mount -t 9p -o "$ninep,ro" kit /root/rz-kit || { echo "rz-guest: no kit share"; poweroff -f; }
# The job folder is written by the guest and read by the host afterwards: no cache.
mount -t 9p -o "trans=virtio,version=9p2000.L,msize=512000" job /root/rz-job ||
  { echo "rz-guest: no job share"; poweroff -f; }
mount -t proc proc /root/proc
mount -t sysfs sys /root/sys
mount -t devtmpfs dev /root/dev
mkdir -p /root/dev/pts /root/dev/shm
mount -t devpts devpts /root/dev/pts
mount -t tmpfs -o mode=1777 shm /root/dev/shm
mount -t tmpfs -o mode=1777 tmp /root/tmp
echo "rz-guest: file systems ready after $(up) s"

chroot /root /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/tmp/home \
  /bin/bash /rz-job/guest.sh >/root/rz-job/guest.log 2>&1
echo "$?" >/root/rz-job/guest.rc
echo "rz-guest: job ended after $(up) s"
sync
umount /root/rz-job
poweroff -f
