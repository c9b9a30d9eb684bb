#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "board/node/MoveTree.h"

namespace {

std::string ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

uint8_t Sq(const char* name) { return static_cast<uint8_t>(name[0] - 'a' + 8 * (name[1] - '1')); }

} // namespace

TEST(MoveTree, LogFormat)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "torvale-move-tree-test";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::filesystem::path path = dir / MoveTreeLogFileName(17);
    EXPECT_EQ(path.filename(), "P17.log");

    // An empty tree creates no file.
    TMoveTreeNode root;
    root.Init().WriteLog(path.string());
    EXPECT_FALSE(std::filesystem::exists(path));

    // The key, a reply decided by the register, and a promotion written
    // without its piece; a second entry is appended.
    TMoveTreeNode& key = root.AddChild(TMove{Sq("e2"), Sq("e4"), 0, 0});
    key.AddChild(TMove{Sq("e7"), Sq("e5"), 0, 0}).AddRegisterLeaf();
    key.AddChild(TMove{Sq("d7"), Sq("d5"), 0, 0}).AddChild(TMove{Sq("b7"), Sq("b8"), 12, 0});
    root.WriteLog(path.string());
    root.Clear();
    root.WriteLog(path.string()); // empty again: nothing appended
    root.AddChild(TMove{Sq("a1"), Sq("a8"), 0, 0});
    root.WriteLog(path.string());

    const std::string separator(58, '-');
    EXPECT_EQ(ReadAll(path), separator + "\n" +
                                 "e2-e4\n"
                                 "\te7-e5\n"
                                 "\t\tFrom temporary register\n"
                                 "\td7-d5\n"
                                 "\t\tb7-b8\n" +
                                 separator + "\n" + "a1-a8\n");
    std::filesystem::remove_all(dir);
}
