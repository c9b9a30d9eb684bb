#include "platform/Scheduling.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sched.h>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

std::atomic<uint32_t> g_nPriorityClass{NORMAL_PRIORITY_CLASS};

// Base priority levels of the classes (1 … 31, normal 8), the scale on which
// the thread priorities are steps.
int ClassBaseLevel(uint32_t nPriorityClass)
{
    switch (nPriorityClass) {
    case IDLE_PRIORITY_CLASS: return 4;
    case BELOW_NORMAL_PRIORITY_CLASS: return 6;
    case ABOVE_NORMAL_PRIORITY_CLASS: return 10;
    case HIGH_PRIORITY_CLASS: return 13;
    case REALTIME_PRIORITY_CLASS: return 24;
    default: return 8;
    }
}

int PriorityLevel(uint32_t nPriorityClass, int nThreadPriority)
{
    const bool bRealtime = nPriorityClass == REALTIME_PRIORITY_CLASS;
    if (nThreadPriority == THREAD_PRIORITY_IDLE)
        return bRealtime ? 16 : 1;
    if (nThreadPriority == THREAD_PRIORITY_TIME_CRITICAL)
        return bRealtime ? 31 : 15;
    if (nThreadPriority < THREAD_PRIORITY_LOWEST || nThreadPriority > THREAD_PRIORITY_HIGHEST)
        nThreadPriority = THREAD_PRIORITY_NORMAL;
    return ClassBaseLevel(nPriorityClass) + nThreadPriority;
}

bool SetNice(pid_t nTid, int nNice)
{
    return setpriority(PRIO_PROCESS, static_cast<id_t>(nTid), nNice) == 0;
}

std::vector<pid_t> ProcessThreadIds()
{
    std::vector<pid_t> ids;
    if (DIR* pDir = opendir("/proc/self/task")) {
        while (dirent* pEntry = readdir(pDir)) {
            const long nId = std::strtol(pEntry->d_name, nullptr, 10);
            if (nId > 0)
                ids.push_back(static_cast<pid_t>(nId));
        }
        closedir(pDir);
    }
    if (ids.empty())
        ids.push_back(getpid());
    return ids;
}

uint64_t MaskFromCpuSet(const cpu_set_t& set)
{
    uint64_t mask = 0;
    for (int i = 0; i < 64; ++i)
        if (CPU_ISSET(i, &set))
            mask |= uint64_t{1} << i;
    return mask;
}

// Processors online, from the kernel's list such as "0-3,8-11".
uint64_t OnlineProcessorMask()
{
    std::ifstream file("/sys/devices/system/cpu/online");
    std::string text;
    uint64_t mask = 0;
    if (file >> text) {
        size_t pos = 0;
        while (pos < text.size()) {
            size_t nEnd = text.find(',', pos);
            if (nEnd == std::string::npos)
                nEnd = text.size();
            const std::string range = text.substr(pos, nEnd - pos);
            const size_t nDash = range.find('-');
            const long nFirst = std::strtol(range.c_str(), nullptr, 10);
            const long nLast = nDash == std::string::npos ? nFirst : std::strtol(range.c_str() + nDash + 1, nullptr, 10);
            for (long i = std::max(0L, nFirst); i <= nLast && i < 64; ++i)
                mask |= uint64_t{1} << i;
            pos = nEnd + 1;
        }
    }
    if (mask == 0) {
        const long nCount = std::clamp(sysconf(_SC_NPROCESSORS_ONLN), 1L, 64L);
        mask = nCount == 64 ? ~uint64_t{0} : (uint64_t{1} << nCount) - 1;
    }
    return mask;
}

} // namespace

int NiceValueFor(uint32_t nPriorityClass, int nThreadPriority)
{
    // Level 8 (normal) is nice 0; each level is two and a half nice steps.
    const int nLevel = PriorityLevel(nPriorityClass, nThreadPriority);
    return std::clamp((8 - nLevel) * 5 / 2, -20, 19);
}

bool SetThreadPriorityById(uint32_t nThreadId, int nThreadPriority)
{
    return SetNice(static_cast<pid_t>(nThreadId), NiceValueFor(GetProcessPriorityClass(), nThreadPriority));
}

uint32_t GetProcessPriorityClass()
{
    return g_nPriorityClass.load(std::memory_order_relaxed);
}

bool SetProcessPriorityClass(uint32_t nPriorityClass)
{
    switch (nPriorityClass) {
    case IDLE_PRIORITY_CLASS:
    case BELOW_NORMAL_PRIORITY_CLASS:
    case NORMAL_PRIORITY_CLASS:
    case ABOVE_NORMAL_PRIORITY_CLASS:
    case HIGH_PRIORITY_CLASS:
    case REALTIME_PRIORITY_CLASS:
        break;
    default:
        return false;
    }
    const uint32_t nOld = g_nPriorityClass.exchange(nPriorityClass);
    const int nShift = NiceValueFor(nPriorityClass, THREAD_PRIORITY_NORMAL) - NiceValueFor(nOld, THREAD_PRIORITY_NORMAL);
    if (nShift == 0)
        return true;
    bool bAll = true;
    for (pid_t nTid : ProcessThreadIds()) {
        errno = 0;
        const int nNice = getpriority(PRIO_PROCESS, static_cast<id_t>(nTid));
        if (errno != 0)
            continue; // the thread has ended meanwhile
        if (!SetNice(nTid, std::clamp(nNice + nShift, -20, 19)) && errno != ESRCH)
            bAll = false;
    }
    return bAll;
}

bool GetProcessAffinityMask(uint64_t& processMask, uint64_t& systemMask)
{
    processMask = systemMask = 0;
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(getpid(), sizeof(set), &set) != 0)
        return false;
    systemMask = OnlineProcessorMask();
    processMask = MaskFromCpuSet(set) & systemMask;
    return processMask != 0;
}

bool SetProcessAffinityMask(uint64_t processMask)
{
    if (processMask == 0 || (processMask & ~OnlineProcessorMask()) != 0)
        return false;
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int i = 0; i < 64; ++i)
        if (processMask & (uint64_t{1} << i))
            CPU_SET(i, &set);
    bool bAll = true;
    for (pid_t nTid : ProcessThreadIds())
        if (sched_setaffinity(nTid, sizeof(set), &set) != 0 && errno != ESRCH)
            bAll = false;
    return bAll;
}

} // namespace platform
