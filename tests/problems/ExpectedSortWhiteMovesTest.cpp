#include <gtest/gtest.h>

#include <string>

#include "ProblemTestSupport.h"
#include "problems/ChessProblem.h"
#include "problems/ProblemCollection.h"
#include "problems/ProblemFile.h"

using namespace problem_test;

namespace {

TMove M(int from, int to) { return PackMove(static_cast<uint8_t>(from), static_cast<uint8_t>(to)); }

// Problem 4 expects Rh1-h7, Ka1-b2, Rh1-h2 as the first three root moves.
struct TExpectedFixture {
    TProblemCollection c;
    TChessProblem* p = nullptr;
    explicit TExpectedFixture(const char* list = "EXPECTEDSORTWHITEMOVES")
    {
        TQuietLoader quiet;
        LoadProblemText(std::string("UTF-8\n4 #3\n{ FEN: 7k/8/8/3p4/8/8/8/K6R ") + list + ": Rh1-h7, Ka1-b2, Rh1-h2 }\n",
                        "swm.cp", c);
        p = c.Find(4);
    }
};

} // namespace

TEST(ExpectedSortWhiteMoves, FirstMissIsReportedOnceAndTheStoredMovesStay)
{
    TExpectedFixture f;
    const std::string before = FormatProblemFile(f.c, true);
    // Two root moves agreeing with the first two: the third expected move is missed.
    const TMove root[] = {M(7, 55), M(0, 9)};
    f.p->CheckExpectedSortWhiteMoves(root, 2, nullptr);
    EXPECT_TRUE(f.p->StopsAll());
    // A second check (a re-run) and a save before the report change nothing.
    f.p->CheckExpectedSortWhiteMoves(root, 1, nullptr);
    EXPECT_EQ(FormatProblemFile(f.c, true), before);
    EXPECT_EQ(f.p->CheckExpectedSortWhiteMoves(), "ExpectedSortWhiteMoves failed: move 3");
    EXPECT_EQ(f.p->CheckExpectedSortWhiteMoves(), "");
}

TEST(ExpectedSortWhiteMoves, MirroredRootsAndTheOrderOnlyOption)
{
    TExpectedFixture mirrored;
    mirrored.p->m_bMirroredRun = 1;
    const TMove mirror[] = {M(0, 48), M(7, 14), M(0, 8), M(7, 15)};
    mirrored.p->CheckExpectedSortWhiteMoves(mirror, 4, nullptr);
    EXPECT_FALSE(mirrored.p->StopsAll());
    EXPECT_EQ(mirrored.p->CheckExpectedSortWhiteMoves(), "");

    // Checking the order only: the solve stops even when every move agrees.
    TExpectedFixture only("EXPECTEDSORTWHITEMOVESONLY");
    const TMove root[] = {M(7, 55), M(0, 9), M(7, 15)};
    only.p->CheckExpectedSortWhiteMoves(root, 3, nullptr);
    EXPECT_TRUE(only.p->StopsAll());
    EXPECT_EQ(only.p->CheckExpectedSortWhiteMoves(), "");
}
