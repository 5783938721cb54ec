// Segments of the older system generation's far pointers (older.h): a
// selector names a block of at most 64 KB of this process's memory.
//
// The window system's heaps are such segments; ZelFarToFlat resolves a far
// pointer through this table (and through the information segments of
// DosGetInfoSeg, which keep their own selectors).
//
// Selectors are of the system's form (table index << 3 | 7), handed out in
// turn: a freed selector is given again only once every other one has been,
// so a far pointer kept past the end of its segment names nothing for a long
// while rather than somebody else's memory.
#ifndef ZEL_CONTROL_SEGMENTS_H
#define ZEL_CONTROL_SEGMENTS_H

#include <zel/types.h>

#include <cstddef>

namespace zel::segments {

inline constexpr size_t MAX_SEGMENT = 65536;

// A new zero-filled segment of `size` bytes (1 to MAX_SEGMENT), aligned for
// any type; its selector, or 0 when size is out of range or every selector
// is in use.
SEL allocate(size_t size);
// Frees the segment; false when sel names none.
bool release(SEL sel);
// The segment's address and size; null (size 0) when sel names none. The
// address stays valid until the segment is released.
BYTE* find(SEL sel, size_t* size = nullptr);

}  // namespace zel::segments

#endif
