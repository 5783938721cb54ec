/* PIPES.C - runs a child program and reads its output through a pipe.
 *
 *   PIPES program [arguments]
 *
 * Standard output and standard error of the child are both redirected
 * into one anonymous pipe; every line the child writes is shown with its
 * number. Once the child has been started the parent closes its own copy
 * of the pipe's write end, so the read ends when the child ends.
 */
#define INCL_DOS
#include <zel.h>
#include <stdio.h>
#include <string.h>

#define ARG_MAX 520

int main(int argc, char *argv[])
{
    HFILE hRead, hWrite, hOut = 1, hErr = 2, hSaveOut = (HFILE)-1, hSaveErr = (HFILE)-1;
    CHAR achArgs[ARG_MAX];
    CHAR achFail[260];
    RESULTCODES rc;
    ULONG cb, line = 1;
    CHAR ch;
    APIRET err;
    size_t len;
    int i;

    if (argc < 2) {
        printf("usage: PIPES program [arguments]\n");
        return 1;
    }
    /* The argument block: the program name, a zero, the arguments, two zeros. */
    memset(achArgs, 0, sizeof achArgs);
    strcpy(achArgs, argv[1]);
    len = strlen(achArgs) + 1;
    for (i = 2; i < argc && len + strlen(argv[i]) + 2 < ARG_MAX; i++) {
        strcat(achArgs + len, argv[i]);
        strcat(achArgs + len, " ");
    }

    DosCreatePipe(&hRead, &hWrite, 4096);
    DosDupHandle(hOut, &hSaveOut);
    DosDupHandle(hErr, &hSaveErr);
    DosDupHandle(hWrite, &hOut);
    DosDupHandle(hWrite, &hErr);
    err = DosExecPgm(achFail, sizeof achFail, EXEC_ASYNC, achArgs, NULL, &rc, argv[1]);
    DosDupHandle(hSaveOut, &hOut);
    DosDupHandle(hSaveErr, &hErr);
    DosClose(hSaveOut);
    DosClose(hSaveErr);
    DosClose(hWrite);
    if (err) {
        printf("PIPES: %s cannot be started (error %lu)\n", argv[1], (unsigned long)err);
        DosClose(hRead);
        return 1;
    }

    printf("%4lu: ", (unsigned long)line);
    while (DosRead(hRead, &ch, 1, &cb) == 0 && cb == 1) {
        if (ch == '\r')
            continue;
        putchar(ch);
        if (ch == '\n')
            printf("%4lu: ", (unsigned long)++line);
    }
    printf("\n");
    DosClose(hRead);
    return 0;
}
