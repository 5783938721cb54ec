#!/usr/bin/env bash
# `make demo`: creates the demo machine with the toolkit's diskette 1 in
# drive A: and runs A:\CASTOR32.EXE on it (zel demo): in a window when the
# host has a display, otherwise headless under the demo script, printing the
# transcript and leaving screenshots. Then says where everything is.
#
#   bash scripts/demo.sh BUILD
#   ZEL_DEMO_HEADLESS=1 bash scripts/demo.sh BUILD     the headless run even with a display
set -euo pipefail
BUILD=${1:-build}
[ -x "$BUILD/bin/zel" ] || { echo "demo: $BUILD/bin/zel is missing; run make first" >&2; exit 1; }
BUILD=$(cd "$BUILD" && pwd)
# The demo machine is where the build says (ZEL_DEMO_MACHINE); ZEL programs
# started from a shell without a machine use that one too.
MACHINE=$(sed -n 's/^ZEL_DEMO_MACHINE:[A-Z]*=//p' "$BUILD/CMakeCache.txt" 2>/dev/null || true)
[ -n "$MACHINE" ] || MACHINE=$BUILD/demo/machine

status=0
"$BUILD/bin/zel" demo "$MACHINE" || status=$?

cat <<TEXT

Where things are:
  the demo machine         $MACHINE  (machine.ini describes it)
  its drives C: and D:     $MACHINE/drives/C  $MACHINE/drives/D
  diskette 1 (in A:)       $MACHINE/diskettes/DISK1
  the transcript           $MACHINE/transcript.txt
  the demo script          $MACHINE/demo.script  (pictures of a headless run in $MACHINE/screenshots/)
  the programs             $BUILD/bin  (zel, castor32, ferrix, ...)

Try it yourself:
  $BUILD/bin/zel run $MACHINE -- 'A:\\CASTOR32.EXE'
  $BUILD/bin/zel run $MACHINE --headless --script $MACHINE/demo.script -- 'A:\\CASTOR32.EXE'
  $BUILD/bin/zel --help
TEXT
exit $status
