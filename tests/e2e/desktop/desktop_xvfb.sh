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
# A desktop script: HELLO started and seen (the screenshot), then the lines given.
hello_script() {
  cat >"$1" <<SCRIPT
wait desktop 60
dblclick desktop 1
wait folder "<T>"
dblclick folder "<T>" 1
wait window "Hello" 60
screenshot "$work/shot.png"
$2
SCRIPT
}
hello_script "$work/s.txt" '# the probe compares the window with the shot, then closes the window
wait gone desktop 180'

use_private_display
export SDL_AUDIODRIVER=dummy
# The desktop on machine $1 under script $2, in the background ($zel_pid),
# until its script has taken the screenshot with HELLO on it.
start_desktop() {
  rm -f "$work/shot.png" "$work/t.txt"
  "$zel" desktop "$1" --window --script "$2" --transcript "$work/t.txt" >"$work/run.log" 2>&1 &
  zel_pid=$!
  for _ in $(seq 1200); do
    [ -s "$work/shot.png" ] && break
    kill -0 "$zel_pid" 2>/dev/null || break
    sleep 0.1
  done
}
# Fails the test with the run's output.
fail() {
  echo "FAIL: $1"
  echo "--- zel desktop:"; cat "$work/run.log"; echo "--- transcript:"; cat "$work/t.txt" 2>/dev/null || true
  exit 1
}
# Until the desktop's run has ended; its exit code in rc.
end_desktop() {
  set +e
  wait "$zel_pid"
  rc=$?
  set -e
  zel_pid=""
}

start_desktop "$work/m" "$work/s.txt"
windows=$(xdotool search --onlyvisible --name '^ZEL' 2>/dev/null | wc -l)
if [ ! -s "$work/shot.png" ] || [ "$windows" -ne 1 ]; then
  fail "HELLO did not come up inside the one window of the desktop ($windows windows named ZEL)"
fi
if ! "$probe" "$work/fb/Xvfb_screen0" "$work/shot.png" "$out/xvfb-desktop-hello.png" 120; then
  cp "$work/shot.png" "$out/xvfb-desktop-robot.png" 2>/dev/null || true
  fail "the desktop's window did not show HELLO on the desktop's screen"
fi
end_desktop
if [ "$rc" -ne 0 ] || ! grep -q '^HELLO show frame 1 "Hello"' "$work/t.txt" || ! grep -q '^DESKTOP exit 0' "$work/t.txt"; then
  fail "the desktop did not end as its window was closed (zel desktop gave $rc)"
fi

# A person's mouse and keys in the desktop's window reach HELLO (on a
# machine of its own: nothing of the first run is in its way).
cp -r "$work/m" "$work/m2"
hello_script "$work/s2.txt" '# the person closes HELLO
wait gone window "Hello" 120
expect text desktop 1 "Things"
key Alt+F4
wait gone folder "<T>"
key Alt+F4'
start_desktop "$work/m2" "$work/s2.txt"
win=$(xdotool search --onlyvisible --name '^ZEL' 2>/dev/null | head -1 || true)
[ -n "$win" ] && [ -s "$work/shot.png" ] || fail "the desktop did not show HELLO for the person"
xdotool windowfocus --sync "$win"
xdotool mousemove --window "$win" 270 300 click 1
sleep 0.3
xdotool key alt+F4
end_desktop
if [ "$rc" -ne 0 ] || ! grep -q '^HELLO exit 0' "$work/t.txt" || ! grep -q '^DESKTOP exit 0' "$work/t.txt"; then
  fail "the person's Alt+F4 in the desktop's window did not close HELLO alone (zel desktop gave $rc)"
fi
echo "2 passed, 0 failed"
