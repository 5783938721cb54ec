/*
 * Turns a byte count into a short megabyte text using integer arithmetic only, with the decimal
 * sign fetched anew on each call.
 */
#include "engine/size_text.h"

#include <zel/dos.h>

#include "build_profile.h"

CHAR DecimalSeparator(void) {
    CHAR decimal = QueryDecimalSeparator();
    return decimal ? decimal : '.';
}

namespace {

PCHAR AppendDecimal(PCHAR out, ULONG value) {
    // Ten digits hold the largest 32-bit value; they are collected lowest first and copied out
    // reversed.
    char digits[10];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value);
    while (count) *out++ = digits[--count];
    return out;
}

}  // namespace

PCHAR FormatSizeText(PCHAR output, LONG byteCount, BOOL withParentheses) {
    // A byte count is never negative; one that is counts as 0.
    ULONG bytes = byteCount < 0 ? 0 : static_cast<ULONG>(byteCount);
    ULONG whole = bytes / 1000000;
    ULONG rest = bytes % 1000000;
    ULONG tenths;
    // Adding the tenth gives 1 to 9 here, so 7684000 yields 7.7; from 900000 up it would give 10,
    // so it carries: 1950000 yields 2.0.
    if (rest < 900000) {
        tenths = (rest + 100000) / 100000;
    } else {
        whole += 1;
        tenths = 0;
    }
    PCHAR out = output;
    if (withParentheses) *out++ = '(';
    out = AppendDecimal(out, whole);
    *out++ = DecimalSeparator();
    *out++ = static_cast<CHAR>('0' + tenths);
    *out++ = 'M';
    *out++ = 'B';
    if (withParentheses) *out++ = ')';
    *out = '\0';
    return output;
}
