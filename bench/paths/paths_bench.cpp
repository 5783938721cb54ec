// What one call of the control program costs, for the calls the installer
// and its transfer utility make between two program starts:
//
// - paths::resolve of a file two folders deep, and of a name the folder does
//   not hold (the case-insensitive lookup's answer from its listing), and of
//   the same file on the diskette in drive A;
// - the failing DosFindFirst of FILE\* that the installer's directory walk
//   makes for every file of a diskette folder;
// - one small file's transfer as the transfer utility makes it
//   (DosQueryPathInfo of the target, DosOpen/DosRead/DosClose of the source,
//   DosCopy), and the same by DosOpen/DosWrite of a new target;
// - DosFindFirst/DosFindNext over a folder of 100 files, one entry a call;
// - a path of three folders made level by level (DosQueryPathInfo, then
//   DosCreateDir), then removed;
// - DosCreatePipe with both ends closed again;
// - DosExecPgm of a small host program and DosWaitChild for it, from a
//   process that holds a few threads and 256 MB of touched memory, as the
//   installer does when it starts its transfer utility.
//
//   build/bin/bench_paths [--benchmark_filter=...]
#include "control/paths.h"
#include "test_machine.h"

#include <zel/dos.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int FOLDER_FILES = 100;

// One machine for the whole run: D:\SRC\SUB and A:\SRC\SUB hold the small files, C holds
// the program that is started. It is removed when the run ends (a static
// made on first use goes before the libraries' own).
zel::test::TestMachine& machine() {
    static zel::test::TestMachine machineOfTheRun;
    static zel::test::TestMachine* m = [] {
        auto* tm = &machineOfTheRun;
        for (int i = 0; i < FOLDER_FILES; ++i)
            for (char drive : {'A', 'D'})
                tm->write(drive, "SRC/SUB/FILE" + std::to_string(i) + ".DAT", std::string(200 + i, 'x'));
        tm->mkdir('D', "OUT");
        std::ifstream in("/bin/true", std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        tm->write('C', "TRUE.EXE", bytes.str(), 0755);
        return tm;
    }();
    return *m;
}

// One lookup of the path: a file two folders deep on a fixed drive and on
// the diskette in drive A, and a name the folder does not hold.
void BM_Resolve(benchmark::State& state, const char* path) {
    machine();
    for (auto _ : state) {
        zel::paths::Resolved r = zel::paths::resolve(path);
        benchmark::DoNotOptimize(r.exists);
    }
}
BENCHMARK_CAPTURE(BM_Resolve, Existing, "D:\\SRC\\SUB\\FILE7.DAT");
BENCHMARK_CAPTURE(BM_Resolve, OnDiskette, "A:\\SRC\\SUB\\FILE7.DAT");
BENCHMARK_CAPTURE(BM_Resolve, Missing, "D:\\OUT\\NEWFILE.DAT");

// A file's subfolders asked for, as the installer's walk asks for them: the
// search fails, since the file is no folder.
void BM_FindFirstOfFile(benchmark::State& state) {
    machine();
    for (auto _ : state) {
        FILEFINDBUF3 found;
        HDIR dir = HDIR_CREATE;
        ULONG count = 1;
        APIRET rc = DosFindFirst("A:\\SRC\\SUB\\FILE7.DAT\\*", &dir, FILE_DIRECTORY, &found, sizeof found, &count,
                                 FIL_STANDARD);
        benchmark::DoNotOptimize(rc);
    }
}
BENCHMARK(BM_FindFirstOfFile);

void BM_QueryPathInfo(benchmark::State& state) {
    machine();
    FILESTATUS3 st;
    for (auto _ : state) {
        APIRET rc = DosQueryPathInfo("D:\\SRC\\SUB\\FILE7.DAT", FIL_STANDARD, &st, sizeof st);
        benchmark::DoNotOptimize(rc);
    }
}
BENCHMARK(BM_QueryPathInfo);

// The transfer utility's calls for one plain file, then the DosDelete that
// makes room for the next round (counted in).
void BM_TransferByCopy(benchmark::State& state) {
    machine();
    char buf[8];
    for (auto _ : state) {
        FILESTATUS3 st;
        DosQueryPathInfo("D:\\OUT\\FILE7.DAT", FIL_STANDARD, &st, sizeof st);
        HFILE in = 0;
        ULONG action = 0, got = 0;
        DosOpen("D:\\SRC\\SUB\\FILE7.DAT", &in, &action, 0, FILE_NORMAL,
                OPEN_ACTION_FAIL_IF_NEW | OPEN_ACTION_OPEN_IF_EXISTS, OPEN_ACCESS_READONLY | OPEN_SHARE_DENYWRITE,
                nullptr);
        DosRead(in, buf, sizeof buf, &got);
        DosClose(in);
        if (DosCopy("D:\\SRC\\SUB\\FILE7.DAT", "D:\\OUT\\FILE7.DAT", DCPY_EXISTING) != NO_ERROR)
            state.SkipWithError("DosCopy failed");
        DosDelete("D:\\OUT\\FILE7.DAT");
    }
}
BENCHMARK(BM_TransferByCopy);

// The same file written by the program itself (an unpacked file).
void BM_TransferByWrite(benchmark::State& state) {
    machine();
    std::string bytes(300, 'y');
    for (auto _ : state) {
        HFILE out = 0;
        ULONG action = 0, wrote = 0;
        if (DosOpen("D:\\OUT\\FILE8.DAT", &out, &action, 0, FILE_NORMAL,
                    OPEN_ACTION_CREATE_IF_NEW | OPEN_ACTION_REPLACE_IF_EXISTS,
                    OPEN_ACCESS_WRITEONLY | OPEN_SHARE_DENYREADWRITE, nullptr) != NO_ERROR)
            state.SkipWithError("DosOpen failed");
        DosWrite(out, bytes.data(), static_cast<ULONG>(bytes.size()), &wrote);
        DosClose(out);
        DosDelete("D:\\OUT\\FILE8.DAT");
    }
}
BENCHMARK(BM_TransferByWrite);

// A whole search of the folder, one entry a call: the time per entry.
void BM_FindFirstNext(benchmark::State& state) {
    machine();
    int64_t entries = 0;
    for (auto _ : state) {
        FILEFINDBUF3 found;
        HDIR dir = HDIR_CREATE;
        ULONG count = 1;
        APIRET rc = DosFindFirst("D:\\SRC\\SUB\\*", &dir, FILE_NORMAL, &found, sizeof found, &count, FIL_STANDARD);
        while (rc == NO_ERROR && count > 0) {
            ++entries;
            count = 1;
            rc = DosFindNext(dir, &found, sizeof found, &count);
        }
        DosFindClose(dir);
    }
    state.SetItemsProcessed(entries);
}
BENCHMARK(BM_FindFirstNext);

// The installer's CreatePath: each level asked about, then made; the three
// folders are removed again (counted in).
void BM_CreatePath(benchmark::State& state) {
    machine();
    const char* levels[] = {"D:\\NEW", "D:\\NEW\\TOOLKIT", "D:\\NEW\\TOOLKIT\\BIN"};
    for (auto _ : state) {
        for (const char* level : levels) {
            FILESTATUS3 st;
            if (DosQueryPathInfo(level, FIL_STANDARD, &st, sizeof st) != NO_ERROR) DosCreateDir(level, nullptr);
        }
        for (int i = 2; i >= 0; --i) DosDeleteDir(levels[i]);
    }
}
BENCHMARK(BM_CreatePath);

void BM_CreatePipe(benchmark::State& state) {
    machine();
    for (auto _ : state) {
        HFILE rd = 0, wr = 0;
        if (DosCreatePipe(&rd, &wr, 0) != NO_ERROR) state.SkipWithError("DosCreatePipe failed");
        DosClose(rd);
        DosClose(wr);
    }
}
BENCHMARK(BM_CreatePipe);

// A large, threaded starter: 256 MB touched, four threads waiting.
struct BigProcess {
    std::unique_ptr<char[]> memory;
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    BigProcess() : memory(new char[256u << 20]) {
        std::memset(memory.get(), 1, 256u << 20);
        for (int i = 0; i < 4; ++i)
            threads.emplace_back([this] {
                while (!stop) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            });
    }
    ~BigProcess() {
        stop = true;
        for (auto& t : threads) t.join();
    }
};

void BM_ExecAndWait(benchmark::State& state) {
    machine();
    BigProcess big;
    std::string block = std::string("TRUE.EXE") + '\0' + "A:\\DIR\\* D:\\OUT" + '\0' + '\0';
    for (auto _ : state) {
        RESULTCODES rc{};
        char failed[64];
        APIRET started = DosExecPgm(failed, sizeof failed, EXEC_ASYNC, block.data(), nullptr, &rc, "C:\\TRUE.EXE");
        if (started != NO_ERROR) {
            state.SkipWithError("DosExecPgm failed");
            break;
        }
        RESULTCODES res{};
        PID pid = 0;
        DosWaitChild(DCWA_PROCESS, DCWW_WAIT, &res, &pid, rc.codeTerminate);
    }
}
BENCHMARK(BM_ExecAndWait)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
