// The desktop-object table of the install build: the same catalogue rows as
// castor32's (desktop/catalogue_rows.h), laid out as this build's records at
// compile time, one array per group ended by a row whose groupTitle is null.
// The install build creates no desktop objects: it writes the table's class
// objects into the command file of deferred registrations
// (object_command_file.h). The tables are reached through
// installState.desktopGroups[g].objects.
#ifndef INSTALLER_LEGACY_LEGACY_DESKTOP_TABLE_H
#define INSTALLER_LEGACY_LEGACY_DESKTOP_TABLE_H

#include <zel/types.h>

#include "desktop/catalogue_rows.h"
#include "shell/install_state.h"

// One desktop object. Text fields are null when absent.
struct LegacyObjectSpec {
    PCSZ groupTitle;             // title of the group's folder; null ends an array
    PCSZ startDir;               // working directory, below the install directory
    PCSZ program;                // program below the install directory (or a path
                                 // from the drive's root); class objects: the DLL's name
    PCSZ iconFile;               // icon below the install directory ("" when none)
    PCSZ title;
    PCSZ parameters;
    PCSZ programType;            // a program object's type; null marks a class object
    USHORT programInInstallDir;  // 1 when program lies below the install directory
    USHORT copyToDll;            // 1 when the object's file belongs in DLL
    PCSZ location;               // class objects: the object id of the receiving folder
    PCSZ objectClass;            // class objects: the class to register
};

namespace legacy {

// A catalogue row of group g as a row of this build's table: the group's
// folder title in every row, the program type (the catalogue's class name)
// for program objects only, and the group folder's object id as a class
// object's location. A class object without an icon gets "" rather than
// null, so that a registration line can always be assembled from it.
constexpr LegacyObjectSpec LayOut(const ObjectSpec& row, ULONG g) {
    const FolderSpec& folder = catalogue::groupFolders[g];
    if (!row.className) return LegacyObjectSpec{};
    bool classObject = row.objectClass != nullptr;
    // The viewer is named by its path from the boot drive's root.
    bool fromRoot = row.program && row.program[0] == '\\';
    return LegacyObjectSpec{
        folder.title,
        row.startDir,
        row.program,
        row.iconFile ? row.iconFile : "",
        row.title,
        row.parameters,
        classObject ? nullptr : row.className,
        static_cast<USHORT>(fromRoot ? 0 : 1),
        static_cast<USHORT>(row.copyToDll),
        classObject ? folder.objectId : nullptr,
        row.objectClass,
    };
}

template <ULONG N>
struct Table {
    LegacyObjectSpec rows[N + 1];  // N objects and the ending row
};

template <ULONG N>
constexpr Table<N> LayOutGroup(const ObjectSpec (&objects)[N + 1], ULONG g) {
    Table<N> out{};
    for (ULONG i = 0; i <= N; ++i) out.rows[i] = LayOut(objects[i], g);
    return out;
}

}  // namespace legacy

// 39 rows in all: 29 sample programs (the last a class object), 6 reference
// books, 4 development tools (the last a class object).
inline constexpr auto legacySampleTable =
    legacy::LayOutGroup<SAMPLE_OBJECT_COUNT>(catalogue::sampleObjects, GROUP_SAMPLES);
inline constexpr auto legacyInformationTable =
    legacy::LayOutGroup<INFORMATION_OBJECT_COUNT>(catalogue::informationObjects, GROUP_INFORMATION);
inline constexpr auto legacyToolTable = legacy::LayOutGroup<TOOLS_OBJECT_COUNT>(catalogue::toolObjects, GROUP_TOOLS);

static_assert(SAMPLE_OBJECT_COUNT + INFORMATION_OBJECT_COUNT + TOOLS_OBJECT_COUNT == 39, "39 desktop objects");
static_assert(legacySampleTable.rows[SAMPLE_OBJECT_COUNT - 1].programType == nullptr &&
                  legacyToolTable.rows[TOOLS_OBJECT_COUNT - 1].programType == nullptr,
              "the last sample and the last tool are class objects");

// The class written at the start of each registration line, by group.
inline constexpr PCSZ legacyGroupClasses[GROUP_COUNT] = {"DKProgram", "DKProgram", "DKKList"};

#endif
