// READER.EXE: starts C:\ferrix.exe the way the installer does (argument
// block, standard output and error on one pipe, asynchronous start) and
// reports each output line as the installer classifies it:
//   progress NAME | end | info | error N | empty      one per line read
//   eof                                               the pipe has ended
//   child N                                           the utility's exit code
// Unlike the installer it reads on after an end or error line, so that the
// test sees everything the utility wrote.
#include <zel/zel.h>

#include <cstdio>
#include <string>

namespace {

void say(const std::string& text) {
    std::string line = text + "\n";
    ULONG written = 0;
    DosWrite(HF_STDOUT, line.data(), static_cast<ULONG>(line.size()), &written);
}

void classify(const std::string& line) {
    if (line.empty()) {
        say("empty");
    } else if (line[0] == '-') {
        size_t cut = line.find_last_of('\\');
        say("progress " + (cut == std::string::npos ? std::string("(no backslash)") : line.substr(cut + 1)));
    } else if (line[0] == ' ') {
        say("end");
    } else if (line.size() > 1 && line[1] == ':') {
        say("info");
    } else {
        std::string digits = line.size() > 3 ? line.substr(3, 4) : "";
        unsigned long n = 0;
        size_t i = 0;
        while (i < digits.size() && digits[i] == ' ') ++i;
        for (; i < digits.size() && digits[i] >= '0' && digits[i] <= '9'; ++i) n = n * 10 + (digits[i] - '0');
        say("error " + std::to_string(n));
    }
}

}  // namespace

int ZelMain(int argc, char* argv[]) {
    if (argc != 3) return 2;
    HFILE readEnd = 0, writeEnd = 0;
    if (DosCreatePipe(&readEnd, &writeEnd, 4096) != NO_ERROR) return 3;
    HFILE savedOut = 0xFFFFFFFFu, savedErr = 0xFFFFFFFFu;
    DosDupHandle(HF_STDOUT, &savedOut);
    DosDupHandle(HF_STDERR, &savedErr);
    HFILE one = HF_STDOUT, two = HF_STDERR;
    DosDupHandle(writeEnd, &one);
    DosDupHandle(writeEnd, &two);

    std::string block = "C:\\ferrix";
    block += '\0';
    block += std::string(argv[1]) + " " + argv[2];
    block += '\0';
    block += '\0';
    char failed[260] = "";
    RESULTCODES result{};
    APIRET rc = DosExecPgm(failed, sizeof failed, EXEC_ASYNC, block.data(), nullptr, &result, "C:\\ferrix.exe");

    // Our own 1 and 2 back, and no copy of the write end left with us, so
    // the pipe ends when the utility does.
    one = HF_STDOUT;
    two = HF_STDERR;
    DosDupHandle(savedOut, &one);
    DosDupHandle(savedErr, &two);
    DosClose(savedOut);
    DosClose(savedErr);
    DosClose(writeEnd);
    if (rc != NO_ERROR) {
        say("exec failed " + std::to_string(rc));
        return 4;
    }

    std::string line;
    while (true) {
        char c = 0;
        ULONG got = 0;
        if (DosRead(readEnd, &c, 1, &got) != NO_ERROR || got == 0) break;
        if (c == '\n') continue;
        if (c == '\r') {
            classify(line);
            line.clear();
        } else {
            line += c;
        }
    }
    if (!line.empty()) say("unended " + line);
    say("eof");
    DosClose(readEnd);

    RESULTCODES ended{};
    PID pid = 0;
    DosWaitChild(DCWA_PROCESS, DCWW_WAIT, &ended, &pid, result.codeTerminate);
    say("child " + std::to_string(ended.codeResult));
    return 0;
}
