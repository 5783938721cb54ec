#!/usr/bin/env bash
# Program starts against the cheapest start there is: FERRIX.EXE (run without
# arguments on a machine: the run-time's whole start, the machine attached,
# then its usage error), a static no-op host program, the same program linked
# dynamically (the C library alone) and with libgcc's shared unwinder (which
# every program over the control program's library loads), a no-op C++
# program over the shared C++ run-time; and `zel run` of FERRIX.EXE on the
# machine, what every command of a test or a user pays. Each is started START_BENCH_STARTS times (300)
# in a row, in START_BENCH_ROUNDS rounds (5) that take the programs in turn,
# so a busy machine slows all alike; the figures are the medians of the
# rounds' medians.
#
#   bash bench/start/run.sh BUILD
#   FERRIX_BEFORE=PATH bash bench/start/run.sh BUILD   also times another build's FERRIX.EXE
#   ZEL_BEFORE=PATH ...      and another build's `zel run` of it (of FERRIX_BEFORE, or of this build's)
set -euo pipefail

BUILD=$(cd "${1:-build}" && pwd)
HERE=$BUILD/bench/start
TIMER=$HERE/start_bench_timer
STARTS=${START_BENCH_STARTS:-300}
ROUNDS=${START_BENCH_ROUNDS:-5}
BEFORE=${FERRIX_BEFORE:-}
ZEL_BEFORE=${ZEL_BEFORE:-}
for f in "$TIMER" "$HERE/start_bench_noop_static" "$HERE/start_bench_noop_dynamic" "$HERE/start_bench_noop_cxx" "$HERE/start_bench_noop_unwinder" "$BUILD/bin/ferrix" "$BUILD/bin/zel"; do
  [ -x "$f" ] || { echo "bench/start: $f is missing; build first" >&2; exit 1; }
done

WORK=$(mktemp -d "${TMPDIR:-/tmp}/start-bench-XXXXXX")
trap 'rm -rf "$WORK"' EXIT
"$BUILD/bin/zel" new "$WORK/M" >/dev/null
export ZEL_MACHINE=$WORK/M
cp "$BUILD/bin/ferrix" "$WORK/M/drives/C/FERRIX.EXE"
[ -z "$BEFORE" ] || cp "$BEFORE" "$WORK/M/drives/C/FERRIXB.EXE"
BEFORE_ZEL_PROGRAM='C:\FERRIX.EXE'
[ -z "$BEFORE" ] || BEFORE_ZEL_PROGRAM='C:\FERRIXB.EXE'

median() { tr ' ' '\n' | grep . | sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
declare -A all
names=(static cxx ferrix)
[ -z "$BEFORE" ] || names+=(before)
for ((r = 0; r < ROUNDS; r++)); do
  all[static]+=" $("$TIMER" "$STARTS" "$HERE/start_bench_noop_static" | cut -d' ' -f1)"
  all[dynamic]+=" $("$TIMER" "$STARTS" "$HERE/start_bench_noop_dynamic" | cut -d' ' -f1)"
  all[unwinder]+=" $("$TIMER" "$STARTS" "$HERE/start_bench_noop_unwinder" | cut -d' ' -f1)"
  all[cxx]+=" $("$TIMER" "$STARTS" "$HERE/start_bench_noop_cxx" | cut -d' ' -f1)"
  all[ferrix]+=" $("$TIMER" "$STARTS" "$BUILD/bin/ferrix" | cut -d' ' -f1)"
  [ -z "$BEFORE" ] || all[before]+=" $("$TIMER" "$STARTS" "$BEFORE" | cut -d' ' -f1)"
  all[zelrun]+=" $("$TIMER" "$STARTS" "$BUILD/bin/zel" run "$WORK/M" --headless -- 'C:\FERRIX.EXE' | cut -d' ' -f1)"
  [ -z "$ZEL_BEFORE" ] ||
    all[zelbefore]+=" $("$TIMER" "$STARTS" "$ZEL_BEFORE" run "$WORK/M" --headless -- "$BEFORE_ZEL_PROGRAM" | cut -d' ' -f1)"
done
static=$(echo "${all[static]}" | median)
echo "bench/start: $STARTS starts a program, median of $ROUNDS rounds (ms a start)"
printf '  %-44s %7.3f\n' "static no-op host program" "$static"
# One program's line: its median and its ratio to the static no-op (and the goal, if any).
against_static() {
  local label=$1 times=$2 goal=${3:-} ms
  [ -n "$times" ] || return 0
  ms=$(echo "$times" | median)
  printf '  %-44s %7.3f   (%.1f x the static no-op%s)\n' "$label" "$ms" \
    "$(awk -v a="$ms" -v b="$static" 'BEGIN { print a / b }')" "${goal:+; goal <= $goal}"
}
against_static "the same, linked dynamically (the C library)" "${all[dynamic]}"
against_static "the same, with libgcc's shared unwinder" "${all[unwinder]}"
against_static "no-op C++ program (shared C++ run-time)" "${all[cxx]}"
against_static "FERRIX.EXE" "${all[ferrix]}" 1.5
against_static "FERRIX.EXE of $BEFORE" "${all[before]:-}" 1.5
against_static "zel run of FERRIX.EXE" "${all[zelrun]}"
against_static "zel run of $ZEL_BEFORE" "${all[zelbefore]:-}"
