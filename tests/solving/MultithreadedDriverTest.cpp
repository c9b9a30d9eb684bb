// The multithreaded driver's own rules around its workers: the levels of a
// lone queen against a rook, the console's seconds line.
#include <gtest/gtest.h>

#include "SolvingFixtures.h"
#include "board/node/SpecialHeuristics.h"
#include "solving/ScopedRestore.h"
#include "solving/SolveWatchdog.h"

using namespace solving_test;

namespace {

// The levels problem 1 keeps through a two-thread solve under a mask, its
// quick mode as given.
uint8_t LevelsAfterTheSolve(const std::string& fen, bool bSafeMode)
{
    TProblemCollection collection;
    LoadText(collection, "UTF-8\n1 #3\n{\n FEN: " + fen + "\n}\n");
    TChessProblem& problem = *collection.Find(1);
    SolveOnTwoThreads(collection, SH_KEEPKINGONTHEEDGE, [&](TChessboard&) {
        problem.m_byLevels = 2;
        problem.m_bSafeMode = bSafeMode ? 1 : 0;
    });
    return problem.m_byLevels;
}

} // namespace

// White's queen alone against one black rook is solved on one level in
// quick mode; any other black officer, or safe mode, keeps the two.
TEST(MultithreadedDriver, AQueenAgainstOneRookKeepsOneLevelInQuickMode)
{
    const struct {
        const char* fen;
        bool bSafeMode;
        uint8_t levels;
    } cases[] = {
        {"8/7k/8/8/8/8/1r6/K2Q4", false, 1},
        {"8/7k/8/8/8/8/1r6/K2Q4", true, 2},
        {"8/7k/8/8/8/8/1r4b1/K2Q4", false, 2},
        {"8/7k/8/8/8/8/1r6/K2QR3", false, 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LevelsAfterTheSolve(c.fen, c.bSafeMode), c.levels) << c.fen << " safe " << c.bSafeMode;
}

// With a window the driver writes its seconds line only while a time limit
// runs.
TEST(MultithreadedDriver, TheSecondsLineWithAWindowOnlyUnderATimeLimit)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "under the sanitizers the preparation outlasts the limit before the first second";
#endif
    TProblemCollection collection;
    LoadText(collection, "UTF-8\n1 #7\n{\n FEN: r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5Q2/PPPP1PPP/RNB1K1NR\n}\n");
    // The limit leaves the first second's line time to be written.
    TRestoreAtomicOnExit<uint32_t> limit(g_nSolveTimeLimitSec, 2u);
    testing::internal::CaptureStderr();
    std::atomic<bool> bTimedOut{false};
    TSolveWatchdog watchdog(*collection.Find(1), &bTimedOut);
    SolveOnTwoThreads(collection, 0);
    watchdog.End();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(bTimedOut.load());
    EXPECT_NE(err.find("1... 1 sec(s)...     \r"), std::string::npos) << err;
}
