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
work=$(mktemp -d)
. "$(dirname "$0")/../../support/private_xvfb.sh"
require_tools Xvfb xauth
trap xvfb_cleanup EXIT
mkdir -p "$out" "$work/fb"

start_private_xvfb -fbdir "$work/fb"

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

use_private_display
export SDL_AUDIODRIVER=dummy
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
