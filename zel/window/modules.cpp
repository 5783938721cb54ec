// Dynamic links of the older system generation (older.h): DosLoadModule,
// DosGetProcAddr, and the system modules' entry tables.
//
// The modules reached this way are the window system's (the session
// manager, ZELSM), so the calls and the tables live here, in the window
// library, beside what the entries call: the control library below it knows
// nothing of windows. Nothing here is registered at start-up; the tables are
// constant data of this object file, which a program that calls
// DosLoadModule or DosGetProcAddr links in with them.
#include "control/threads.h"

#include <zel/older.h>

#include <cstddef>
#include <cstring>

namespace {

// ZELSM ordinal 9: WinAddSwitchEntry in the older record.
HSWITCH APIENTRY smAddSwitchEntry(PSWCNTRL16 pswctl) {
    zel::threads::checkpoint();
    if (!pswctl) return 0;
    SWCNTRL sw;
    std::memset(&sw, 0, sizeof sw);
    sw.hwnd = pswctl->hwnd;
    sw.hwndIcon = pswctl->hwndIcon;
    sw.hprog = pswctl->hprog;
    sw.idProcess = pswctl->idProcess;
    sw.idSession = pswctl->idSession;
    sw.uchVisibility = pswctl->uchVisibility;
    sw.fbJump = pswctl->fbJump;
    // The title need not be terminated within its field.
    size_t n = ::strnlen(pswctl->szSwtitle, MAXNAMEL);
    std::memcpy(sw.szSwtitle, pswctl->szSwtitle, n);
    sw.szSwtitle[n] = '\0';
    return WinAddSwitchEntry(&sw);
}

// PFN is the type every procedure is cast to and back from; the caller
// casts it to the entry's own type (PFNADDSWITCHENTRY16 for ordinal 9). The
// cast happens when the entry is looked up, so the tables below are
// constants, initialised before anything runs.
template <auto F>
PFN procOf() {
    return reinterpret_cast<PFN>(F);
}

struct Entry {
    USHORT ordinal;
    PFN (*proc)();
};

struct Module {
    const char* name;
    const Entry* entries;
    size_t count;
};

constexpr Entry SESSION_MANAGER[] = {
    {ZELSM_ORDINAL_ADDSWITCHENTRY, &procOf<&smAddSwitchEntry>},
};

constexpr Module MODULES[] = {
    {ZELSM_MODULE, SESSION_MANAGER, sizeof SESSION_MANAGER / sizeof SESSION_MANAGER[0]},
};
constexpr size_t MODULE_COUNT = sizeof MODULES / sizeof MODULES[0];

// Module handles: FIRST_MODULE + the module's index.
constexpr HMODULE16 FIRST_MODULE = 0x0101;

bool sameName(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b) {
        char x = *a >= 'a' && *a <= 'z' ? static_cast<char>(*a - 'a' + 'A') : *a;
        char y = *b >= 'a' && *b <= 'z' ? static_cast<char>(*b - 'a' + 'A') : *b;
        if (x != y) return false;
    }
    return *a == *b;
}

// The ordinal a procedure "name" gives: the offset of a pointer whose
// selector is 0 (ORDINAL16), or the text "#n"; 0 for anything else.
USHORT ordinalOf(PCSZ psz) {
    uintptr_t v = reinterpret_cast<uintptr_t>(psz);
    if (v <= 0xFFFFu) return static_cast<USHORT>(v);
    if (psz[0] != '#' || psz[1] == '\0') return 0;
    unsigned long n = 0;
    for (const char* p = psz + 1; *p; ++p) {
        if (*p < '0' || *p > '9' || p - psz > 5) return 0;
        n = n * 10 + static_cast<unsigned long>(*p - '0');
    }
    return n <= 0xFFFFu ? static_cast<USHORT>(n) : 0;
}

}  // namespace

using zel::threads::checkpoint;

extern "C" APIRET16 APIENTRY DosLoadModule(PSZ pszFailName, USHORT cbFailName, PCSZ pszModName, PHMODULE16 phmod) {
    checkpoint();
    if (!pszModName || !phmod) return ERROR_INVALID_PARAMETER;
    for (size_t i = 0; i < MODULE_COUNT; ++i) {
        if (sameName(pszModName, MODULES[i].name)) {
            *phmod = static_cast<HMODULE16>(FIRST_MODULE + i);
            return NO_ERROR;
        }
    }
    if (pszFailName && cbFailName > 0) {
        size_t n = ::strnlen(pszModName, cbFailName - 1u);
        std::memcpy(pszFailName, pszModName, n);
        pszFailName[n] = '\0';
    }
    return ERROR_FILE_NOT_FOUND;
}

extern "C" APIRET16 APIENTRY DosGetProcAddr(HMODULE16 hmod, PCSZ pszProcName, PFN* ppfn) {
    checkpoint();
    if (!ppfn) return ERROR_INVALID_PARAMETER;
    if (hmod < FIRST_MODULE || hmod >= FIRST_MODULE + MODULE_COUNT) return ERROR_INVALID_HANDLE;
    const Module& m = MODULES[hmod - FIRST_MODULE];
    USHORT ordinal = ordinalOf(pszProcName);
    for (size_t i = 0; ordinal != 0 && i < m.count; ++i) {
        if (m.entries[i].ordinal == ordinal) {
            *ppfn = m.entries[i].proc();
            return NO_ERROR;
        }
    }
    return ERROR_PROC_NOT_FOUND;
}
