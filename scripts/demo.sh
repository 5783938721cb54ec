#!/usr/bin/env bash
# `make demo`: creates the demo machine (boot C:, data drives D: and E:) with
# the toolkit's whole diskette set on its shelf and diskette 1 in drive A:,
# and runs A:\CASTOR32.EXE on it (zel demo): in a window when the host has a
# display, otherwise headless under the demo script, which installs the three
# groups, swapping diskettes, prints the transcript and where the files went,
# and leaves screenshots. Then says where everything is: only what is there.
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

# One line of the list when PATH exists: "  WHAT  PATH  NOTE", the columns aligned.
item() {
    local what=$1 path=$2 note=${3:-}
    [ -e "$path" ] || return 0
    printf '  %-26s %s%s\n' "$what" "$path" "${note:+  ($note)}"
}

echo
if [ -f "$MACHINE/machine.ini" ]; then
    echo "Where things are:"
    item "the demo machine" "$MACHINE" "machine.ini describes it"
    for d in C D E; do item "its drive $d:" "$MACHINE/drives/$d"; done
    item "the diskette set" "$MACHINE/diskettes" "DISK1 ... DISK$(ls -d "$MACHINE"/diskettes/DISK* 2>/dev/null | wc -l), all on the shelf, DISK1 in A:"
    item "the set's files unpacked" "$MACHINE/media"
    item "the transcript" "$MACHINE/transcript.txt"
    item "the demo script" "$MACHINE/demo.script"
    if compgen -G "$MACHINE/screenshots/*.png" >/dev/null; then
        item "its screenshots" "$MACHINE/screenshots" "$(ls "$MACHINE"/screenshots/*.png | wc -l) pictures"
    fi
    item "the programs" "$BUILD/bin" "zel, castor32, ferrix, ..."
    cat <<TEXT

Try it yourself:
  $BUILD/bin/zel run $MACHINE -- 'A:\\CASTOR32.EXE'
  $BUILD/bin/zel run $MACHINE --headless --script $MACHINE/demo.script -- 'A:\\CASTOR32.EXE'
  $BUILD/bin/zel demo $BUILD/demo/machine10 --version 10   (the older system's INSTALL.EXE, then its command file on the newer system)
  $BUILD/bin/zel --help
TEXT
else
    echo "The demo machine was not made (see above); the programs are in $BUILD/bin (zel --help lists what zel does)."
fi
exit $status
