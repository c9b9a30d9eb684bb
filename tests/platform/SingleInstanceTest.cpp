#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/SingleInstance.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

class SingleInstanceTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() / ("torvale-instance-" + std::to_string(getpid()) + "-" +
                                             testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }
    fs::path m_dir;
};

} // namespace

TEST_F(SingleInstanceTest, SecondHolderSeesTheFirstUntilItEnds)
{
    const fs::path file = m_dir / "Quelmoor.lock";
    auto first = std::make_unique<TSingleInstanceLock>(file);
    EXPECT_TRUE(first->IsHeld());
    EXPECT_FALSE(first->IsHeldElsewhere());
    {
        // Another open file description of the same file stands for another process.
        TSingleInstanceLock second(file);
        EXPECT_TRUE(second.IsHeldElsewhere());
        EXPECT_FALSE(second.IsHeld());
    }
    first.reset();
    TSingleInstanceLock third(file);
    EXPECT_TRUE(third.IsHeld());
    EXPECT_FALSE(third.IsHeldElsewhere());
}

TEST_F(SingleInstanceTest, SymbolicLinkIsNotFollowed)
{
    const fs::path target = m_dir / "target";
    const fs::path link = m_dir / "Quelmoor.lock";
    fs::create_symlink(target, link);
    TSingleInstanceLock lock(link);
    EXPECT_FALSE(lock.IsHeld());
    EXPECT_FALSE(lock.IsHeldElsewhere());
    EXPECT_FALSE(fs::exists(target));
}

TEST_F(SingleInstanceTest, LockFileLivesInRuntimeDirectoryElseInTmpByUser)
{
    const char* pSaved = std::getenv("XDG_RUNTIME_DIR");
    const std::string saved = pSaved ? pSaved : "";
    setenv("XDG_RUNTIME_DIR", m_dir.c_str(), 1);
    EXPECT_EQ(TSingleInstanceLock::PathFor("Quelmoor"), m_dir / "Quelmoor.lock");
    setenv("XDG_RUNTIME_DIR", "relative/dir", 1);
    const fs::path fallback = fs::path("/tmp") / ("Quelmoor-" + std::to_string(getuid()) + ".lock");
    EXPECT_EQ(TSingleInstanceLock::PathFor("Quelmoor"), fallback);
    unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(TSingleInstanceLock::PathFor("Quelmoor"), fallback);
    if (pSaved)
        setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
}
