#pragma once
#include <cstddef>

namespace platform {

// A zeroed block of nBytes straight from the system, for large tables that
// are read at random.  With bLargePages the system is asked to back it with
// large pages where it can, which spares most address-translation misses;
// a table that stays sparse asks for ordinary ones, since a large page is
// zeroed whole when it is first written, a cost such a table would pay for
// nearly every entry.  Null when no memory can be had.  Freed only with
// FreeLargeBlock and the same size.
void* AllocateLargeBlock(size_t nBytes, bool bLargePages = true);
void FreeLargeBlock(void* p, size_t nBytes) noexcept;

} // namespace platform
