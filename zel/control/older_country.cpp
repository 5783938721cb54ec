// Country information of the older system generation: DosGetCtryInfo over
// DosQueryCtryInfo, in the older record.
#include "control/threads.h"

#include <zel/older.h>

#include <algorithm>
#include <cstring>

// Lets the newer call fill a whole local record, copies it field by field into a zeroed older
// record, and hands out as many bytes as fit. The caller's memory is written only once the query
// has succeeded.
extern "C" APIRET16 APIENTRY DosGetCtryInfo(USHORT cbBuf, PCOUNTRYCODE16 pctryc, PCOUNTRYINFO16 pctryi,
                                            PUSHORT pcbCtryInfo) {
    zel::threads::checkpoint();
    if (!pctryi || !pcbCtryInfo) return ERROR_INVALID_PARAMETER;
    COUNTRYCODE cc{};
    if (pctryc) {
        cc.country = pctryc->country;
        cc.codepage = pctryc->codepage;
    }
    COUNTRYINFO ci;
    std::memset(&ci, 0, sizeof ci);
    ULONG got = 0;
    // A null pctryc goes on as null, not as the zeroed cc.
    APIRET rc = DosQueryCtryInfo(sizeof ci, pctryc ? &cc : nullptr, &ci, &got);
    if (rc) return static_cast<APIRET16>(rc);
    COUNTRYINFO16 c16;
    // The record leaves as raw bytes, so whatever is not assigned below must be zero.
    std::memset(&c16, 0, sizeof c16);
    c16.country = static_cast<USHORT>(ci.country);
    c16.codepage = static_cast<USHORT>(ci.codepage);
    c16.fsDateFmt = static_cast<USHORT>(ci.fsDateFmt);
    // Sizes are the older fields': the newer ones must be at least as long.
    std::memcpy(c16.szCurrency, ci.szCurrency, sizeof c16.szCurrency);
    std::memcpy(c16.szThousandsSeparator, ci.szThousandsSeparator, sizeof c16.szThousandsSeparator);
    std::memcpy(c16.szDecimal, ci.szDecimal, sizeof c16.szDecimal);
    std::memcpy(c16.szDateSeparator, ci.szDateSeparator, sizeof c16.szDateSeparator);
    std::memcpy(c16.szTimeSeparator, ci.szTimeSeparator, sizeof c16.szTimeSeparator);
    c16.fsCurrencyFmt = ci.fsCurrencyFmt;
    c16.cDecimalPlace = ci.cDecimalPlace;
    c16.fsTimeFmt = ci.fsTimeFmt;
    std::memcpy(c16.szDataSeparator, ci.szDataSeparator, sizeof c16.szDataSeparator);
    // A short buffer is no error: cbBuf 10 gets the first 10 bytes and a count of 10, cbBuf 0
    // none.
    USHORT n = static_cast<USHORT>(std::min<size_t>(cbBuf, sizeof c16));
    std::memcpy(pctryi, &c16, n);
    *pcbCtryInfo = n;
    return NO_ERROR;
}
