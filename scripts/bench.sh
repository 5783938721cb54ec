#!/usr/bin/env bash
# Runs every benchmark of bench/: each folder's run.sh script, and each
# benchmark program the build made there (bench_*).
#
#   bash scripts/bench.sh BUILD
set -euo pipefail
BUILD=${1:-build}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
[ -d "$BUILD" ] || { echo "bench: no build folder $BUILD; run make first" >&2; exit 1; }
BUILD=$(cd "$BUILD" && pwd)

status=0
for dir in "$ROOT"/bench/*/; do
  name=$(basename "$dir")
  if [ -f "$dir/run.sh" ]; then
    echo "== bench/$name (run.sh)"
    bash "$dir/run.sh" "$BUILD" || status=1
  fi
  if [ -d "$BUILD/bench/$name" ]; then
    while IFS= read -r prog; do
      echo "== bench/$name ($(basename "$prog"))"
      "$prog" || status=1
    done < <(find "$BUILD/bench/$name" -maxdepth 1 -type f -name 'bench_*' -perm -u+x | sort)
  fi
done
exit $status
