#include "platform/SystemInfo.h"

#include <cerrno>
#include <cstdio>
#include <set>
#include <string>

#include <fcntl.h>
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

uint64_t GetProcessWorkingSet()
{
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm)
        return 0;
    unsigned long long pages = 0, resident = 0;
    const bool bRead = std::fscanf(statm, "%llu %llu", &pages, &resident) == 2;
    std::fclose(statm);
    const long pageSize = sysconf(_SC_PAGESIZE);
    return bRead && pageSize > 0 ? static_cast<uint64_t>(resident) * static_cast<uint64_t>(pageSize) : 0;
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

namespace {

// The first line of a small system file, without its newline; empty when
// the file cannot be read.  A plain read: this runs at every start, and a
// stream costs more than the read itself.
std::string ReadSystemLine(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    char buffer[256];
    ssize_t n;
    do
        n = read(fd, buffer, sizeof(buffer));
    while (n < 0 && errno == EINTR);
    close(fd);
    if (n <= 0)
        return {};
    std::string line(buffer, static_cast<size_t>(n));
    line.resize(line.find('\n') == std::string::npos ? line.size() : line.find('\n'));
    return line;
}

} // namespace

bool ParseProcessorList(const std::string& list, std::set<uint32_t>& cpus)
{
    // A number below 4096 at `i`, moving `i` past it.
    const auto number = [&list](size_t& i, uint32_t& value) {
        const size_t start = i;
        value = 0;
        while (i < list.size() && list[i] >= '0' && list[i] <= '9' && value < 4096)
            value = value * 10 + static_cast<uint32_t>(list[i++] - '0');
        return i > start && value < 4096 && (i == list.size() || list[i] < '0' || list[i] > '9');
    };
    size_t i = 0;
    while (true) {
        uint32_t first, last;
        if (!number(i, first))
            return false;
        last = first;
        if (i < list.size() && list[i] == '-' && !number(++i, last))
            return false;
        if (last < first)
            return false;
        for (uint32_t cpu = first; cpu <= last; ++cpu)
            cpus.insert(cpu);
        if (i == list.size())
            return true;
        if (list[i++] != ',')
            return false;
    }
}

uint32_t GetPhysicalCoreCount()
{
    // Distinct cores of the online processors.  A core's processors are the
    // thread siblings of each of them, so one read per core counts it, and
    // its siblings are not read again: start-up pays one small file a core,
    // where the package and core ids cost two a processor.
    std::set<uint32_t> counted;
    uint32_t cores = 0;
    const uint32_t logical = GetLogicalProcessorCount();
    for (uint32_t cpu = 0; cpu < 4096 && cores < logical; ++cpu) {
        if (counted.count(cpu))
            continue;
        std::set<uint32_t> siblings;
        const std::string base = "/sys/devices/system/cpu/cpu" + std::to_string(cpu) + "/topology/";
        if (!ParseProcessorList(ReadSystemLine(base + "thread_siblings_list"), siblings)) {
            if (cpu >= logical)
                break;
            continue;
        }
        siblings.insert(cpu);
        counted.insert(siblings.begin(), siblings.end());
        ++cores;
    }
    return cores == 0 ? logical : cores;
}

uint32_t GetCurrentProcessId()
{
    return static_cast<uint32_t>(getpid());
}

} // namespace platform
