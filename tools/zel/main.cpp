// zel: the host command that makes ZEL machines and runs ZEL programs on them.
#include "commands.h"

#include <CLI/CLI.hpp>

#include <cstdio>

int main(int argc, char** argv) {
    CLI::App app{"zel: make ZEL machines and diskettes, and run ZEL programs on them"};
    app.require_subcommand(1);

    // zel new
    zeltool::NewOptions nw;
    CLI::App* cNew = app.add_subcommand(
        "new",
        "Create a machine folder. Defaults: version 20, boot drive C, fixed drives C and D, diskette "
        "drive A (3.5-inch), decimal \".\", screen 640x480. Any --fixed replaces the default fixed "
        "drives and any --diskette the default diskette drive with exactly the ones given; the boot "
        "drive is always a fixed drive (added if the --fixed list leaves it out). Fixed drive X lives "
        "in MACHINE/drives/X/; the boot drive gets an empty CONFIG.SYS, \\ZEL\\HELP\\, \\ZEL\\INSTALL\\, "
        "the system message file \\ZEL\\SYSTEM\\ZEL001.MSG and the command processor \\ZEL\\CMD.EXE, which runs "
        "command files (.CMD).");
    cNew->add_option("MACHINE", nw.machine, "The machine folder (new, or empty)")->required();
    cNew->add_option("--version", nw.version, "Major system version: 20 or 10")
        ->check(CLI::IsMember({10, 20}))
        ->capture_default_str();
    cNew->add_option("--boot", nw.boot, "Boot drive letter")->capture_default_str();
    cNew->add_option("--fixed", nw.fixed,
                     "A fixed drive X; X=FREEBYTES gives it a capacity that leaves FREEBYTES free right "
                     "after creation (repeatable)")
        ->type_name("X[=FREEBYTES]");
    cNew->add_option("--diskette", nw.diskette,
                     "A diskette drive X; X=35 (3.5-inch 1.44 MB, the default) or X=525 (5.25-inch 1.2 MB) "
                     "(repeatable)")
        ->type_name("X[=35|525]");
    cNew->add_option("--decimal", nw.decimal, "The country's decimal separator (one character)")
        ->capture_default_str();
    cNew->add_option("--screen", nw.screen, "Screen size WIDTHxHEIGHT")->capture_default_str();

    // zel set
    zeltool::SetOptions st;
    CLI::App* cSet = app.add_subcommand(
        "set",
        "Change settings of a machine: zel set MACHINE --version 10|20 [--decimal C] [--screen WxH]. The settings "
        "not given stay as they are; at least one must be given. The values are checked as zel new checks them.");
    cSet->add_option("MACHINE", st.machine, "The machine folder")->required();
    CLI::Option* setVersion =
        cSet->add_option("--version", st.version, "Major system version: 20 or 10")->check(CLI::IsMember({10, 20}));
    CLI::Option* setDecimal = cSet->add_option("--decimal", st.decimal, "The country's decimal separator (one character)");
    CLI::Option* setScreen = cSet->add_option("--screen", st.screen, "Screen size WIDTHxHEIGHT");

    // zel label
    std::string labelFolder, labelText;
    CLI::App* cLabel = app.add_subcommand(
        "label", "Give a diskette folder (or any drive folder) its volume label (at most 11 characters; "
                 "\"\" removes it)");
    cLabel->add_option("FOLDER", labelFolder, "The folder")->required();
    cLabel->add_option("LABEL", labelText, "The volume label, e.g. \"ZEL TLKT 1\"")->required();

    // zel insert / eject
    std::string insMachine, insDrive, insFolder;
    CLI::App* cInsert = app.add_subcommand(
        "insert", "Put a diskette (a folder) into a diskette drive of the machine, and on its shelf");
    cInsert->add_option("MACHINE", insMachine, "The machine folder")->required();
    cInsert->add_option("DRIVE", insDrive, "The diskette drive, e.g. A:")->required();
    cInsert->add_option("FOLDER", insFolder, "The diskette folder (stored as an absolute path)")->required();

    std::string ejMachine, ejDrive;
    CLI::App* cEject = app.add_subcommand("eject", "Take the diskette out of a diskette drive of the machine");
    cEject->add_option("MACHINE", ejMachine, "The machine folder")->required();
    cEject->add_option("DRIVE", ejDrive, "The diskette drive, e.g. A:")->required();

    // zel run
    zeltool::RunOptions run;
    CLI::App* cRun = app.add_subcommand(
        "run",
        "Run a ZEL program on the machine: zel run MACHINE [options] -- 'A:\\PROG.EXE' [ARGS...]. A command file "
        "(a name ending in .CMD) runs under the command processor: the boot drive's \\ZEL\\CMD.EXE, or on a machine "
        "without one the cmd program beside zel. "
        "Returns when every program it started has ended, with the started program's exit code "
        "(128 + signal when a signal ended it; 125 machine unusable, 126 cannot start, 127 not found).");
    cRun->add_option("MACHINE", run.machine, "The machine folder")->required();
    cRun->add_flag("--headless", run.headless, "No window: ZEL_DISPLAY=headless (sdl otherwise)");
    cRun->add_option("--script", run.script, "A robot script that drives the program");
    cRun->add_option("--transcript", run.transcript, "Append the run's events to this file");
    cRun->add_option("PROGRAM", run.program, "The program's ZEL path, e.g. 'A:\\CASTOR32.EXE'")->required();
    cRun->add_option("ARGS", run.args, "The program's arguments");

    // zel desktop
    std::string deskMachine;
    CLI::App* cDesktop = app.add_subcommand("desktop", "Print the desktop's folders and objects as a tree");
    cDesktop->add_option("MACHINE", deskMachine, "The machine folder")->required();

    // zel demo
    std::string demoFolder;
    CLI::App* cDemo = app.add_subcommand(
        "demo",
        "Create the demo machine (boot C:, data drives D: and E:, a 3.5-inch drive A:) with the toolkit's "
        "whole diskette set (zel disks) on its shelf and diskette 1 in A:, then run A:\\CASTOR32.EXE: in a "
        "window when there is a display, otherwise headless under the demo script, which installs the three "
        "groups, swapping diskettes, and prints where the files went (ZEL_DEMO_HEADLESS=1 forces this). An "
        "older demo machine in the folder is replaced.");
    cDemo->add_option("FOLDER", demoFolder, "The demo machine folder (default " ZEL_DEMO_MACHINE ")");
    int demoVersion = 20;
    cDemo->add_option("--version", demoVersion,
                      "The system version: 20 runs A:\\CASTOR32.EXE; 10 the older system's A:\\INSTALL.EXE, "
                      "then moves the machine to version 20 and runs the command file it left")
        ->check(CLI::IsMember({10, 20}));

    // zel pack / unpack
    std::string packIn, packOut;
    int packLevel = 19;
    CLI::App* cPack = app.add_subcommand("pack", "Pack a host file into the diskettes' packed format");
    cPack->add_option("IN", packIn, "The file to pack")->required();
    cPack->add_option("OUT", packOut, "The packed file")->required();
    cPack->add_option("--level", packLevel, "zstd level, 1 to 22")->capture_default_str();
    std::string unpIn, unpOut;
    CLI::App* cUnpack = app.add_subcommand("unpack", "Unpack a packed file (checking its size and checksum)");
    cUnpack->add_option("IN", unpIn, "The packed file")->required();
    cUnpack->add_option("OUT", unpOut, "The unpacked file")->required();

    // zel disks
    CLI::App* cDisks = zeltool::addDisksCommand(app);
    CLI::App* cHelpc = zeltool::addHelpcCommand(app);

    CLI11_PARSE(app, argc, argv);

    if (cNew->parsed()) return zeltool::cmdNew(nw);
    if (cSet->parsed()) {
        st.hasVersion = setVersion->count() > 0;
        st.hasDecimal = setDecimal->count() > 0;
        st.hasScreen = setScreen->count() > 0;
        return zeltool::cmdSet(st);
    }
    if (cLabel->parsed()) return zeltool::cmdLabel(labelFolder, labelText);
    if (cInsert->parsed()) return zeltool::cmdInsert(insMachine, insDrive, insFolder);
    if (cEject->parsed()) return zeltool::cmdEject(ejMachine, ejDrive);
    if (cRun->parsed()) return zeltool::cmdRun(run);
    if (cDesktop->parsed()) return zeltool::cmdDesktop(deskMachine);
    if (cDemo->parsed()) return zeltool::cmdDemo(demoFolder, demoVersion);
    if (cPack->parsed()) return zeltool::cmdPack(packIn, packOut, packLevel);
    if (cUnpack->parsed()) return zeltool::cmdUnpack(unpIn, unpOut);
    if (cDisks->parsed()) return zeltool::cmdDisks();
    if (cHelpc->parsed()) return zeltool::cmdHelpc();
    return 1;
}
