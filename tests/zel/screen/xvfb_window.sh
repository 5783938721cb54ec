#!/usr/bin/env bash
# `zel run` of the sample on a real X server (Xvfb): the program opens an SDL
# window, its script takes a screenshot once the frame is up, and the probe
# reads the X server's own framebuffer at the window's place until it shows
# that screenshot pixel for pixel. The probe then closes the host window;
# the program asks "quit?" as it does for every close, the script answers
# Yes, and the program ends with 0.
# Usage: xvfb_window.sh ZEL SAMPLE PROBE OUTDIR
set -euo pipefail
zel=$1 sample=$2 probe=$3 out=$4
for tool in Xvfb xauth; do
  command -v "$tool" >/dev/null || {
    echo "FAIL: $tool is not installed; scripts/deps.sh (make deps) installs the xvfb and xauth packages" >&2
    exit 1
  }
done

work=$(mktemp -d)
xvfb_pid="" zel_pid=""
# Ends a run that is still going: zel run passes the signal on to the
# program; one that does not end in 10 s is killed with what it started.
stop_zel() {
  kill -0 "$zel_pid" 2>/dev/null || return 0
  local kids
  kids=$(ps -o pid= --ppid "$zel_pid" || true)
  kill "$zel_pid" 2>/dev/null || true
  for _ in $(seq 100); do
    kill -0 "$zel_pid" 2>/dev/null || return 0
    sleep 0.1
  done
  for k in $kids; do kill -KILL "$k" 2>/dev/null || true; done
  kill -KILL "$zel_pid" 2>/dev/null || true
}
cleanup() {
  [ -n "$zel_pid" ] && stop_zel
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && wait "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$out" "$work/fb"

# A server of our own on a free display number, with a cookie only we know.
cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
touch "$work/auth"
echo "ffff 0000  0000  0012 4d49542d4d414749432d434f4f4b49452d31 0010 $cookie" | xauth -q -f "$work/auth" nmerge -
exec 5>"$work/display"
Xvfb -displayfd 5 -screen 0 1024x768x24 -fbdir "$work/fb" -nolisten tcp -auth "$work/auth" \
  >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 5>&-
for _ in $(seq 600); do
  [ -s "$work/display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || { echo "FAIL: Xvfb did not start:"; cat "$work/xvfb.log"; exit 1; }
  sleep 0.1
done
[ -s "$work/display" ] || { echo "FAIL: Xvfb gave no display number within 60 s"; cat "$work/xvfb.log"; exit 1; }
display=":$(tr -d '\n' <"$work/display")"

"$zel" new "$work/m" >/dev/null
mkdir -p "$work/m/drives/C/BIN"
cp "$sample" "$work/m/drives/C/BIN/SAMPLE.EXE"
cat >"$work/s.txt" <<SCRIPT
wait frame 1 60
screenshot "$work/shot.png"
# the probe compares the window with the shot, then closes the window
wait msgbox 600 180
answer Yes
SCRIPT

# Xvfb has no GPU: SDL's software renderer and a plain X framebuffer draw
# straight into the X window (a software GL would only add threads of its
# own, which the sanitizers cannot see into).
export DISPLAY=$display XAUTHORITY=$work/auth ZEL_SCALE=1 SDL_AUDIODRIVER=dummy \
  SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0
# There is no session bus here; saying so keeps the bus library from
# launching one of its own on this X server (it would outlive the test).
export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-session-bus"
unset WAYLAND_DISPLAY SDL_VIDEODRIVER
"$zel" run "$work/m" --script "$work/s.txt" --transcript "$work/t.txt" -- 'C:\BIN\SAMPLE.EXE' \
  >"$work/run.log" 2>&1 &
zel_pid=$!

if ! "$probe" "$work/fb/Xvfb_screen0" "$work/shot.png" "$out/xvfb-window.png" 120; then
  echo "FAIL: the window did not show the program's screen"
  cp "$work/shot.png" "$out/xvfb-robot.png" 2>/dev/null || true
  echo "--- zel run:"; cat "$work/run.log"; echo "--- transcript:"; cat "$work/t.txt" 2>/dev/null || true
  exit 1
fi
cp "$work/shot.png" "$out/xvfb-robot.png"

set +e
wait "$zel_pid"
rc=$?
set -e
zel_pid=""
boxes=$(grep -c '^SAMPLE msgbox 600 ' "$work/t.txt" || true)
if [ "$rc" -ne 0 ] || [ "$boxes" -ne 1 ] || ! grep -q 'SAMPLE exit 0' "$work/t.txt" ||
   ! grep -q 'answer msgbox 600' "$work/t.txt"; then
  echo "FAIL: closing the window did not end the program through one quit box ($boxes shown, zel run gave $rc)"
  echo "--- zel run:"; cat "$work/run.log"; echo "--- transcript:"; cat "$work/t.txt" 2>/dev/null || true
  exit 1
fi
echo "1 passed, 0 failed"
