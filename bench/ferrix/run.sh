#!/usr/bin/env bash
# FERRIX.EXE against cp on the same tree: a few thousand files in folders of
# a diskette (every third one packed). FERRIX.EXE is run once per folder
# through `zel run`, as the installer runs it once per directory; cp is run
# once per folder too. Prints both times and their ratio: the medians of
# FERRIX_BENCH_ROUNDS rounds (5), each round timing the two (and the other
# utility, when given) one after the other on fresh target folders, so a busy
# machine slows all of them alike.
#
#   bash bench/ferrix/run.sh BUILD      (FERRIX_BENCH_FOLDERS, FERRIX_BENCH_FILES: tree size)
#   FERRIX_BEFORE=PATH bash bench/ferrix/run.sh BUILD   also times another build of the
#                                       utility (an older one, say) in the same rounds
set -euo pipefail

BUILD=$(cd "${1:-build}" && pwd)
ZEL=$BUILD/bin/zel
TREE_MAKER=$BUILD/bench/ferrix/ferrix_bench_tree
FOLDERS=${FERRIX_BENCH_FOLDERS:-40}
FILES=${FERRIX_BENCH_FILES:-100}
ROUNDS=${FERRIX_BENCH_ROUNDS:-5}
BEFORE=${FERRIX_BEFORE:-}
for f in "$ZEL" "$BUILD/bin/ferrix" "$TREE_MAKER"; do
  [ -x "$f" ] || { echo "bench/ferrix: $f is missing; build first" >&2; exit 1; }
done

WORK=$(mktemp -d "${TMPDIR:-/tmp}/ferrix-bench-XXXXXX")
trap 'rm -rf "$WORK"' EXIT

read -r NFILES NPACKED NBYTES < <("$TREE_MAKER" "$WORK/DISK" "$FOLDERS" "$FILES")
cp "$BUILD/bin/ferrix" "$WORK/DISK/FERRIX.EXE"
[ -z "$BEFORE" ] || cp "$BEFORE" "$WORK/DISK/BEFORE.EXE"
"$ZEL" new "$WORK/M" >/dev/null
"$ZEL" label "$WORK/DISK" "BENCH" >/dev/null
"$ZEL" insert "$WORK/M" A: "$WORK/DISK" >/dev/null
D=$WORK/M/drives/D
cat "$WORK"/DISK/DIR*/* >/dev/null  # all start from a warm cache

now() { date +%s%N; }
fresh() {
  rm -rf "$D"/DIR* "$WORK/CP"
  for dir in "$WORK"/DISK/DIR*; do
    n=${dir##*/}
    mkdir -p "$D/$n" "$WORK/CP/$n"
  done
}
# Runs the utility A:\$1 over every folder; prints its milliseconds.
transfer() {
  fresh
  local t0 t1
  t0=$(now)
  for dir in "$WORK"/DISK/DIR*; do
    n=${dir##*/}
    if ! "$ZEL" run "$WORK/M" --headless -- "A:\\$1" "A:\\$n\\*" "D:\\$n" >"$WORK/ferrix.out" 2>&1; then
      echo "bench/ferrix: $1 failed on $n:" >&2
      cat "$WORK/ferrix.out" >&2
      exit 1
    fi
  done
  t1=$(now)
  # Every file arrived, unpacked.
  got_files=$(find "$D" -path "$D/DIR*" -type f | wc -l)
  got_bytes=$(find "$D" -path "$D/DIR*" -type f -printf '%s\n' | awk '{s += $1} END {printf "%d", s}')
  if [ "$got_files" != "$NFILES" ] || [ "$got_bytes" != "$NBYTES" ]; then
    echo "bench/ferrix: $1 left $got_files files / $got_bytes bytes, expected $NFILES / $NBYTES" >&2
    exit 1
  fi
  echo $(( (t1 - t0) / 1000000 ))
}
copy() {
  fresh
  local t0 t1
  t0=$(now)
  for dir in "$WORK"/DISK/DIR*; do
    cp "$dir"/* "$WORK/CP/${dir##*/}/"
  done
  t1=$(now)
  echo $(( (t1 - t0) / 1000000 ))
}
median() { tr ' ' '\n' | sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

ferrix_all="" cp_all="" before_all=""
for ((r = 0; r < ROUNDS; r++)); do
  ferrix_all+=" $(transfer FERRIX.EXE)"
  cp_all+=" $(copy)"
  [ -z "$BEFORE" ] || before_all+=" $(transfer BEFORE.EXE)"
done
ferrix_ms=$(echo $ferrix_all | median)
cp_ms=$(echo $cp_all | median)
[ "$cp_ms" -gt 0 ] || cp_ms=1
echo "bench/ferrix: $NFILES files ($NPACKED packed, $((NBYTES / 1024)) KB unpacked) in $FOLDERS folders, median of $ROUNDS rounds"
echo "  FERRIX.EXE via zel run: $ferrix_ms ms"
echo "  cp:                     $cp_ms ms"
awk -v f="$ferrix_ms" -v c="$cp_ms" 'BEGIN { printf "  ratio FERRIX/cp:        %.2f\n", f / c }'
if [ -n "$BEFORE" ]; then
  before_ms=$(echo $before_all | median)
  echo "  other build ($BEFORE): $before_ms ms"
  awk -v f="$before_ms" -v c="$cp_ms" 'BEGIN { printf "  ratio other/cp:         %.2f\n", f / c }'
fi
