// The files of one run, transferred by a few threads while the progress
// lines and the outcome stay those of a run that takes one file after the
// other.
//
// A file whose target name is free goes to transferNew on whichever worker
// takes it, ahead of the files before it if need be; a file whose target
// exists (or turns out to) waits until every file before it is done, and
// goes to transferInTurn. The progress line of file i is written once files
// 0 .. i-1 are done without error and file i has begun, so the lines come in
// listing order, and no line follows that of a file that failed. When file
// k fails, nothing more is begun; the workers finish what they hold, the
// files after k that they made are deleted again, and the run reports k: the
// lowest failing file, since k is the first the lines reach. Targets after k
// that existed before the run were never touched (their turn did not come).
// A full drive is the one failure that taking files out of order can cause
// (a later file took the room): then, the later files deleted, k and the
// rest are transferred one after the other, as a run without threads would.
#ifndef PROGRAMS_FERRIX_ORDERED_RUN_H
#define PROGRAMS_FERRIX_ORDERED_RUN_H

#include <zel/dos.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace ferrix {

struct Item {
    std::string source, target;  // ZEL paths
    ULONG size = 0;              // as listed
    bool targetMayExist = true;  // false only when the target folder's listing lacked the name
};

struct RunOutcome {
    size_t failed;  // index of the failing file, or the number of files
    APIRET rc = NO_ERROR;
};

// Announce(i) writes the progress line of file i. At most `threads` worker
// threads; with 1 (or when no thread can be started) the files go one after
// the other on the calling thread.
RunOutcome runInOrder(const std::vector<Item>& items, unsigned threads, const std::function<void(size_t)>& announce);

}  // namespace ferrix

#endif
