// A ZEL program for the process tests. Its arguments are commands, run in
// order:
//
//   out:TEXT      write TEXT and a line feed to handle 1
//   err:TEXT      the same to handle 2
//   args          write the arguments (argv[0] included) joined by '|' to handle 1
//   env:NAME      write the value of environment variable NAME (or "-") to handle 1
//   sleep:MS      DosSleep(MS)
//   hang          sleep until killed
//   trap          end with a memory fault
//   spawn:PATH    start PATH asynchronously with the argument "hang", write
//                 its process id to handle 1, then go on
//   exit:N        return N from ZelMain
//   leak          allocate a block and lose the only pointer to it
//   fill:N        write N bytes 'x' to handle 1 in one call
//   copy-in       read handle 0 to its end and write what came to handle 1
//   exitlist-main, exitlist-thread, exit-thread-main
//                 exit-list scenarios (see below); they write one line per
//                 event to handle 1 and end the process.
#include <zel/zel.h>

#include "control/threads.h"  // the calling thread's TID, for the reports

#include <signal.h>

#include <cstdlib>
#include <string>

namespace {

void put(HFILE h, const std::string& text) {
    ULONG done = 0;
    std::string line = text + "\n";
    DosWrite(h, line.data(), static_cast<ULONG>(line.size()), &done);
}

void say(const std::string& text) { put(HF_STDOUT, text); }

// "NAME term=T tid=N": who ran, with which termination code, on which thread.
void report(const char* who, ULONG term) {
    say(std::string(who) + " term=" + std::to_string(term) +
        " tid=" + std::to_string(zel::threads::current()));
}

HEV mainHolds = 0;

void APIENTRY first(ULONG term) {  // order 0x05 after being moved there
    report("first", term);
    DosExitList(EXLST_EXIT, nullptr);
}
void APIENTRY plainReturn(ULONG term) {  // order 0x10, returns without EXLST_EXIT
    report("plain", term);
}
void APIENTRY sameOrder(ULONG term) {  // order 0x10, registered after plainReturn
    report("same", term);
    DosExitList(EXLST_EXIT, nullptr);
}
void APIENTRY removed(ULONG term) {  // added, then removed: never runs
    report("removed", term);
    DosExitList(EXLST_EXIT, nullptr);
}
void APIENTRY last(ULONG term) {  // order 0x30; nothing after EXLST_EXIT runs
    report("last", term);
    // Releases the main thread of exitlist-thread: it must stay stopped.
    if (mainHolds) DosPostEventSem(mainHolds);
    DosSleep(200);
    DosExitList(EXLST_EXIT, nullptr);
    say("after-exit");
}

void registerAll() {
    DosExitList(EXLST_ADD | 0x3000, last);
    DosExitList(EXLST_ADD | 0x5000, first);
    DosExitList(EXLST_ADD | 0x1000, plainReturn);
    DosExitList(EXLST_ADD | 0x1000, sameOrder);
    DosExitList(EXLST_ADD | 0x2000, removed);
    DosExitList(EXLST_REMOVE, removed);
    DosExitList(EXLST_ADD | 0x0500, first);  // moves it to the front
    // Outside exit processing EXLST_EXIT is refused; removing an unknown
    // routine too.
    say("exit-outside=" + std::to_string(DosExitList(EXLST_EXIT, nullptr)));
    say("remove-unknown=" + std::to_string(DosExitList(EXLST_REMOVE, removed)));
}

void APIENTRY ender(ULONG code) { DosExit(EXIT_PROCESS, code); }

}  // namespace

int ZelMain(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i) {
        std::string cmd = argv[i];
        std::string value;
        if (size_t colon = cmd.find(':'); colon != std::string::npos) {
            value = cmd.substr(colon + 1);
            cmd.resize(colon);
        }
        if (cmd == "out") {
            say(value);
        } else if (cmd == "err") {
            put(HF_STDERR, value);
        } else if (cmd == "args") {
            std::string all;
            for (int j = 0; j < argc; ++j) all += (j ? "|" : "") + std::string(argv[j]);
            say(all);
        } else if (cmd == "env") {
            const char* v = std::getenv(value.c_str());
            say(v ? v : "-");
        } else if (cmd == "sleep") {
            DosSleep(static_cast<ULONG>(std::atol(value.c_str())));
        } else if (cmd == "hang") {
            for (;;) DosSleep(1000);
        } else if (cmd == "trap") {
            ::signal(SIGSEGV, SIG_DFL);  // a sanitizer's own handler would turn it into an exit
            ::raise(SIGSEGV);
        } else if (cmd == "spawn") {
            std::string block = value + '\0' + "hang" + '\0' + '\0';
            RESULTCODES rc{};
            CHAR bad[260];
            APIRET e = DosExecPgm(bad, sizeof bad, EXEC_ASYNC, block.data(), nullptr, &rc, value.c_str());
            say(e ? "spawn-failed=" + std::to_string(e) : std::to_string(rc.codeTerminate));
        } else if (cmd == "exit") {
            return std::atoi(value.c_str());
        } else if (cmd == "leak") {
            void* volatile block = std::malloc(4321);
            block = nullptr;
            (void)block;
        } else if (cmd == "fill") {
            std::string bytes(static_cast<size_t>(std::atol(value.c_str())), 'x');
            ULONG done = 0;
            DosWrite(HF_STDOUT, bytes.data(), static_cast<ULONG>(bytes.size()), &done);
        } else if (cmd == "copy-in") {
            std::string all;
            char buf[256];
            ULONG got = 0;
            while (DosRead(HF_STDIN, buf, sizeof buf, &got) == NO_ERROR && got > 0) all.append(buf, got);
            ULONG done = 0;
            DosWrite(HF_STDOUT, all.data(), static_cast<ULONG>(all.size()), &done);
        } else if (cmd == "exitlist-main") {
            // Returning from ZelMain runs the list on the main thread.
            registerAll();
            return 7;
        } else if (cmd == "exitlist-thread") {
            // Thread 2 ends the process while thread 1 waits; the list runs
            // on thread 2, and thread 1, released by "last", stays stopped.
            registerAll();
            DosCreateEventSem(nullptr, &mainHolds, 0, FALSE);
            TID tid = 0;
            DosCreateThread(&tid, ender, 9, CREATE_READY, 65536);
            DosWaitEventSem(mainHolds, SEM_INDEFINITE_WAIT);
            say("main-ran");
            return 1;
        } else if (cmd == "exit-thread-main") {
            // Ending thread 1 ends the process.
            registerAll();
            DosExit(EXIT_THREAD, 5);
            say("main-after-exit");
        }
    }
    return 0;
}
