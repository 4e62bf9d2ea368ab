# Shared by the Wine scripts: locate wine64 and start/stop a private Xvfb and wineserver.
WINE=${WINE:-/usr/lib/wine/wine64}
WINESERVER=${WINESERVER:-/usr/lib/wine/wineserver}
export LC_ALL=C.UTF-8
export WINEDEBUG=-all
# Neither Mono nor Gecko is wanted, and neither could be downloaded here.
export WINEDLLOVERRIDES="mscoree,mshtml="
xvfb_pid=
wineserver_pid=

start_xvfb() {
  local fdfile
  fdfile=$(mktemp)
  Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$fdfile" >/dev/null 2>&1 &
  xvfb_pid=$!
  local i
  for i in $(seq 1 100); do
    [ -s "$fdfile" ] && break
    sleep 0.05
  done
  [ -s "$fdfile" ] || { echo "Xvfb did not start" >&2; rm -f "$fdfile"; return 1; }
  export DISPLAY=":$(head -n1 "$fdfile")"
  rm -f "$fdfile"
}

start_wineserver() {
  "$WINESERVER" -f -p >/dev/null 2>&1 &
  wineserver_pid=$!
}

# wine would start a server of its own if it came first; wait for ours to listen.
wait_for_wineserver() {
  local sock i
  # Debian's wine keeps its server directory under a name stored in the prefix.
  local base="/tmp/.wine-$(id -u)"
  [ -f "$WINEPREFIX/wineserver" ] && base="/tmp/$(cat "$WINEPREFIX/wineserver")"
  sock=$(printf '%s/server-%x-%x/socket' "$base" \
    "$(stat -c %d "$WINEPREFIX")" "$(stat -c %i "$WINEPREFIX")")
  for i in $(seq 1 200); do
    [ -S "$sock" ] && return 0
    sleep 0.02
  done
  return 0
}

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
