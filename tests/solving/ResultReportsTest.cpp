#include <gtest/gtest.h>

#include "board/texts/Fen.h"
#include "problems/ChessProblem.h"
#include "problems/MovesFromText.h"
#include "registers/TemporaryRegister.h"
#include "solving/ConsoleProgress.h"
#include "solving/ResultReports.h"

TEST(ResultReports, ElapsedTimeSuffix)
{
    const std::pair<uint64_t, const char*> cases[] = {
        {0, " (0 sec.)"},          {45, " (0.045 sec.)"},   {999, " (0.999 sec.)"},  {1000, " (1 sec.)"},
        {12340, " (12.34 sec.)"}, {59990, " (59.99 sec.)"}, {60000, " (60 sec.)"},   {75400, " (75.4 sec.)"},
        {599950, " (599.9 sec.)"}, {600001, " (600 sec.)"}, {700120, " (700 sec.)"}, {2005, " (2 sec.)"},
    };
    for (const auto& [ms, text] : cases)
        EXPECT_EQ(ElapsedTimeSuffix(ms), text) << ms;
}

TEST(ResultReports, ThreatTextGroupsByDepthWithoutSeparator)
{
    TThreatMap threats;
    threats[1] = {{{}, "Qd1-h5"}, {{}, "Qd1-d8"}};
    threats[3] = {{{}, "Ra1-a8"}};
    std::string out;
    ThreatText(out, threats, true);
    EXPECT_EQ(out, "; threat: Qd1-h5, Qd1-d8 (#1)Ra1-a8 (#2)");
    std::string plain = "x";
    ThreatText(plain, threats, true);
    EXPECT_EQ(plain, "xQd1-h5, Qd1-d8 (#1)Ra1-a8 (#2)");
}

TEST(ResultReports, StoredResultTextShowsDateTimeAndAForeignVersion)
{
    EXPECT_EQ(StoredResultText(0, 120000, 993), "");
    EXPECT_EQ(StoredResultText(20240305, 90705, 993), " (2024-03-05, 09:07)");
    EXPECT_EQ(StoredResultText(20241231, 235959, 991), " (2024-12-31, 23:59, version: 991)");
}

TEST(ResultReports, AnswerSetsMatchInAnyOrder)
{
    TResultLineInput in;
    in.m_nOptions = OPT_ANSWER;
    const TMove e4 = PackMove(12, 28), d4 = PackMove(11, 27);
    in.m_Found = {e4, d4};
    in.m_Answer = {d4, e4};
    EXPECT_TRUE(ResultMatches(in));
    in.m_Answer = {d4};
    EXPECT_FALSE(ResultMatches(in));
    // Without an answer the main variant's key must be the only one found.
    in.m_nOptions = 0;
    in.m_bHasExpectedKey = true;
    in.m_ExpectedKey = d4;
    EXPECT_FALSE(ResultMatches(in));
    in.m_Found = {d4};
    EXPECT_TRUE(ResultMatches(in));
}

// The box of a problem solved in the background writes a key as it stands
// on the start position: a capture only where the target square is held.
TEST(ResultReports, StartPositionMovesMarkACaptureOnlyOntoAHeldSquare)
{
    TChessProblem problem;
    TChessboard& start = *problem.GetStartBoard();
    bool bRestricted = false, bEp = false;
    ASSERT_TRUE(SetFromFen(start, "4k3/8/8/3pP3/8/8/8/R3K3", bRestricted, bEp));
    const auto move = [](int from, int to) {
        TMove m{};
        m.m_from = static_cast<uint8_t>(from);
        m.m_to = static_cast<uint8_t>(to);
        return m;
    };
    // A pawn changing file onto an empty square is no capture here; a
    // (made-up) move onto the held d5 is.
    EXPECT_EQ(StartPositionMovesText(problem, {move(0, 56), move(36, 43), move(0, 35)}), "Ra1-a8, e5-d6, Ra1:d5");
}

TEST(ConsoleProgress, TheLineShowsTheMovesAboveTheReportingNode)
{
    TChessProblem problem;
    TChessboard& root = *problem.GetStartBoard();
    bool bRestricted = false, bEp = false;
    ASSERT_TRUE(SetFromFen(root, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", bRestricted, bEp));
    root.m_shPliesLeft = root.m_shPliesAtRoot = 5;
    problem.m_nProgressNodes.store(12);
    EXPECT_EQ(PrintPassProgressLine(root), "Pass 1, 0.0% 12             \r");
    TChessboard* pChild = MakeMove(root, "e2-e4");
    ASSERT_NE(pChild, nullptr);
    EXPECT_EQ(PrintPassProgressLine(*pChild), "Pass 1, 0.0% 12             \r");
    TChessboard* pGrandchild = MakeMove(*pChild, "e7-e5");
    ASSERT_NE(pGrandchild, nullptr);
    EXPECT_EQ(PrintPassProgressLine(*pGrandchild), "Pass 1, 5. e2-e4, 0.0% 12             \r");
    problem.m_fProgress.store(12.5f);
    pGrandchild->m_specialHeuristics = 0x2a;
    EXPECT_EQ(PrintPassProgressLine(*pGrandchild), "Pass 1SH:2ah, 5. e2-e4, 12.5% 12             \r");
    // The register's counts are shown whether or not heuristics are in force.
    problem.m_TempRegister->SetHashTableSize(0x4000, false);
    ASSERT_TRUE(problem.m_TempRegister->Store(3, *pGrandchild, true));
    EXPECT_EQ(PrintPassProgressLine(*pGrandchild), "Pass 1SH:2ah,TR:1(1), 5. e2-e4, 12.5% 12             \r");
    pGrandchild->m_specialHeuristics = 0;
    EXPECT_EQ(PrintPassProgressLine(*pGrandchild), "Pass 1,TR:1(1), 5. e2-e4, 12.5% 12             \r");
}


// A stopped solve is no verdict: it never says "No solution" or "failed",
// while what it found and an answer it met still stand.  A solve in which a
// jump skipped lines proves nothing, not even the stated answer.
TEST(ResultReports, AStoppedOrSkippingSolveSaysSoInsteadOfAVerdict)
{
    const TMove e4 = PackMove(12, 28), d4 = PackMove(11, 27);
    const struct {
        bool bStopped;
        bool bSkipped;
        uint32_t options;
        std::vector<TMove> found;
        const char* expected;
    } cases[] = {
        {false, false, 0, {}, "[1] Prob.#7 M0 No solution (3006 msec).\n"},
        {true, false, 0, {}, "[1] Prob.#7 M0 Stopped (3006 msec).\n"},
        {true, false, OPT_ANSWER, {}, "[1] Test #7 M0 stopped (3006 msec).\n"},
        {true, false, OPT_ANSWER, {d4}, "[1] Test #7 M0 stopped (3006 msec).\n"},
        {true, false, OPT_ANSWER, {e4}, "[1] Test #7 M0 ok (3006 msec).\n"},
        {false, true, 0, {}, "[1] Prob.#7 M0 Not proved, a line was skipped (3006 msec).\n"},
        {false, true, OPT_ANSWER, {e4}, "[1] Test #7 M0 not proved, a line was skipped (3006 msec).\n"},
        {true, true, OPT_ANSWER, {d4}, "[1] Test #7 M0 not proved, a line was skipped (3006 msec).\n"},
    };
    TChessboard board;
    for (const auto& c : cases) {
        TResultLineInput in;
        in.m_sThreadsText = "1";
        in.m_nNumber = 7;
        in.m_sTag = " M0";
        in.m_nMs = 3006;
        in.m_nOptions = c.options;
        in.m_Found = c.found;
        in.m_Answer = {e4};
        in.m_bStopped = c.bStopped;
        in.m_bLineSkipped = c.bSkipped;
        EXPECT_EQ(FormatResultLine(in, board), c.expected) << c.expected;
    }
}
