#include "desktop/copy_object_files.h"

#include <string.h>

#include "desktop/desktop_catalogue.h"
#include "engine/create_path.h"
#include "shell/install_state.h"

namespace {

// Sets `path` to the given texts (null ones skipped) when they fit in a path
// buffer; FALSE otherwise, and the path is then empty.
BOOL BuildPath(PCHAR path, PCSZ a, PCSZ b, PCSZ c, PCSZ d) {
    PCSZ parts[] = {a, b, c, d};
    size_t length = 0;
    for (PCSZ p : parts)
        if (p) length += strlen(p);
    path[0] = 0;
    if (length >= PATH_SIZE) return FALSE;
    for (PCSZ p : parts)
        if (p) strcat(path, p);
    return TRUE;
}

// The text after the last backslash, or all of it.
PCSZ FileNamePart(PCSZ path) {
    PCSZ slash = strrchr(path, '\\');
    return slash ? slash + 1 : path;
}

}  // namespace

ULONG CopyObjectFiles(void) {
    InstallState& s = installState;
    for (ULONG g = 0; g < GROUP_COUNT; ++g) {
        CHAR drive[3] = {GroupDrive(g), ':', 0};
        if (!drive[0]) continue;  // no usable drive at all: nothing to prepare
        CHAR root[PATH_SIZE];   // G:\ZOROZA20\ .
        CHAR source[PATH_SIZE];
        CHAR target[PATH_SIZE];
        BuildPath(root, drive, INSTALL_DIR, nullptr, nullptr);
        BuildPath(target, root, "DLL", nullptr, nullptr);
        CreatePath(target);  // every group's drive, selected or not; the result is not used
        if (!s.desktopGroups[g].selected) continue;

        for (const ObjectSpec* object = desktopCatalogue[g].objects; object->className; ++object) {
            if (!object->copyToDll) continue;
            PCSZ name = FileNamePart(object->program);
            BOOL fits;
            if (strcmp(name, "VIEW.EXE") == 0) {
                // The help facility the viewer uses, from the object's start directory.
                fits = BuildPath(source, root, object->startDir, "\\", "VQM.DLL") &&
                       BuildPath(target, root, "DLL\\", "VQM.DLL", nullptr);
            } else {
                fits = BuildPath(source, root, object->startDir, object->program, nullptr) &&
                       BuildPath(target, root, "DLL\\", name, nullptr);
            }
            // The result is not used: a missing file stays missing.
            if (fits) DosCopy(source, target, DCPY_EXISTING);
        }
    }
    return 0;
}
