#include "platform/LargeBlocks.h"

#include <sys/mman.h>

namespace platform {

void* AllocateLargeBlock(size_t nBytes)
{
    if (nBytes == 0)
        return nullptr;
    void* p = mmap(nullptr, nBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return nullptr;
#ifdef MADV_HUGEPAGE
    // Only advice: a system without large pages keeps the ordinary ones.
    madvise(p, nBytes, MADV_HUGEPAGE);
#endif
    return p;
}

void FreeLargeBlock(void* p, size_t nBytes) noexcept
{
    if (p)
        munmap(p, nBytes);
}

} // namespace platform
