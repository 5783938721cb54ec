// The size text: a byte count as megabytes (1000000 bytes) with one decimal
// in the country's decimal separator and "MB", optionally in parentheses:
// 7684000 gives "(7.7MB)".
#ifndef INSTALLER_ENGINE_SIZE_TEXT_H
#define INSTALLER_ENGINE_SIZE_TEXT_H

#include <zel/types.h>

// Rounds upward to a tenth: the shown value is the size truncated to tenths
// plus one tenth, so it is never below the true size. `output` needs room
// for 16 characters; returns it.
PCHAR FormatSizeText(PCHAR output, LONG byteCount, BOOL withParentheses);

// The country's decimal separator; "." when the country information cannot
// be had.
CHAR DecimalSeparator(void);

#endif
