#!/usr/bin/env bash
# The desktop in a real window on a private X server (Xvfb): HELLO, started
# from it, shows its window inside the desktop's window, not as a window of
# its own on the host. The probe reads the X server's framebuffer at the
# desktop's window until it shows the desktop's own screenshot (HELLO on it)
# pixel for pixel, then closes the desktop's window; HELLO, whose screen is
# gone, ends too.
# Usage: desktop_xvfb.sh ZEL HELLO PROBE OUTDIR
set -euo pipefail
zel=$1 hello=$2 probe=$3 out=$4
work=$(mktemp -d)
. "$(dirname "$0")/../../support/private_xvfb.sh"
require_tools Xvfb xauth xdotool
trap xvfb_cleanup EXIT
mkdir -p "$out" "$work/fb"

start_private_xvfb -fbdir "$work/fb"

"$zel" new "$work/m" >/dev/null
cp "$hello" "$work/m/drives/C/HELLO.EXE"
mkdir -p "$work/m/drives/C/ZEL/DESKTOP"
cat >"$work/m/drives/C/ZEL/DESKTOP/OBJECTS.DAT" <<'STORE'
# ZEL desktop object store
object 1 "DKFolder" "Things" "<DK_DESKTOP>" "<T>" "OBJECTID=<T>;"
object 2 "DKProgram" "Hello" "<T>" "" "EXENAME=C:\\HELLO.EXE;"
STORE
cat >"$work/s.txt" <<SCRIPT
wait desktop 60
dblclick desktop 1
wait folder "<T>"
dblclick folder "<T>" 1
wait window "Hello" 60
screenshot "$work/shot.png"
# the probe compares the window with the shot, then closes the window
wait gone desktop 180
SCRIPT

use_private_display
export SDL_AUDIODRIVER=dummy
"$zel" desktop "$work/m" --window --script "$work/s.txt" --transcript "$work/t.txt" >"$work/run.log" 2>&1 &
zel_pid=$!

for _ in $(seq 1200); do
  [ -s "$work/shot.png" ] && break
  kill -0 "$zel_pid" 2>/dev/null || break
  sleep 0.1
done
windows=$(xdotool search --onlyvisible --name '^ZEL' 2>/dev/null | wc -l)
if [ ! -s "$work/shot.png" ] || [ "$windows" -ne 1 ]; then
  echo "FAIL: HELLO did not come up inside the one window of the desktop ($windows windows named ZEL)"
  echo "--- zel desktop:"; cat "$work/run.log"; echo "--- transcript:"; cat "$work/t.txt" 2>/dev/null || true
  exit 1
fi
if ! "$probe" "$work/fb/Xvfb_screen0" "$work/shot.png" "$out/xvfb-desktop-hello.png" 120; then
  echo "FAIL: the desktop's window did not show HELLO on the desktop's screen"
  cp "$work/shot.png" "$out/xvfb-desktop-robot.png" 2>/dev/null || true
  echo "--- zel desktop:"; cat "$work/run.log"; echo "--- transcript:"; cat "$work/t.txt" 2>/dev/null || true
  exit 1
fi

set +e
wait "$zel_pid"
rc=$?
set -e
zel_pid=""
if [ "$rc" -ne 0 ] || ! grep -q '^HELLO show frame 1 "Hello"' "$work/t.txt" || ! grep -q '^DESKTOP exit 0' "$work/t.txt"; then
  echo "FAIL: the desktop did not end as its window was closed (zel desktop gave $rc)"
  echo "--- zel desktop:"; cat "$work/run.log"; echo "--- transcript:"; cat "$work/t.txt" 2>/dev/null || true
  exit 1
fi

# A person's mouse and keys in the desktop's window reach HELLO (on a
# machine of its own: nothing of the first run is in its way).
rm -f "$work/shot.png" "$work/t.txt"
cp -r "$work/m" "$work/m2"
cat >"$work/s2.txt" <<SCRIPT
wait desktop 60
dblclick desktop 1
wait folder "<T>"
dblclick folder "<T>" 1
wait window "Hello" 60
screenshot "$work/shot.png"
# the person closes HELLO
wait gone window "Hello" 120
expect text desktop 1 "Things"
key Alt+F4
wait gone folder "<T>"
key Alt+F4
SCRIPT
"$zel" desktop "$work/m2" --window --script "$work/s2.txt" --transcript "$work/t.txt" >"$work/run.log" 2>&1 &
zel_pid=$!
for _ in $(seq 1200); do
  [ -s "$work/shot.png" ] && break
  kill -0 "$zel_pid" 2>/dev/null || break
  sleep 0.1
done
win=$(xdotool search --onlyvisible --name '^ZEL' 2>/dev/null | head -1 || true)
if [ -z "$win" ] || [ ! -s "$work/shot.png" ]; then
  echo "FAIL: the desktop did not show HELLO for the person"; cat "$work/run.log"; exit 1
fi
xdotool windowfocus --sync "$win"
xdotool mousemove --window "$win" 270 300 click 1
sleep 0.3
xdotool key alt+F4
set +e
wait "$zel_pid"
rc=$?
set -e
zel_pid=""
if [ "$rc" -ne 0 ] || ! grep -q '^HELLO exit 0' "$work/t.txt" || ! grep -q '^DESKTOP exit 0' "$work/t.txt"; then
  echo "FAIL: the person's Alt+F4 in the desktop's window did not close HELLO alone (zel desktop gave $rc)"
  echo "--- zel desktop:"; cat "$work/run.log"; echo "--- transcript:"; cat "$work/t.txt" 2>/dev/null || true
  exit 1
fi
echo "2 passed, 0 failed"
