#!/usr/bin/env bash
# Runs every fuzz harness of tests/fuzz:
#   tests/fuzz/run.sh BUILD SECONDS            each harness for SECONDS
#   tests/fuzz/run.sh BUILD SECONDS SEED RUNS  each for RUNS inputs
# The second form is make check's: with a fixed seed, a fixed number of
# inputs and only the seed corpus, every run of the same sources makes the
# same inputs in the same order, on this machine or a slower one, so what
# passes here passes in CI (a time limit made the slower run reach inputs
# the faster one never did). SECONDS is then only a backstop.
# make fuzz uses the first form and leaves the seed to chance, to find more.
# BUILD is a build folder configured with ZEL_FUZZ (clang). Each harness
# starts from its seed corpus (tests/fuzz/corpus/NAME) plus, in the first
# form, what earlier runs in this build folder found (BUILD/fuzz-corpus/NAME,
# kept there so the repository's corpus stays small); a crash, leak or
# failed oracle leaves its input in tests/fuzz/findings/ and makes the run
# fail.
set -euo pipefail
build=$1
seconds=$2
seed=${3:+-seed=$3}
runs=${4:+-runs=$4}
root=$(cd "$(dirname "$0")/../.." && pwd)
findings=$root/tests/fuzz/findings
mkdir -p "$findings"
status=0
for seeds in "$root"/tests/fuzz/corpus/*/; do
  name=$(basename "$seeds")
  harness=$build/bin/${name}_fuzz
  [ -x "$harness" ] || { echo "fuzz: $harness is missing" >&2; exit 1; }
  if [ -n "$runs" ]; then
    work=$build/fuzz-check-corpus/$name
    rm -rf "$work"
    echo "fuzz: $name for ${4} inputs"
  else
    work=$build/fuzz-corpus/$name
    echo "fuzz: $name for ${seconds}s"
  fi
  mkdir -p "$work"
  if ! ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      "$harness" $seed $runs -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 \
      -artifact_prefix="$findings/$name-" "$work" "$seeds" > "$build/fuzz-$name.log" 2>&1; then
    echo "fuzz: $name FAILED (input in $findings, log $build/fuzz-$name.log):" >&2
    tail -n 30 "$build/fuzz-$name.log" >&2
    status=1
  else
    grep -E "^stat::number_of_executed_units|cov:" "$build/fuzz-$name.log" | tail -n 2 | sed "s/^/fuzz: $name: /"
  fi
done
exit $status
