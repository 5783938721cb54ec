#!/usr/bin/env bash
# The installer as a user meets it in a real SDL window on a private X
# server (Xvfb), driven by the X server's own mouse and key events
# (xdotool), not by the script robot. A robot script runs beside the input
# only to wait for windows and to check what the input did:
#  - after Set drives OK, and after Esc, Tab and Space work at once on the
#    main window's check boxes;
#  - F1 in Set drives, then Esc, leaves the dialog open with the drive chosen;
#  - a press on "Options" dragged to "Set drives..." and released opens
#    dialog 100;
#  - a minimized main window comes back on a double click on its icon;
#  - the help window opened from the diskette prompt leaves the prompt's
#    button to be clicked;
#  - the terminal gets no "ALSA lib" lines on a host without a sound device;
#  - on a smaller screen, where the main window's help panel scrolls, its
#    scroll bar's thumb dragged down and released beside the bar shows the
#    panel's end, and the next click goes where the pointer is.
# Usage: window_ux.sh ZEL MEDIA [DISKS_FLAG]  (--large-programs in a sanitizer build)
set -euo pipefail
zel=$1 media=$2 disks_flag=${3:-}
work=$(mktemp -d)
. "$(dirname "$0")/../../support/private_xvfb.sh"
require_tools Xvfb xauth xdotool
trap xvfb_cleanup EXIT

start_private_xvfb

"$zel" disks $disks_flag "$media" "$work/d" >/dev/null
"$zel" new "$work/m" --fixed C --fixed D >/dev/null
"$zel" insert "$work/m" A: "$work/d/DISK1" >/dev/null

# What the input is checked against; each wait gives the input its time.
cat >"$work/s.txt" <<'SCRIPT'
wait dialog 101 60
wait frame 1 60
# Options dragged to "Set drives...", then Enter (OK)
wait dialog 100 60
wait gone dialog 100 60
# Tab and Space at once, then F1 to say so
wait frame 32512 60
expect checked frame 1 button 0
expect checked frame 1 button 1
wait gone frame 32512 60
# Set drives again, Esc, Tab and Space, F1
wait dialog 100 60
wait gone dialog 100 60
wait frame 32512 60
expect checked frame 1 button 2
wait gone frame 32512 60
# Set drives, another drive, F1, Esc: the dialog is still open with it
wait dialog 100 60
wait frame 32512 60
wait gone frame 32512 60
wait dialog 100 1
expect text dialog 100 210 "D"
wait gone dialog 100 60
# minimized, restored by a double click, a click on a check box, F1
wait frame 32512 60
expect unchecked frame 1 button 2
wait gone frame 32512 60
# Install: the diskette prompt, F1
wait msgbox 630 120
wait frame 32512 60
SCRIPT

use_private_display
# No sound device here, and none faked: the alarm must stay silent quietly.
unset SDL_AUDIODRIVER
"$zel" run "$work/m" --script "$work/s.txt" --transcript "$work/t.txt" -- 'A:\CASTOR32.EXE' \
  >"$work/run.log" 2>&1 &
zel_pid=$!

fail() {
  echo "FAIL: $*"
  echo "--- zel run:"; cat "$work/run.log"; echo "--- transcript:"; cat "$work/t.txt" 2>/dev/null || true
  exit 1
}
# Waits until the transcript has at least N lines matching the pattern.
wait_line() {
  local pattern=$1 n=${2:-1}
  for _ in $(seq 600); do
    [ "$(grep -c -- "$pattern" "$work/t.txt" 2>/dev/null || true)" -ge "$n" ] && return 0
    kill -0 "$zel_pid" 2>/dev/null || fail "the program ended while waiting for '$pattern'"
    sleep 0.1
  done
  fail "timed out waiting for '$pattern'"
}

# Sets win to the program's SDL window once it is shown.
find_window() {
  win=""
  for _ in $(seq 600); do
    win=$(xdotool search --onlyvisible --name '^ZEL' 2>/dev/null | head -1 || true)
    [ -n "$win" ] && return 0
    sleep 0.1
  done
  fail "no window"
}
find_window

# Points of the installer's screen at 640x480 in the system font (from the
# top left, the window's pixels at scale 1).
BOX0="102 235" BOX1="102 300" BOX2="102 365"
OPTIONS="62 140" SET_DRIVES="80 159" INSTALL="68 180"
MINIMIZE="497 124" ICON="48 455" PROMPT_BUTTON="320 270"
move() { xdotool mousemove --window "$win" $1; sleep 0.2; }
click() { move "$1"; xdotool click 1; sleep 0.3; }
key() { xdotool key --window "$win" "$@"; sleep 0.3; }
# Press on Options, drag down to the item, release there.
drag_menu() {
  move "$OPTIONS"
  xdotool mousedown 1
  sleep 0.3
  local x y
  read -r x y <<<"$OPTIONS"
  for step in 1 2 3; do xdotool mousemove --window "$win" "$x" $((y + step * 6)); sleep 0.1; done
  move "$1"
  xdotool mouseup 1
  sleep 0.3
}

wait_line 'show dialog 101'
sleep 0.5
key Return
wait_line 'show frame 1 '
sleep 0.5
click "$BOX0"
drag_menu "$SET_DRIVES"
wait_line 'show dialog 100' 1
key Return
wait_line 'hide dialog 100' 1
key Tab space F1
wait_line 'show frame 32512' 1
sleep 0.5
key Escape
wait_line 'hide frame 32512' 1

drag_menu "$SET_DRIVES"
wait_line 'show dialog 100' 2
key Escape
wait_line 'hide dialog 100' 2
key Tab space F1
wait_line 'show frame 32512' 2
sleep 0.5
key Escape
wait_line 'hide frame 32512' 2

drag_menu "$SET_DRIVES"
wait_line 'show dialog 100' 3
key Down
wait_line 'text dialog 100 210 "D"'
key F1
wait_line 'show frame 32512' 3
sleep 0.5
key Escape
wait_line 'hide frame 32512' 3
sleep 1
grep -q 'hide dialog 100' <(sed -n "$(grep -n 'text dialog 100 210 "D"' "$work/t.txt" | tail -1 | cut -d: -f1),\$p" "$work/t.txt") &&
  fail "Esc in the help window closed the drive selection"
key Escape
wait_line 'hide dialog 100' 3

click "$MINIMIZE"
sleep 0.5
move "$ICON"
xdotool click --repeat 2 --delay 120 1
sleep 0.8
click "$BOX2"
key F1
wait_line 'show frame 32512' 4
sleep 0.5
key Escape
wait_line 'hide frame 32512' 4

click "$BOX0"
drag_menu "$INSTALL"
wait_line 'msgbox 630 '
sleep 0.5
key F1
wait_line 'show frame 32512' 5
sleep 1
click "$PROMPT_BUTTON"
wait_line 'answer msgbox 630'

grep -q 'ALSA lib' "$work/run.log" && fail "the sound library wrote to the terminal"
grep -q 'script:' "$work/run.log" && fail "a check failed"
stop_zel

# The help window's scroll bar, on a 640x400 screen: the robot waits for the
# end of the panel and the check box, then quits.
"$zel" new "$work/m2" --fixed C --fixed D --screen 640x400 >/dev/null
"$zel" insert "$work/m2" A: "$work/d/DISK1" >/dev/null
cat >"$work/s2.txt" <<'SCRIPT'
wait dialog 101 60
wait frame 1 60
wait frame 32512 60
wait text frame 32512 static 2 "Online Information" 60
wait checked frame 1 button 0 60
key F3
answer Yes
SCRIPT
rm -f "$work/t.txt"
"$zel" run "$work/m2" --script "$work/s2.txt" --transcript "$work/t.txt" -- 'A:\CASTOR32.EXE' >"$work/run.log" 2>&1 &
zel_pid=$!
find_window
# At 640x400 the help window's bar runs down x 620-635 from y 171 to 395,
# its thumb from 187 to 338 at the panel's start.
THUMB="628 200" BESIDE_BAR="560 390" BOX0_SMALL="102 194"
wait_line 'show dialog 101'
sleep 0.5
key Return
wait_line 'show frame 1 '
sleep 0.5
key F1
wait_line 'show frame 32512'
sleep 0.5
move "$THUMB"
xdotool mousedown 1
sleep 0.3
for to in "628 240" "628 290" "600 340"; do move "$to"; done
move "$BESIDE_BAR"
xdotool mouseup 1
sleep 0.3
click "$BOX0_SMALL"
for _ in $(seq 600); do
  kill -0 "$zel_pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$zel_pid" 2>/dev/null && fail "the scroll bar checks did not finish"
wait "$zel_pid" || fail "the scroll bar run ended with $?"
zel_pid=""
grep -q 'script:' "$work/run.log" && fail "a scroll bar check failed"
echo "1 passed, 0 failed"
