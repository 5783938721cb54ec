/*
 * Writes a command file on the boot drive that registers the class objects of the selected desktop
 * groups later, and copies the tool from the source drive beside it. One stream, held in
 * commandFile, is shared by the steps, which must run in the order open, registration lines,
 * close. Lines are assembled in a fixed buffer and written only when complete.
 */
#include "legacy/object_command_file.h"

#include <string.h>

#include <zel/stream.h>

#include "shell/install_state.h"

namespace {

// The open command file; null outside WriteObjectCommandFile.
ZSTREAM* commandFile;

// Appends the texts (null ones skipped) to `out` of `size` bytes; FALSE,
// leaving `out` as it was, when they do not all fit.
BOOL AppendAll(PCHAR out, size_t size, PCSZ const* parts, size_t count) {
    size_t length = strlen(out);
    size_t added = 0;
    for (size_t i = 0; i < count; ++i)
        if (parts[i]) added += strlen(parts[i]);
    // The sum is checked before anything is appended, and >= keeps a byte for the terminator.
    if (length + added >= size) return FALSE;
    for (size_t i = 0; i < count; ++i)
        if (parts[i]) strcat(out, parts[i]);
    return TRUE;
}

BOOL PutWhole(PCSZ text) {
    if (!commandFile) return FALSE;
    LONG written = ZelPutString(text, commandFile);
    // A short write counts as a failure, as does a negative result.
    return written >= 0 && static_cast<size_t>(written) == strlen(text);
}

void BootDirectoryPath(PCHAR path, PCSZ file) {
    strcpy(path, installState.bootDrive);
    strcat(path, DEFERRED_OBJECTS_DIR);
    strcat(path, file);
}

}  // namespace

void CopyObjectTool(void) {
    CHAR source[PATH_SIZE];
    CHAR target[PATH_SIZE];
    strcpy(source, installState.sourceDrive);
    strcat(source, "\\" OBJECT_TOOL);
    BootDirectoryPath(target, OBJECT_TOOL);
    DosCopy(source, target, DCPY_EXISTING);
}

ULONG OpenCommandFile(void) {
    CHAR path[PATH_SIZE];
    BootDirectoryPath(path, OBJECT_COMMAND_FILE);
    CHAR header[COMMAND_LINE_SIZE];
    strcpy(header,
           "rem Command File To Install DK\r\n"
           "rem Objects for the Toolkit Installation\r\n"
           "rem Program\r\n"
           "rem Run on the newer system to register the toolkit's desktop classes.\r\n");
    // Binary mode keeps each \r\n exactly as given, and "w" empties a file left by an earlier run.
    commandFile = ZelOpenStream(path, "wb+", nullptr);
    if (!commandFile) return 1;
    return PutWhole(header) ? 0 : 1;
}

BOOL BuildRegistrationLine(PCHAR line, const LegacyObjectSpec* row, ULONG g) {
    CHAR drive[3] = {GroupDrive(g), ':', 0};
    // The parts join without separators, so INSTALL_DIR must bring its own backslashes; on drive D
    // the path starts with "D:" followed directly by INSTALL_DIR.
    PCSZ parts[] = {"DKCREATE.EXE -R ", legacyGroupClasses[g], " ", drive, INSTALL_DIR, "DLL\\", row->program,
                    " \"", row->objectClass, "\" \"ICONFILE=", drive, INSTALL_DIR, row->iconFile, "\" \"",
                    row->title, "\" \"", row->location, "\" \r\n"};
    // AppendAll measures the existing text first, so the buffer must start as an empty string.
    line[0] = 0;
    return AppendAll(line, COMMAND_LINE_SIZE, parts, sizeof parts / sizeof parts[0]);
}

BOOL WriteRegistrationLine(const LegacyObjectSpec* row, ULONG g) {
    CHAR line[COMMAND_LINE_SIZE];
    if (!BuildRegistrationLine(line, row, g)) return FALSE;
    return PutWhole(line);
}

BOOL CloseCommandFile(void) {
    CHAR closing[COMMAND_LINE_SIZE];
    strcpy(closing, "DKCREATE.EXE -E\r\nExit\r\n");
    BOOL whole = PutWhole(closing);
    // The stream is closed even after a failed write, and a failing close counts too, since
    // buffered text may only reach the disk then.
    if (commandFile && ZelCloseStream(commandFile) != 0) whole = FALSE;
    commandFile = nullptr;
    return whole;
}

ULONG WriteObjectCommandFile(void) {
    InstallState& s = installState;
    // The steps' results are not used: a file that cannot be created takes
    // no line (the steps write only to an open file), and the installation
    // goes on.
    OpenCommandFile();
    for (ULONG g = 0; g < s.desktopGroupCount && g < GROUP_COUNT; ++g) {
        if (!s.desktopGroups[g].selected) continue;
        // A null groupTitle ends the array; rows with a programType are program objects and get no
        // line.
        for (const LegacyObjectSpec* row = s.desktopGroups[g].objects; row && row->groupTitle; ++row)
            if (!row->programType) WriteRegistrationLine(row, g);
    }
    CloseCommandFile();
    return 0;
}
