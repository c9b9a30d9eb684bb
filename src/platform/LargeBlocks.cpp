#include "platform/LargeBlocks.h"

#include <cstdint>

#include <sys/mman.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr size_t kLargePage = size_t{2} << 20;

} // namespace

void* AllocateLargeBlock(size_t nBytes, bool bLargePages)
{
    if (nBytes == 0)
        return nullptr;
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const size_t length = (nBytes + page - 1) / page * page;
    // A block of a large page or more starts on a large-page boundary, so
    // that the whole of it can be backed by large pages: the spare head and
    // tail of the mapping are given back.
    const size_t slack = bLargePages && length >= kLargePage ? kLargePage : 0;
    void* p = mmap(nullptr, length + slack, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return nullptr;
    const uintptr_t start = reinterpret_cast<uintptr_t>(p);
    const uintptr_t block = slack ? (start + slack - 1) & ~(uintptr_t{slack} - 1) : start;
    if (block > start)
        munmap(p, block - start);
    if (start + length + slack > block + length)
        munmap(reinterpret_cast<void*>(block + length), start + length + slack - (block + length));
    // Only advice: a system without large pages keeps the ordinary ones.
#if defined(MADV_HUGEPAGE) && defined(MADV_NOHUGEPAGE)
    madvise(reinterpret_cast<void*>(block), length, bLargePages ? MADV_HUGEPAGE : MADV_NOHUGEPAGE);
#endif
    return reinterpret_cast<void*>(block);
}

void FreeLargeBlock(void* p, size_t nBytes) noexcept
{
    if (p)
        munmap(p, nBytes);
}

} // namespace platform
