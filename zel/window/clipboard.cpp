// The clipboard (zel/win.h) and the shared memory its data travels in
// (DosAllocSharedMem, zel/dos.h).
//
// One thread of the process has the clipboard open at a time; another that
// opens it waits. With a machine, the clipboard is the machine's: opening it
// also takes an exclusive lock on MACHINE/clipboard.lock (flock, held until
// it is closed), and the text lives in MACHINE/clipboard.txt (written whole
// to a temporary file and renamed over it, so that a reader never sees half
// of it), so every program of the machine sees what another put there. The
// process keeps its own copy in a block of shared memory, the pointer
// WinQueryClipbrdData answers.
//
// Programs pass the block's address in a ULONG (WinSetClipbrdData,
// WinQueryClipbrdData), as they do on the system: the blocks are mapped
// below 4 GB so that the address survives that.
#include "control/machine.h"
#include "control/threads.h"

#include <zel/dos.h>
#include <zel/win.h>

#include <sys/file.h>
#include <sys/mman.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

namespace {

constexpr APIRET ERROR_INVALID_ADDRESS = 487;

std::mutex blocksMutex;
std::map<void*, size_t>& blocks() {
    static auto* b = new std::map<void*, size_t>;  // never destroyed: freed blocks may outlive statics
    return *b;
}

// The size of the block at p (0 when p is no block of ours).
size_t blockSize(const void* p) {
    std::lock_guard<std::mutex> lk(blocksMutex);
    auto it = blocks().find(const_cast<void*>(p));
    return it == blocks().end() ? 0 : it->second;
}

void* allocLow(size_t cb) {
    int flags = MAP_PRIVATE | MAP_ANONYMOUS;
#ifdef MAP_32BIT
    flags |= MAP_32BIT;
#endif
    void* p = mmap(nullptr, cb, PROT_READ | PROT_WRITE, flags, -1, 0);
    if (p == MAP_FAILED) return nullptr;
    if (reinterpret_cast<uintptr_t>(p) + cb > 0xFFFFFFFFull) {  // a host without low mappings
        munmap(p, cb);
        return nullptr;
    }
    std::lock_guard<std::mutex> lk(blocksMutex);
    blocks()[p] = cb;
    return p;
}

void freeBlock(void* p) {
    size_t cb = 0;
    {
        std::lock_guard<std::mutex> lk(blocksMutex);
        auto it = blocks().find(p);
        if (it == blocks().end()) return;
        cb = it->second;
        blocks().erase(it);
    }
    munmap(p, cb);
}

struct Clipboard {
    std::mutex m;
    std::condition_variable free;
    bool open = false;
    std::thread::id owner;
    int lockFd = -1;
    void* data = nullptr;  // the text this process holds (a block), or null
};

Clipboard& clipboard() {
    static auto* c = new Clipboard;
    return *c;
}

std::optional<std::filesystem::path> machineFolder() {
    if (!zel::machineAttached()) return std::nullopt;
    return std::filesystem::path(zel::currentMachine().folder);
}

// The caller has the clipboard open (lock held).
bool ownedHere(const Clipboard& c) { return c.open && c.owner == std::this_thread::get_id(); }

// Makes text the process's copy; false when no memory is left.
bool holdText(Clipboard& c, const std::string& text) {
    void* p = allocLow(text.size() + 1);
    if (!p) return false;
    std::memcpy(p, text.c_str(), text.size() + 1);
    if (c.data) freeBlock(c.data);
    c.data = p;
    return true;
}

bool writeShared(const std::filesystem::path& dir, const std::optional<std::string>& text) {
    std::error_code ec;
    std::filesystem::path file = dir / "clipboard.txt";
    if (!text) {
        std::filesystem::remove(file, ec);
        return !ec;
    }
    std::filesystem::path tmp = dir / "clipboard.txt.new";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << *text;
        if (!out.flush()) return false;
    }
    std::filesystem::rename(tmp, file, ec);
    return !ec;
}

}  // namespace

extern "C" {

APIRET APIENTRY DosAllocSharedMem(PPVOID ppb, PCSZ pszName, ULONG cb, ULONG flag) {
    zel::threads::checkpoint();
    if (!ppb || cb == 0 || pszName || !(flag & PAG_COMMIT)) return ERROR_INVALID_PARAMETER;
    void* p = allocLow(cb);
    if (!p) return ERROR_NOT_ENOUGH_MEMORY;
    *ppb = p;
    return NO_ERROR;
}

APIRET APIENTRY DosFreeMem(PVOID pb) {
    zel::threads::checkpoint();
    if (!blockSize(pb)) return ERROR_INVALID_ADDRESS;
    freeBlock(pb);
    return NO_ERROR;
}

BOOL APIENTRY WinOpenClipbrd(HAB) {
    zel::threads::checkpoint();
    Clipboard& c = clipboard();
    std::unique_lock<std::mutex> lk(c.m);
    if (ownedHere(c)) return TRUE;
    c.free.wait(lk, [&] { return !c.open; });
    c.open = true;
    c.owner = std::this_thread::get_id();
    if (std::optional<std::filesystem::path> dir = machineFolder()) {
        c.lockFd = ::open((*dir / "clipboard.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (c.lockFd >= 0) {
            while (flock(c.lockFd, LOCK_EX) != 0 && errno == EINTR) {
            }
        }
    }
    return TRUE;
}

BOOL APIENTRY WinCloseClipbrd(HAB) {
    zel::threads::checkpoint();
    Clipboard& c = clipboard();
    std::lock_guard<std::mutex> lk(c.m);
    if (!ownedHere(c)) return FALSE;
    if (c.lockFd >= 0) {
        flock(c.lockFd, LOCK_UN);
        ::close(c.lockFd);
        c.lockFd = -1;
    }
    c.open = false;
    c.free.notify_one();
    return TRUE;
}

BOOL APIENTRY WinEmptyClipbrd(HAB) {
    zel::threads::checkpoint();
    Clipboard& c = clipboard();
    std::lock_guard<std::mutex> lk(c.m);
    if (!ownedHere(c)) return FALSE;
    if (c.data) freeBlock(c.data);
    c.data = nullptr;
    if (std::optional<std::filesystem::path> dir = machineFolder()) return writeShared(*dir, std::nullopt);
    return TRUE;
}

BOOL APIENTRY WinSetClipbrdData(HAB, ULONG ulData, ULONG fmt, ULONG rgfFmtInfo) {
    zel::threads::checkpoint();
    Clipboard& c = clipboard();
    std::lock_guard<std::mutex> lk(c.m);
    if (!ownedHere(c) || fmt != CF_TEXT || !(rgfFmtInfo & CFI_POINTER)) return FALSE;
    void* p = reinterpret_cast<void*>(static_cast<uintptr_t>(ulData));
    size_t cb = blockSize(p);
    if (!cb) return FALSE;  // only shared memory can be given to the clipboard
    std::string text(static_cast<const char*>(p), strnlen(static_cast<const char*>(p), cb));
    if (c.data && c.data != p) freeBlock(c.data);
    c.data = p;  // the block is the clipboard's now
    if (std::optional<std::filesystem::path> dir = machineFolder()) return writeShared(*dir, text);
    return TRUE;
}

ULONG APIENTRY WinQueryClipbrdData(HAB, ULONG fmt) {
    zel::threads::checkpoint();
    Clipboard& c = clipboard();
    std::lock_guard<std::mutex> lk(c.m);
    if (!ownedHere(c) || fmt != CF_TEXT) return 0;
    if (std::optional<std::filesystem::path> dir = machineFolder()) {
        // Another program of the machine may have set or emptied it since.
        std::ifstream in(*dir / "clipboard.txt", std::ios::binary);
        if (!in) {
            if (c.data) freeBlock(c.data);
            c.data = nullptr;
            return 0;
        }
        std::ostringstream text;
        text << in.rdbuf();
        std::string t = text.str();
        if (!c.data || t != static_cast<const char*>(c.data))
            if (!holdText(c, t)) return 0;
    }
    return static_cast<ULONG>(reinterpret_cast<uintptr_t>(c.data));
}

}  // extern "C"
