// A collection costs memory in proportion to what it holds: a hundred
// thousand short problems take a few times their file, not the 120 KB a
// whole problem costs with its node stack; and a whole problem costs the
// same however large its registers may grow, since they hold no table
// until a solve sizes them.
#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <vector>

#include "problems/ChessProblem.h"
#include "problems/ProblemCollection.h"
#include "problems/ProblemFile.h"
#include "settings/Options.h"

namespace {

uint64_t ResidentBytes()
{
    std::ifstream in("/proc/self/statm");
    uint64_t size = 0, resident = 0;
    in >> size >> resident;
    return resident * 4096;
}

// The bytes the process has allocated: heap bytes in use and the blocks it
// maps outside the heap (register tables).  Resident pages would leave out
// zeroed pages never touched and count freed memory the allocator keeps.
uint64_t AllocatedBytes()
{
    const struct mallinfo2 mi = mallinfo2();
    std::ifstream in("/proc/self/statm");
    uint64_t pages = 0;
    in >> pages;
    const uint64_t mapped = pages * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
    return mi.uordblks + mi.hblkhd + (mapped - mi.arena - mi.hblkhd);
}

// Short problems in the forms a large collection of miniatures has.
std::string ManyProblems(int count)
{
    const char* const files = "abcdefgh";
    std::string text = "UTF-8\n";
    for (int i = 1; i <= count; ++i) {
        const std::string square = std::string(1, files[i % 8]) + std::to_string(2 + i % 6);
        text += std::to_string(i) + " #" + std::to_string(2 + i % 4) + "\n";
        if (i % 10 == 0)
            text += "//#TAGS\n//#miniature\n";
        text += "{\n";
        if (i % 5 == 0)
            text += "  D: Study " + std::to_string(i) + "\n";
        if (i % 2 == 0)
            text += "  FEN: 8/8/8/8/8/8/8/K1k5\n";
        else
            text += "  W: Ka1, Q" + square + "\n  B: Kh8\n";
        text += "}\n\n";
    }
    return text;
}

} // namespace

TEST(CollectionMemory, AHundredThousandProblemsCostAFewTimesTheirFile)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers' shadow memory makes the figure meaningless";
#endif
    const int kProblems = 100000;
    const std::string text = ManyProblems(kProblems);
    SetProblemFileDiagnostics([](const std::string&) {});
    const uint64_t before = ResidentBytes();
    TProblemCollection collection;
    LoadProblemText(text, "big.cp", collection);
    const uint64_t grown = ResidentBytes() - before;
    ASSERT_EQ(collection.m_Collection.size(), size_t(kProblems));
    std::printf("%d problems, %zu KB of text: %llu KB\n", kProblems, text.size() >> 10,
                static_cast<unsigned long long>(grown >> 10));
    EXPECT_LT(grown, 5 * text.size());
}

// The register settings bound how large the registers may grow during a
// solve, not what a problem costs before it: the same bytes per problem with
// the smallest and a huge temporary-register budget, for new problems and
// for long problems read from a file and made whole.  A whole problem's
// fixed cost is its start node's 600 node slots (86 KB), the solving state
// (17 KB), the two registers' own records (16 KB) and the problem itself
// (3 KB); the bound stands a little above it.
TEST(CollectionMemory, AWholeProblemCostsTheSameWhateverTheRegisterSettings)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers count their own records in the heap";
#endif
    const int kProblems = 40;
    std::string text = "UTF-8\n";
    for (int i = 1; i <= kProblems; ++i)
        text += std::to_string(i) + " #" + std::to_string(10 + i) + "\n{\n  W: Ka1, Qd4\n  B: Kh8\n}\n";
    SetProblemFileDiagnostics([](const std::string&) {});
    const auto perProblem = [&](bool bFromFile) {
        TProblemCollection collection;
        if (bFromFile)
            LoadProblemText(text, "long.cp", collection);
        std::vector<std::unique_ptr<TChessProblem>> made;
        const uint64_t before = AllocatedBytes();
        for (int i = 1; i <= kProblems; ++i) {
            if (bFromFile)
                EXPECT_EQ(collection.Find(static_cast<uint32_t>(i))->m_wPlies, 2 * (10 + i) - 1);
            else
                made.push_back(std::make_unique<TChessProblem>());
        }
        return (AllocatedBytes() - before) / kProblems;
    };
    const uint32_t savedMB = TempRegMemoryLimitMB.load();
    const uint8_t savedRatio = MaxMemRatioForTempReg.load();
    for (const bool bFromFile : {false, true}) {
        TempRegMemoryLimitMB.store(16);
        MaxMemRatioForTempReg.store(1);
        const uint64_t small = perProblem(bFromFile);
        TempRegMemoryLimitMB.store(1u << 20);
        MaxMemRatioForTempReg.store(90);
        const uint64_t huge = perProblem(bFromFile);
        std::printf("%s: %llu bytes a problem (small registers), %llu (huge)\n", bFromFile ? "read" : "new",
                    static_cast<unsigned long long>(small), static_cast<unsigned long long>(huge));
        // A problem read keeps its text's small members besides.
        EXPECT_LT(huge > small ? huge - small : small - huge, 1024u) << bFromFile;
        EXPECT_LT(huge, 136u * 1024) << bFromFile;
    }
    TempRegMemoryLimitMB.store(savedMB);
    MaxMemRatioForTempReg.store(savedRatio);
}
