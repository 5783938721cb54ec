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

// Each worker prepares up to RING files ahead, one workspace each (and one
// decompression context for all of them: it unpacks one file at a time); together
// the workers hold no more than HOLD_LIMIT bytes of prepared files (and
// always at least one file while nothing is held). A file listed larger than
// SMALL_FILE is left to the writer, which prepares it when it comes to it:
// so the memory of a run is about that of the largest file plus
// HOLD_LIMIT, as low as a run on one thread would need, while the many small
// files, where a run spends its time per file, are read ahead. A wake-up
// between threads costs far more here than preparing a small file, so a
// worker that had to stop is woken only once half its ring (and half the
// bound) is free again, and the writer only when it waits for the very file.
constexpr size_t RING = 4;
constexpr size_t HOLD_LIMIT = 1u << 20;
// A workspace that grew past this for a big file gives its buffers back as
// soon as the file is written.
constexpr size_t KEEP_LIMIT = 128u << 10;
// Workers are started only when the files they could take (those up to
// SMALL_FILE) hold at least this many bytes together. Starting a thread
// and the wake-ups between it and the writer cost as much as they save, or
// more, on every folder measured (medians of 30 direct starts, side by side,
// a 15-core machine under a load of 6 to 8): 260 files of 200 bytes to 4 KB
// took 29 to 33 ms on one thread and 37 to 48 ms with readers; 100 files of
// 200 bytes to 64 KB (3.4 MB, every third packed) 17 against 19 ms; 300 such
// files (10 MB) and the help folders of the diskette set, whose packed files
// unpack to several times their size, came out even. The writer's calls on
// the target folder are where a run's time goes, and only a packed file
// gives a reader anything to do, so below a few megabytes one thread is
// never slower; no folder of the diskette set (the largest holds 0.4 MB of
// such files) starts readers.
constexpr uint64_t MIN_READ_AHEAD_BYTES = 4u << 20;

struct Slot {
    bool ready = false;     // prepared by a worker, or left to the writer
    bool byWriter = false;  // left to the writer: too big to read ahead
    bool finished = false;  // the writer is done with it
    unsigned worker = 0;
    size_t bytes = 0;  // what its workspace holds
    Prepared prepared;
};

struct Worker {
    std::condition_variable wake;
    bool sleeping = false;
    size_t unfinished = 0;  // prepared, not yet finished by the writer

    // held: the bytes all workers hold.
    bool mayGoOn(size_t held) const { return unfinished < RING && (held == 0 || held < HOLD_LIMIT); }
    bool worthWaking(size_t held) const { return unfinished <= RING / 2 && (held == 0 || held < HOLD_LIMIT / 2); }
};

struct Shared {
    const std::vector<Item>& items;
    std::mutex lock;
    std::vector<Slot> slots;
    std::unique_ptr<Worker[]> workers;
    size_t nextFree = 0;   // the next file nobody has taken
    size_t held = 0;       // bytes of the files the workers prepared and the writer has not finished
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
        for (size_t k = 1; k < RING; ++k) ring[k].decoder.useContextOf(ring[0].decoder);
        size_t turn = 0;
        std::unique_lock<std::mutex> g(sh.lock);
        while (!sh.stop && sh.nextFree < sh.items.size()) {
            size_t i = sh.nextFree;
            if (sh.items[i].size > SMALL_FILE) {
                ++sh.nextFree;
                sh.slots[i].byWriter = true;
                sh.slots[i].ready = true;
                if (sh.writerWaitsFor == i) sh.writerWake.notify_one();
                continue;
            }
            if (!w.mayGoOn(sh.held)) {
                w.sleeping = true;
                w.wake.wait(g, [&] { return sh.stop || w.worthWaking(sh.held); });
                w.sleeping = false;
                continue;
            }
            ++sh.nextFree;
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
            sh.held += bytes;
            if (sh.writerWaitsFor == i) sh.writerWake.notify_one();
        }
        // What the writer still uses lies in this ring: wait for it.
        w.sleeping = true;
        w.wake.wait(g, [&] { return sh.stop || w.unfinished == 0; });
        w.sleeping = false;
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
        APIRET rc = finish(items[i], p);
        if (rc != NO_ERROR) return {i, rc};
    }
    return {items.size(), NO_ERROR};
}

}  // namespace

RunOutcome runInOrder(const std::vector<Item>& items, unsigned threads,
                      const std::function<void(size_t)>& announce) {
    // A worker only ever prepares a file small enough to read ahead: no more
    // workers than there are such files (a run of big files alone, a folder
    // of books, runs on the calling thread without any).
    size_t readable = 0;
    uint64_t readableBytes = 0;
    for (const Item& item : items) {
        if (item.size <= SMALL_FILE) {
            ++readable;
            readableBytes += item.size;
        }
    }
    if (readableBytes < MIN_READ_AHEAD_BYTES) threads = 1;
    if (threads > readable + 1) threads = static_cast<unsigned>(readable + 1);
    if (threads > items.size()) threads = static_cast<unsigned>(items.size());
    if (threads <= 1) return oneAfterAnother(items, announce);

    Shared sh(items, threads - 1);
    // How many workers were started: a worker that found nothing to do may
    // already have ended (and counted itself off `running`) by the time the
    // writer looks, so the count is taken while the lock is still held.
    unsigned started = 0;
    {
        std::lock_guard<std::mutex> g(sh.lock);
        for (unsigned t = 0; t + 1 < threads; ++t) {
            auto* start = new WorkerStart{&sh, sh.running};
            if (_beginthread(worker, nullptr, WORKER_STACK, start) == -1)
                delete start;
            else
                ++sh.running;
        }
        started = sh.running;
    }
    if (started == 0) return oneAfterAnother(items, announce);

    RunOutcome result{items.size(), NO_ERROR};
    Workspace own;  // for the files too big to read ahead
    std::unique_lock<std::mutex> g(sh.lock);
    for (size_t i = 0; i < items.size(); ++i) {
        if (!sh.slots[i].ready && sh.nextFree <= i) {
            // No worker has come to it yet: the writer takes it itself.
            sh.nextFree = i + 1;
            sh.slots[i].byWriter = true;
            sh.slots[i].ready = true;
        }
        if (!sh.slots[i].ready) {
            sh.writerWaitsFor = i;
            sh.writerWake.wait(g, [&] { return sh.slots[i].ready; });
            sh.writerWaitsFor = SIZE_MAX;
        }
        const bool byWriter = sh.slots[i].byWriter;
        Prepared p = sh.slots[i].prepared;
        g.unlock();
        if (byWriter) p = prepareSafely(items[i], own);
        announce(i);  // outside the lock: the reader of the lines may be slow
        APIRET rc = finish(items[i], p);
        // The worker uses this workspace again only after the count below
        // went down, under the lock.
        if (p.ws) p.ws->trim(KEEP_LIMIT);
        g.lock();
        Slot& slot = sh.slots[i];
        slot.finished = true;
        if (!byWriter) {
            --sh.workers[slot.worker].unfinished;
            sh.held -= slot.bytes;
        }
        if (rc != NO_ERROR) {
            result = {i, rc};
            sh.stop = true;
            break;
        }
        for (unsigned t = 0; t + 1 < threads; ++t) {
            Worker& w = sh.workers[t];
            if (w.sleeping && (w.worthWaking(sh.held) || sh.nextFree >= items.size())) w.wake.notify_one();
        }
    }
    sh.stop = true;  // every worker ends now: nothing is left, or nothing more is wanted
    for (unsigned t = 0; t + 1 < threads; ++t) sh.workers[t].wake.notify_one();
    sh.writerWake.wait(g, [&] { return sh.running == 0; });
    g.unlock();
    // Big files prepared after the failing one are still open.
    for (size_t j = result.failed + 1; j < items.size(); ++j)
        if (sh.slots[j].ready && !sh.slots[j].byWriter) discard(sh.slots[j].prepared);
    return result;
}

}  // namespace ferrix
