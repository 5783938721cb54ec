#!/usr/bin/env bash
# `zel run` and the display: with a display (here SDL's offscreen driver) the
# sample runs in a window while its script takes a screenshot; without a
# display and without a script, zel run refuses with a message.
# Usage: run_window.sh ZEL SAMPLE OUTDIR
set -euo pipefail
zel=$1 sample=$2 out=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"
"$zel" new "$work/m" >/dev/null
mkdir -p "$work/m/drives/C/BIN" "$work/disk1"
cp "$sample" "$work/m/drives/C/BIN/SAMPLE.EXE"
"$zel" label "$work/disk1" "ZEL TLKT 1" >/dev/null
"$zel" insert "$work/m" A: "$work/disk1" >/dev/null
cat > "$work/s.txt" <<SCRIPT
wait frame 1
click frame 1 button 0
screenshot "$out/window-sample.png"
key F3
wait msgbox 600
answer Yes
SCRIPT

unset DISPLAY WAYLAND_DISPLAY
export SDL_AUDIODRIVER=dummy
SDL_VIDEODRIVER=offscreen "$zel" run "$work/m" --script "$work/s.txt" --transcript "$work/t.txt" -- 'C:\BIN\SAMPLE.EXE'
grep -q 'SAMPLE exit 0' "$work/t.txt" || { echo "no clean exit:"; cat "$work/t.txt"; exit 1; }
[ -s "$out/window-sample.png" ] || { echo "no screenshot"; exit 1; }

set +e
msg=$(env -u SDL_VIDEODRIVER "$zel" run "$work/m" -- 'C:\BIN\SAMPLE.EXE' 2>&1)
rc=$?
set -e
[ "$rc" -ne 0 ] || { echo "zel run without display or script succeeded"; exit 1; }
echo "$msg" | grep -q "no display" || { echo "unexpected message: $msg"; exit 1; }
echo "1 passed, 0 failed"
