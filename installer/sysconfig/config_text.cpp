// Reading the configuration file and finding definitions in its text.
#include "sysconfig/config_file.h"

#include <string.h>

#include "shell/install_state.h"
#include "sysconfig/definition_search.h"

CHAR configText[CONFIG_TEXT_SIZE];

namespace {

CHAR normalizedLine[CONFIG_LINE_SIZE];

BOOL IsLetter(CHAR c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

BOOL IsBlank(CHAR c) {
    return c == ' ' || c == '\t';
}

// The normalized line begins with the form's prefix for upperName: "SET NAME="
// or "NAME=". Gives the prefix length in *prefix.
BOOL HasDefinitionPrefix(PCSZ line, USHORT length, PCSZ upperName, USHORT form, ULONG* prefix) {
    ULONG n = strlen(upperName);
    ULONG at = 0;
    if (form == FORM_SET) {
        if (length < 4 || memcmp(line, "SET ", 4) != 0) return FALSE;
        at = 4;
    }
    if (length < at + n + 1 || memcmp(line + at, upperName, n) != 0 || line[at + n] != '=') return FALSE;
    *prefix = at + n + 1;
    // An empty LIBPATH definition does not count: the system would not use it.
    if (form == FORM_LIBPATH && length == *prefix) return FALSE;
    return TRUE;
}

// The occurrence at `at` is the name that the line's prefix names: only
// blanks before it (LIBPATH form), or blanks, "SET" and blanks (SET form).
// In a line like SET PATH =PATH=X the second PATH is no definition's name,
// and a rewrite there would put the value in the wrong place.
BOOL IsPrefixName(PCSZ text, ULONG at, USHORT form) {
    ULONG start = at;
    while (start > 0 && !IsLineEnd(text[start - 1])) --start;
    while (start < at && IsBlank(text[start])) ++start;
    if (form == FORM_SET) {
        if (at < start + 4 || memcmp(text + start, "SET", 3) != 0 || !IsBlank(text[start + 3])) return FALSE;
        start += 3;
        while (start < at && IsBlank(text[start])) ++start;
    }
    return start == at;
}

}  // namespace

void ConfigFilePath(PCHAR path) {
    strcpy(path, installState.bootDrive);
    strcat(path, "\\CONFIG.SYS");
}

ULONG ReadConfigText(PCHAR text) {
    CHAR path[PATH_SIZE];
    ConfigFilePath(path);
    text[0] = 0;

    HFILE file = 0;
    ULONG action = 0;
    if (DosOpen(path, &file, &action, 0, FILE_NORMAL,
                OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_CREATE_IF_NEW,
                OPEN_ACCESS_READONLY | OPEN_SHARE_DENYWRITE, nullptr) != NO_ERROR) {
        return 0;
    }
    FILESTATUS3 status;
    ULONG size = 0;
    if (DosQueryFileInfo(file, FIL_STANDARD, &status, sizeof status) == NO_ERROR &&
        status.cbFile < CONFIG_FILE_LIMIT) {
        ULONG got = 0;
        if (DosRead(file, text, status.cbFile, &got) == NO_ERROR && got == status.cbFile) size = got;
    }
    DosClose(file);

    text[size] = 0;
    for (ULONG i = 0; i < size; ++i) {
        if (text[i] >= 'a' && text[i] <= 'z') text[i] = static_cast<CHAR>(text[i] - 'a' + 'A');
    }
    return size;
}

ULONG LineEndFrom(PCSZ text, ULONG size, ULONG from) {
    while (from < size && !IsLineEnd(text[from])) ++from;
    return from;
}

USHORT NormalizeDefinitionLine(PCSZ text, ULONG size, ULONG at, PCHAR line, BOOL* truncated) {
    ULONG start = at;
    while (start > 0 && !IsLineEnd(text[start - 1])) --start;
    ULONG end = LineEndFrom(text, size, at);
    while (start < end && IsBlank(text[start])) ++start;

    // One pass: inner runs of blanks become one blank, trailing ones go, and
    // so do the blanks right before and right after the first "=". The end-
    // of-file mark ends the line, so it and the blank before it never get in.
    ULONG out = 0;
    BOOL pendingBlank = FALSE;
    BOOL seenEquals = FALSE;
    BOOL afterFirstEquals = FALSE;
    BOOL cut = FALSE;
    auto emit = [&](CHAR c) {
        if (out < CONFIG_LINE_SIZE - 1) {
            line[out++] = c;
        } else {
            cut = TRUE;
        }
    };
    LONG firstEquals = -1;
    for (ULONG i = start; i < end; ++i) {
        CHAR c = text[i];
        if (IsBlank(c)) {
            pendingBlank = TRUE;
            continue;
        }
        BOOL isFirstEquals = c == '=' && !seenEquals;
        if (pendingBlank && !isFirstEquals && !afterFirstEquals) emit(' ');
        pendingBlank = FALSE;
        if (isFirstEquals) firstEquals = static_cast<LONG>(out);
        emit(c);
        afterFirstEquals = isFirstEquals;
        if (c == '=') seenEquals = TRUE;
    }
    line[out] = 0;
    if (truncated) *truncated = cut;
    if (firstEquals <= 0) {
        line[0] = 0;
        return 0;
    }
    return static_cast<USHORT>(out);
}

BOOL UpperName(PCSZ name, PCHAR upper, ULONG size) {
    ULONG n = strlen(name);
    if (n == 0 || n >= size) return FALSE;
    for (ULONG i = 0; i <= n; ++i) {
        CHAR c = name[i];
        upper[i] = (c >= 'a' && c <= 'z') ? static_cast<CHAR>(c - 'a' + 'A') : c;
    }
    return TRUE;
}

BOOL LocateLastDefinition(PCSZ text, ULONG size, PCSZ upperName, USHORT form, DefinitionSpot* spot) {
    ULONG n = strlen(upperName);
    BOOL found = FALSE;
    ULONG at = 0;
    while (n > 0 && at + n < size) {
        // The next occurrence of the name (the text may hold zero bytes, so
        // no string search).
        const void* hit = memchr(text + at, upperName[0], size - at);
        if (!hit) break;
        at = static_cast<ULONG>(static_cast<PCSZ>(hit) - text);
        if (at + n >= size) break;
        if (memcmp(text + at, upperName, n) != 0) {
            ++at;
            continue;
        }
        // Only an occurrence with no letter before it and "=" right after it
        // is examined.
        if ((at > 0 && IsLetter(text[at - 1])) || text[at + n] != '=') {
            ++at;
            continue;
        }
        BOOL truncated = FALSE;
        USHORT length = NormalizeDefinitionLine(text, size, at, normalizedLine, &truncated);
        if (length == 0) {
            ++at;
            continue;
        }
        ULONG prefix = 0;
        if (HasDefinitionPrefix(normalizedLine, length, upperName, form, &prefix) &&
            IsPrefixName(text, at, form)) {
            spot->nameAt = at;
            spot->tooLong = truncated;
            found = TRUE;
        }
        at = LineEndFrom(text, size, at) + 1;
    }
    return found;
}

USHORT FindDefinition(PCSZ name, PCHAR value, USHORT form, ULONG* valueLength) {
    value[0] = 0;
    if (valueLength) *valueLength = 0;
    CHAR upperName[PATH_SIZE];
    if (!UpperName(name, upperName, sizeof upperName)) return 0;
    ULONG size = ReadConfigText(configText);
    if (size == 0) return 0;

    DefinitionSpot spot;
    if (!LocateLastDefinition(configText, size, upperName, form, &spot)) return 0;
    if (spot.tooLong) return DEFINITION_TOO_LONG;

    USHORT length = NormalizeDefinitionLine(configText, size, spot.nameAt, normalizedLine);
    ULONG prefix = 0;
    HasDefinitionPrefix(normalizedLine, length, upperName, form, &prefix);
    // The value is part of a normalized line, so it fits CONFIG_VALUE_SIZE.
    memcpy(value, normalizedLine + prefix, length - prefix + 1);
    if (valueLength) *valueLength = length - prefix;
    return DEFINITION_FOUND;
}
