// One file of a run, as the run's listing and the target folder's gave it.
#ifndef PROGRAMS_FERRIX_TRANSFER_ITEM_H
#define PROGRAMS_FERRIX_TRANSFER_ITEM_H

#include <zel/dos.h>

#include <string>

namespace ferrix {

struct Item {
    std::string source, target;  // ZEL paths
    ULONG size = 0;              // as listed
    bool targetMayExist = true;  // false only when the target folder's listing lacked the name
};

}  // namespace ferrix

#endif
