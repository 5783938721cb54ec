#!/usr/bin/env bash
# FERRIX.EXE against cp on the same tree: a few thousand files in folders of
# a diskette (every third one packed). FERRIX.EXE is run once per folder
# through `zel run`, as the installer runs it once per directory; cp is run
# once per folder too. Prints both times and their ratio.
#
#   bash bench/ferrix/run.sh BUILD      (FERRIX_BENCH_FOLDERS, FERRIX_BENCH_FILES: tree size)
set -euo pipefail

BUILD=$(cd "${1:-build}" && pwd)
ZEL=$BUILD/bin/zel
TREE_MAKER=$BUILD/bench/ferrix/ferrix_bench_tree
FOLDERS=${FERRIX_BENCH_FOLDERS:-40}
FILES=${FERRIX_BENCH_FILES:-100}
for f in "$ZEL" "$BUILD/bin/ferrix" "$TREE_MAKER"; do
  [ -x "$f" ] || { echo "bench/ferrix: $f is missing; build first" >&2; exit 1; }
done

WORK=$(mktemp -d "${TMPDIR:-/tmp}/ferrix-bench-XXXXXX")
trap 'rm -rf "$WORK"' EXIT

read -r NFILES NPACKED NBYTES < <("$TREE_MAKER" "$WORK/DISK" "$FOLDERS" "$FILES")
cp "$BUILD/bin/ferrix" "$WORK/DISK/FERRIX.EXE"
"$ZEL" new "$WORK/M" >/dev/null
"$ZEL" label "$WORK/DISK" "BENCH" >/dev/null
"$ZEL" insert "$WORK/M" A: "$WORK/DISK" >/dev/null
D=$WORK/M/drives/D
for dir in "$WORK"/DISK/DIR*; do
  n=${dir##*/}
  mkdir -p "$D/$n" "$WORK/CP/$n"
done
cat "$WORK"/DISK/DIR*/* >/dev/null  # both start from a warm cache

now() { date +%s%N; }

t0=$(now)
for dir in "$WORK"/DISK/DIR*; do
  n=${dir##*/}
  if ! "$ZEL" run "$WORK/M" --headless -- 'A:\FERRIX.EXE' "A:\\$n\\*" "D:\\$n" >"$WORK/ferrix.out" 2>&1; then
    echo "bench/ferrix: FERRIX.EXE failed on $n:" >&2
    cat "$WORK/ferrix.out" >&2
    exit 1
  fi
done
t1=$(now)
for dir in "$WORK"/DISK/DIR*; do
  cp "$dir"/* "$WORK/CP/${dir##*/}/"
done
t2=$(now)

# Every file arrived, unpacked.
got_files=$(find "$D" -path "$D/DIR*" -type f | wc -l)
got_bytes=$(find "$D" -path "$D/DIR*" -type f -printf '%s\n' | awk '{s += $1} END {printf "%d", s}')
if [ "$got_files" != "$NFILES" ] || [ "$got_bytes" != "$NBYTES" ]; then
  echo "bench/ferrix: FERRIX.EXE left $got_files files / $got_bytes bytes, expected $NFILES / $NBYTES" >&2
  exit 1
fi

ferrix_ms=$(( (t1 - t0) / 1000000 ))
cp_ms=$(( (t2 - t1) / 1000000 ))
[ "$cp_ms" -gt 0 ] || cp_ms=1
echo "bench/ferrix: $NFILES files ($NPACKED packed, $((NBYTES / 1024)) KB unpacked) in $FOLDERS folders"
echo "  FERRIX.EXE via zel run: $ferrix_ms ms"
echo "  cp:                     $cp_ms ms"
awk -v f="$ferrix_ms" -v c="$cp_ms" 'BEGIN { printf "  ratio FERRIX/cp:        %.2f\n", f / c }'
