#include "ordered_run.h"

#include "file_transfer.h"

#include <condition_variable>
#include <mutex>
#include <new>

namespace ferrix {
namespace {

// The worker threads ask for little: the platform gives every thread a
// stack of its own minimum anyway.
constexpr unsigned WORKER_STACK = 64 * 1024;

struct FileState {
    bool begun = false;
    bool done = false;
    bool madeNew = false;  // a new target file exists that a failure before it must remove
    APIRET rc = NO_ERROR;
};

struct Shared {
    const std::vector<Item>& items;
    std::mutex lock;
    std::condition_variable changed;
    std::vector<FileState> state;
    size_t nextFree = 0;   // the next file nobody has taken
    size_t confirmed = 0;  // files 0 .. confirmed-1 are done without error
    bool stop = false;     // a file failed: begin nothing more
    unsigned workers = 0;  // workers still running
    std::mutex targetFolder;  // see Workspace::targetFolder

    explicit Shared(const std::vector<Item>& list) : items(list), state(list.size()) {}
};

// Transfers file i (the caller has marked it begun unless it must wait for
// its turn) and returns how it went.
Outcome transferOne(Shared& sh, size_t i, Workspace& ws) {
    const Item& item = sh.items[i];
    Outcome o;
    try {
        if (!item.targetMayExist) {
            o = transferNew(item.source, item.target, item.size, ws);
            if (!o.needsTurn) return o;
        }
        {
            std::unique_lock<std::mutex> g(sh.lock);
            sh.changed.wait(g, [&] { return sh.confirmed >= i || sh.stop; });
            if (sh.stop) return Outcome{};  // a file before it failed: never done
            if (!sh.state[i].begun) {
                sh.state[i].begun = true;
                sh.changed.notify_all();
            }
        }
        o = Outcome{};
        o.rc = transferInTurn(item.source, item.target, item.size, ws);
    } catch (const std::bad_alloc&) {
        o = Outcome{};
        o.rc = ERROR_NOT_ENOUGH_MEMORY;
    }
    return o;
}

void worker(void* arg) {
    Shared& sh = *static_cast<Shared*>(arg);
    {
        Workspace ws;
        ws.targetFolder = &sh.targetFolder;
        std::unique_lock<std::mutex> g(sh.lock);
        while (!sh.stop && sh.nextFree < sh.items.size()) {
            size_t i = sh.nextFree++;
            // A file that must wait for its turn begins when the turn comes.
            if (!sh.items[i].targetMayExist) {
                sh.state[i].begun = true;
                sh.changed.notify_all();
            }
            g.unlock();
            Outcome o = transferOne(sh, i, ws);
            g.lock();
            sh.state[i].done = true;
            sh.state[i].rc = o.rc;
            sh.state[i].madeNew = o.madeNew;
            sh.changed.notify_all();
        }
    }
    // The last touch of the shared state (the workspace is already freed):
    // the caller may return once the count is 0.
    std::lock_guard<std::mutex> g(sh.lock);
    --sh.workers;
    sh.changed.notify_all();
}

// Files from..end one after the other on this thread; the line of `from`
// is already written when fromAnnounced.
RunOutcome oneAfterAnother(const std::vector<Item>& items, const std::function<void(size_t)>& announce, size_t from,
                           bool fromAnnounced) {
    Workspace ws;
    for (size_t i = from; i < items.size(); ++i) {
        if (i != from || !fromAnnounced) announce(i);
        APIRET rc = NO_ERROR;
        try {
            // Taking the files in order, the shortcut for a free name is
            // safe too: there is nothing after it to keep apart from.
            Outcome o;
            if (!items[i].targetMayExist) o = transferNew(items[i].source, items[i].target, items[i].size, ws);
            rc = items[i].targetMayExist || o.needsTurn
                     ? transferInTurn(items[i].source, items[i].target, items[i].size, ws)
                     : o.rc;
        } catch (const std::bad_alloc&) {
            rc = ERROR_NOT_ENOUGH_MEMORY;
        }
        if (rc != NO_ERROR) return {i, rc};
    }
    return {items.size(), NO_ERROR};
}

}  // namespace

RunOutcome runInOrder(const std::vector<Item>& items, unsigned threads, const std::function<void(size_t)>& announce) {
    if (threads > items.size()) threads = static_cast<unsigned>(items.size());
    if (threads <= 1) return oneAfterAnother(items, announce, 0, false);

    Shared sh(items);
    {
        std::lock_guard<std::mutex> g(sh.lock);
        for (unsigned t = 0; t < threads; ++t) {
            ++sh.workers;
            if (_beginthread(worker, nullptr, WORKER_STACK, &sh) == -1) --sh.workers;
        }
        if (sh.workers == 0) {
            sh.stop = true;  // nothing was begun
        }
    }
    if (sh.stop) return oneAfterAnother(items, announce, 0, false);

    RunOutcome result{items.size(), NO_ERROR};
    std::unique_lock<std::mutex> g(sh.lock);
    for (size_t i = 0; i < items.size(); ++i) {
        sh.changed.wait(g, [&] { return sh.state[i].begun || sh.state[i].done; });
        g.unlock();
        announce(i);  // outside the lock: the reader of the lines may be slow
        g.lock();
        sh.changed.wait(g, [&] { return sh.state[i].done; });
        if (sh.state[i].rc != NO_ERROR) {
            result = {i, sh.state[i].rc};
            sh.stop = true;
            sh.changed.notify_all();
            break;
        }
        sh.confirmed = i + 1;
        sh.changed.notify_all();
    }
    sh.changed.wait(g, [&] { return sh.workers == 0; });
    g.unlock();

    // What the workers made after the failing file goes again.
    bool laterBegun = false;
    for (size_t j = result.failed + 1; j < items.size(); ++j) {
        laterBegun = laterBegun || sh.state[j].begun;
        if (sh.state[j].madeNew) DosDelete(items[j].target.c_str());
    }
    // A full drive may be full only because files after this one took the
    // room first. With them gone, this file and the rest go one after the
    // other, so the run ends where one without threads would have.
    if (result.rc == ERROR_DISK_FULL && laterBegun) return oneAfterAnother(items, announce, result.failed, true);
    return result;
}

}  // namespace ferrix
