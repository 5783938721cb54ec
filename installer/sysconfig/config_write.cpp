// Writing definitions into the configuration file.
#include <string.h>

#include "shell/install_state.h"
#include "sysconfig/config_file.h"
#include "sysconfig/definition_search.h"

namespace {

// The new value followed by the tail of the file, written in one piece so
// that a write that does not fit leaves the file as it was.
CHAR rewriteBuffer[CONFIG_VALUE_SIZE + CONFIG_TEXT_SIZE];

// The appended line, with room for the end-of-file mark behind it.
CHAR newLine[CONFIG_NEW_LINE_SIZE + 1];

}  // namespace

USHORT AppendDefinition(PCSZ name, PCSZ value, USHORT form) {
    CHAR path[PATH_SIZE];
    ConfigFilePath(path);

    HFILE file = 0;
    ULONG action = 0;
    APIRET rc = DosOpen(path, &file, &action, 0, FILE_NORMAL,
                        OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_CREATE_IF_NEW,
                        OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYWRITE, nullptr);
    if (rc != NO_ERROR) return static_cast<USHORT>(rc);

    FILESTATUS3 status;
    rc = DosQueryFileInfo(file, FIL_STANDARD, &status, sizeof status);
    if (rc != NO_ERROR) {
        DosClose(file);
        return static_cast<USHORT>(rc);
    }
    ULONG size = status.cbFile;

    // The last two bytes tell where the new line goes and whether the last
    // line still needs its line end. A file that ends with the end-of-file
    // mark gets the line in front of the mark, so the system reads it.
    ULONG insertAt = size;
    BOOL keepMark = FALSE;
    BOOL lineEnded = TRUE;  // an empty file needs no line end first
    if (size > 0) {
        CHAR tail[2] = {0, 0};
        ULONG want = size >= 2 ? 2 : 1;
        ULONG got = 0;
        ULONG pos = 0;
        rc = DosSetFilePtr(file, -static_cast<LONG>(want), FILE_END, &pos);
        if (rc == NO_ERROR) rc = DosRead(file, tail, want, &got);
        if (rc == NO_ERROR && got != want) rc = ERROR_READ_FAULT;
        if (rc != NO_ERROR) {
            DosClose(file);
            return static_cast<USHORT>(rc);
        }
        CHAR last = tail[want - 1];
        BOOL haveLast = TRUE;
        if (last == EOF_MARK) {
            keepMark = TRUE;
            insertAt = size - 1;
            haveLast = want == 2;
            last = tail[0];
        }
        // A line has ended after a CR or an LF (CR LF, or a lone one).
        lineEnded = !haveLast || last == '\r' || last == '\n';
    }

    ULONG needed = (lineEnded ? 0 : 2) + (form == FORM_SET ? 4 : 0) + strlen(name) + 1 + strlen(value) + 2;
    if (needed >= CONFIG_NEW_LINE_SIZE) {
        DosClose(file);
        return ERROR_BUFFER_OVERFLOW;
    }
    newLine[0] = 0;
    if (!lineEnded) strcat(newLine, "\r\n");
    if (form == FORM_SET) strcat(newLine, "SET ");
    strcat(newLine, name);
    strcat(newLine, "=");
    strcat(newLine, value);
    strcat(newLine, "\r\n");
    ULONG length = strlen(newLine);

    // The mark is written again behind the line: it moves, it is not added.
    if (size + length > CONFIG_FILE_LIMIT) {
        DosClose(file);
        return ERROR_ITERATED_DATA_EXCEEDS_64k;
    }
    if (keepMark) newLine[length] = EOF_MARK;
    ULONG pos = 0;
    rc = DosSetFilePtr(file, static_cast<LONG>(insertAt), FILE_BEGIN, &pos);
    ULONG written = 0;
    if (rc == NO_ERROR) rc = DosWrite(file, newLine, length + (keepMark ? 1 : 0), &written);
    DosClose(file);
    return static_cast<USHORT>(rc);
}

USHORT ReplaceDefinitionValue(PCSZ name, PCSZ value, USHORT form) {
    return ReplaceDefinitionValue(name, value, form, strlen(value));
}

USHORT ReplaceDefinitionValue(PCSZ name, PCSZ value, USHORT form, ULONG valueLength) {
    CHAR upperName[PATH_SIZE];
    if (!UpperName(name, upperName, sizeof upperName)) return ERROR_ITERATED_DATA_EXCEEDS_64k;
    if (valueLength >= CONFIG_VALUE_SIZE) return ERROR_BUFFER_OVERFLOW;
    // The line as the search will read it back ("SET NAME=" or "NAME=" and
    // the value) must fit the line storage too, or the next run of the same
    // installation could not read what this one wrote.
    ULONG prefixLength = (form == FORM_SET ? 4 : 0) + strlen(upperName) + 1;
    if (prefixLength + valueLength >= CONFIG_LINE_SIZE) return ERROR_BUFFER_OVERFLOW;

    ULONG size = ReadConfigText(configText);
    if (size == 0 || valueLength + size > CONFIG_FILE_LIMIT) return ERROR_ITERATED_DATA_EXCEEDS_64k;
    DefinitionSpot spot;
    if (!LocateLastDefinition(configText, size, upperName, form, &spot)) {
        return ERROR_ITERATED_DATA_EXCEEDS_64k;
    }
    // The value range: behind the "=" that follows the name and the blanks
    // after it, up to the end of that line.
    ULONG rangeStart = spot.nameAt + strlen(upperName) + 1;
    while (rangeStart < size && configText[rangeStart] == ' ') ++rangeStart;
    ULONG rangeEnd = LineEndFrom(configText, size, rangeStart);

    CHAR path[PATH_SIZE];
    ConfigFilePath(path);
    HFILE file = 0;
    ULONG action = 0;
    if (DosOpen(path, &file, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_FAIL_IF_NEW,
                OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYWRITE, nullptr) != NO_ERROR) {
        return 1;
    }
    // The tail comes from the file on disk, so it keeps its letter case.
    memcpy(rewriteBuffer, value, valueLength);
    ULONG pos = 0;
    ULONG tailLength = 0;
    if (DosSetFilePtr(file, static_cast<LONG>(rangeEnd), FILE_BEGIN, &pos) != NO_ERROR ||
        DosRead(file, rewriteBuffer + valueLength, CONFIG_TEXT_SIZE, &tailLength) != NO_ERROR) {
        DosClose(file);
        return 1;
    }
    ULONG written = 0;
    if (DosSetFilePtr(file, static_cast<LONG>(rangeStart), FILE_BEGIN, &pos) != NO_ERROR ||
        DosWrite(file, rewriteBuffer, valueLength + tailLength, &written) != NO_ERROR ||
        written != valueLength + tailLength) {
        DosClose(file);
        return 1;
    }
    APIRET rc = DosSetFilePtr(file, 0, FILE_CURRENT, &pos);
    if (rc == NO_ERROR) rc = DosSetFileSize(file, pos);
    DosClose(file);
    return static_cast<USHORT>(rc);
}
