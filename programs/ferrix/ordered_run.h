// The files of one run, read and unpacked by a few threads while the
// target folder is written in listing order by the calling thread alone.
//
// Workers take the files in listing order and prepare them (file_transfer.h:
// the reading of the diskette and the unpacking, the costly part of a packed
// file); together they keep a few prepared files, within a bound on their
// bytes, until the calling thread has finished them. A big file is left to
// the calling thread, which prepares it when it comes to it, so that a run
// needs little more memory than its largest file. The calling thread
// takes file after file: it writes the progress line once the file has been
// prepared (its transfer has begun) and then finishes it. So the lines come
// in listing order, each before its file is finished, the target folder
// sees exactly the calls of a run that takes one file after the other, and a
// failure at file k leaves the lines up to k, nothing of k, nothing written
// after k, and every target after k as it was. The first failure the
// calling thread meets is the lowest failing file.
//
// One writer also keeps the platform's listing of the target folder (its
// case-insensitive lookups) current: changes to one folder from several
// threads at once make it read the folder again.
#ifndef PROGRAMS_FERRIX_ORDERED_RUN_H
#define PROGRAMS_FERRIX_ORDERED_RUN_H

#include <zel/dos.h>

#include "transfer_item.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace ferrix {

struct RunOutcome {
    size_t failed;  // index of the failing file, or the number of files
    APIRET rc = NO_ERROR;
};

// announce(i) writes the progress line of file i. Up to `threads` threads in
// all, the calling one included; with 1, when the files a worker could take
// are too few to pay for one (a few megabytes: ordered_run.cpp), or when no
// worker can be started, the calling thread reads the files too.
RunOutcome runInOrder(const std::vector<Item>& items, unsigned threads,
                      const std::function<void(size_t)>& announce);

}  // namespace ferrix

#endif
