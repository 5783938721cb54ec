// EditConfigFile with every group selected (all 17 rows) on a CONFIG.SYS of
// about 60 KB, as a first installation (every row writes) and as a repeated
// one (every row finds its entry and writes nothing).
#include <benchmark/benchmark.h>

#include <string.h>

#include <string>

#include "shell/install_state.h"
#include "sysconfig/edit_config_file.h"
#include "test_machine.h"

namespace {

// About 60 KB: remarks and device lines, with the variables the rows touch
// spread through the file so that each search runs through all of it.
std::string LargeConfig() {
    std::string text;
    int n = 0;
    while (text.size() < 60 * 1024) {
        switch (n++ % 40) {
            case 5: text += "LIBPATH=.;C:\\ZEL\\DLL;C:\\APPS\\DLL;\r\n"; break;
            case 12: text += "SET PATH=C:\\ZEL;C:\\ZEL\\SYSTEM;C:\\APPS\\BIN\r\n"; break;
            case 19: text += "SET HELP=C:\\ZEL\\HELP;\r\n"; break;
            case 26: text += "SET INCLUDE=C:\\APPS\\INCLUDE\r\n"; break;
            case 33: text += "set bookshelf=c:\\zel\\book\r\n"; break;
            default: text += "REM " + std::to_string(n) + " device=c:\\zel\\drivers\\some.sys /option:value\r\n";
        }
    }
    return text;
}

void SelectEveryGroup() {
    ResetInstallState();
    strcpy(installState.bootDrive, "C:");
    strcpy(installState.sourceDrive, "A:");
    const char letters[] = "CDEF";
    for (int i = 0; i < 4; ++i) installState.driveLetters[i][0] = letters[i];
    for (ULONG g = 0; g < GROUP_COUNT; ++g) {
        installState.groups[g].selected = 1;
        installState.groups[g].driveIndex = g + 1;  // D, E, F
    }
}

bool AnyGroupFailed() {
    for (const ComponentGroup& g : installState.groups) {
        if (g.failed) return true;
    }
    return false;
}

void BM_EditConfigFileFirstRun(benchmark::State& state) {
    zel::test::MachineLayout layout;
    layout.fixed = {{'C', 0, ""}, {'D', 0, ""}, {'E', 0, ""}, {'F', 0, ""}};
    zel::test::TestMachine machine(layout);
    const std::string before = LargeConfig();
    for (auto _ : state) {
        state.PauseTiming();
        machine.write('C', "CONFIG.SYS", before);
        SelectEveryGroup();
        state.ResumeTiming();
        EditConfigFile();
        if (AnyGroupFailed()) {
            state.SkipWithError("a row failed");
            break;
        }
    }
    state.counters["bytes"] = static_cast<double>(before.size());
}
BENCHMARK(BM_EditConfigFileFirstRun)->Unit(benchmark::kMicrosecond);

void BM_EditConfigFileRepeatedRun(benchmark::State& state) {
    zel::test::MachineLayout layout;
    layout.fixed = {{'C', 0, ""}, {'D', 0, ""}, {'E', 0, ""}, {'F', 0, ""}};
    zel::test::TestMachine machine(layout);
    machine.write('C', "CONFIG.SYS", LargeConfig());
    SelectEveryGroup();
    EditConfigFile();
    for (auto _ : state) {
        SelectEveryGroup();
        EditConfigFile();
        if (AnyGroupFailed()) {
            state.SkipWithError("a row failed");
            break;
        }
    }
}
BENCHMARK(BM_EditConfigFileRepeatedRun)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
