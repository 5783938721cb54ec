// The RAM semaphores of older.h inside the platform (older_semaphores.cpp).
#ifndef ZEL_CONTROL_RAMSEM_H
#define ZEL_CONTROL_RAMSEM_H

#include <zel/older.h>

namespace zel::ramsem {

// The number of threads waiting on the cell now (for tests, which need to
// know that a thread has really begun its wait).
int waiters(const RAMSEM* sem);

}  // namespace zel::ramsem

#endif
