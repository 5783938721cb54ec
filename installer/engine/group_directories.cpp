#include "engine/group_directories.h"

#include <string.h>

#include "shell/install_state.h"

// Position 2 is the samples directory of the toolkit's command-language
// interpreter (ZCL); the diskette set names it ZCL\SAMPLES. The install
// build's table differs in three places, kept as that build has them: "DLL\"
// with a trailing backslash at positions 5 and 19, and the tools' help
// directory ZELHELP in place of CARHELP at position 6 (its target stays
// ZELHELP, the fixed target of that position).
#if INSTALLER_16BIT
#define DLL_DIRECTORY "DLL\\"
#define SAMPLE_HELP_DIRECTORY "ZELHELP"
#else
#define DLL_DIRECTORY "DLL"
#define SAMPLE_HELP_DIRECTORY "CARHELP"
#endif
PCSZ const groupDirectories[GROUP_DIRECTORY_COUNT] = {
    "C\\SAMPLES", "SC",     "ZCL\\SAMPLES", "ASM\\SAMPLES", "ICON",   DLL_DIRECTORY,    SAMPLE_HELP_DIRECTORY,
    "QA",         "QADLL",  "QAHELP",          "BOOK",
    "ZELBIN",     "SC",     "ZELHELP",         "ZELLIB",       "VQMC",   "C\\ZELH", "ASM\\ZELINC", "ICON", DLL_DIRECTORY,
};
const USHORT groupDirectoryCounts[3] = {7, 4, 9};

namespace {

// Positions 6 to 9 put every file, also those of their subdirectories, into
// one fixed directory.
const ULONG firstFixed = 6;
PCSZ const fixedTargets[4] = {"ZELHELP", "ZELBIN", "DLL", "ZELHELP"};

}  // namespace

ULONG FirstGroupDirectory(ULONG g) {
    ULONG first = 0;
    for (ULONG i = 0; i < g && i < 3; ++i) first += groupDirectoryCounts[i];
    return first;
}

PCSZ FixedTargetDirectory(ULONG j) {
    if (j < firstFixed || j >= firstFixed + 4) return nullptr;
    return fixedTargets[j - firstFixed];
}

BOOL BuildTargetDirectory(PCHAR target, PCSZ source, ULONG g, ULONG j) {
    PCSZ fixed = FixedTargetDirectory(j);
    CHAR letter = GroupDrive(g);
    if (fixed && installState.groups[GROUP_TOOLS].selected) letter = LastSelectedDrive();

    // The source's path below its drive: everything after "X:\".
    PCSZ relative = source;
    if (relative[0] && relative[1] == ':') relative += 2;
    while (*relative == '\\') ++relative;
    PCSZ rest = fixed ? fixed : relative;

    size_t length = 2 + strlen(installState.installDir) + strlen(rest);
    if (length >= PATH_SIZE) return FALSE;
    target[0] = letter;
    target[1] = ':';
    target[2] = 0;
    strcat(target, installState.installDir);
    strcat(target, rest);
    return TRUE;
}
