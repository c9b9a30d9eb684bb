// A collection of ten thousand problems costs little until one is solved:
// the start nodes get their node stacks on first use.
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

} // namespace

TEST(CollectionMemory, TenThousandProblemsLoadInWellUnder100MB)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers' shadow memory makes the figure meaningless";
#endif
    std::string text = "UTF-8\n";
    for (int i = 1; i <= 10000; ++i)
        text += std::to_string(i) + " #3\n{\n  FEN: 2k5/2N5/1PKP4/2P5/8/8/8/8\n}\n";
    SetProblemFileDiagnostics([](const std::string&) {});
    const uint64_t before = ResidentBytes();
    TProblemCollection collection;
    LoadProblemText(text, "big.cp", collection);
    const uint64_t grown = ResidentBytes() - before;
    ASSERT_EQ(collection.m_Collection.size(), 10000u);
    EXPECT_LT(grown, 100u << 20);
    EXPECT_EQ(collection.Find(1)->GetStartBoard()->m_pContext, nullptr);
    std::printf("10000 problems: %llu MB\n", static_cast<unsigned long long>(grown >> 20));
}
