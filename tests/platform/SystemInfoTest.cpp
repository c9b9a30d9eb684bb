#include "platform/SystemInfo.h"

#include <fstream>
#include <set>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include <sched.h>

namespace {

// The cores counted the long way: the distinct (package, core) ids of the
// processors, walked as the count walks them.
uint32_t CoresByPackageAndCoreIds()
{
    std::set<std::pair<std::string, std::string>> cores;
    const uint32_t logical = platform::GetLogicalProcessorCount();
    for (uint32_t cpu = 0; cpu < 4096 && cores.size() < logical; ++cpu) {
        const std::string base = "/sys/devices/system/cpu/cpu" + std::to_string(cpu) + "/topology/";
        std::ifstream pkg(base + "physical_package_id"), core(base + "core_id");
        std::string p, c;
        if (!(pkg >> p) || !(core >> c)) {
            if (cpu >= logical)
                break;
            continue;
        }
        cores.emplace(p, c);
    }
    return cores.empty() ? logical : static_cast<uint32_t>(cores.size());
}

} // namespace

TEST(SystemInfo, PhysicalCoresMatchTheDistinctPackageAndCoreIds)
{
    EXPECT_EQ(platform::GetPhysicalCoreCount(), CoresByPackageAndCoreIds());

    // On one processor the process has one core, whichever it is.
    cpu_set_t saved;
    ASSERT_EQ(sched_getaffinity(0, sizeof(saved), &saved), 0);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (!CPU_ISSET(cpu, &saved))
            continue;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu, &one);
        ASSERT_EQ(sched_setaffinity(0, sizeof(one), &one), 0);
        EXPECT_EQ(platform::GetPhysicalCoreCount(), 1u) << "processor " << cpu;
        EXPECT_EQ(CoresByPackageAndCoreIds(), 1u);
        break;
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof(saved), &saved), 0);
}

TEST(SystemInfo, ProcessorLists)
{
    struct TCase {
        const char* text;
        bool ok;
        std::set<uint32_t> cpus;
    };
    const TCase cases[] = {
        {"0", true, {0}},
        {"0-3", true, {0, 1, 2, 3}},
        {"0,8", true, {0, 8}},
        {"0-1,8-9,12", true, {0, 1, 8, 9, 12}},
        {"4095", true, {4095}},
        {"", false, {}},
        {"4096", false, {}},
        {"3-1", false, {}},
        {"0,", false, {}},
        {"0-", false, {}},
        {"-1", false, {}},
        {" 1", false, {}},
        {"1 2", false, {}},
        {"a", false, {}},
    };
    for (const TCase& c : cases) {
        std::set<uint32_t> cpus;
        EXPECT_EQ(platform::ParseProcessorList(c.text, cpus), c.ok) << '"' << c.text << '"';
        if (c.ok) {
            EXPECT_EQ(cpus, c.cpus) << '"' << c.text << '"';
        }
    }
}
