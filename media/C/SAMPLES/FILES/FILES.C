/* FILES.C - walks a directory tree and sums the sizes of its files.
 *
 *   FILES [path]
 *
 * Lists each directory below the path (default: the current directory)
 * with the number of its files and their bytes. The DATA directory of
 * this sample holds a small tree to try it on.
 */
#define INCL_DOS
#include <zel.h>
#include <stdio.h>
#include <string.h>

static ULONG ulFiles, ulBytes;

static void Walk(const char *pszDir, int depth)
{
    CHAR szPattern[260];
    FILEFINDBUF3 ffb;
    HDIR hdir = HDIR_CREATE;
    ULONG count = 1, files = 0, bytes = 0;

    if (strlen(pszDir) + 3 >= sizeof szPattern)
        return;
    snprintf(szPattern, sizeof szPattern, "%s\\*", pszDir);
    if (DosFindFirst(szPattern, &hdir, FILE_DIRECTORY, &ffb, sizeof ffb, &count, FIL_STANDARD))
        return;
    do {
        if (ffb.achName[0] == '.')
            continue;
        if (ffb.attrFile & FILE_DIRECTORY) {
            CHAR szSub[260];
            if (strlen(pszDir) + strlen(ffb.achName) + 2 < sizeof szSub) {
                snprintf(szSub, sizeof szSub, "%s\\%s", pszDir, ffb.achName);
                Walk(szSub, depth + 1);
            }
        } else {
            files++;
            bytes += ffb.cbFile;
        }
        count = 1;
    } while (DosFindNext(hdir, &ffb, sizeof ffb, &count) == 0);
    DosFindClose(hdir);

    printf("%*s%-40s %5lu files %9lu bytes\n", depth * 2, "", pszDir,
           (unsigned long)files, (unsigned long)bytes);
    ulFiles += files;
    ulBytes += bytes;
}

int main(int argc, char *argv[])
{
    Walk(argc > 1 ? argv[1] : ".", 0);
    printf("%lu files, %lu bytes\n", (unsigned long)ulFiles, (unsigned long)ulBytes);
    return 0;
}
