#!/usr/bin/env bash
# FERRIX.EXE against cp on the same tree: a few thousand files in folders of
# a diskette (every third one packed, as `zel disks` packs). FERRIX.EXE is run once per folder, as
# the installer runs it once per directory; cp is run once per folder too.
# The main figure starts the host program directly from the shell, as cp is
# started (ZEL_MACHINE names the machine, as bench/start does); the second
# runs it from the diskette through `zel run`, whose own start it includes.
# Prints the times and their ratios: the medians of FERRIX_BENCH_ROUNDS
# rounds (5), each round timing them (and the other utility, when given) one
# after the other on fresh target folders, so a busy machine slows all of
# them alike. Then the host system calls a file, counted with strace over
# one more round of direct starts (less the calls of a start that transfers
# nothing), when strace is there.
#
#   bash bench/ferrix/run.sh BUILD      (FERRIX_BENCH_FOLDERS, FERRIX_BENCH_FILES: tree size;
#                                       FERRIX_BENCH_LEVEL: the zstd level of the packed files,
#                                       by default the diskette set's)
#   FERRIX_BEFORE=PATH bash bench/ferrix/run.sh BUILD   also times another build of the
#                                       utility (an older one, say) in the same rounds: PATH
#                                       and its copy on the diskette load the libraries its
#                                       runpath names, so keep that build folder while it runs
set -euo pipefail

BUILD=$(cd "${1:-build}" && pwd)
ZEL=$BUILD/bin/zel
TREE_MAKER=$BUILD/bench/ferrix/ferrix_bench_tree
FOLDERS=${FERRIX_BENCH_FOLDERS:-40}
FILES=${FERRIX_BENCH_FILES:-100}
ROUNDS=${FERRIX_BENCH_ROUNDS:-5}
BEFORE=${FERRIX_BEFORE:-}
[ -z "$BEFORE" ] || BEFORE=$(realpath "$BEFORE")
for f in "$ZEL" "$BUILD/bin/ferrix" "$TREE_MAKER" "$BUILD/bench/ferrix/ferrix_bench_floor"; do
  [ -x "$f" ] || { echo "bench/ferrix: $f is missing; build first" >&2; exit 1; }
done

WORK=$(mktemp -d "${TMPDIR:-/tmp}/ferrix-bench-XXXXXX")
trap 'rm -rf "$WORK"' EXIT

LEVEL_ARGS=()
[ -z "${FERRIX_BENCH_LEVEL:-}" ] || LEVEL_ARGS=(--level "$FERRIX_BENCH_LEVEL")
read -r NFILES NPACKED NBYTES < <("$TREE_MAKER" "$WORK/DISK" "$FOLDERS" "$FILES" "${LEVEL_ARGS[@]}")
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
# One run of the utility over folder $2: $1 is a host program (started as
# it is) or a program file on the diskette (A:\$1, through zel run).
run_one() {
  if [ "${1#/}" != "$1" ]; then
    ZEL_MACHINE=$WORK/M "$1" "A:\\$2\\*" "D:\\$2"
  else
    "$ZEL" run "$WORK/M" --headless -- "A:\\$1" "A:\\$2\\*" "D:\\$2"
  fi
}
# Runs the utility ($1 as run_one takes it) over every folder; prints its
# milliseconds.
transfer() {
  fresh
  local t0 t1
  t0=$(now)
  for dir in "$WORK"/DISK/DIR*; do
    n=${dir##*/}
    if ! run_one "$1" "$n" >"$WORK/ferrix.out" 2>&1; then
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
# The floor (floor.cpp): the same host work without the platform, once per
# folder.
FLOOR=$BUILD/bench/ferrix/ferrix_bench_floor
floor_run() {
  fresh
  local t0 t1
  t0=$(now)
  for dir in "$WORK"/DISK/DIR*; do
    "$FLOOR" "$dir" "$D/${dir##*/}" >"$WORK/floor.out" || { cat "$WORK/floor.out" >&2; exit 1; }
  done
  t1=$(now)
  echo $(( (t1 - t0) / 1000000 ))
}
median() { tr ' ' '\n' | sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

FERRIX=$BUILD/bin/ferrix
ratio() { awk -v f="$1" -v c="$2" 'BEGIN { printf "%.2f", f / c }'; }
direct_all="" run_all="" cp_all="" before_all="" before_run_all="" floor_all=""
for ((r = 0; r < ROUNDS; r++)); do
  direct_all+=" $(transfer "$FERRIX")"
  cp_all+=" $(copy)"
  floor_all+=" $(floor_run)"
  run_all+=" $(transfer FERRIX.EXE)"
  if [ -n "$BEFORE" ]; then
    before_all+=" $(transfer "$BEFORE")"
    before_run_all+=" $(transfer BEFORE.EXE)"
  fi
done
direct_ms=$(echo $direct_all | median)
run_ms=$(echo $run_all | median)
cp_ms=$(echo $cp_all | median)
[ "$cp_ms" -gt 0 ] || cp_ms=1
echo "bench/ferrix: $NFILES files ($NPACKED packed at zstd level ${FERRIX_BENCH_LEVEL:-of the diskette set}, $((NBYTES / 1024)) KB unpacked) in $FOLDERS folders, median of $ROUNDS rounds"
echo "  FERRIX.EXE started directly: $direct_ms ms"
echo "  cp:                          $cp_ms ms"
echo "  ratio FERRIX/cp:             $(ratio "$direct_ms" "$cp_ms")"
echo "  FERRIX.EXE via zel run:      $run_ms ms (ratio $(ratio "$run_ms" "$cp_ms"))"
floor_ms=$(echo $floor_all | median)
echo "  floor: its host work without the platform's checks: $floor_ms ms (ratio $(ratio "$floor_ms" "$cp_ms"))"
if [ -n "$BEFORE" ]; then
  before_ms=$(echo $before_all | median)
  before_run_ms=$(echo $before_run_all | median)
  echo "  other build ($BEFORE):"
  echo "    started directly:          $before_ms ms (ratio $(ratio "$before_ms" "$cp_ms"))"
  echo "    via zel run:               $before_run_ms ms (ratio $(ratio "$before_run_ms" "$cp_ms"))"
fi

# Host system calls a file: every thread of one round of direct starts,
# less as many starts that transfer nothing (a call with no arguments).
syscalls() {
  local bin=$1 total start
  fresh
  total=0
  for dir in "$WORK"/DISK/DIR*; do
    n=${dir##*/}
    ZEL_MACHINE=$WORK/M strace -f -c -o "$WORK/strace.out" "$bin" "A:\\$n\\*" "D:\\$n" >/dev/null 2>&1 || true
    total=$((total + $(awk '$NF == "total" {print $4}' "$WORK/strace.out")))
  done
  ZEL_MACHINE=$WORK/M strace -f -c -o "$WORK/strace.out" "$bin" >/dev/null 2>&1 || true
  start=$(awk '$NF == "total" {print $4}' "$WORK/strace.out")
  awk -v t="$total" -v s="$start" -v d="$FOLDERS" -v f="$NFILES" \
    'BEGIN { printf "%.1f a file (%d in all, %d a start that transfers nothing)", (t - d * s) / f, t, s }'
}
if command -v strace >/dev/null 2>&1; then
  echo "  host system calls, FERRIX.EXE: $(syscalls "$FERRIX")"
  [ -z "$BEFORE" ] || echo "  host system calls, other build: $(syscalls "$BEFORE")"
else
  echo "  host system calls: not counted (strace is not installed)"
fi
