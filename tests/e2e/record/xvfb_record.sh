#!/usr/bin/env bash
# `zel run --record` of a person's session with the installer in a real
# window (a private Xvfb; the person is xdotool, whose mouse and keys go
# through the X server): the about box closed with Enter, a screenshot
# (Ctrl+F12), two groups checked, Set drives with the second group moved to
# D:, Install, each diskette asked for inserted from the changer's strip
# (Ctrl+Shift+N) and the prompt's button clicked, F3 and Yes. The recorded
# script, replayed headless on a machine made the same way, gives the same
# transcript and the same files on the drives, and takes the screenshot.
# Usage: xvfb_record.sh ZEL BINDIR MEDIA OUTDIR [DISKS_FLAG]  (--large-programs in a sanitizer build)
set -euo pipefail
zel=$1 bindir=$2 media=$3 out=$4 disks_flag=${5:-}
work=$(mktemp -d)
. "$(dirname "$0")/../../support/private_xvfb.sh"
require_tools Xvfb xauth xdotool
trap xvfb_cleanup EXIT
mkdir -p "$out"
fail() {
  echo "FAIL: $*"
  echo "--- zel run:"; cat "$work/run.log" 2>/dev/null || true
  echo "--- transcript:"; cat "$work/t1.txt" 2>/dev/null || true
  echo "--- recorded:"; cat "$work/rec.script" 2>/dev/null || true
  exit 1
}

# The diskette set, and a machine with all of it on its shelf (in order)
# and diskette 1 in A:.
"$zel" disks $disks_flag --level 1 --programs "$bindir" "$media" "$work/set" >"$work/disks.log" || fail "zel disks"
count=$(ls -d "$work/set"/DISK* | wc -l)
machine() {
  "$zel" new "$1" --fixed C --fixed D >/dev/null
  for n in $(seq "$count"); do "$zel" insert "$1" A: "$work/set/DISK$n" >/dev/null; done
  "$zel" insert "$1" A: "$work/set/DISK1" >/dev/null
}
machine "$work/m1"
machine "$work/m2"

start_private_xvfb
use_private_display
export SDL_AUDIODRIVER=dummy
"$zel" run "$work/m1" --record "$work/rec.script" --transcript "$work/t1.txt" -- 'A:\CASTOR32.EXE' \
  >"$work/run.log" 2>&1 &
zel_pid=$!

# Until the transcript has N lines matching the pattern (60 s at most).
until_lines() {
  local n=$1 pattern=$2
  for _ in $(seq 600); do
    [ "$(grep -c -- "$pattern" "$work/t1.txt" 2>/dev/null || true)" -ge "$n" ] && { sleep 0.3; return 0; }
    kill -0 "$zel_pid" 2>/dev/null || fail "the program ended while waiting for: $pattern"
    sleep 0.1
  done
  fail "no line '$pattern' within 60 s"
}
window=""
for _ in $(seq 600); do
  window=$(xdotool search --name 'ZEL' 2>/dev/null | head -1 || true)
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || fail "no window"
# The ZEL screen is drawn at the window's top left at scale 1: screen
# points as a screenshot shows them.
click() { xdotool mousemove --window "$window" "$1" "$2" click 1; sleep 0.3; }
# Keys go to the focused window, as a person's do (no window manager here:
# the window is given the focus first).
xdotool windowfocus --sync "$window"
key() { xdotool key "$1"; sleep 0.3; }

until_lines 1 'show dialog 101'
key Return
until_lines 1 'show frame 1'
key ctrl+F12                       # the recorder's screenshot key
click 101 235                      # Sample Programs
click 101 300                      # Online Information
click 62 140                       # Options
click 80 159                       # Set drives...
until_lines 1 'show dialog 100'
click 374 266                      # the second group's drive list
click 355 295                      # D
click 200 390                      # OK
until_lines 1 'hide dialog 100'
click 62 140
click 68 180                       # Install
prompts=0
for _ in $(seq 200); do
  # the next diskette prompt, or the end of the installation
  for _ in $(seq 600); do
    now=$(grep -c '^CASTOR32 msgbox 630 ' "$work/t1.txt" || true)
    [ "$now" -gt "$prompts" ] && break
    [ "$(grep -c 'Install successful' "$work/t1.txt" || true)" -ge 2 ] && break 2
    kill -0 "$zel_pid" 2>/dev/null || fail "the program ended during the installation"
    sleep 0.1
  done
  [ "$now" -gt "$prompts" ] || fail "neither a prompt nor the end within 60 s"
  prompts=$now
  sleep 0.3
  n=$(grep '^CASTOR32 msgbox 630 ' "$work/t1.txt" | tail -1 | sed -n 's/.*diskette \([0-9]*\) into.*/\1/p')
  [ -n "$n" ] || fail "a prompt without a diskette number"
  key "ctrl+shift+$n"              # the strip: the shelf's diskette n into A:
  click 320 270                    # the prompt's Enter button
done
[ "$prompts" -ge 1 ] || fail "no diskette was asked for"
until_lines 2 'Install successful'
key F3
until_lines 1 '^CASTOR32 msgbox 600 '
click 289 269                      # Yes
for _ in $(seq 100); do
  grep -q '^CASTOR32 msgbox 620 ' "$work/t1.txt" && break
  kill -0 "$zel_pid" 2>/dev/null || break
  sleep 0.1
done
if grep -q '^CASTOR32 msgbox 620 ' "$work/t1.txt"; then sleep 0.3; key Return; fi
set +e
wait "$zel_pid"
rc=$?
set -e
zel_pid=""
[ "$rc" -eq 0 ] || fail "the recorded run ended with $rc"
cp "$work/rec.script" "$out/recorded.script"

# The replay, headless, on the second machine.
set +e
timeout -k 5 240 "$zel" run "$work/m2" --headless --script "$work/rec.script" --transcript "$work/t2.txt" \
  -- 'A:\CASTOR32.EXE' >"$work/replay.log" 2>&1
rc=$?
set -e
[ "$rc" -eq 0 ] || { cat "$work/replay.log"; cat "$work/t2.txt"; fail "the replay ended with $rc"; }
# The same lines, as many times each; and in the same order those of the
# dialogue with the person (windows shown and hidden, boxes and their
# answers, the main window's texts). The rest interleave as the processes
# and threads that write them run: the transfer utility's lines with the
# installer's, the installer's worker's (exec, the status dialog) with its
# main thread's, differently in two runs of the same script.
if ! diff <(sort "$work/t1.txt") <(sort "$work/t2.txt") >"$work/diff.txt"; then
  cat "$work/diff.txt"
  fail "the replay's transcript has other lines"
fi
dialogue='^CASTOR32 (msgbox|answer|show frame|hide frame|show dialog 10[01]|hide dialog 10[01]|text frame|exit)'
if ! diff <(grep -E "$dialogue" "$work/t1.txt") <(grep -E "$dialogue" "$work/t2.txt") >"$work/diff.txt"; then
  cat "$work/diff.txt"
  fail "the replay's dialogue differs"
fi
[ "$(grep -vc '^CASTOR32 \|^FERRIX ' "$work/t1.txt")" -eq 0 ] || fail "lines of another program"
cp "$work/t1.txt" "$out/recorded-transcript.txt"
files() { (cd "$1/drives" && find . -type f -print0 | sort -z | xargs -0 sha256sum); }
if ! diff <(files "$work/m1") <(files "$work/m2") >"$work/diff.txt"; then
  cat "$work/diff.txt"
  fail "the replay left other files on the drives"
fi
[ "$(files "$work/m1" | wc -l)" -gt 100 ] || fail "the installation left few files"
grep -qx "screenshot $work/rec-1.png" "$work/rec.script" || fail "Ctrl+F12 wrote no screenshot line"
[ -s "$work/rec-1.png" ] || fail "the replay took no screenshot"
cp "$work/rec-1.png" "$out/recorded-replay.png"
echo "1 passed, 0 failed"
