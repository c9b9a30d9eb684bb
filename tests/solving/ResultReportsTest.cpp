#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/texts/Fen.h"
#include "problems/ChessProblem.h"
#include "problems/MovesFromText.h"
#include "registers/TemporaryRegister.h"
#include "solving/ConsoleProgress.h"
#include "solving/ResultReports.h"
#include "solving/SolveProblem.h"
#include "solving/SolvingHost.h"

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

// A run without a window has no current problem; the result line of a
// stored result still names every key, with its mark, as the log keeps it.
TEST(ResultReports, AStoredResultNamesItsKeysWithoutACurrentProblem)
{
    ASSERT_EQ(SolvingHost().DisplayedProblem(), nullptr);
    TChessProblem problem;
    TChessboard& start = *problem.GetStartBoard();
    bool bRestricted = false, bEp = false;
    ASSERT_TRUE(SetFromFen(start, "7k/8/6K1/8/8/8/8/R7", bRestricted, bEp));
    start.m_shPliesLeft = start.m_shPliesAtRoot = 1;
    const auto move = [](int from, int to) {
        TMove m{};
        m.m_from = static_cast<uint8_t>(from);
        m.m_to = static_cast<uint8_t>(to);
        return m;
    };
    TStoredResultInfo stored;
    EXPECT_EQ(ReportStoredResult({move(0, 56), move(0, 8)}, stored, "", false, start, 0), "Ra1-a8x, Ra1-a2");
}

namespace {

std::string ProgressLine(const TChessboard& node, size_t size = PROGRESS_LINE_SIZE)
{
    std::vector<char> out(size, 'x');
    PrintPassProgressLine(node, out.data(), size);
    return out.data();
}

} // namespace

TEST(ConsoleProgress, TheLineShowsTheMovesAboveTheReportingNode)
{
    TChessProblem problem;
    TChessboard& root = *problem.GetStartBoard();
    bool bRestricted = false, bEp = false;
    ASSERT_TRUE(SetFromFen(root, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", bRestricted, bEp));
    root.m_shPliesLeft = root.m_shPliesAtRoot = 5;
    problem.m_nProgressNodes.store(12);
    EXPECT_EQ(ProgressLine(root), "Pass 1, 0.0% 12             \r");
    TChessboard* pChild = MakeMove(root, "e2-e4");
    ASSERT_NE(pChild, nullptr);
    EXPECT_EQ(ProgressLine(*pChild), "Pass 1, 0.0% 12             \r");
    TChessboard* pGrandchild = MakeMove(*pChild, "e7-e5");
    ASSERT_NE(pGrandchild, nullptr);
    EXPECT_EQ(ProgressLine(*pGrandchild), "Pass 1, 5. e2-e4, 0.0% 12             \r");
    problem.m_fProgress.store(12.5f);
    pGrandchild->m_specialHeuristics = 0x2a;
    EXPECT_EQ(ProgressLine(*pGrandchild), "Pass 1SH:2ah, 5. e2-e4, 12.5% 12             \r");
    // The register's counts are shown whether or not heuristics are in force.
    problem.m_TempRegister->SetHashTableSize(0x4000, false);
    ASSERT_TRUE(problem.m_TempRegister->Store(3, *pGrandchild, true));
    EXPECT_EQ(ProgressLine(*pGrandchild), "Pass 1SH:2ah,TR:1(1), 5. e2-e4, 12.5% 12             \r");
    pGrandchild->m_specialHeuristics = 0;
    EXPECT_EQ(ProgressLine(*pGrandchild), "Pass 1,TR:1(1), 5. e2-e4, 12.5% 12             \r");
}

// The report itself writes the line as it stands, a single per-cent sign
// and the carriage return included.
TEST(ConsoleProgress, TheReportWritesTheLineAsItStands)
{
    TChessProblem problem;
    TChessboard& root = *problem.GetStartBoard();
    bool bRestricted = false, bEp = false;
    ASSERT_TRUE(SetFromFen(root, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", bRestricted, bEp));
    root.m_shPliesLeft = root.m_shPliesAtRoot = 5;
    TChessboard* pChild = MakeMove(root, "Ng1-f3");
    ASSERT_NE(pChild, nullptr);
    TChessboard* pGrandchild = MakeMove(*pChild, "Nb8-c6");
    ASSERT_NE(pGrandchild, nullptr);
    const struct {
        float progress;
        uint64_t nodes;
        uint8_t pass;
        uint32_t mask;
        const char* expected;
    } cases[] = {
        {0.0f, 0, 1, 0, "Pass 1, 5. Ng1-f3, 0.0% 0             \r"},
        {12.5f, 12, 1, 0x2a, "Pass 1SH:2ah, 5. Ng1-f3, 12.5% 12             \r"},
        {100.0f, 18446744073709551615u, 2, 0, "Pass 2, 5. Ng1-f3, 100.0% 18446744073709551615             \r"},
    };
    for (const auto& c : cases) {
        problem.m_fProgress.store(c.progress);
        problem.m_nProgressNodes.store(c.nodes);
        pGrandchild->m_passState = c.pass;
        pGrandchild->m_specialHeuristics = c.mask;
        testing::internal::CaptureStdout();
        ConsoleProgressCallback(pGrandchild, 0);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.expected);
    }
    FinishConsoleProgressLine();
}

// A line of a very long problem whose moves would not fit keeps its end: the
// moves are cut after a whole move, and what is left of them is the start
// of the moves the uncut line shows.
TEST(ConsoleProgress, ALineTooLongForItsBufferKeepsItsEnd)
{
    TChessProblem problem;
    TChessboard& root = *problem.GetStartBoard();
    bool bRestricted = false, bEp = false;
    ASSERT_TRUE(SetFromFen(root, "4k3/8/8/8/8/8/8/4K3", bRestricted, bEp));
    problem.m_nProgressNodes.store(12);
    const int plies = 299;
    root.m_shPliesLeft = root.m_shPliesAtRoot = plies;
    std::vector<TChessboard> line(static_cast<size_t>(plies) + 1, root);
    for (int i = 1; i <= plies; ++i) {
        TChessboard& node = line[static_cast<size_t>(i)];
        node.m_pParent = &line[static_cast<size_t>(i - 1)];
        node.m_shPliesLeft = static_cast<int16_t>(plies - i);
        node.m_lastMove = PackMove(i % 2 ? 4 : 60, i % 2 ? 12 : 52);
    }
    const std::string tail = "0.0% 12             \r";
    const std::string cut = ProgressLine(line.back());
    const std::string whole = ProgressLine(line.back(), 16384);
    ASSERT_GT(whole.size(), PROGRESS_LINE_SIZE);
    EXPECT_LT(cut.size(), PROGRESS_LINE_SIZE);
    ASSERT_GT(cut.size(), tail.size());
    EXPECT_EQ(cut.substr(cut.size() - tail.size()), tail);
    const std::string moves = cut.substr(0, cut.size() - tail.size());
    EXPECT_EQ(whole.compare(0, moves.size(), moves), 0);
    EXPECT_EQ(moves.substr(moves.size() - 2), ", ");
    EXPECT_EQ(moves.rfind("Pass 1, 299. ", 0), 0u) << moves.substr(0, 40);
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
