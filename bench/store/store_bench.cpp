// The desktop phase of an installation: 45 changes of the object store in a
// row (5 class registrations, a top folder, 3 group folders and 36 objects),
// each on a fresh store; and the 7 diskette insertions of an installation,
// each a save of machine.ini.
#include <benchmark/benchmark.h>

#include <zel/desktop.h>

#include "control/machine.h"
#include "objects/store.h"
#include "test_machine.h"

#include <filesystem>
#include <string>

namespace {

// Each round repeats the whole sequence in dependency order: classes first, then the top folder,
// then each group followed by its objects. Successful calls are counted, so a single failure shows
// in the sum.
void BM_DesktopPhase(benchmark::State& state) {
    zel::test::TestMachine machine;
    for (int c = 0; c < 5; ++c) machine.write('D', "TK/DLL/CLS" + std::to_string(c) + ".DLL", "dll");
    std::string store = zel::objects::storePath(zel::currentMachine());
    // Cuts the path at its last slash to get the folder that holds the store.
    std::string folder = store.substr(0, store.rfind('/'));
    for (auto _ : state) {
        state.PauseTiming();
        // Removed with the clock stopped, so only the changes are timed. In a first round without
        // such a folder, remove_all simply removes nothing.
        std::filesystem::remove_all(folder);
        state.ResumeTiming();
        int changes = 0;
        for (int c = 0; c < 5; ++c) {
            std::string cls = "DKCls" + std::to_string(c),
                        module = "D:\\TK\\DLL\\CLS" + std::to_string(c) + ".DLL";
            changes += WinRegisterObjectClass(cls.c_str(), module.c_str()) ? 1 : 0;
        }
        // The groups name this object's id, <DK_TK>, as their location, so it has to be made
        // before them.
        changes += WinCreateObject("DKFolder", "Toolkit", "OBJECTID=<DK_TK>;", "<DK_DESKTOP>", CO_REPLACEIFEXISTS)
                       ? 1
                       : 0;
        for (int g = 0; g < 3; ++g) {
            std::string id = "<DK_G" + std::to_string(g) + ">";
            std::string setup = "OBJECTID=" + id + ";ICONFILE=D:\\TK\\ICON\\G.ICO;";
            changes += WinCreateObject("DKFolder", ("Group " + std::to_string(g)).c_str(), setup.c_str(),
                                       "<DK_TK>", CO_REPLACEIFEXISTS)
                           ? 1
                           : 0;
            for (int o = 0; o < 12; ++o) {
                std::string title = "Program " + std::to_string(g) + "." + std::to_string(o);
                // Objects 0 to 4 take the registered classes DKCls0 to DKCls4, and 5 to 11 are
                // DKProgram: 5 + 7 = 12 in each group.
                std::string cls = o < 5 ? "DKCls" + std::to_string(o) : "DKProgram";
                changes += WinCreateObject(cls.c_str(), title.c_str(), "EXENAME=D:\\TK\\BIN\\P.EXE;PARAMETERS=%*;",
                                           id.c_str(), CO_REPLACEIFEXISTS)
                               ? 1
                               : 0;
            }
        }
        // 5 classes + 1 top folder + 3 groups + 3 * 12 objects = 45; changing a loop bound means
        // changing this number.
        if (changes != 45) state.SkipWithError("a change failed");
    }
}
BENCHMARK(BM_DesktopPhase)->Unit(benchmark::kMillisecond);

// The time reported is for seven insertions, not one. The diskettes alternate, starting and ending
// with disks[0], so from the second round on the first insertion puts in the diskette that is
// already there.
void BM_DisketteInsertions(benchmark::State& state) {
    zel::test::TestMachine machine;
    std::string disks[2] = {machine.newDiskette("DISK1", "ZEL TLKT 1"),
                            machine.newDiskette("DISK2", "ZEL TLKT 2")};
    for (auto _ : state)
        for (int i = 0; i < 7; ++i) machine.insert('A', disks[i % 2]);
}
BENCHMARK(BM_DisketteInsertions)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
