// A collection costs memory in proportion to what it holds: a hundred
// thousand short problems take a few times their file, not the 3 KB a
// problem object costs, and the problems made whole on first use get no
// node stack until they are worked on.
#include <gtest/gtest.h>

#include <fstream>

#include "problems/ChessProblem.h"
#include "problems/ProblemCollection.h"
#include "problems/ProblemFile.h"

namespace {

uint64_t ResidentBytes()
{
    std::ifstream in("/proc/self/statm");
    uint64_t size = 0, resident = 0;
    in >> size >> resident;
    return resident * 4096;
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
    EXPECT_EQ(collection.Find(1)->GetStartBoard()->m_pContext, nullptr);
}
