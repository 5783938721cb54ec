// Files and folders: open actions, read-only files, reads and writes on every
// kind of handle, seeking, sizes, information, copies, deletes, folders.
#include "api_helpers.h"
#include "test_machine.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <iterator>

namespace zel::test {
namespace {

// Permission bits including set-user-id, set-group-id and sticky. A missing file gives 0, the same
// as a file without any bits, so a test expecting 0 could not tell them apart.
mode_t modeOf(const std::string& host) {
    struct stat st;
    return ::stat(host.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

struct OpenCase {
    const char* what;
    // Whether "Data.Bin" is put on the drive before the open.
    bool exists;
    ULONG flags;
    ULONG mode;
    APIRET error;
    // Compared only when the open is expected to succeed.
    ULONG action;
    const char* after;  // content afterwards (nullptr: no file)
};

// Runs each row on a machine of its own and checks the error, the action reported and what the
// file holds afterwards. An open that is refused must leave the old contents alone.
TEST(DosOpen, ActionsOnExistingAndNewFiles) {
    const OpenCase cases[] = {
        {"open existing", true, OPEN_EXISTING, READ, 0, FILE_EXISTED, "old"},
        {"replace existing", true, REPLACE_OR_CREATE, READWRITE, 0, FILE_TRUNCATED, ""},
        {"replace existing, read access", true, OPEN_ACTION_REPLACE_IF_EXISTS, READ, 0, FILE_TRUNCATED, ""},
        {"fail if exists", true, OPEN_ACTION_FAIL_IF_EXISTS | OPEN_ACTION_CREATE_IF_NEW, READWRITE, ERROR_OPEN_FAILED, 0,
         "old"},
        {"create new", false, OPEN_OR_CREATE, READWRITE, 0, FILE_CREATED, ""},
        {"fail if new", false, OPEN_EXISTING, READ, ERROR_OPEN_FAILED, 0, nullptr},
        {"no action at all", true, 0, READ, ERROR_INVALID_PARAMETER, 0, "old"},
        {"bad access mode", true, OPEN_EXISTING, 3, ERROR_INVALID_ACCESS, 0, "old"},
    };
    for (const OpenCase& c : cases) {
        SCOPED_TRACE(c.what);
        TestMachine m;
        // Spelt differently from the path opened below, so the existing-file rows also need the
        // lookup to ignore case.
        if (c.exists) m.write('D', "Data.Bin", "old");
        HFILE h = 0;
        // A value other than the expected actions, so a successful open that stored nothing would
        // show.
        ULONG action = 99;
        EXPECT_EQ(openFile("D:\\DATA.BIN", h, c.flags, c.mode, &action), c.error);
        if (!c.error) {
            EXPECT_EQ(action, c.action);
            EXPECT_EQ(DosClose(h), 0u);
        }
        std::optional<std::string> after = m.read('D', "Data.Bin");
        if (!c.exists && c.after) after = m.read('D', "DATA.BIN");  // created with the case given
        // Catches both a file that should not have been made and one that has vanished.
        EXPECT_EQ(after.has_value(), c.after != nullptr);
        if (c.after && after) {
            EXPECT_EQ(*after, c.after);
        }
    }
}

TEST(DosOpen, InitialSizeAndFolders) {
    TestMachine m;
    HFILE h = 0;
    // The file gets its 1000 bytes from the open itself; nothing is written to it.
    ASSERT_EQ(openFile("D:\\sized", h, OPEN_OR_CREATE, READWRITE, nullptr, 1000), 0u);
    FILESTATUS3 st;
    ASSERT_EQ(DosQueryFileInfo(h, FIL_STANDARD, &st, sizeof st), 0u);
    EXPECT_EQ(st.cbFile, 1000u);
    DosClose(h);
    m.mkdir('D', "Folder");
    // A folder cannot be opened as a file, whereas a missing parent folder or an unknown drive
    // below gives its own error.
    EXPECT_EQ(openFile("D:\\folder", h, OPEN_EXISTING, READ), ERROR_ACCESS_DENIED);
    EXPECT_EQ(openFile("D:\\nofolder\\x", h, OPEN_OR_CREATE, READWRITE), ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(openFile("Q:\\x", h, OPEN_OR_CREATE, READWRITE), ERROR_INVALID_DRIVE);
}

TEST(DosOpen, NeverCreatesThroughALink) {
    TestMachine m;
    // The link points outside the drive at a file that does not exist. A plain create on the host
    // would follow it and make that file.
    ASSERT_EQ(::symlink((m.folder() + "/outside.txt").c_str(), m.host('D', "link.txt").c_str()), 0);
    HFILE h = 0;
    EXPECT_EQ(openFile("D:\\link.txt", h, OPEN_OR_CREATE, READWRITE), ERROR_ACCESS_DENIED);
    // Proves that the refusal came before anything was created behind the link.
    EXPECT_EQ(::access((m.folder() + "/outside.txt").c_str(), F_OK), -1);
    // Nor the label file, whether the drive has a label or not.
    m.write('A', ".zel-label", "DISK");
    // The flags would allow both opening and creating, so the name itself is what is refused. The
    // next line spells it in another case on a drive without such a file.
    EXPECT_EQ(openFile("A:\\.zel-label", h, OPEN_OR_CREATE, READWRITE), ERROR_ACCESS_DENIED);
    EXPECT_EQ(openFile("D:\\.ZEL-label", h, OPEN_OR_CREATE, READWRITE), ERROR_ACCESS_DENIED);
    // As the source of a copy the label file counts as missing, not as denied, so a program cannot
    // learn that it is there.
    EXPECT_EQ(DosCopy("A:\\.zel-label", "D:\\x", 0), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(*m.read('A', ".zel-label"), "DISK");
}

// A named pipe the host put on a drive is not a file: every open is refused
// at once (an open for reading used to wait for a writer that never comes).
TEST(DosOpen, ANamedPipeOnADriveIsRefusedWithoutWaiting) {
    TestMachine m;
    // No process has the other end open, so a blocking open for one direction would hang the test
    // instead of failing it.
    ASSERT_EQ(::mkfifo(m.host('D', "PIPE").c_str(), 0666), 0);
    const struct {
        ULONG flags, mode;
    } opens[] = {{OPEN_EXISTING, READ}, {OPEN_EXISTING, READWRITE},
                 {OPEN_EXISTING, OPEN_ACCESS_WRITEONLY | OPEN_SHARE_DENYWRITE},
                 {REPLACE_OR_CREATE, READWRITE}};
    for (const auto& o : opens) {
        SCOPED_TRACE(o.mode);
        HFILE h = 0;
        EXPECT_EQ(openFile("D:\\PIPE", h, o.flags, o.mode), ERROR_ACCESS_DENIED);
    }
}

// The host ignores missing write bits for a privileged user, so the refusals checked here have to
// come from the platform's own look at the mode.
TEST(ReadOnlyFiles, RefuseWritingAndDeletingWhoeverRuns) {
    TestMachine m;
    m.write('D', "RO.TXT", "keep", 0444);
    HFILE h = 0;
    EXPECT_EQ(openFile("D:\\ro.txt", h, OPEN_EXISTING, READWRITE), ERROR_ACCESS_DENIED);
    EXPECT_EQ(openFile("D:\\ro.txt", h, OPEN_EXISTING, OPEN_ACCESS_WRITEONLY | OPEN_SHARE_DENYWRITE), ERROR_ACCESS_DENIED);
    // Read access alone would be fine for this file. It is replacing the contents that has to be
    // refused.
    EXPECT_EQ(openFile("D:\\ro.txt", h, REPLACE_OR_CREATE, READ), ERROR_ACCESS_DENIED);
    EXPECT_EQ(DosDelete("D:\\RO.TXT"), ERROR_ACCESS_DENIED);
    m.write('D', "src.txt", "new");
    // DCPY_EXISTING permits replacing a file, but not one that is read-only.
    EXPECT_EQ(DosCopy("D:\\src.txt", "D:\\ro.txt", DCPY_EXISTING), ERROR_ACCESS_DENIED);
    EXPECT_EQ(*m.read('D', "RO.TXT"), "keep");

    EXPECT_EQ(fileText("D:\\RO.TXT"), "keep");
    FILESTATUS3 st;
    ASSERT_EQ(DosQueryPathInfo("D:\\ro.txt", FIL_STANDARD, &st, sizeof st), 0u);
    // Compared for equality: no other attribute may be set beside it.
    EXPECT_EQ(st.attrFile, static_cast<ULONG>(FILE_READONLY));

    // Created read-only: the creating handle may still write.
    ASSERT_EQ(openFile("D:\\made.ro", h, OPEN_OR_CREATE, READWRITE, nullptr, 0, FILE_READONLY), 0u);
    EXPECT_EQ(writeText(h, "abc"), 0u);
    DosClose(h);
    EXPECT_EQ(*m.read('D', "made.ro"), "abc");
    EXPECT_EQ(modeOf(m.host('D', "made.ro")) & 0222, 0u);
}

TEST(ReadWrite, HandlesRespectTheirAccess) {
    TestMachine m;
    m.write('D', "f.txt", "0123456789");
    // Both handles are open on the same file at once, one only for reading and the other only for
    // writing.
    HFILE r = 0, w = 0;
    ASSERT_EQ(openFile("D:\\F.TXT", r, OPEN_EXISTING, READ), 0u);
    EXPECT_EQ(writeText(r, "x"), ERROR_ACCESS_DENIED);
    char buf[4];
    ULONG got = 0;
    EXPECT_EQ(DosRead(r, buf, 4, &got), 0u);
    EXPECT_EQ(std::string(buf, got), "0123");
    ASSERT_EQ(openFile("D:\\F.TXT", w, OPEN_EXISTING, OPEN_ACCESS_WRITEONLY | OPEN_SHARE_DENYNONE), 0u);
    EXPECT_EQ(DosRead(w, buf, 4, &got), ERROR_ACCESS_DENIED);
    DosClose(r);
    DosClose(w);
    // A closed handle must be refused, both for reading and for closing it a second time.
    EXPECT_EQ(DosRead(r, buf, 4, &got), ERROR_INVALID_HANDLE);
    EXPECT_EQ(DosClose(r), ERROR_INVALID_HANDLE);
    // A number that was not handed out by any open here.
    EXPECT_EQ(DosWrite(0xFFFF, "x", 1, &got), ERROR_INVALID_HANDLE);
}

TEST(ReadWrite, SeekSizeAndInformation) {
    TestMachine m;
    HFILE h = 0;
    ASSERT_EQ(openFile("D:\\seek.bin", h, OPEN_OR_CREATE, READWRITE), 0u);
    ASSERT_EQ(writeText(h, "abcdefgh"), 0u);
    ULONG pos = 0;
    // Two bytes before the end of 8 is position 6, so the read of 8 bytes below gets the last two.
    EXPECT_EQ(DosSetFilePtr(h, -2, FILE_END, &pos), 0u);
    EXPECT_EQ(pos, 6u);
    char buf[8];
    ULONG got = 0;
    EXPECT_EQ(DosRead(h, buf, 8, &got), 0u);
    EXPECT_EQ(std::string(buf, got), "gh");
    // Reading at the end of the file succeeds with a count of 0. It is not an error.
    EXPECT_EQ(DosRead(h, buf, 8, &got), 0u);
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(DosSetFilePtr(h, 2, FILE_BEGIN, &pos), 0u);
    EXPECT_EQ(DosSetFilePtr(h, 1, FILE_CURRENT, &pos), 0u);
    EXPECT_EQ(pos, 3u);
    // The position is 3, so moving back by 4 would lead to -1.
    EXPECT_EQ(DosSetFilePtr(h, -4, FILE_CURRENT, &pos), ERROR_NEGATIVE_SEEK);
    // 7 is not one of the three starting points for a seek.
    EXPECT_EQ(DosSetFilePtr(h, 0, 7, &pos), ERROR_INVALID_FUNCTION);
    // Cuts "abcdefgh" to its first three bytes, which the last read of the file confirms.
    EXPECT_EQ(DosSetFileSize(h, 3), 0u);
    FILESTATUS3 st;
    EXPECT_EQ(DosQueryFileInfo(h, FIL_STANDARD, &st, sizeof st), 0u);
    EXPECT_EQ(st.cbFile, 3u);
    EXPECT_EQ(st.attrFile, static_cast<ULONG>(FILE_NORMAL));
    // A buffer one byte too small is refused, as is a level this call does not offer.
    EXPECT_EQ(DosQueryFileInfo(h, FIL_STANDARD, &st, sizeof st - 1), ERROR_BUFFER_OVERFLOW);
    EXPECT_EQ(DosQueryFileInfo(h, FIL_QUERYEASIZE, &st, sizeof st), ERROR_INVALID_LEVEL);
    DosClose(h);
    EXPECT_EQ(*m.read('D', "seek.bin"), "abc");

    // The packed date is the host's modification time in local time.
    ASSERT_EQ(DosQueryPathInfo("D:\\SEEK.BIN", FIL_STANDARD, &st, sizeof st), 0u);
    time_t now = ::time(nullptr);
    struct tm tm;
    ::localtime_r(&now, &tm);
    // The packed date holds the years since 1980 from bit 9 up, the month in bits 5 to 8 and the
    // day below. tm_year counts from 1900 and tm_mon from 0, hence the corrections.
    EXPECT_EQ(st.fdateLastWrite.packed >> 9, static_cast<unsigned>(tm.tm_year + 1900 - 1980));
    EXPECT_EQ((st.fdateLastWrite.packed >> 5) & 15, static_cast<unsigned>(tm.tm_mon + 1));
    // The root has no entry in a parent folder but must still be reported as a folder.
    EXPECT_EQ(DosQueryPathInfo("D:\\", FIL_STANDARD, &st, sizeof st), 0u);
    EXPECT_EQ(st.attrFile, static_cast<ULONG>(FILE_DIRECTORY));
    EXPECT_EQ(DosQueryPathInfo("D:\\none", FIL_STANDARD, &st, sizeof st), ERROR_FILE_NOT_FOUND);
}

// Pipe ends use the same read and write calls as files. The test covers data passing through, the
// wrong direction, seeking, and what one end sees once the other is closed.
TEST(Pipes, ReadAndWriteEnds) {
    TestMachine m;
    HFILE rd = 0, wr = 0;
    ASSERT_EQ(DosCreatePipe(&rd, &wr, 4096), 0u);
    ULONG got = 0;
    EXPECT_EQ(writeText(wr, "through"), 0u);
    char buf[16];
    EXPECT_EQ(DosRead(rd, buf, sizeof buf, &got), 0u);
    EXPECT_EQ(std::string(buf, got), "through");
    EXPECT_EQ(DosRead(wr, buf, 1, &got), ERROR_ACCESS_DENIED);
    // A pipe has no position, so even a seek to its start is refused.
    EXPECT_EQ(DosSetFilePtr(rd, 0, FILE_BEGIN, &got), ERROR_SEEK_ON_DEVICE);
    // All writers closed: the reader sees the end.
    DosClose(wr);
    EXPECT_EQ(DosRead(rd, buf, sizeof buf, &got), 0u);
    EXPECT_EQ(got, 0u);
    DosClose(rd);

    // The reader closed: a write fails, and the process lives on.
    ASSERT_EQ(DosCreatePipe(&rd, &wr, 4096), 0u);
    DosClose(rd);
    // Without precautions the host sends SIGPIPE for such a write, which would end the whole test
    // process instead of giving an error.
    EXPECT_EQ(writeText(wr, "nobody"), ERROR_BROKEN_PIPE);
    DosClose(wr);
}

// Checks whether an existing target is kept or replaced, which name it then has, and that the mode
// of the source goes along with the contents.
TEST(DosCopy, ReplacesOnlyWhenAskedAndKeepsTheRunBit) {
    TestMachine m;
    m.write('A', "PROG.EXE", "#!/bin/sh\n", 0755);
    m.write('D', "Target.Exe", "older");
    // The target is found although its case differs, and without DCPY_EXISTING that is enough to
    // refuse.
    EXPECT_EQ(DosCopy("A:\\prog.exe", "D:\\TARGET.EXE", 0), ERROR_ACCESS_DENIED);
    EXPECT_EQ(*m.read('D', "Target.Exe"), "older");
    EXPECT_EQ(DosCopy("A:\\prog.exe", "D:\\TARGET.EXE", DCPY_EXISTING), 0u);
    // The existing name is replaced, not joined by a second spelling.
    EXPECT_EQ(*m.read('D', "Target.Exe"), "#!/bin/sh\n");
    EXPECT_FALSE(m.exists('D', "TARGET.EXE"));
    // The file had no run bit asked for when it was written here; replacing it brings the bits of
    // the source.
    EXPECT_EQ(modeOf(m.host('D', "Target.Exe")), 0755u);
    EXPECT_EQ(DosCopy("A:\\prog.exe", "D:\\New.exe", 0), 0u);
    EXPECT_EQ(modeOf(m.host('D', "New.exe")), 0755u);

    EXPECT_EQ(DosCopy("A:\\none", "D:\\x", 0), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(DosCopy("A:\\prog.exe", "D:\\nofolder\\x", 0), ERROR_PATH_NOT_FOUND);
    // Two spellings of one file. Opening the target for replacement would empty the source, so the
    // copy must notice that both are the same file.
    EXPECT_EQ(DosCopy("D:\\new.exe", "D:\\NEW.EXE", DCPY_EXISTING), ERROR_SHARING_VIOLATION);
    EXPECT_EQ(*m.read('D', "New.exe"), "#!/bin/sh\n");

    m.write('D', "log", "one;");
    m.write('D', "more", "two");
    // Appending needs no DCPY_EXISTING, although the target exists.
    EXPECT_EQ(DosCopy("D:\\more", "D:\\log", DCPY_APPEND), 0u);
    EXPECT_EQ(*m.read('D', "log"), "one;two");
}

TEST(DosCopy, KeepsEveryModeBitTheTimesAndEveryByte) {
    TestMachine m;
    const struct {
        mode_t mode;
        size_t size;
    } cases[] = {
        {0644, 0},
        {0644, 1},
        {0666, 300},                 // bits the usual creation mask takes away
        {0777, 300},
        {0444, 300},                 // read-only
        {0600, 256 * 1024 + 1},      // more than one chunk of the host's copy
        {02755, 10},                 // the set-group-id bit
    };
    // utimensat takes the access time first and the modification time second. The half second in
    // the second one checks that fractions survive the copy too.
    struct timespec past[2] = {{1000000000, 0}, {1234567890, 500000000}};
    int n = 0;
    for (const auto& c : cases) {
        std::string name = "F" + std::to_string(n++);
        SCOPED_TRACE(name);
        std::string bytes(c.size, 'b');
        // The letters repeat every 26 bytes, which does not divide a chunk of 256 KiB. A chunk
        // written twice or out of place would therefore show in the comparison.
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>('a' + i % 26);
        m.write('C', name, bytes);
        // Set after writing, because a creation mask would take bits away and a file with mode
        // 0444 could not be written afterwards.
        ASSERT_EQ(::chmod(m.host('C', name).c_str(), c.mode), 0);
        // Comes last, as writing the contents would set the modification time to now.
        ASSERT_EQ(::utimensat(AT_FDCWD, m.host('C', name).c_str(), past, 0), 0);
        ASSERT_EQ(DosCopy(("C:\\" + name).c_str(), ("D:\\" + name).c_str(), 0), 0u);
        EXPECT_EQ(modeOf(m.host('D', name)), c.mode);
        EXPECT_EQ(*m.read('D', name), bytes);
        struct stat st;
        ASSERT_EQ(::stat(m.host('D', name).c_str(), &st), 0);
        EXPECT_EQ(st.st_mtim.tv_sec, past[1].tv_sec);
        EXPECT_EQ(st.st_mtim.tv_nsec, past[1].tv_nsec);
    }
    // Nothing but the copies is left in the target folder.
    Listing listed = list("D:\\*", FILE_NORMAL | FILE_HIDDEN);
    // The copies are the only files made on D, so one more name would be a temporary file left
    // behind. Hidden files are listed for that reason.
    EXPECT_EQ(listed.names.size(), std::size(cases));
}

// Copies from a handle that is already open. The whole file must be copied wherever the handle
// stands, and the handle's own position must not move.
TEST(ZelCopyFromHandle, CopiesTheOpenFileAsDosCopyWould) {
    TestMachine m;
    m.write('A', "TOOL.EXE", "#!/bin/sh\necho tool\n", 0755);
    struct timespec past[2] = {{1000000000, 0}, {1234567890, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, m.host('A', "TOOL.EXE").c_str(), past, 0), 0);
    m.write('D', "Old.exe", "older");
    HFILE in = 0;
    ASSERT_EQ(openFile("A:\\tool.exe", in, OPEN_EXISTING, READ), NO_ERROR);
    char head[10];  // "#!/bin/sh\n"
    ULONG got = 0;
    // Moves the position to byte 10, behind the first line.
    ASSERT_EQ(DosRead(in, head, sizeof head, &got), NO_ERROR);  // its position is not where the copy starts

    // The copy holds the first line too, so it starts at byte 0 and not at the handle's position.
    ASSERT_EQ(ZelCopyFromHandle(in, "D:\\NEW.EXE", 0), NO_ERROR);
    EXPECT_EQ(*m.read('D', "NEW.EXE"), "#!/bin/sh\necho tool\n");
    EXPECT_EQ(modeOf(m.host('D', "NEW.EXE")), 0755u);
    struct stat st;
    ASSERT_EQ(::stat(m.host('D', "NEW.EXE").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, past[1].tv_sec);
    // The handle reads on where it was.
    ASSERT_EQ(DosRead(in, head, 4, &got), NO_ERROR);
    // Bytes 10 to 13, directly behind the first read: the copy in between did not disturb the
    // position.
    EXPECT_EQ(std::string(head, got), "echo");

    const struct {
        const char* target;
        ULONG option;
        APIRET error;
    } cases[] = {
        {"D:\\OLD.EXE", 0, ERROR_ACCESS_DENIED},  // exists, and no DCPY_EXISTING
        {"D:\\OLD.EXE", DCPY_EXISTING, NO_ERROR},
        {"D:\\OLD.EXE", DCPY_APPEND, ERROR_INVALID_PARAMETER},
        {"D:\\NOFOLDER\\X", 0, ERROR_PATH_NOT_FOUND},
        {"A:\\TOOL.EXE", DCPY_EXISTING, ERROR_SHARING_VIOLATION},  // onto itself
    };
    // The order counts: Old.exe is first refused, then replaced, and the refused append after that
    // must leave the new contents as they are, which is checked after the loop.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.target) + " " + std::to_string(c.option));
        EXPECT_EQ(ZelCopyFromHandle(in, c.target, c.option), c.error);
    }
    EXPECT_EQ(*m.read('D', "Old.exe"), "#!/bin/sh\necho tool\n");  // replaced under its own spelling
    // The attempt to copy the file onto itself must not have emptied it.
    EXPECT_EQ(*m.read('A', "TOOL.EXE"), "#!/bin/sh\necho tool\n");
    DosClose(in);
    // The handle was valid a moment ago; after closing it cannot serve as a source.
    EXPECT_EQ(ZelCopyFromHandle(in, "D:\\X", 0), ERROR_INVALID_HANDLE);

    HFILE out = 0;
    ASSERT_EQ(openFile("D:\\W.TXT", out, OPEN_OR_CREATE, OPEN_ACCESS_WRITEONLY | OPEN_SHARE_DENYNONE), NO_ERROR);
    EXPECT_EQ(ZelCopyFromHandle(out, "D:\\X", 0), ERROR_ACCESS_DENIED);  // cannot be read
    DosClose(out);
}

// Sets links of several kinds into the source tree. Those that lead to another drive or back up
// the tree must not be followed, while one to a file beside it is copied as a file.
TEST(DosCopy, CopiesATreeWithoutLeavingTheSourceDrive) {
    TestMachine m;
    m.write('A', "C/SAMPLES/a.c", "a");
    m.write('A', "C/SAMPLES/EXAMPLE/b.c", "bb");
    m.write('A', "C/SAMPLES/run.cmd", "x", 0755);
    m.write('D', "secret.txt", "secret");
    ASSERT_EQ(::symlink(m.host('D', "secret.txt").c_str(), m.host('A', "C/SAMPLES/leak.txt").c_str()), 0);
    ASSERT_EQ(::symlink(m.host('D', "").c_str(), m.host('A', "C/SAMPLES/leakdir").c_str()), 0);
    // Stays within the source folder, so its contents are copied under the name of the link.
    ASSERT_EQ(::symlink("a.c", m.host('A', "C/SAMPLES/alias.c").c_str()), 0);
    // Points to the parent folder. Following it would copy SAMPLES into itself again and again.
    ASSERT_EQ(::symlink("..", m.host('A', "C/SAMPLES/EXAMPLE/loop").c_str()), 0);

    EXPECT_EQ(DosCopy("A:\\C\\SAMPLES", "D:\\Out", 0), 0u);
    EXPECT_EQ(*m.read('D', "Out/a.c"), "a");
    EXPECT_EQ(*m.read('D', "Out/EXAMPLE/b.c"), "bb");
    EXPECT_EQ(*m.read('D', "Out/alias.c"), "a");
    EXPECT_EQ(modeOf(m.host('D', "Out/run.cmd")), 0755u);
    EXPECT_FALSE(m.exists('D', "Out/leak.txt"));
    EXPECT_FALSE(m.exists('D', "Out/leakdir"));
    EXPECT_FALSE(m.exists('D', "Out/EXAMPLE/loop"));

    // Again: existing files need DCPY_EXISTING, and nothing is written without it.
    m.write('A', "C/SAMPLES/a.c", "A2");
    // The target is now spelt OUT, and the folder Out already there has to be found. a.c is the
    // file that changed, so it would show a partial copy.
    EXPECT_EQ(DosCopy("A:\\C\\SAMPLES", "D:\\OUT", 0), ERROR_ACCESS_DENIED);
    EXPECT_EQ(*m.read('D', "Out/a.c"), "a");
    EXPECT_EQ(DosCopy("A:\\C\\SAMPLES", "D:\\OUT", DCPY_EXISTING), 0u);
    EXPECT_EQ(*m.read('D', "Out/a.c"), "A2");
}

// A folder of the tree that cannot be read fails the copy, which then
// writes nothing (as it would report success with that folder's files
// missing otherwise).
TEST(DosCopy, ATreeWithAFolderThatCannotBeReadIsNotCopied) {
    TestMachine m;
    m.write('A', "SET/a.c", "a");
    m.write('A', "SET/LOCKED/b.c", "b");
    ASSERT_EQ(::chmod(m.host('A', "SET/LOCKED").c_str(), 0), 0);
    {
        // A privileged process can read the folder whatever its mode, which would make the copy
        // succeed. The restriction is limited to this block so that the mode can be restored after
        // it.
        WithoutAccessOverride unprivileged;
        EXPECT_EQ(DosCopy("A:\\SET", "D:\\Out", 0), ERROR_ACCESS_DENIED);
    }
    ::chmod(m.host('A', "SET/LOCKED").c_str(), 0755);
    // a.c could have been copied before the locked folder was reached, but not even the target
    // folder may be there.
    EXPECT_FALSE(m.exists('D', "Out"));
    // The same copy works once the mode is back, so the locked folder was the sole reason for the
    // failure.
    EXPECT_EQ(DosCopy("A:\\SET", "D:\\Out", 0), 0u);
    EXPECT_EQ(*m.read('D', "Out/LOCKED/b.c"), "b");
}

// What stands in a folder that cannot be searched is denied, not missing:
// the user's message must name the real cause.
TEST(DosOpen, ANameInAFolderThatCannotBeSearchedIsDenied) {
    TestMachine m;
    m.write('D', "LOCKED/IN/a.c", "a");
    // Mode 0 takes away the right to search the folder as well as the right to list it.
    ASSERT_EQ(::chmod(m.host('D', "LOCKED").c_str(), 0), 0);
    {
        WithoutAccessOverride unprivileged;
        HFILE h = 0;
        EXPECT_EQ(openFile("D:\\LOCKED\\IN\\a.c", h, OPEN_EXISTING, READ), ERROR_ACCESS_DENIED);
        // Creating is denied in the same way: whether the name exists cannot be determined, so it
        // must not be reported as a missing path.
        EXPECT_EQ(openFile("D:\\LOCKED\\new.c", h, OPEN_OR_CREATE, READWRITE), ERROR_ACCESS_DENIED);
        FILESTATUS3 st;
        EXPECT_EQ(DosQueryPathInfo("D:\\LOCKED\\IN", FIL_STANDARD, &st, sizeof st), ERROR_ACCESS_DENIED);
        // The folder itself is there to see.
        EXPECT_EQ(DosQueryPathInfo("D:\\LOCKED", FIL_STANDARD, &st, sizeof st), 0u);
    }
    ::chmod(m.host('D', "LOCKED").c_str(), 0755);
}

TEST(Delete, FilesAndFolders) {
    TestMachine m;
    m.write('D', "Dir/inner.txt", "x");
    m.write('D', "plain.txt", "x");
    EXPECT_EQ(DosDelete("D:\\dir"), ERROR_ACCESS_DENIED);
    // inner.txt is still in the folder; after it is deleted below, the same call succeeds.
    EXPECT_EQ(DosDeleteDir("D:\\DIR"), ERROR_DIR_NOT_EMPTY);
    EXPECT_EQ(DosDeleteDir("D:\\plain.txt"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(DosDeleteDir("D:\\"), ERROR_ACCESS_DENIED);
    // A missing folder gives "path not found" where a missing file, two lines on, gives "file not
    // found".
    EXPECT_EQ(DosDeleteDir("D:\\none"), ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(DosDelete("D:\\DIR\\INNER.TXT"), 0u);
    EXPECT_EQ(DosDelete("D:\\DIR\\INNER.TXT"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(DosDeleteDir("D:\\dir"), 0u);
    EXPECT_FALSE(m.exists('D', "Dir"));

    // Deleting a link removes the link, never what it points at.
    ASSERT_EQ(::symlink("plain.txt", m.host('D', "alias").c_str()), 0);
    // The link is found by a name in another case, and the delete acts on the link and not on the
    // file behind it.
    EXPECT_EQ(DosDelete("D:\\ALIAS"), 0u);
    EXPECT_TRUE(m.exists('D', "plain.txt"));
}

TEST(CreateDir, ExistingNamesAreRefused) {
    TestMachine m;
    m.write('D', "file", "x");
    m.mkdir('D', "Existing");
    const struct {
        const char* path;
        APIRET error;
    } cases[] = {
        {"D:\\EXISTING", ERROR_ACCESS_DENIED},
        {"D:\\existing\\", ERROR_ACCESS_DENIED},
        {"D:\\FILE", ERROR_ACCESS_DENIED},
        {"D:\\", ERROR_ACCESS_DENIED},
        {"D:\\a\\b", ERROR_PATH_NOT_FOUND},
        {"D:\\NewOne", NO_ERROR},
        {"D:\\newone\\Child", NO_ERROR},
    };
    // The rows share one machine and depend on their order: Child can be made only after NewOne,
    // and is asked for through another spelling of it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(DosCreateDir(c.path, nullptr), c.error);
    }
    // Child landed in the existing NewOne, and no second folder "newone" was needed.
    EXPECT_TRUE(m.exists('D', "NewOne/Child"));
}

// Tries each rename on a freshly laid out drive and then looks for the data at its one expected
// place, so a refused move must also leave the file where it was.
TEST(DosMove, RenamesAndMovesWithinADrive) {
    const struct {
        const char *from, *to;
        APIRET error;
        const char* moved;  // the host name it has afterwards (nullptr: stays where it was)
    } cases[] = {
        {"D:\\dir\\old.txt", "D:\\DIR\\NEW.TXT", NO_ERROR, "Dir/NEW.TXT"},
        {"D:\\DIR\\OLD.TXT", "D:\\Other\\moved.txt", NO_ERROR, "Other/moved.txt"},
        {"D:\\dir", "D:\\Renamed", NO_ERROR, "Renamed/old.txt"},
        {"D:\\DIR", "D:\\other\\Inner", NO_ERROR, "Other/Inner/old.txt"},
        {"D:\\DIR\\OLD.TXT", "D:\\dir\\Old.Txt", NO_ERROR, "Dir/Old.Txt"},  // a new spelling of the same name
        {"D:\\DIR\\OLD.TXT", "D:\\DIR\\old.txt", NO_ERROR, "Dir/old.txt"},
        {"D:\\DIR\\OLD.TXT", "D:\\DIR\\TAKEN.TXT", ERROR_ACCESS_DENIED, nullptr},
        {"D:\\DIR\\OLD.TXT", "D:\\OTHER", ERROR_ACCESS_DENIED, nullptr},
        {"D:\\DIR", "D:\\DIR\\SUB", ERROR_ACCESS_DENIED, nullptr},
        {"D:\\DIR", "D:\\dir\\x\\y", ERROR_PATH_NOT_FOUND, nullptr},
        {"D:\\", "D:\\ROOT", ERROR_ACCESS_DENIED, nullptr},
        {"D:\\DIR\\OLD.TXT", "C:\\OLD.TXT", ERROR_NOT_SAME_DEVICE, nullptr},
        {"D:\\DIR\\NONE.TXT", "D:\\DIR\\X.TXT", ERROR_FILE_NOT_FOUND, nullptr},
        {"D:\\DIR\\*.TXT", "D:\\DIR\\X.TXT", ERROR_INVALID_NAME, nullptr},
        {"D:\\DIR\\OLD.TXT", "D:\\DIR\\?.TXT", ERROR_INVALID_NAME, nullptr},
        // A link that leads off the drive is no way out of it.
        {"D:\\DIR\\OLD.TXT", "D:\\OUT\\old.txt", ERROR_PATH_NOT_FOUND, nullptr},
        {"D:\\OUT", "D:\\IN", ERROR_FILE_NOT_FOUND, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
        TestMachine m;
        // Read-only on purpose: the mode protects the contents, and a rename does not touch them.
        m.write('D', "Dir/old.txt", "data", 0444);
        m.write('D', "Dir/TAKEN.TXT", "taken");
        m.mkdir('D', "Other");
        ASSERT_EQ(::mkdir((m.folder() + "/outside").c_str(), 0755), 0);
        // On the drive this looks like a folder but leads off it. The last rows try to move a file
        // through the link and to move the link itself.
        ASSERT_EQ(::symlink((m.folder() + "/outside").c_str(), m.host('D', "Out").c_str()), 0);
        FILESTATUS3 st;
        // The folder listings are in use before the move (case-folded lookups).
        ASSERT_EQ(DosQueryPathInfo("D:\\DIR\\OLD.TXT", FIL_STANDARD, &st, sizeof st), 0u);
        ASSERT_EQ(DosQueryPathInfo("D:\\OTHER", FIL_STANDARD, &st, sizeof st), 0u);
        EXPECT_EQ(DosMove(c.from, c.to), c.error);
        // A refused move is checked as strictly as a successful one, with the old place expected.
        const char* where = c.moved ? c.moved : "Dir/old.txt";
        EXPECT_EQ(m.read('D', where).value_or("(none)"), "data");
        // The other file stays, beside it when its folder moved.
        std::string folderNow = std::string(where).substr(0, std::string(where).rfind('/'));
        // Looks in the old folder first and then in the one the file is in now, which covers both
        // a moved file and a moved folder.
        EXPECT_EQ(m.read('D', "Dir/TAKEN.TXT").value_or(m.read('D', folderNow + "/TAKEN.TXT").value_or("")), "taken");
        // Left out when the target is the name the file already has, as it is then rightly still
        // there.
        if (c.moved && std::string(c.moved) != "Dir/old.txt") {
            EXPECT_FALSE(m.exists('D', "Dir/old.txt"));
            EXPECT_EQ(DosQueryPathInfo(c.to, FIL_STANDARD, &st, sizeof st), 0u);
        }
        EXPECT_FALSE(m.exists('D', "Out/old.txt"));
        EXPECT_FALSE(m.exists('D', "IN"));
    }
}

// A program is a file named *.EXE: one that comes to have such a name, by
// being created or by a rename onto it (the transfer utility unpacks beside
// the target and renames), can be started by DosExecPgm.
TEST(ProgramFiles, AFileThatComesToHaveAProgramsNameCanRun) {
    TestMachine m;
    // Looks at the owner's run bit on the host. A missing file counts as not runnable.
    auto runnable = [&](const char* host) {
        struct stat st;
        return ::stat(m.host('D', host).c_str(), &st) == 0 && (st.st_mode & S_IXUSR) != 0;
    };
    // The ending decides, in either case of letters. A file called just EXE has no ending and is
    // no program.
    const struct {
        const char* name;
        bool run;
    } created[] = {{"D:\\NEW.EXE", true}, {"D:\\new2.exe", true}, {"D:\\NEW.TXT", false}, {"D:\\EXE", false}};
    for (const auto& c : created) {
        SCOPED_TRACE(c.name);
        HFILE h = 0;
        ASSERT_EQ(openFile(c.name, h, OPEN_OR_CREATE, READWRITE), NO_ERROR);
        DosClose(h);
        // Drops the three characters "D:\" to get the name on the host.
        EXPECT_EQ(runnable(std::string(c.name).substr(3).c_str()), c.run);
    }
    // Has no run bit of its own, so the bit found after the rename can only come from the new
    // name.
    m.write('D', "~FX00001.TMP", "unpacked", 0644);
    ASSERT_EQ(DosMove("D:\\~FX00001.TMP", "D:\\HELLO.EXE"), NO_ERROR);
    EXPECT_TRUE(runnable("HELLO.EXE"));
    m.write('D', "~FX00002.TMP", "unpacked", 0644);
    // The counterpart: a rename to another ending must not make the file runnable.
    ASSERT_EQ(DosMove("D:\\~FX00002.TMP", "D:\\HELLO.C"), NO_ERROR);
    EXPECT_FALSE(runnable("HELLO.C"));
    // A folder keeps its bits whatever it is called.
    m.mkdir('D', "Dir");
    ::chmod(m.host('D', "Dir").c_str(), 0700);
    ASSERT_EQ(DosMove("D:\\DIR", "D:\\DIR.EXE"), NO_ERROR);
    struct stat st;
    ASSERT_EQ(::stat(m.host('D', "DIR.EXE").c_str(), &st), 0);
    // Compared as a whole, since the owner's run bit is set in 0700 anyway and would prove nothing
    // alone.
    EXPECT_EQ(st.st_mode & 07777, 0700u);
}

TEST(CurrentDirectory, PathsStartThereOnceAProgramSetsIt) {
    TestMachine m;
    m.write('C', "X.TXT", "c root");
    m.write('D', "Dir/X.TXT", "d dir");
    m.write('D', "Y.TXT", "d root");
    // Gives the contents, or the error as text, so that a single comparison covers both and a
    // failure shows its code.
    auto text = [](const char* path) {
        APIRET rc = 0;
        std::string t = fileText(path, &rc);
        return rc ? "error " + std::to_string(rc) : t;
    };
    auto here = [](ULONG disk) {
        char buf[64];
        ULONG cb = sizeof buf;
        APIRET rc = DosQueryCurrentDir(disk, reinterpret_cast<PBYTE>(buf), &cb);
        return rc ? "error " + std::to_string(rc) : std::string(buf);
    };
    ULONG disk = 0, map = 0;
    ASSERT_EQ(DosQueryCurrentDisk(&disk, &map), NO_ERROR);
    EXPECT_EQ(disk, 3u);  // the boot drive, at its root
    // The root is reported as an empty string, without a backslash.
    EXPECT_EQ(here(0), "");
    EXPECT_EQ(text("X.TXT"), "c root");

    ASSERT_EQ(DosSetCurrentDir("D:\\DIR"), NO_ERROR);
    EXPECT_EQ(text("X.TXT"), "c root");  // the current disk is still C:
    // A path with a drive but no leading backslash starts at the current folder of that drive,
    // even though C is the current disk.
    EXPECT_EQ(text("D:X.TXT"), "d dir");
    EXPECT_EQ(here(4), "DIR");  // as it was given
    ASSERT_EQ(DosSetDefaultDisk(4), NO_ERROR);
    ASSERT_EQ(DosQueryCurrentDisk(&disk, &map), NO_ERROR);
    EXPECT_EQ(disk, 4u);
    const struct {
        const char* path;
        const char* text;
    } cases[] = {{"X.TXT", "d dir"}, {"..\\Y.TXT", "d root"}, {"\\Y.TXT", "d root"}, {"C:\\X.TXT", "c root"},
                 {".\\x.txt", "d dir"}};
    // With D:\DIR current, a plain name starts in the folder, a leading backslash at the root of
    // D, and a full path is not affected.
    for (const auto& c : cases) EXPECT_EQ(text(c.path), c.text) << c.path;

    EXPECT_EQ(DosSetDefaultDisk(26), static_cast<APIRET>(ERROR_INVALID_DRIVE));
    EXPECT_EQ(DosSetDefaultDisk(0), static_cast<APIRET>(ERROR_INVALID_DRIVE));
    EXPECT_EQ(DosSetCurrentDir("D:\\NONE"), static_cast<APIRET>(ERROR_PATH_NOT_FOUND));
    // Y.TXT exists but is a file, so it cannot become the current folder.
    EXPECT_EQ(DosSetCurrentDir("D:\\Y.TXT"), static_cast<APIRET>(ERROR_PATH_NOT_FOUND));
    EXPECT_EQ(here(0), "DIR");  // a refused change changes nothing
    char small[2];
    ULONG cb = sizeof small;
    EXPECT_EQ(DosQueryCurrentDir(0, reinterpret_cast<PBYTE>(small), &cb), static_cast<APIRET>(ERROR_BUFFER_OVERFLOW));
    // The call reports the room it needs: the three letters of DIR and the terminating zero.
    EXPECT_EQ(cb, 4u);

    // Back as the other tests of this process expect it.
    ASSERT_EQ(DosSetCurrentDir("D:\\"), NO_ERROR);
    ASSERT_EQ(DosSetDefaultDisk(3), NO_ERROR);
}

// A write the host stops part way (here at the file size limit, as a full
// disk would) leaves the file as long as it was and the position where the
// write began, on a drive that counts no room.
TEST(ReadWrite, AWriteThatFailsPartWayIsTakenBack) {
    TestMachine m;
    HFILE h = 0;
    ASSERT_EQ(openFile("D:\\LIMIT.BIN", h, OPEN_OR_CREATE, READWRITE), 0u);
    ASSERT_EQ(writeText(h, "0123456789"), 0u);
    ULONG pos = 0;
    ASSERT_EQ(DosSetFilePtr(h, 4, FILE_BEGIN, &pos), 0u);
    // Passing the file size limit raises SIGXFSZ, which by default ends the process. Ignored, it
    // lets the write fail with an error instead.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    rlimit small = limit;
    // Lowers just the soft limit, which can be raised again afterwards. From position 4 there is
    // room for 12 of the 26 bytes up to 16, so the host can write a part before it stops.
    small.rlim_cur = 16;
    ::setrlimit(RLIMIT_FSIZE, &small);
    ULONG written = 99;
    APIRET rc = DosWrite(h, "abcdefghijklmnopqrstuvwxyz", 26, &written);
    ::setrlimit(RLIMIT_FSIZE, &limit);
    // Signal and limit are put back before any check, since the limit holds for every file the
    // process writes.
    std::signal(SIGXFSZ, SIG_DFL);
    EXPECT_EQ(rc, ERROR_DISK_FULL);
    EXPECT_EQ(DosSetFilePtr(h, 0, FILE_CURRENT, &pos), 0u);
    // Back at 4 and not at 16, where a partial write would have left it.
    EXPECT_EQ(pos, 4u);
    DosClose(h);
    // The part written beyond byte 10 is cut off again.
    EXPECT_EQ(m.read('D', "LIMIT.BIN")->size(), 10u);
}

// A rename within one folder keeps the folder's listing right for the
// case-insensitive lookups of both names, and so does a move between two.
// The folders are dated back, so their listings are kept and trusted rather
// than read again at each lookup.
TEST(DosMove, ListingsFollowARenameInOneFolder) {
    TestMachine m;
    m.write('D', "Dir/a.txt", "a");
    m.write('D', "Dir/keep.txt", "k");
    // Applied after both files are made, because creating them sets the folder's time to now.
    struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    ::utimensat(AT_FDCWD, m.host('D', "Dir").c_str(), old, 0);
    FILESTATUS3 st;
    ASSERT_EQ(DosQueryPathInfo("D:\\DIR\\KEEP.TXT", FIL_STANDARD, &st, sizeof st), 0u);  // reads the listing
    ASSERT_EQ(DosMove("D:\\DIR\\A.TXT", "D:\\DIR\\b.txt"), 0u);
    // The old name must be gone from the listing; a stale entry would still lead to a file that no
    // longer exists.
    EXPECT_EQ(DosQueryPathInfo("D:\\DIR\\A.TXT", FIL_STANDARD, &st, sizeof st), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(DosQueryPathInfo("D:\\DIR\\B.TXT", FIL_STANDARD, &st, sizeof st), 0u);
    // Only the spelling changes.
    ASSERT_EQ(DosMove("D:\\DIR\\B.TXT", "D:\\DIR\\B.TXT"), 0u);
    EXPECT_EQ(m.read('D', "Dir/B.TXT"), "a");
    EXPECT_EQ(DosQueryPathInfo("D:\\DIR\\b.txt", FIL_STANDARD, &st, sizeof st), 0u);
    // The neighbour stays findable, so the listing was corrected and not just emptied.
    EXPECT_EQ(DosQueryPathInfo("D:\\DIR\\KEEP.TXT", FIL_STANDARD, &st, sizeof st), 0u);
    // The second name spelt with its folder in another case is looked up
    // on its own, and lands in the same folder.
    ASSERT_EQ(DosMove("D:\\DIR\\B.TXT", "D:\\dir\\c.txt"), 0u);
    EXPECT_EQ(m.read('D', "Dir/c.txt"), "a");
    EXPECT_EQ(DosQueryPathInfo("D:\\DIR\\C.TXT", FIL_STANDARD, &st, sizeof st), 0u);
    // A name that belongs to another file is still refused after the listing has changed several
    // times.
    EXPECT_EQ(DosMove("D:\\DIR\\C.TXT", "D:\\DIR\\KEEP.TXT"), ERROR_ACCESS_DENIED);
}

TEST(DosMove, ListingsFollowTheMove) {
    TestMachine m;
    m.write('D', "Dir/a.txt", "a");
    m.mkdir('D', "Other");
    FILESTATUS3 st;
    // The second round begins with the listings the first one left, so an entry not removed or not
    // added back shows up there.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(DosMove("D:\\DIR\\A.TXT", "D:\\OTHER\\b.txt"), 0u);
        EXPECT_EQ(DosQueryPathInfo("D:\\DIR\\A.TXT", FIL_STANDARD, &st, sizeof st), ERROR_FILE_NOT_FOUND);
        EXPECT_EQ(DosQueryPathInfo("D:\\OTHER\\B.TXT", FIL_STANDARD, &st, sizeof st), 0u);
        // The way back gives the file its first name again, so a folder that remembered the name
        // as missing would fail the lookup below.
        ASSERT_EQ(DosMove("D:\\OTHER\\B.TXT", "D:\\DIR\\a.txt"), 0u);
        EXPECT_EQ(DosQueryPathInfo("D:\\OTHER\\B.TXT", FIL_STANDARD, &st, sizeof st), ERROR_FILE_NOT_FOUND);
        EXPECT_EQ(DosQueryPathInfo("D:\\DIR\\A.TXT", FIL_STANDARD, &st, sizeof st), 0u);
    }
}

}  // namespace
}  // namespace zel::test
