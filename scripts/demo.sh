#!/usr/bin/env bash
# `make demo`: creates the demo machine with its demo diskette and runs it
# (zel demo), then says where everything is.
#
#   bash scripts/demo.sh BUILD
set -euo pipefail
BUILD=${1:-build}
[ -x "$BUILD/bin/zel" ] || { echo "demo: $BUILD/bin/zel is missing; run make first" >&2; exit 1; }
BUILD=$(cd "$BUILD" && pwd)
# The demo machine is where the build says (ZEL_DEMO_MACHINE); ZEL programs
# started from a shell without a machine use that one too.
MACHINE=$(sed -n 's/^ZEL_DEMO_MACHINE:[A-Z]*=//p' "$BUILD/CMakeCache.txt" 2>/dev/null || true)
[ -n "$MACHINE" ] || MACHINE=$BUILD/demo/machine

"$BUILD/bin/zel" demo "$MACHINE"

cat <<TEXT

Where things are:
  the demo machine         $MACHINE  (machine.ini describes it)
  its drives C: and D:     $MACHINE/drives/C  $MACHINE/drives/D
  the demo diskette (A:)   $MACHINE/diskettes/DEMO
  the transcript           $MACHINE/transcript.txt
  the programs             $BUILD/bin  (zel, ferrix, ...)

Try it yourself:
  $BUILD/bin/zel run $MACHINE -- 'A:\\FERRIX.EXE' 'A:\\SAMPLES\\*' 'D:\\DEMO'
  $BUILD/bin/zel --help
TEXT
