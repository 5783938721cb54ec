#include "dialogs/format_message_text.h"

PCHAR FormatMessageText(PCHAR output, PCSZ format, USHORT number1, USHORT number2, PCSZ string1,
                        PCSZ string2) {
    bool stringUsed = false;
    bool numberUsed = false;  // shared by %c and %d
    PCHAR out = output;
    for (PCSZ p = format; *p; ++p) {
        if (*p != '%') {
            *out++ = *p;
            continue;
        }
        char directive = *++p;
        if (directive == '\0') break;  // a '%' at the end ends the text
        if (directive == 's') {
            PCSZ s = stringUsed ? string2 : string1;
            stringUsed = true;
            // A missing string (the caller passed none) adds nothing rather
            // than faulting.
            if (s)
                while (*s) *out++ = *s++;
        } else if (directive == 'c' || directive == 'd') {
            USHORT n = numberUsed ? number2 : number1;
            numberUsed = true;
            if (directive == 'c') {
                *out++ = static_cast<CHAR>(n & 0xFF);
            } else {
                char digits[6];
                int count = 0;
                do {
                    digits[count++] = static_cast<char>('0' + n % 10);
                    n = static_cast<USHORT>(n / 10);
                } while (n);
                while (count) *out++ = digits[--count];
            }
        }
        // Any other directive is dropped with its '%'.
    }
    *out = '\0';
    return out;
}
