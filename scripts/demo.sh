#!/usr/bin/env bash
# `make demo`: creates the demo machine (boot C:, data drives D: and E:) with
# the toolkit's whole diskette set on its shelf and diskette 1 in drive A:,
# and runs A:\CASTOR32.EXE on it (zel demo): in a window when the host has a
# display, otherwise headless under the demo script, which installs the three
# groups, swapping diskettes, prints the transcript and where the files went,
# and leaves screenshots. Then says where everything is.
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
  its drives C: D: E:      $MACHINE/drives/C  $MACHINE/drives/D  $MACHINE/drives/E
  the diskette set         $MACHINE/diskettes/DISK1 ...  (DISK1 in A:, all on the shelf)
  the set's files unpacked $MACHINE/media
  the transcript           $MACHINE/transcript.txt
  the demo script          $MACHINE/demo.script  (pictures of a headless run in $MACHINE/screenshots/)
  the programs             $BUILD/bin  (zel, castor32, ferrix, ...)

Try it yourself:
  $BUILD/bin/zel run $MACHINE -- 'A:\\CASTOR32.EXE'
  $BUILD/bin/zel run $MACHINE --headless --script $MACHINE/demo.script -- 'A:\\CASTOR32.EXE'
  $BUILD/bin/zel demo $BUILD/demo/machine10 --version 10   (the older system's INSTALL.EXE, then its command file on the newer system)
  $BUILD/bin/zel disks --help
  $BUILD/bin/zel --help
TEXT
exit $status
