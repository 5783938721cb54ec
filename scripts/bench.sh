#!/usr/bin/env bash
# Runs every benchmark of bench/: each folder's run.sh script, and each
# benchmark program the build made (bin/bench_*).
#
#   bash scripts/bench.sh BUILD
set -euo pipefail
BUILD=${1:-build}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
[ -d "$BUILD" ] || { echo "bench: no build folder $BUILD; run make first" >&2; exit 1; }
BUILD=$(cd "$BUILD" && pwd)

status=0
# Scripted benchmarks: each folder's run.sh.
for dir in "$ROOT"/bench/*/; do
  name=$(basename "$dir")
  if [ -f "$dir/run.sh" ]; then
    echo "== bench/$name (run.sh)"
    bash "$dir/run.sh" "$BUILD" || status=1
  fi
done
# Benchmark programs: every bench_* the build put into bin/.
while IFS= read -r prog; do
  echo "== $(basename "$prog")"
  "$prog" || status=1
done < <(find "$BUILD/bin" -maxdepth 1 -type f -name 'bench_*' -perm -u+x | sort)
exit $status
