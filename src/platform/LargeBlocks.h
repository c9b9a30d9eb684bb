#pragma once
#include <cstddef>

namespace platform {

// A zeroed block of nBytes straight from the system, for large tables that
// are read at random: the system is asked to back it with large pages where
// it can, which spares most address-translation misses.  Null when no
// memory can be had.  Freed only with FreeLargeBlock and the same size.
void* AllocateLargeBlock(size_t nBytes);
void FreeLargeBlock(void* p, size_t nBytes) noexcept;

} // namespace platform
