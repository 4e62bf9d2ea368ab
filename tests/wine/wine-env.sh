# Shared by the Wine scripts. Wine 10 runs inside a private Debian 13 root
# (tests/wine/wine-root.sh) under bwrap: the host part of a script prepares a prefix and
# calls in_root; inside, tests/wine/inner.sh starts a private Xvfb and wineserver and runs
# wine. Paths of wine below are the root's.
WINE=/usr/lib/wine/wine64
WINESERVER=/usr/lib/wine/wineserver
export LC_ALL=C.UTF-8
export WINEDEBUG=-all
# Neither Mono nor Gecko is wanted, and neither could be downloaded here.
export WINEDLLOVERRIDES="mscoree,mshtml="
RZ_WINE_SCRIPTS=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
RZ_SOURCE_DIR=$(cd "$RZ_WINE_SCRIPTS/../.." && pwd)
xvfb_pid=
wineserver_pid=

# wait_for SECONDS COMMAND...: runs COMMAND every 50 ms until it succeeds (0), or until
# SECONDS have passed (1). On either side of the root.
wait_for() {
  local limit=$1 start=$SECONDS
  shift
  until "$@"; do
    [ $((SECONDS - start)) -lt "$limit" ] || return 1
    sleep 0.05
  done
}

# Host side. Makes the root if it is not there yet and sets RZ_ROOT to it.
use_wine_root() {
  RZ_ROOT=$("$RZ_WINE_SCRIPTS/wine-root.sh") || { echo "no Wine root" >&2; return 1; }
}

# Host side. in_root DIR... -- COMMAND...: runs COMMAND in the root, with the source tree
# readable and each DIR writable at its own path. The root itself is read-only, so runs
# at the same time cannot change it; /tmp and HOME are a private tmpfs. With its own PID
# namespace, every process of the run ends with it. Wine 10 aborts at start ("free():
# invalid pointer") whenever TMPDIR is set, to any folder: it is left unset.
in_root() {
  local binds=()
  while [ "$1" != "--" ]; do binds+=(--bind "$1" "$1"); shift; done
  shift
  [ -n "${RZ_ROOT:-}" ] || use_wine_root || return 2
  bwrap --bind "$RZ_ROOT" / --proc /proc --dev /dev --tmpfs /tmp --ro-bind /sys /sys \
    --ro-bind "$RZ_SOURCE_DIR" "$RZ_SOURCE_DIR" "${binds[@]}" --remount-ro / \
    --setenv HOME /tmp/home --unsetenv TMPDIR --unshare-pid --die-with-parent "$@"
}

# Either side. make_foreign PREFIX PATH: a file at C:\PATH (given with "/") in the prefix,
# holding "another account's file", that belongs to another Linux account. Wine gives a
# file's owner only from its Linux owner (the runner's account, or S-1-5-7 for any other),
# and no Windows call under Wine gives a file another owner, so the tests of what the
# program does with another account's file get theirs from here.
make_foreign() {
  local file="$1/drive_c/$2"
  mkdir -p "$(dirname "$file")" && printf "another account's file" >"$file" &&
    chown 65534:65534 "$file"
}

# Inside the root, from here on.
# start_xvfb [DISPLAY-FILE]: a private display, its name also written to DISPLAY-FILE.
start_xvfb() {
  local fdfile
  fdfile=$(mktemp)
  # The X socket is also an abstract one, so a host program can reach the display by name.
  Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$fdfile" >/dev/null 2>&1 &
  xvfb_pid=$!
  wait_for 30 test -s "$fdfile" || { echo "Xvfb did not start" >&2; rm -f "$fdfile"; return 1; }
  export DISPLAY=":$(head -n1 "$fdfile")"
  rm -f "$fdfile"
  if [ -n "${1:-}" ]; then echo "$DISPLAY" >"$1"; fi
}

start_wineserver() {
  "$WINESERVER" -f -p >/dev/null 2>&1 &
  wineserver_pid=$!
}

# wine would start a server of its own if it came first; wait for ours to listen. Fails
# when it does not within 30 seconds.
wait_for_wineserver() {
  local sock
  # Debian's wine keeps its server directory under a name stored in the prefix.
  local base="/tmp/.wine-$(id -u)"
  [ -f "$WINEPREFIX/wineserver" ] && base="/tmp/$(cat "$WINEPREFIX/wineserver")"
  sock=$(printf '%s/server-%x-%x/socket' "$base" \
    "$(stat -c %d "$WINEPREFIX")" "$(stat -c %i "$WINEPREFIX")")
  wait_for 30 test -S "$sock" || { echo "the wineserver did not start" >&2; return 1; }
}

# A fresh prefix in $WINEPREFIX from the template folder $1: the system files no run writes
# are hard links, everything else is a private copy.
clone_prefix() (
  shopt -s dotglob nullglob
  template=$1
  mkdir -p "$WINEPREFIX/drive_c"
  for f in "$template"/* "$template"/drive_c/*; do
    [ "$f" = "$template/drive_c" ] && continue
    rel=${f#"$template"/}
    if [ "$rel" = drive_c/windows ]; then
      mkdir -p "$WINEPREFIX/$rel"
      for g in "$f"/*; do
        case "$(basename "$g")" in
          system32|winsxs|syswow64|globalization|resources) cp -al "$g" "$WINEPREFIX/$rel/" ;;
          *) cp -a "$g" "$WINEPREFIX/$rel/" ;;
        esac
      done
    else
      cp -a "$f" "$WINEPREFIX/$rel"
    fi
  done
)

stop_all() {
  if [ -n "$wineserver_pid" ]; then
    "$WINESERVER" -k >/dev/null 2>&1 || true
    kill "$wineserver_pid" 2>/dev/null || true
    wait "$wineserver_pid" 2>/dev/null || true
    wineserver_pid=
  fi
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=
  fi
}

# For a script that runs the Wine root in the background: ends that run (its process id
# in $session, when set) and removes the script's work folder $work. Meant for an EXIT trap.
end_session() {
  if [ -n "${session:-}" ]; then
    kill "$session" 2>/dev/null || true
    wait "$session" 2>/dev/null || true
  fi
  rm -rf "${work:?}"
}
