#include "desktop/desktop_objects.h"

#include <zel/desktop.h>

#include <string.h>

#include "shell/install_state.h"

namespace {

// Appends the texts of `parts` (up to a null) to `buffer` of `size`
// characters when all of them fit with the terminator; otherwise leaves the
// buffer as it was. A setup entry or a path is never cut in two.
BOOL AppendAll(PCHAR buffer, size_t size, PCSZ const* parts) {
    size_t length = strlen(buffer);
    size_t added = 0;
    for (PCSZ const* p = parts; *p; ++p) added += strlen(*p);
    if (length + added >= size) return FALSE;
    for (PCSZ const* p = parts; *p; ++p) strcat(buffer, *p);
    return TRUE;
}

// "X:" for a drive letter.
void DriveText(CHAR letter, PCHAR out) {
    out[0] = letter;
    out[1] = ':';
    out[2] = 0;
}

// The setup of a folder: its own setup text, then its icon from the icon
// directory of the last selected group's drive.
void BuildFolderSetup(const FolderSpec* folder, PCHAR setup) {
    CHAR last[3];
    DriveText(LastSelectedDrive(), last);
    if (folder->setup) {
        PCSZ parts[] = {folder->setup, ";", nullptr};
        AppendAll(setup, TEXT_SIZE, parts);
    }
    if (folder->iconFile && last[0]) {
        PCSZ parts[] = {"ICONFILE=", last, INSTALL_DIR, "ICON\\", folder->iconFile, ";", nullptr};
        AppendAll(setup, TEXT_SIZE, parts);
    }
}

}  // namespace

ULONG ObjectKind(PCSZ className) {
    return className && strcmp(className, "DKObject") == 0 ? OBJECT_KIND_CLASS : OBJECT_KIND_PROGRAM;
}

void BuildObjectSetup(const ObjectSpec* object, PCHAR setup, ULONG g) {
    CHAR drive[3];
    DriveText(GroupDrive(g), drive);
    if (ObjectKind(object->className) == OBJECT_KIND_CLASS) {
        if (object->setup) {
            PCSZ parts[] = {object->setup, ";", nullptr};
            AppendAll(setup, TEXT_SIZE, parts);
        }
        if (object->iconFile) {
            PCSZ parts[] = {"ICONFILE=", drive, INSTALL_DIR, object->iconFile, ";", nullptr};
            AppendAll(setup, TEXT_SIZE, parts);
        }
        return;
    }
    {
        // The value is the class name itself.
        PCSZ parts[] = {"PROGTYPE=", object->className, ";", nullptr};
        AppendAll(setup, TEXT_SIZE, parts);
    }
    if (object->startDir) {
        PCSZ parts[] = {"STARTUPDIR=", drive, INSTALL_DIR, object->startDir, ";", nullptr};
        AppendAll(setup, TEXT_SIZE, parts);
    }
    if (strstr(object->program, "VIEW.EXE")) {
        // The viewer is the system's: it runs from the boot drive.
        PCSZ parts[] = {"EXENAME=", installState.bootDrive, object->program, ";", nullptr};
        AppendAll(setup, TEXT_SIZE, parts);
    } else {
        PCSZ parts[] = {"EXENAME=", drive, INSTALL_DIR, object->program, ";", nullptr};
        AppendAll(setup, TEXT_SIZE, parts);
    }
    if (object->iconFile) {
        PCSZ parts[] = {"ICONFILE=", drive, INSTALL_DIR, object->iconFile, ";", nullptr};
        AppendAll(setup, TEXT_SIZE, parts);
    }
    if (object->parameters) {
        PCSZ parts[] = {"PARAMETERS=", object->parameters, ";", nullptr};
        AppendAll(setup, TEXT_SIZE, parts);
    }
}

ULONG RegisterObjectClass(const ObjectSpec* object, ULONG g) {
    CHAR drive[3];
    DriveText(GroupDrive(g), drive);
    CHAR module[PATH_SIZE] = "";
    PCSZ parts[] = {drive, INSTALL_DIR, "DLL\\", object->program, nullptr};
    // A module name that does not fit names no DLL: the registration fails.
    if (!AppendAll(module, PATH_SIZE, parts)) return 1;
    return WinRegisterObjectClass(object->objectClass, module) ? 0 : 1;
}

ULONG CreateDesktopObjects(void) {
    InstallState& s = installState;
    CHAR setup[TEXT_SIZE] = "";
    BuildFolderSetup(&toolkitFolder, setup);
    WinCreateObject(toolkitFolder.className, toolkitFolder.title, setup, toolkitFolder.location,
                    CO_REPLACEIFEXISTS);

    for (ULONG g = 0; g < GROUP_COUNT; ++g) {
        // A group's failed is not consulted: a group whose transfer failed
        // still gets its folder and objects.
        if (!s.desktopGroups[g].selected) continue;
        const FolderSpec* folder = desktopCatalogue[g].folder;
        setup[0] = 0;
        BuildFolderSetup(folder, setup);
        WinCreateObject(folder->className, folder->title, setup, folder->location, CO_REPLACEIFEXISTS);

        for (const ObjectSpec* object = desktopCatalogue[g].objects; object->className; ++object) {
            setup[0] = 0;
            if (ObjectKind(object->className) == OBJECT_KIND_CLASS) {
                RegisterObjectClass(object, g);  // a failed registration still gets its object
                BuildObjectSetup(object, setup, g);
                WinCreateObject(object->objectClass, object->title, setup, folder->objectId, CO_REPLACEIFEXISTS);
            } else {
                BuildObjectSetup(object, setup, g);
                WinCreateObject(object->className, object->title, setup, folder->objectId, CO_REPLACEIFEXISTS);
            }
        }
    }
    return 0;
}
