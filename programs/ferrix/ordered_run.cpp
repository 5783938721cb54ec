#include "ordered_run.h"

#include "file_transfer.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>

namespace ferrix {
namespace {

// The worker threads ask for little: the platform gives every thread a
// stack of its own minimum anyway.
constexpr unsigned WORKER_STACK = 64 * 1024;

// Each worker prepares up to RING files ahead, one workspace each, and holds
// no more than HOLD_LIMIT bytes of them (but always one file, however big).
// A wake-up between threads costs far more here than preparing a small
// file, so a worker that had to stop is woken only once half its ring is
// free again, and the writer only when it waits for the very file.
constexpr size_t RING = 4;
constexpr size_t HOLD_LIMIT = 64u << 20;
// A workspace that grew past this for a big file gives its buffers back.
constexpr size_t KEEP_LIMIT = 4u << 20;

struct Slot {
    bool ready = false;     // prepared by a worker
    bool finished = false;  // the writer is done with it
    unsigned worker = 0;
    size_t bytes = 0;  // what its workspace holds
    Prepared prepared;
};

struct Worker {
    std::condition_variable wake;
    bool sleeping = false;
    size_t unfinished = 0;  // prepared, not yet finished by the writer
    size_t held = 0;        // bytes of those

    bool mayGoOn() const { return unfinished < RING && (unfinished == 0 || held < HOLD_LIMIT); }
    bool worthWaking() const { return unfinished <= RING / 2 && (unfinished == 0 || held < HOLD_LIMIT / 2); }
};

struct Shared {
    const std::vector<Item>& items;
    std::mutex lock;
    std::vector<Slot> slots;
    std::unique_ptr<Worker[]> workers;
    size_t nextFree = 0;   // the next file nobody has taken
    bool stop = false;     // a file failed: prepare nothing more
    unsigned running = 0;  // workers still running
    std::condition_variable writerWake;
    size_t writerWaitsFor = SIZE_MAX;  // the file the writer sleeps for

    Shared(const std::vector<Item>& list, unsigned n) : items(list), slots(list.size()), workers(new Worker[n]) {}
};

struct WorkerStart {
    Shared* shared;
    unsigned index;
};

Prepared prepareSafely(const Item& item, Workspace& ws) {
    try {
        return prepare(item.source, item.size, ws);
    } catch (const std::bad_alloc&) {
        Prepared p;
        p.sourceError = ERROR_NOT_ENOUGH_MEMORY;
        return p;
    }
}

void worker(void* arg) {
    std::unique_ptr<WorkerStart> start(static_cast<WorkerStart*>(arg));
    Shared& sh = *start->shared;
    const unsigned me = start->index;
    Worker& w = sh.workers[me];
    {
        // The writer finishes files in listing order, so this worker's files
        // come back in the order it took them: the ring is used in turn.
        Workspace ring[RING];
        size_t turn = 0;
        std::unique_lock<std::mutex> g(sh.lock);
        while (!sh.stop && sh.nextFree < sh.items.size()) {
            if (!w.mayGoOn()) {
                w.sleeping = true;
                w.wake.wait(g, [&] { return sh.stop || w.worthWaking(); });
                w.sleeping = false;
                continue;
            }
            size_t i = sh.nextFree++;
            Workspace& ws = ring[turn++ % RING];
            g.unlock();
            ws.trim(KEEP_LIMIT);
            Prepared p = prepareSafely(sh.items[i], ws);
            size_t bytes = ws.held();
            g.lock();
            Slot& slot = sh.slots[i];
            slot.prepared = p;
            slot.worker = me;
            slot.bytes = bytes;
            slot.ready = true;
            ++w.unfinished;
            w.held += bytes;
            if (sh.writerWaitsFor == i) sh.writerWake.notify_one();
        }
        // What the writer still uses lies in this ring: wait for it.
        w.sleeping = true;
        w.wake.wait(g, [&] { return sh.stop || w.unfinished == 0; });
    }
    // The last touch of the shared state (the workspaces are already
    // freed): the writer may return once the count is 0.
    std::lock_guard<std::mutex> g(sh.lock);
    if (--sh.running == 0) sh.writerWake.notify_one();
}

RunOutcome oneAfterAnother(const std::vector<Item>& items, const std::function<void(size_t)>& announce) {
    Workspace ws;
    for (size_t i = 0; i < items.size(); ++i) {
        ws.trim(KEEP_LIMIT);
        Prepared p = prepareSafely(items[i], ws);
        announce(i);
        APIRET rc = finish(items[i].source, items[i].target, items[i].targetMayExist, p);
        if (rc != NO_ERROR) return {i, rc};
    }
    return {items.size(), NO_ERROR};
}

}  // namespace

RunOutcome runInOrder(const std::vector<Item>& items, unsigned threads,
                      const std::function<void(size_t)>& announce) {
    if (threads > items.size()) threads = static_cast<unsigned>(items.size());
    if (threads <= 1) return oneAfterAnother(items, announce);

    Shared sh(items, threads - 1);
    {
        std::lock_guard<std::mutex> g(sh.lock);
        for (unsigned t = 0; t + 1 < threads; ++t) {
            auto* start = new WorkerStart{&sh, sh.running};
            if (_beginthread(worker, nullptr, WORKER_STACK, start) == -1)
                delete start;
            else
                ++sh.running;
        }
    }
    if (sh.running == 0) return oneAfterAnother(items, announce);

    RunOutcome result{items.size(), NO_ERROR};
    std::unique_lock<std::mutex> g(sh.lock);
    for (size_t i = 0; i < items.size(); ++i) {
        if (!sh.slots[i].ready) {
            sh.writerWaitsFor = i;
            sh.writerWake.wait(g, [&] { return sh.slots[i].ready; });
            sh.writerWaitsFor = SIZE_MAX;
        }
        Prepared p = sh.slots[i].prepared;
        g.unlock();
        announce(i);  // outside the lock: the reader of the lines may be slow
        APIRET rc = finish(items[i].source, items[i].target, items[i].targetMayExist, p);
        g.lock();
        Slot& slot = sh.slots[i];
        slot.finished = true;
        Worker& w = sh.workers[slot.worker];
        --w.unfinished;
        w.held -= slot.bytes;
        if (rc != NO_ERROR) {
            result = {i, rc};
            sh.stop = true;
            break;
        }
        if (w.sleeping && (w.worthWaking() || sh.nextFree >= items.size())) w.wake.notify_one();
    }
    sh.stop = true;  // every worker ends now: nothing is left, or nothing more is wanted
    for (unsigned t = 0; t + 1 < threads; ++t) sh.workers[t].wake.notify_one();
    sh.writerWake.wait(g, [&] { return sh.running == 0; });
    g.unlock();
    // Big files prepared after the failing one are still open.
    for (size_t j = result.failed + 1; j < items.size(); ++j)
        if (sh.slots[j].ready) discard(sh.slots[j].prepared);
    return result;
}

}  // namespace ferrix
