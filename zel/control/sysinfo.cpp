// System information (the information segments) and country information.
#include "control/machine.h"
#include "control/machine_snapshot.h"
#include "control/threads.h"

#include <zel/dos.h>

#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <ctime>

namespace zel {
namespace {

constexpr SEL GLOBAL_SELECTOR = 0x0A0F;
constexpr SEL LOCAL_SELECTOR = 0x0A17;

// The timer's tick in tenths of a millisecond (32 ms).
constexpr USHORT TIMER_INTERVAL = 320;
// A priority: its class in the high byte, its level in the low one; the
// regular class, level 0.
constexpr USHORT PRIORITY_REGULAR = 0x0200;
// The kind of process: one that runs under the window system.
constexpr UCHAR PROCESS_WINDOWED = 3;
// COUNTRYINFO's date and time formats.
constexpr ULONG DATE_MONTH_DAY_YEAR = 0;
constexpr ULONG DATE_DAY_MONTH_YEAR = 1;
constexpr UCHAR TIME_12_HOURS = 0;
constexpr UCHAR TIME_24_HOURS = 1;

// Each thread reads its own copy of the segments: the system refreshes the
// global segment under a running program, and a copy per thread lets every
// thread see fresh figures without racing another thread's refresh.
thread_local GINFOSEG globalInfo;
thread_local LINFOSEG localInfo;

void refreshGlobal() {
    const auto held = machineSnapshot();
    const MachineConfig& m = *held;
    GINFOSEG& g = globalInfo;
    std::memset(&g, 0, sizeof g);
    struct timespec now;
    ::clock_gettime(CLOCK_REALTIME, &now);
    struct timespec mono;
    ::clock_gettime(CLOCK_MONOTONIC, &mono);
    time_t secs = now.tv_sec;
    struct tm tm {};
    ::localtime_r(&secs, &tm);
    g.time = static_cast<ULONG>(now.tv_sec);
    g.msecs = static_cast<ULONG>(static_cast<uint64_t>(mono.tv_sec) * 1000 + mono.tv_nsec / 1000000);
    g.hour = static_cast<UCHAR>(tm.tm_hour);
    g.minutes = static_cast<UCHAR>(tm.tm_min);
    g.seconds = static_cast<UCHAR>(std::min(tm.tm_sec, 59));
    g.hundredths = static_cast<UCHAR>(now.tv_nsec / 10000000);
    // Minutes west of UTC, as a signed 16-bit value.
    g.timezone = static_cast<USHORT>(static_cast<SHORT>(-tm.tm_gmtoff / 60));
    g.cusecTimerInterval = TIMER_INTERVAL;
    g.day = static_cast<UCHAR>(tm.tm_mday);
    g.month = static_cast<UCHAR>(tm.tm_mon + 1);
    g.year = static_cast<USHORT>(tm.tm_year + 1900);
    g.weekday = static_cast<UCHAR>(tm.tm_wday);
    g.uchMajorVersion = static_cast<UCHAR>(m.version);
    g.uchMinorVersion = static_cast<UCHAR>(m.minor);
    g.chRevisionLetter = 0;
    g.sgCurrent = 1;
    g.sgMax = 16;
    g.cHugeShift = 3;
    g.fProtectModeOnly = 1;
    g.pidForeground = static_cast<USHORT>(::getpid());
    g.fDynamicSched = 1;
    g.csecMaxWait = 3;
    g.cmsecMinSlice = 32;
    g.cmsecMaxSlice = 248;
    g.bootdrive = static_cast<USHORT>(m.boot - 'A' + 1);
    g.csgWindowableVioMax = 15;
    g.csgPMMax = 16;
}

void refreshLocal() {
    LINFOSEG& l = localInfo;
    std::memset(&l, 0, sizeof l);
    l.pidCurrent = static_cast<USHORT>(::getpid());
    l.pidParent = static_cast<USHORT>(::getppid());
    l.prtyCurrent = PRIORITY_REGULAR;
    l.tidCurrent = static_cast<USHORT>(threads::current());
    l.sgCurrent = 1;
    l.fForeground = 1;
    l.typeProcess = PROCESS_WINDOWED;
}

}  // namespace
}  // namespace zel

using namespace zel;

extern "C" APIRET APIENTRY DosGetInfoSeg(PSEL pselGlobal, PSEL pselLocal) {
    threads::checkpoint();
    if (!pselGlobal || !pselLocal) return ERROR_INVALID_PARAMETER;
    *pselGlobal = GLOBAL_SELECTOR;
    *pselLocal = LOCAL_SELECTOR;
    return NO_ERROR;
}

// The segments are filled when a program turns the selector into a pointer,
// so the time fields are as fresh as that call.
extern "C" PVOID APIENTRY ZelSelectorToPointer(SEL sel) {
    threads::checkpoint();
    if (sel == GLOBAL_SELECTOR) {
        refreshGlobal();
        return &globalInfo;
    }
    if (sel == LOCAL_SELECTOR) {
        refreshLocal();
        return &localInfo;
    }
    return nullptr;
}

// The machine has one country: the one its decimal separator implies. A
// comma as the decimal separator gives the conventions of a country that
// writes numbers that way (day-month-year, "." for thousands); anything
// else the conventions of country 1. The country asked for is not checked:
// every request is answered for the machine's own country.
extern "C" APIRET APIENTRY DosQueryCtryInfo(ULONG cb, PCOUNTRYCODE pcc, PCOUNTRYINFO pci, PULONG pcbActual) {
    threads::checkpoint();
    if (!pci || !pcbActual) return ERROR_INVALID_PARAMETER;
    (void)pcc;
    const auto held = machineSnapshot();
    const MachineConfig& m = *held;
    COUNTRYINFO ci;
    std::memset(&ci, 0, sizeof ci);
    bool comma = m.decimal == ',';
    ci.country = comma ? 49 : 1;
    ci.codepage = comma ? 850 : 437;
    ci.fsDateFmt = comma ? DATE_DAY_MONTH_YEAR : DATE_MONTH_DAY_YEAR;
    std::strcpy(ci.szCurrency, comma ? "EUR" : "$");
    ci.szThousandsSeparator[0] = comma ? '.' : ',';
    ci.szDecimal[0] = m.decimal;
    ci.szDateSeparator[0] = comma ? '.' : '-';
    ci.szTimeSeparator[0] = ':';
    ci.fsCurrencyFmt = comma ? 3 : 0;
    ci.cDecimalPlace = 2;
    ci.fsTimeFmt = comma ? TIME_24_HOURS : TIME_12_HOURS;
    ci.szDataSeparator[0] = comma ? ';' : ',';
    ULONG n = cb < sizeof ci ? cb : static_cast<ULONG>(sizeof ci);
    std::memcpy(pci, &ci, n);
    *pcbActual = n;
    return NO_ERROR;
}
