// SAY.EXE, a program for the command processor's tests: writes one line
// "ARGUMENT0|ARGUMENTSTRING" on handle 1 and ends with exit code N when its
// argument string holds "code=N" (0 otherwise).
#include <zel/argstring.h>
#include <zel/zel.h>

#include <cstdlib>
#include <string>

int ZelMain(int, char* argv[]) {
    char buf[1024];
    ULONG length = 0;
    if (ZelQueryArgString(buf, sizeof buf, &length) != NO_ERROR) return 99;
    std::string args(buf, length);
    std::string line = std::string(argv[0]) + "|" + args + "\r\n";
    ULONG written = 0;
    DosWrite(HF_STDOUT, line.data(), static_cast<ULONG>(line.size()), &written);
    size_t code = args.find("code=");
    return code == std::string::npos ? 0 : std::atoi(args.c_str() + code + 5);
}
