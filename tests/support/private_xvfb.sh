# What the tests that run a program in a real window on a private X server
# (Xvfb) share. Source it once `work` names a fresh folder of the test's own
# (the cleanup removes it):
#   require_tools TOOL...     fails the test, naming the packages, when a tool is missing
#   trap xvfb_cleanup EXIT    on the way out: the zel run in $zel_pid (and what it
#                             started) ended, the server stopped, $work removed
#   start_private_xvfb [ARG...]
#                             a server of our own on a free display number, with a
#                             cookie only we know (ARGs go to Xvfb); sets xvfb_pid
#                             and display (":N")
#   use_private_display       points DISPLAY and XAUTHORITY at it, with the SDL
#                             settings a GPU-less server wants
# shellcheck shell=bash
xvfb_pid="" zel_pid="" display=""

require_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || {
      echo "FAIL: $tool is not installed; scripts/deps.sh (make deps) installs the xvfb, xauth and xdotool packages" >&2
      exit 1
    }
  done
}

# Ends a run that is still going: zel run passes the signal on to the
# program; one that does not end in 10 s is killed with what it started.
stop_zel() {
  kill -0 "$zel_pid" 2>/dev/null || return 0
  local kids k
  kids=$(ps -o pid= --ppid "$zel_pid" || true)
  kill "$zel_pid" 2>/dev/null || true
  for _ in $(seq 100); do
    kill -0 "$zel_pid" 2>/dev/null || return 0
    sleep 0.1
  done
  for k in $kids; do kill -KILL "$k" 2>/dev/null || true; done
  kill -KILL "$zel_pid" 2>/dev/null || true
}

xvfb_cleanup() {
  [ -n "$zel_pid" ] && stop_zel
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && wait "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}

start_private_xvfb() {
  local cookie
  cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
  touch "$work/auth"
  echo "ffff 0000  0000  0012 4d49542d4d414749432d434f4f4b49452d31 0010 $cookie" | xauth -q -f "$work/auth" nmerge -
  exec 5>"$work/display"
  Xvfb -displayfd 5 -screen 0 1024x768x24 "$@" -nolisten tcp -auth "$work/auth" >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  exec 5>&-
  for _ in $(seq 600); do
    [ -s "$work/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || { echo "FAIL: Xvfb did not start:"; cat "$work/xvfb.log"; exit 1; }
    sleep 0.1
  done
  [ -s "$work/display" ] || { echo "FAIL: Xvfb gave no display number within 60 s"; cat "$work/xvfb.log"; exit 1; }
  display=":$(tr -d '\n' <"$work/display")"
}

# Xvfb has no GPU: SDL's software renderer and a plain X framebuffer draw
# straight into the X window (a software GL would only add threads of its
# own, which the sanitizers cannot see into). There is no session bus here;
# saying so keeps the bus library from launching one of its own on this X
# server (it would outlive the test).
use_private_display() {
  export DISPLAY=$display XAUTHORITY=$work/auth ZEL_SCALE=1 SDL_RENDER_DRIVER=software \
    SDL_FRAMEBUFFER_ACCELERATION=0
  export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-session-bus"
  unset WAYLAND_DISPLAY SDL_VIDEODRIVER
}
