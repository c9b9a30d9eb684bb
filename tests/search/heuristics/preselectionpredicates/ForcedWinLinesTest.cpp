#include <gtest/gtest.h>

#include "search/heuristics/preselectionpredicates/ForcedWinLines.h"
#include "search/main/MainMateSearchBody.h"
#include "search/runtime/SearchProblem.h"
#include "search/runtime/SearchRoot.h"
#include "search/short/QueenMateDefences.h"
#include "support/TestMoves.h"
#include "board/makers/HeurParams.h"

using test_support::MoveOf;
using test_support::PlayMove;
using test_support::SquareOf;

namespace {

// Qd1-e1+ (the first of White's moves to do so) and Qd1-a4+ fork the king
// on e8 and the rook on h4.
constexpr const char* kFork = "4k3/8/8/8/7r/8/8/K2Q4 w - - 0 1";

void SetTarget(TChessboard& node, const char* square)
{
    node.m_pContext->Fields().m_queenTargetSquare = static_cast<int8_t>(SquareOf(square));
}

} // namespace

TEST(ForcedWinLines, WithoutATargetNoDriverSearches)
{
    TSearchRoot fork(kFork, 9);
    TChessboard& node = fork.Root();
    const TMove untouched = MoveOf("h1h2");
    TMove first = untouched;
    EXPECT_EQ(DeepenForcedWinLine(node, &first), 0);
    EXPECT_EQ(DeepenForcedWinLineScored(node, &first), 0);
    EXPECT_EQ(DeepenShortForcedWinLine(node, &first), 0);
    EXPECT_FALSE(FindForcedWinLineExtended(node, 4));
    EXPECT_EQ(first, untouched);

    // With a target the same position has its one-move line: the first fork.
    SetTarget(node, "b7");
    for (auto deepen : {DeepenForcedWinLine, DeepenForcedWinLineScored, DeepenShortForcedWinLine}) {
        first = untouched;
        EXPECT_EQ(deepen(node, &first), 1);
        EXPECT_EQ(first, MoveOf("d1e1"));
    }
}

// Any command for this worker (or all), a pause among them, ends every
// search; a command for another worker does not.
TEST(ForcedWinLines, ACommandToThisWorkerEndsEverySearch)
{
    const struct {
        uint8_t command;
        bool bAll;        // addressed to every worker, else to the next one
        uint16_t depth;   // the line's depth found, 0 none
    } cases[] = {
        {CMD_STOP, true, 0}, {CMD_JUMP, true, 0}, {CMD_PAUSE, true, 0}, {CMD_STOP, false, 1}, {CMD_PAUSE, false, 1},
        {CMD_RUN, true, 1},
    };
    for (const auto& c : cases) {
        TSearchRoot fork(kFork, 9);
        TChessboard& node = fork.Root();
        SetTarget(node, "b7");
        TSearchProblem problem;
        node.m_pProblem = &problem;
        const int16_t worker = SolveStateOf(node).m_nWorkerId;
        problem.m_shSelector.store(c.bAll ? ALL_WORKERS : static_cast<int16_t>(worker + 1));
        problem.m_nCommand.store(c.command);
        TMove first{};
        EXPECT_EQ(DeepenForcedWinLine(node, &first), c.depth) << int(c.command) << " " << c.bAll;
        EXPECT_EQ(DeepenShortForcedWinLine(node, &first), c.depth) << int(c.command) << " " << c.bAll;
    }
}

// The strong defence test differs from the plain one on far heavy men and
// on the line's target pawn; a loose far rook refutes under neither.
TEST(ForcedWinLines, StrongAndPlainDefences)
{
    const struct {
        const char* fen;
        const char* reply;
        const char* targetPawn; // nullptr: none
        bool bGood, bStrong;
    } cases[] = {
        {"k7/8/8/8/8/8/r7/1r4QK b - - 0 1", "a8b8", nullptr, true, false},   // two far rooks
        {"k7/8/8/8/8/8/r7/6QK b - - 0 1", "a8b8", nullptr, true, true},     // a far rook White cannot take
        {"k7/8/8/8/8/8/6r1/6QK b - - 0 1", "a8b8", nullptr, false, false},  // ... or can
        {"k7/7p/8/8/8/8/8/6QK b - - 0 1", "h7h6", "h7", false, true},       // the target pawn moves off
        {"k7/7p/8/8/8/8/8/6QK b - - 0 1", "h7h6", nullptr, false, false},
    };
    for (const auto& c : cases) {
        TSearchRoot position(c.fen, 8);
        TChessboard& node = position.Root();
        node.m_pContext->Fields().m_sqTargetPawn = c.targetPawn ? static_cast<uint8_t>(SquareOf(c.targetPawn)) : 255;
        TChessboard* child = PlayMove(node, c.reply);
        ASSERT_NE(child, nullptr) << c.fen;
        EXPECT_EQ(IsGoodBlackDefence(*child), c.bGood) << c.fen;
        EXPECT_EQ(IsStrongBlackDefence(*child), c.bStrong) << c.fen;
        // The scored list of replies ends at the first strong defence.
        TMove replies[2] = {MoveOf(c.reply), MoveOf(c.reply)};
        EXPECT_EQ(ScoreAndCountBlackDefences(node, 1, replies) == 255, c.bStrong) << c.fen;
    }
}

// The first Black reply level with the queen three squares from the black
// king behind the lone pinned rook: the queen's square becomes the target
// that the forced win lines head for, and a named target is kept.
TEST(ForcedWinLines, TheFirstReplyPinNamesTheTarget)
{
    TSearchRoot pin("7k/5Kr1/8/4Q3/8/8/8/8 b - - 0 1", 24);
    TChessboard& node = pin.Root();
    node.m_lastMove = MoveOf("e2e5");
    TSolveState& st = SolveStateOf(node);
    ASSERT_EQ(st.m_queenTargetSquare, -1);
    main_search::TestFirstReplyPin(node, st);
    EXPECT_EQ(st.m_queenTargetSquare, SquareOf("e5"));

    st.m_queenTargetSquare = static_cast<int8_t>(SquareOf("b7"));
    main_search::TestFirstReplyPin(node, st);
    EXPECT_EQ(st.m_queenTargetSquare, SquareOf("b7"));

    // The queen that has just moved is White's only officer: its square is
    // known without the tracked squares.
    st.m_queenTargetSquare = -1;
    node.m_bWhitePieceSquaresValid = false;
    node.m_whiteQueenSquare = 0;
    main_search::TestFirstReplyPin(node, st);
    EXPECT_EQ(st.m_queenTargetSquare, SquareOf("e5"));
}

// Moves the preselection leaves out under the node's heuristics (here the
// cap of SH_SKIPWORSTWHITEMOVES on a long list) count as narrowed: a node
// that then fails is doubtful, and its no-mate is kept only under them.
// Without heuristics every legal move is kept and nothing is counted.
TEST(ForcedWinLines, MovesLeftOutByPreselectionMakeTheNodeDoubtful)
{
    for (const uint32_t mask : {uint32_t {SH_SKIPWORSTWHITEMOVES}, uint32_t {0}}) {
        TSearchRoot position("4k3/8/8/8/8/8/8/R2QK2R w - - 0 1", 9);
        TChessboard& node = position.Root();
        node.m_passState = PASS_HEURISTICS;
        node.m_specialHeuristics = mask;
        node.m_heurParams = ComputeHeurParams(node);
        TSolveState& st = SolveStateOf(node);
        main_search::TWhiteNode w;
        ASSERT_EQ(main_search::GenerateWhiteBatch(node, w, st, 0), 0);
        EXPECT_EQ(w.restricted > 0, mask != 0) << mask << " count " << int(w.count);
    }
}
