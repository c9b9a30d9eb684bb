#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "endgame/EngineWiring.h"
#include "platform/ProgramDirectory.h"

namespace {

// What a solve keeps beside its work (the solved-positions files, the tables'
// failure lists, logs) goes into the current folder and the data folder.  A
// test process works in a folder of its own, removed at its end: nothing
// lands in the build tree, and tests running side by side share no file.
class TScratchFolder {
public:
    TScratchFolder()
    {
        std::error_code ec;
        std::string pattern = (std::filesystem::temp_directory_path(ec) / "torvale-test-XXXXXX").string();
        if (ec || !::mkdtemp(pattern.data()))
            return;
        m_dir = pattern;
        m_previous = std::filesystem::current_path(ec);
        std::filesystem::current_path(m_dir, ec);
        platform::SetProgramDirectory(m_dir);
    }
    TScratchFolder(const TScratchFolder&) = delete;
    TScratchFolder& operator=(const TScratchFolder&) = delete;
    ~TScratchFolder()
    {
        if (m_dir.empty())
            return;
        std::error_code ec;
        std::filesystem::current_path(m_previous, ec);
        std::filesystem::remove_all(m_dir, ec);
    }

private:
    std::filesystem::path m_dir;
    std::filesystem::path m_previous;
};

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    TScratchFolder scratch;
    WireEngine();
    return RUN_ALL_TESTS();
}
