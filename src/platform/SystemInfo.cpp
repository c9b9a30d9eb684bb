#include "platform/SystemInfo.h"

#include <fstream>
#include <set>
#include <string>
#include <utility>

#include <sched.h>
#include <sys/sysinfo.h>
#include <unistd.h>

namespace platform {

uint64_t GetTotalPhysicalMemory()
{
    struct sysinfo info {};
    if (sysinfo(&info) != 0)
        return 0;
    return static_cast<uint64_t>(info.totalram) * info.mem_unit;
}

uint64_t GetAvailablePhysicalMemory()
{
    struct sysinfo info {};
    if (sysinfo(&info) != 0)
        return 0;
    return static_cast<uint64_t>(info.freeram + info.bufferram) * info.mem_unit;
}

uint32_t GetLogicalProcessorCount()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0) {
        int n = CPU_COUNT(&set);
        if (n > 0)
            return static_cast<uint32_t>(n);
    }
    long n = sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? static_cast<uint32_t>(n) : 1;
}

uint32_t GetPhysicalCoreCount()
{
    // Distinct (package, core) pairs of the online processors.
    std::set<std::pair<std::string, std::string>> cores;
    uint32_t logical = GetLogicalProcessorCount();
    for (uint32_t cpu = 0; cpu < 4096 && cores.size() < logical; ++cpu) {
        std::string base = "/sys/devices/system/cpu/cpu" + std::to_string(cpu) + "/topology/";
        std::ifstream pkg(base + "physical_package_id"), core(base + "core_id");
        std::string p, c;
        if (!(pkg >> p) || !(core >> c)) {
            if (cpu >= logical)
                break;
            continue;
        }
        cores.emplace(p, c);
    }
    if (cores.empty())
        return logical;
    return static_cast<uint32_t>(cores.size());
}

uint32_t GetCurrentProcessId()
{
    return static_cast<uint32_t>(getpid());
}

} // namespace platform
