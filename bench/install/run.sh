#!/usr/bin/env bash
# A whole headless installation of the toolkit's diskette set against `cp -r`
# of the same files, unpacked, onto the same drive. The installer installs all
# three groups onto drive D: of a fresh machine, asking for every diskette in
# turn (the script inserts each when asked); cp copies the unpacked media into
# the same drive folder. Prints both times, their ratio, and the installer's
# peak resident memory (VmHWM of CASTOR32.EXE).
#
#   bash bench/install/run.sh BUILD
set -euo pipefail

BUILD=$(cd "${1:-build}" && pwd)
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
ZEL=$BUILD/bin/zel
for f in "$ZEL" "$BUILD/bin/castor32" "$BUILD/bin/ferrix"; do
  [ -x "$f" ] || { echo "bench/install: $f is missing; build first" >&2; exit 1; }
done

WORK=$(mktemp -d "${TMPDIR:-/tmp}/install-bench-XXXXXX")
RUN_PID=
cleanup() {
  [ -n "$RUN_PID" ] && kill -- "-$RUN_PID" 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

"$ZEL" disks "$ROOT/media" "$WORK/set" --unpacked "$WORK/media" >"$WORK/disks.out"
"$ZEL" new "$WORK/M" --fixed C --fixed D >/dev/null
NDISKS=$(ls -d "$WORK"/set/DISK* | wc -l)
for n in $(seq 1 "$NDISKS") 1; do "$ZEL" insert "$WORK/M" A: "$WORK/set/DISK$n" >/dev/null; done
D=$WORK/M/drives/D

{
  echo 'wait dialog 101'
  echo 'key Enter'
  echo 'wait frame 1'
  echo 'click frame 1 button 0'
  echo 'click frame 1 button 1'
  echo 'click frame 1 button 2'
  echo 'menu 210'
  echo 'wait dialog 100'
  for g in 0 1 2; do echo "select dialog 100 21$g \"D\""; done
  echo 'click dialog 100 button 220'
  echo 'wait gone dialog 100'
  echo 'menu 220'
  for n in $(seq 2 "$NDISKS"); do
    echo 'wait msgbox 630 300'
    echo "insert A: \"$WORK/set/DISK$n\""
    echo 'answer Enter'
  done
  echo 'wait text frame 1 12 "- Install successful on drive D" 300'
  echo 'menu 230'
  echo 'answer Yes'
  echo 'wait msgbox 620'
  echo 'answer OK'
} >"$WORK/install.script"

now() { date +%s%N; }
cat "$WORK"/set/DISK*/* "$WORK"/media/* >/dev/null 2>&1 || true  # both start from a warm cache

# The installation: from the start of the installer until its last result line.
t0=$(now)
set -m
"$ZEL" run "$WORK/M" --headless --script "$WORK/install.script" --transcript "$WORK/transcript.txt" \
  -- 'A:\CASTOR32.EXE' >"$WORK/run.out" 2>&1 &
RUN_PID=$!
set +m
peak=0
t1=
while kill -0 "$RUN_PID" 2>/dev/null; do
  pid=$(pgrep -P "$RUN_PID" -f 'CASTOR32' | head -1 || true)
  if [ -n "$pid" ]; then
    hwm=$(awk '/^VmHWM:/ {print $2}' "/proc/$pid/status" 2>/dev/null || echo 0)
    [ "${hwm:-0}" -gt "$peak" ] && peak=$hwm
  fi
  if [ -z "$t1" ] && grep -q 'text frame 1 12 "- Install successful on drive D"' "$WORK/transcript.txt" 2>/dev/null; then
    t1=$(now)
    end_wait=$(( $(date +%s) + 10 ))
  fi
  # The end: quitting and the shutdown advice; a run that does not end
  # within 10 s of its result lines is ended here (its figures are taken).
  if [ -n "$t1" ] && [ "$(date +%s)" -ge "$end_wait" ]; then
    kill -- "-$RUN_PID" 2>/dev/null || true
    break
  fi
  if ! grep -q 'CASTOR32 start' "$WORK/transcript.txt" 2>/dev/null && [ $(( ($(now) - t0) / 1000000000 )) -gt 600 ]; then
    break
  fi
  sleep 0.05
done
wait "$RUN_PID" 2>/dev/null || true
RUN_PID=
# A run that quits within one poll of its last result line ends the loop
# before the line is seen: its end is then the end of the installation.
if [ -z "$t1" ] && grep -q 'text frame 1 12 "- Install successful on drive D"' "$WORK/transcript.txt" 2>/dev/null; then
  t1=$(now)
fi
if [ -z "$t1" ]; then
  echo "bench/install: the installation did not finish; the transcript's end:" >&2
  tail -20 "$WORK/transcript.txt" >&2 || true
  exit 1
fi

# cp -r of the unpacked media onto the same drive.
mkdir -p "$D/CP"
t2=$(now)
cp -r "$WORK/media/." "$D/CP/"
t3=$(now)

files=$(find "$WORK/media" -type f | wc -l)
bytes=$(du -sb "$WORK/media" | cut -f1)
installed=$(find "$D/ZOROZA20" -type f | wc -l)
install_ms=$(( (t1 - t0) / 1000000 ))
cp_ms=$(( (t3 - t2) / 1000000 ))
[ "$cp_ms" -gt 0 ] || cp_ms=1
echo "bench/install: $NDISKS diskettes of 1.44 MB, $files files, $((bytes / 1000)) KB unpacked;"
echo "  all three groups onto D: ($installed files installed; the folders the groups share are there once)"
echo "  installer (headless, diskettes swapped by the script): $install_ms ms"
echo "  cp -r of the unpacked media:                           $cp_ms ms"
awk -v i="$install_ms" -v c="$cp_ms" 'BEGIN { printf "  ratio installer/cp:                                   %.1f\n", i / c }'
echo "  installer's peak resident memory (VmHWM):              $peak kB"
