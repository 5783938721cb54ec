/*
 * Builds a throwaway ZEL machine in a temporary folder for a test and clears it away afterwards.
 * The constructor turns a layout into config_, makes the drive folders, saves the configuration,
 * attaches it to the process and last points the environment variables at it. After that config_
 * is the editable copy that save() writes out, while the path helpers ask the attached machine
 * where a drive's root lies. Attachment and environment belong to the whole process, and the
 * destructor does not attach an earlier machine again, so these objects work one at a time.
 */
#include "test_machine.h"

#include "control/current_dir.h"

#include <zel/dos.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace zel::test {
namespace sfs = std::filesystem;

namespace {

std::string slashes(std::string p) {
    for (char& c : p)
        if (c == '\\') c = '/';
    return p;
}

// Copies the value, because a later setenv may invalidate getenv's pointer. Unset stays distinct
// from empty, so restoreEnv can unset a variable that was not there before.
std::optional<std::string> getEnv(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::optional<std::string>(v) : std::nullopt;
}

void restoreEnv(const char* name, const std::optional<std::string>& value) {
    if (value) ::setenv(name, value->c_str(), 1);
    else ::unsetenv(name);
}

void writeLabel(const std::string& folder, const std::string& label) {
    if (label.empty()) return;
    std::ofstream(folder + "/" + LABEL_FILE, std::ios::binary) << label;
}

[[noreturn]] void fail(const std::string& what) { throw std::runtime_error("TestMachine: " + what); }

}  // namespace

std::string mediaFolder() { return ZEL_TEST_MEDIA_DIR; }

TestMachine::TestMachine(const MachineLayout& layout) {
    const char* tmp = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset. mkdtemp replaces the X's in place, so it needs a writable
    // buffer with its own terminating zero.
    std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/zel-machine-XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (!::mkdtemp(buf.data())) fail("cannot make a temporary folder");
    folder_ = buf.data();

    config_.folder = folder_;
    config_.version = layout.version;
    config_.minor = layout.minor;
    config_.boot = layout.boot;
    config_.decimal = layout.decimal;
    config_.heap = layout.heap;
    for (const FixedDrive& f : layout.fixed) {
        // Letters index the drive table from 'A', so 'C' is slot 2; the layout must use capital
        // letters.
        DriveConfig& dc = config_.drives[f.letter - 'A'];
        dc.kind = DriveKind::Fixed;
        dc.folder = folder_ + "/drives/" + std::string(1, f.letter);
        dc.capacity = f.capacity;
        sfs::create_directories(dc.folder);
        writeLabel(dc.folder, f.label);
    }
    for (const DisketteDrive& d : layout.diskettes) {
        DriveConfig& dc = config_.drives[d.letter - 'A'];
        dc.kind = DriveKind::Diskette;
        dc.disketteSize = d.size;
        if (d.inserted) dc.diskette = newDiskette(std::string(1, d.letter), d.label);
    }
    // The root is empty when the boot letter has no folder behind it, such as a diskette drive
    // without a diskette; the machine then gets neither CONFIG.SYS nor message file.
    std::string bootRoot = driveRoot(config_, layout.boot - 'A');
    if (!bootRoot.empty()) {
        std::ofstream(bootRoot + "/CONFIG.SYS", std::ios::binary);
        if (layout.messageFile) {
            sfs::create_directories(bootRoot + "/ZEL/SYSTEM");
            sfs::copy_file(mediaFolder() + "/system/ZEL001.MSG", bootRoot + "/ZEL/SYSTEM/ZEL001.MSG",
                           sfs::copy_options::overwrite_existing);
        }
    }
    std::string error;
    if (!saveMachine(config_, error)) fail(error);
    if (!attachMachine(folder_, error)) fail(error);
    // A fresh machine: the current disk and directories of an earlier one
    // (set by an earlier test of this process) mean nothing on it.
    curdir::forget();
    DosError(FERR_ENABLEHARDERR);

    // The old values are saved after the last step that can throw, so a failed constructor leaves
    // the variables as they were.
    oldMachineEnv_ = getEnv(ZEL_MACHINE_ENV);
    oldTranscriptEnv_ = getEnv("ZEL_TRANSCRIPT");
    ::setenv(ZEL_MACHINE_ENV, folder_.c_str(), 1);
    ::setenv("ZEL_TRANSCRIPT", transcriptPath().c_str(), 1);
    oldProcessorEnv_ = getEnv("ZEL_COMMAND_PROCESSOR");
    if (*ZEL_TEST_COMMAND_PROCESSOR) ::setenv("ZEL_COMMAND_PROCESSOR", ZEL_TEST_COMMAND_PROCESSOR, 1);
}

TestMachine::~TestMachine() {
    detachMachine();
    restoreEnv(ZEL_MACHINE_ENV, oldMachineEnv_);
    restoreEnv("ZEL_TRANSCRIPT", oldTranscriptEnv_);
    restoreEnv("ZEL_COMMAND_PROCESSOR", oldProcessorEnv_);
    std::error_code ec;
    // Folders without write permission would keep their entries.
    for (sfs::recursive_directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
        // The mode changes while the iterator stands on the folder, before increment() opens it.
        // Links are passed over because chmod would follow them out of the machine folder.
        if (it->is_directory(ec) && !it->is_symlink(ec)) ::chmod(it->path().c_str(), 0755);
    }
    sfs::remove_all(folder_, ec);
}

std::string TestMachine::root(char drive) const { return driveRoot(currentMachine(), drive - 'A'); }

std::string TestMachine::host(char drive, const std::string& relative) const {
    return root(drive) + "/" + slashes(relative);
}

// Unlinking first replaces a read-only file or a link instead of writing through it. The stream
// closes before chmod, which sets the exact mode whatever the umask is.
void TestMachine::write(char drive, const std::string& relative, const std::string& bytes, mode_t mode) const {
    std::string path = host(drive, relative);
    sfs::create_directories(sfs::path(path).parent_path());
    ::unlink(path.c_str());
    {
        std::ofstream out(path, std::ios::binary);
        if (!out) fail("cannot write " + path);
        out << bytes;
    }
    ::chmod(path.c_str(), mode);
}

void TestMachine::mkdir(char drive, const std::string& relative) const {
    sfs::create_directories(host(drive, relative));
}

std::optional<std::string> TestMachine::read(char drive, const std::string& relative) const {
    std::ifstream in(host(drive, relative), std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    // An empty file yields "", so a caller can tell it from a missing one, which yields nullopt.
    s << in.rdbuf();
    return s.str();
}

bool TestMachine::exists(char drive, const std::string& relative) const {
    struct stat st;
    // lstat does not follow links, so a link whose target is gone still exists here.
    return ::lstat(host(drive, relative).c_str(), &st) == 0;
}

std::string TestMachine::newDiskette(const std::string& name, const std::string& label) const {
    std::string path = folder_ + "/disks/" + name;
    sfs::create_directories(path);
    writeLabel(path, label);
    return path;
}

void TestMachine::insert(char drive, const std::string& disketteFolder) {
    config_.drives[drive - 'A'].diskette = disketteFolder;
    save();
}

void TestMachine::eject(char drive) {
    config_.drives[drive - 'A'].diskette.clear();
    save();
}

void TestMachine::save() {
    std::string error;
    if (!saveMachine(config_, error)) fail(error);
}

std::vector<std::string> TestMachine::transcript() const {
    std::vector<std::string> lines;
    std::ifstream in(transcriptPath());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

void TestMachine::clearTranscript() const { ::unlink(transcriptPath().c_str()); }

}  // namespace zel::test
