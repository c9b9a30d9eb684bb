#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>
#include <thread>

#include "board/node/Chessboard.h"
#include "board/node/SpecialHeuristics.h"
#include "board/texts/MoveText.h"
#include "registers/ProblemRegisters.h"
#include "registers/TemporaryRegister.h"
#include "search/runtime/CommandControl.h"
#include "search/runtime/Repetition.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchProblem.h"
#include "search/runtime/SearchRoot.h"
#include "search/short/ShortSolverSupport.h"
#include "support/RandomPlay.h"
#include "support/TestMoves.h"
#include "search/SearchLine.h"

using namespace test_support;

namespace {

using TLine = TSearchLine;

} // namespace

TEST(Repetition, KnightsOutAndBackRepeatTwoMovesUp)
{
    TLine line("4k3/8/8/8/8/8/8/4K1N1 w - - 0 1", 21);
    ASSERT_TRUE(line.Play({"g1f3", "e8d8", "f3g1", "d8e8"}));
    EXPECT_TRUE(RepeatsEarlierPosition(*line.last));
    // The repeated node is the root itself: beyond the current search length
    // it does not count.
    line.problem.m_wPlies = 19;
    EXPECT_FALSE(RepeatsEarlierPosition(*line.last));
    // A search started lower down the line, as an analysis of a later
    // position is, counts only what it played itself.
    line.problem.m_wPlies = 21;
    line.problem.m_wSearchPlies = 19;
    EXPECT_FALSE(RepeatsEarlierPosition(*line.last));
    line.problem.m_wSearchPlies = 21;
    EXPECT_TRUE(RepeatsEarlierPosition(*line.last));
}

TEST(Repetition, FoundAfterAPawnMoveOnlyForTheSameSideToMove)
{
    TLine line("4k3/p7/8/8/8/8/P7/4K1N1 w - - 0 1", 21);
    ASSERT_TRUE(line.Play({"a2a3", "e8d8", "g1f3", "d8e8", "f3g1", "e8d8", "g1f3", "d8e8"}));
    EXPECT_TRUE(RepeatsEarlierPosition(*line.last)) << "four plies up, after the pawn move";
    // Only the same side to move counts: three plies apart is no repetition.
    TLine odd("4k3/8/8/8/8/8/8/4K1N1 w - - 0 1", 21);
    ASSERT_TRUE(odd.Play({"g1f3", "e8d8", "f3g1"}));
    EXPECT_FALSE(RepeatsEarlierPosition(*odd.last));
}

TEST(Repetition, BlackCastlingRightsAreCompared)
{
    // The a8 rook goes out and back: the squares repeat but Black has lost
    // the right to castle long, so the positions differ.
    TLine line("r3k3/8/8/8/8/8/8/4K1N1 w q - 0 1", 21);
    ASSERT_TRUE(line.Play({"g1f3", "a8b8", "f3g1", "b8a8"}));
    EXPECT_EQ(line.position.Root().CastlingRightsValue(false), 2);
    EXPECT_EQ(line.last->CastlingRightsValue(false), 0);
    EXPECT_FALSE(line.last->AreCastlingRightsSettled(false));
    EXPECT_FALSE(RepeatsEarlierPosition(*line.last));
    ASSERT_TRUE(line.Play({"g1f3", "e8d8", "f3g1", "d8e8"}));
    EXPECT_TRUE(RepeatsEarlierPosition(*line.last)) << "no rights on either side now";
}

namespace {

// The repeated ancestor the plain way: every ply up in turn, the line ending
// at the first move that cannot be undone, each candidate ply compared.
const TChessboard* RepeatedAncestorByFullWalk(const TChessboard& node, int nFirst, int nLast, bool& passed)
{
    passed = false;
    const TChessboard* y = &node;
    for (int up = 1; up <= nLast; ++up) {
        const TChessboard* p = y->m_pParent;
        if (!p)
            return nullptr;
        const TMove& m = y->m_lastMove;
        if (m.m_from != m.m_to && (PieceKind(y->m_squares[m.m_to]) == KIND_PAWN || p->m_squares[m.m_to] != EMPTY))
            return nullptr;
        y = p;
        if (up >= nFirst && (up - nFirst) % 2 == 0 && std::memcmp(y->m_squares, node.m_squares, sizeof node.m_squares) == 0 &&
            y->CastlingRightsValue(false) == node.CastlingRightsValue(false))
            return y;
    }
    passed = true;
    return nullptr;
}

} // namespace

// Random lines of shuffling pieces repeat often; the pawns, captures and
// castling of the other start positions end the walks early.  The walk that
// only passes the plies below the first candidate finds what the full walk
// finds, for the callers' windows and the odd ones (a first candidate at or
// below one ply, a window that ends before it starts); so does the search's
// position test, its plies within the horizon and of the node's parity.
TEST(Repetition, ShortWalkFindsWhatTheFullWalkFinds)
{
    std::vector<std::string> starts = test_support::RandomPlayStartPositions();
    starts.push_back("8/8/3k4/8/8/3K4/8/8 w - - 0 1");
    starts.push_back("r3k3/8/8/8/8/8/8/4K1N1 w q - 0 1");
    starts.push_back("7k/8/8/8/8/8/1P6/N3K3 w - - 0 1");
    const int windows[][2] = {{4, SEARCH_STACK_SLOTS}, {3, 9}, {4, 5}, {1, 8}, {0, 7}, {-2, 6}, {6, 3}, {2, 0}};
    int found = 0, passedAll = 0, closed = 0;
    uint32_t seed = 7;
    for (const std::string& fen : starts) {
        SCOPED_TRACE(fen);
        test_support::PlayRandomGames(fen, 6, 40, seed++, [&](TChessboard& node) {
            for (const auto& w : windows) {
                bool expectedPassed = false, passed = true;
                const TChessboard* expected = RepeatedAncestorByFullWalk(node, w[0], w[1], expectedPassed);
                ASSERT_EQ(node.FindRepeatedAncestor(w[0], w[1], &passed), expected) << w[0] << ".." << w[1];
                ASSERT_EQ(passed, expectedPassed) << w[0] << ".." << w[1];
                ASSERT_EQ(node.FindRepeatedAncestor(w[0], w[1]), expected);
                found += expected != nullptr;
                passedAll += expectedPassed;
            }
            bool passed = false;
            const TChessboard* x = RepeatedAncestorByFullWalk(node, 4, SEARCH_STACK_SLOTS, passed);
            if (x && (x->m_shPliesLeft == 0 || x->m_shPliesLeft > RepetitionHorizon(node) || ((x->m_shPliesLeft ^ node.m_shPliesLeft) & 1)))
                x = nullptr;
            ASSERT_EQ(FindRepeatedPosition(node), x) << "the search's position test";
            // The parent's own test, made once for all its children, never
            // passes over a repetition.
            if (node.m_pParent && TChildRepetitions(*node.m_pParent).RulesOut()) {
                ASSERT_EQ(x, nullptr) << "a child whose parent ruled repetitions out";
                ++closed;
            }
        });
    }
    EXPECT_GT(found, 50) << "the lines must repeat for the comparison to mean anything";
    EXPECT_GT(passedAll, 50);
    EXPECT_GT(closed, 50) << "the parent's test must rule some children out";
}

namespace {

// The rules a node's repetition test reads, set on the node for a while: the
// pass, the plies left at the node (0: the line's own), the longer-mate mode
// and a horizon that many plies above the child (0: the root's).
struct TRepetitionRules {
    uint8_t pass;
    uint16_t r;
    bool quicker;
    uint16_t horizonAbove;
};

std::unique_ptr<TNodeStack> NewSearchContext()
{
    return TSearchContext::Allocate(nullptr);
}

} // namespace

// A node's repetition test, made once for all its children, finds for each
// child what the child's own walk and the pass rules find: under each pass,
// near the leaves and above them, with and without the longer-mate mode, and
// with a horizon that cuts the line short.  Random shuffling repeats often;
// the pawns and captures of the other positions end the lines early.
TEST(Repetition, NodeTestForItsChildrenFindsWhatEachChildFinds)
{
    const TRepetitionRules rules[] = {
        {PASS_HEURISTICS, 0, false, 0}, {PASS_HEURISTICS, 0, false, 6}, {PASS_FINAL, 0, false, 0},
        {PASS_FINAL, 13, false, 0},     {PASS_FINAL, 14, false, 0},     {PASS_FINAL, 14, true, 0},
        {PASS_FINAL, 15, true, 4},      {PASS_FINAL, 16, false, 0},
    };
    std::vector<std::string> starts = test_support::RandomPlayStartPositions();
    starts.push_back("8/8/3k4/8/8/3K4/8/8 w - - 0 1");
    starts.push_back("4k3/8/8/8/8/8/8/4K1N1 w - - 0 1");
    starts.push_back("r3k3/8/8/8/8/8/8/4K1N1 w q - 0 1");
    starts.push_back("7k/8/8/8/8/8/1P6/N3K3 w - - 0 1");
    int decided = 0, ruledOut = 0;
    uint32_t seed = 11;
    for (const std::string& fen : starts) {
        SCOPED_TRACE(fen);
        test_support::PlayRandomGames(
            fen, 6, 40, seed++,
            [&](TChessboard& node) {
                const std::vector<TMove> moves = MovesAcceptedByMaker(node);
                const bool white = node.IsWhiteToMove();
                TSolveState& st = SolveStateOf(node);
                const uint8_t pass = node.m_passState;
                const uint16_t plies = node.m_shPliesLeft;
                for (const TRepetitionRules& c : rules) {
                    SCOPED_TRACE(testing::Message() << "pass " << int(c.pass) << " r " << c.r << " quicker " << c.quicker
                                                    << " horizon " << c.horizonAbove);
                    node.m_passState = c.pass;
                    st.m_bQuickerMateMode = c.quicker;
                    // The children are made with the line's plies; the rules
                    // read the node's plies only in the tests.
                    const uint16_t r = c.r ? c.r : plies;
                    node.m_shPliesLeft = r;
                    const TChildRepetitions repetitions(node);
                    node.m_shPliesLeft = plies;
                    for (const TMove& move : moves) {
                        TChessboard& child = CopyToChildSlot(node);
                        TMove m = move;
                        ASSERT_TRUE(white ? child.MakeWhiteMove(m) : child.MakeBlackMove(m, false) != BLACK_MOVE_REFUSED);
                        if (c.horizonAbove)
                            child.m_shPliesAtRoot = static_cast<uint16_t>(child.m_shPliesLeft + c.horizonAbove);
                        node.m_shPliesLeft = r;
                        const TChessboard* expected = FindDecidingRepetition(node, child);
                        const TChessboard* found = repetitions.FindDeciding(node, child);
                        node.m_shPliesLeft = plies;
                        ASSERT_EQ(found, expected) << MoveToCoordinates(move);
                        decided += expected != nullptr;
                        if (repetitions.RulesOut())
                            ++ruledOut;
                    }
                }
                node.m_passState = pass;
                st.m_bQuickerMateMode = false;
            },
            NewSearchContext);
    }
    EXPECT_GT(decided, 200) << "the lines must repeat for the comparison to mean anything";
    EXPECT_GT(ruledOut, 200) << "the node's test must rule some children out";
}

// Whether a repetition decides the White move: the pass, the safe mode,
// the plies left at the node and the quicker-mate mode against the line's
// repetition four plies up, which in the long line repeats in turn.
TEST(Repetition, DecidingRepetitionFollowsThePassRules)
{
    struct TCase {
        uint8_t pass;
        bool safe;
        int r;
        bool quicker;
        bool longLine;
        bool decides;
    };
    const TCase cases[] = {
        {PASS_HEURISTICS, false, 9, false, false, true}, {PASS_HEURISTICS, true, 9, false, false, false},
        {PASS_HEURISTICS, true, 16, false, false, true}, {PASS_FINAL, false, 13, false, true, false},
        {PASS_FINAL, false, 16, true, false, true},      {PASS_FINAL, false, 14, false, false, true},
        {PASS_FINAL, false, 15, true, false, false},     {PASS_FINAL, false, 14, true, true, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "pass " << int(c.pass) << " safe " << c.safe << " r " << c.r << " quicker "
                                        << c.quicker << " long " << c.longLine);
        TLine line("4k3/8/8/8/8/8/8/4K1N1 w - - 0 1", 21);
        if (c.longLine) {
            ASSERT_TRUE(line.Play({"g1f3", "e8d8", "f3g1", "d8e8"}));
        }
        ASSERT_TRUE(line.Play({"g1f3", "e8d8", "f3g1", "d8e8", "g1f3"}));
        const TChessboard& child = *line.last;
        TChessboard& node = *child.m_pParent;
        const TChessboard* repeated = FindRepeatedPosition(child);
        ASSERT_NE(repeated, nullptr);
        node.m_passState = c.pass;
        node.m_shPliesLeft = static_cast<int16_t>(c.r);
        line.problem.m_bSafeMode = c.safe;
        SolveStateOf(node).m_bQuickerMateMode = c.quicker;
        EXPECT_EQ(FindDecidingRepetition(node, child), c.decides ? repeated : nullptr);
    }
}

TEST(Repetition, TempoWalkFindsTheSamePositionWithTheOtherSideToMove)
{
    // Black triangulates: after seven plies the root's squares stand again
    // with Black to move.
    TLine line("4k3/8/8/8/8/8/8/4K1N1 w - - 0 1", 21);
    ASSERT_TRUE(line.Play({"g1f3", "e8d8", "f3g1"}));
    bool passed = true;
    EXPECT_EQ(line.last->FindRepeatedAncestor(3, 9, &passed), nullptr);
    EXPECT_FALSE(passed) << "the walk ran out of ancestors";
    ASSERT_TRUE(line.Play({"d8d7", "g1f3", "d7e8", "f3g1"}));
    EXPECT_EQ(line.last->FindRepeatedAncestor(3, 9, &passed), &line.position.Root());
    ASSERT_TRUE(line.Play({"e8f7", "g1h3", "f7g7"}));
    EXPECT_EQ(line.last->FindRepeatedAncestor(3, 9, &passed), nullptr);
    EXPECT_TRUE(passed) << "ten plies of quiet moves: every candidate compared";
}

TEST(RegisterStore, NoStoreWithoutRoomForThePassMarker)
{
    TSearchProblem problem;
    problem.m_TempRegister = CreateProblemTemporaryRegister(problem);
    problem.m_TempRegister->SetHashTableSize(1024, false);
    TSearchRoot position("7k/8/8/8/8/8/8/K7 w - - 0 1", 11);
    TChessboard& root = position.Root();
    // Every odd square taken (only the register key is looked at here).
    for (int s = 1; s < 64; s += 2)
        if (root.m_squares[s] == EMPTY)
            root.m_squares[s] = BLACK_PAWN;
    root.m_pProblem = &problem;
    root.m_shPliesAtRoot = 21;
    root.m_moveFlags = 1; // Black may pass: the marker goes on an odd square
    short_solvers::StoreResult(root, 11, true);
    EXPECT_EQ(problem.m_TempRegister->GetElementsCount(), 0u);
    EXPECT_EQ(short_solvers::LookUpResult(root, 11), 255);
    root.m_moveFlags = 2; // even squares are free
    // Nothing found while Black's pawn moves are barred at a ply the node's
    // search reaches goes into the squares-only table: it is no proof.
    // Under the heuristics' key it may be kept, where no proof is read.
    root.m_specialHeuristics = SH_USEBLOCKBLACKPAWNSLEVEL;
    root.m_pContext->Fields().m_nBlockPawnsPly = 10;
    EXPECT_FALSE(short_solvers::StoreResult(root, 11, true));
    EXPECT_EQ(problem.m_TempRegister->GetElementsCount(), 0u);
    EXPECT_TRUE(short_solvers::StoreUnderHeuristicsAt(root, 11, false));
    EXPECT_EQ(problem.m_TempRegister->GetSecondaryCount(), 1u);
    EXPECT_EQ(short_solvers::LookUpResult(root, 11), 255);
    // A barred ply above the node, or none, leaves its search exact.
    for (uint16_t ply : {uint16_t{12}, uint16_t{0xFFFF}})
        EXPECT_FALSE(short_solvers::MayRestOnBarredReplies((root.m_pContext->Fields().m_nBlockPawnsPly = ply, root)));
    root.m_specialHeuristics = 0;
    short_solvers::StoreResult(root, 11, true);
    EXPECT_EQ(problem.m_TempRegister->GetElementsCount(), 2u); // with the one under heuristics
    EXPECT_EQ(short_solvers::LookUpResult(root, 11), 1);
}

TEST(CommandControl, StopForAnotherWorkerEndsTheRestoreAtOnce)
{
    TSearchProblem problem;
    TSearchRoot position("4k3/8/8/8/8/8/8/4K1N1 w - - 0 1", 5);
    position.Root().m_pProblem = &problem;
    SolveStateOf(position.Root()).m_nWorkerId = 3;
    problem.m_wSavedCommand = CMD_RUN;
    problem.m_shSavedSelector = ALL_WORKERS;
    ASSERT_TRUE(problem.SetCommand(CMD_JUMP, 3));
    EXPECT_TRUE(RestoreCommandAfterJump(position.Root()));
    EXPECT_EQ(problem.m_nCommand.load(), CMD_RUN);

    problem.Cancel();
    problem.m_shSelector.store(5); // a stop addressed to another worker
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(RestoreCommandAfterJump(position.Root()));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_EQ(problem.m_nCommand.load(), CMD_STOP) << "the stop stays in force";
}
