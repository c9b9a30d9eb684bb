#pragma once
// What the kernel records of the page advice a mapping was given: "hg" in
// its VmFlags when large pages were asked for, "nh" when they were refused.
// Header only, for the platform tests, which link no support library.

#include <sys/mman.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

namespace test_support {

// The VmFlags line of the mapping that holds p, from /proc/self/smaps;
// empty when not found.
inline std::string MappingFlags(const void* p)
{
    std::ifstream smaps("/proc/self/smaps");
    const auto at = reinterpret_cast<uintptr_t>(p);
    bool bInside = false;
    for (std::string line; std::getline(smaps, line);) {
        uintptr_t from = 0, to = 0;
        char dash = 0;
        std::istringstream range(line);
        // A mapping's header line ("from-to perms ..."); its fields follow.
        if (range >> std::hex >> from >> dash >> to && dash == '-' && line.find(':') > line.find(' ')) {
            bInside = from <= at && at < to;
            continue;
        }
        if (bInside && line.rfind("VmFlags:", 0) == 0)
            return line;
    }
    return {};
}

// Whether this system records both kinds of advice where MappingFlags reads
// them: a mapping advised each way is looked at.
inline bool IsPageAdviceRecorded()
{
    constexpr size_t kBytes = size_t{4} << 20;
    void* p = mmap(nullptr, kBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return false;
    char* half = static_cast<char*>(p) + kBytes / 2;
    const bool bAdvised = madvise(p, kBytes / 2, MADV_HUGEPAGE) == 0 && madvise(half, kBytes / 2, MADV_NOHUGEPAGE) == 0;
    const bool bRecorded = bAdvised && MappingFlags(p).find(" hg") != std::string::npos &&
                           MappingFlags(half).find(" nh") != std::string::npos;
    munmap(p, kBytes);
    return bRecorded;
}

} // namespace test_support
