// The verification mate search and the gate of the queen-check heuristic,
// against the exhaustive oracle.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>

#include "search/ShortTestSupport.h"
#include "board/movegen/SideMoves.h"
#include "board/node/NodeStack.h"
#include "board/node/SpecialHeuristics.h"
#include "registers/ProblemRegisters.h"
#include "registers/TemporaryRegister.h"
#include "search/heuristics/selection/QueenCheckGate.h"
#include "search/heuristics/replyordering/VerificationSearch.h"
#include "search/runtime/SearchProblem.h"
#include "search/runtime/SearchRoot.h"
#include "search/short/ShortSolverSupport.h"
#include "search/short/ShortSolvers.h"
#include "support/TestMoves.h"
#include "board/movegen/LegalMoveFilters.h"
#include "board/makers/HeurParams.h"

using namespace test_support;

namespace {

// A root with a problem and a temporary register, long enough at the root
// for the register to be probed and written.
struct TVerifiedRoot {
    TSearchProblem problem;
    std::unique_ptr<TSearchRoot> position;

    TChessboard& Start(const std::string& fen, int plies, int pliesAtRoot = 21)
    {
        position = std::make_unique<TSearchRoot>(fen, plies);
        problem.m_TempRegister = CreateProblemTemporaryRegister(problem);
        problem.m_TempRegister->SetHashTableSize(1 << 12, false);
        TChessboard& root = position->Root();
        root.m_pProblem = &problem;
        root.m_shPliesAtRoot = static_cast<uint16_t>(pliesAtRoot);
        root.m_passState = PASS_FINAL;
        root.m_specialHeuristics = 0;
        root.m_heurParams = 0;
        return root;
    }
};

uint8_t Verify(TChessboard& root)
{
    const TChessboard before = root;
    const uint8_t answer = VerifyMateWithRegister(root);
    EXPECT_EQ(std::memcmp(&before, &root, sizeof before), 0) << "the node changed";
    return answer;
}

} // namespace

// The corpus mates in one to three: found at their length, not one move
// sooner; asked again, the register's entries give the same answers.
TEST(VerificationSearch, CorpusMatesAndNoShorterOnes)
{
    int checked = 0;
    for (const auto& e : LoadCorpus()) {
        if (e.m_nMoves > 3)
            continue;
        TVerifiedRoot v;
        TChessboard& root = v.Start(e.m_fen, 2 * e.m_nMoves - 1);
        EXPECT_EQ(Verify(root), 1) << e.m_fen;
        EXPECT_EQ(Verify(root), 1) << e.m_fen << " (from the register)";
        if (e.m_nMoves > 1) {
            TChessboard& shorter = v.Start(e.m_fen, 2 * e.m_nMoves - 3);
            EXPECT_EQ(Verify(shorter), 0) << e.m_fen;
            EXPECT_EQ(Verify(shorter), 0) << e.m_fen << " (from the register)";
        }
        ++checked;
    }
    EXPECT_GT(checked, 30);
}

// Random crowded positions: without heuristics the answer is the oracle's
// for mates in two and three; under heuristics a mate is never stored, so
// an exact search afterwards still agrees with the oracle.
TEST(VerificationSearch, AgreesWithTheOracleOnRandomPositions)
{
    std::mt19937 random(11);
    int mates = 0;
    for (int i = 0; i < 600; ++i) {
        const std::string fen = short_test::RandomCrowdedPosition(random, 1 + i % 3, i % 2 == 0, i % 5 == 0);
        const int moves = 2 + (i % 4 == 0);
        TVerifiedRoot v;
        TChessboard& root = v.Start(fen, 2 * moves - 1);
        const bool bOracle = OracleMatesWithin(root, moves);
        root.m_specialHeuristics = SH_KEEPKINGONTHEEDGE | 0x20000000u;
        root.m_heurParams = ComputeHeurParams(root);
        root.m_passState = PASS_HEURISTICS;
        VerifyMateWithRegister(root);
        root.m_specialHeuristics = 0;
        root.m_heurParams = 0;
        root.m_passState = PASS_FINAL;
        EXPECT_EQ(Verify(root) == 1, bOracle) << fen << " #" << moves;
        mates += bOracle;
    }
    EXPECT_GT(mates, 20);
}

// A stop for every worker ends the search with no mate; a stop for another
// worker does not.
TEST(VerificationSearch, StopForEveryWorkerAnswersNoMate)
{
    TVerifiedRoot v;
    TChessboard& root = v.Start("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 1);
    EXPECT_EQ(Verify(root), 1);
    v.problem.m_shSelector.store(5);
    v.problem.m_nCommand.store(CMD_STOP);
    EXPECT_EQ(Verify(root), 1);
    v.problem.m_shSelector.store(ALL_WORKERS);
    EXPECT_EQ(Verify(root), 0);
}

// Under heuristics a "mate" may rest on a reply they bar, so it is never
// stored: here the blocked-pawns ply refuses g7-g6, Black's only answer to
// Ra6+, which the search then counts as mated.  And a no-mate the register
// holds under the node's heuristics answers no mate, never a mate.
TEST(VerificationSearch, UnderHeuristicsNothingIsStoredAsAMateAndANoMateStaysOne)
{
    for (const int plies : {3, 5}) {
        SCOPED_TRACE(plies);
        TVerifiedRoot v;
        TChessboard& root = v.Start("8/6pp/6k1/5B1P/6K1/8/8/R7 b - - 0 1", plies + 1);
        TChessboard* node = PlayMove(root, "g6h6");
        ASSERT_NE(node, nullptr);
        const bool bMates = OracleMatesWithin(*node, (plies + 1) / 2);
        node->m_specialHeuristics = SH_USEBLOCKBLACKPAWNSLEVEL;
        node->m_heurParams = ComputeHeurParams(*node);
        node->m_passState = PASS_HEURISTICS;
        SolveStateOf(*node).m_nBlockPawnsPly = static_cast<uint16_t>(plies - 1);
        EXPECT_EQ(VerifyMateWithRegister(*node), 1);
        const TRegisterLookupResult stored = v.problem.m_TempRegister->LookUp(node->m_shPliesLeft, node->m_squares, 0, 0);
        EXPECT_TRUE(stored != REGISTER_MATE || bMates) << "a heuristic mate was stored";
    }
    TVerifiedRoot v;
    TChessboard& root = v.Start("k7/8/8/8/8/8/8/3K3R b - - 0 1", 4);
    TChessboard* node = PlayMove(root, "a8b8");
    ASSERT_NE(node, nullptr);
    ASSERT_FALSE(OracleMatesWithin(*node, 2));
    node->m_specialHeuristics = SH_KEEPKINGONTHEEDGE;
    node->m_heurParams = ComputeHeurParams(*node);
    node->m_passState = PASS_HEURISTICS;
    ASSERT_TRUE(short_solvers::StoreNoMateUnderHeuristics(*node));
    EXPECT_EQ(VerifyMateWithRegister(*node), 0);
}

// An exact proof keeps what it proved: after a mate in three, the White
// nodes two moves from the end that it searched below the key are in the
// register as mates, so that a later search takes them from there.
TEST(VerificationSearch, AnExactProofStoresTheMatesItProvedBelowTheRoot)
{
    int checked = 0;
    for (const auto& e : LoadCorpus()) {
        if (e.m_nMoves != 3 || e.m_keys.size() != 1 || checked == 6)
            continue;
        ++checked;
        TVerifiedRoot v;
        TChessboard& root = v.Start(e.m_fen, 5);
        ASSERT_EQ(Verify(root), 1) << e.m_fen;
        TChessboard* keyed = PlayMove(root, e.m_keys[0].c_str());
        ASSERT_NE(keyed, nullptr) << e.m_fen;
        TMove replies[MOVE_LIST_SIZE];
        const uint8_t n = FilterLegalBlackMoves(*keyed, replies, GenerateBlackMovesBySquare(*keyed, replies));
        int stored = 0, longer = 0;
        for (uint8_t i = 0; i < n; ++i) {
            TChessboard& after = CopyToChildSlot(*keyed);
            TMove reply = replies[i];
            ASSERT_EQ(after.MakeBlackMove(reply, false), BLACK_MOVE_MADE) << e.m_fen;
            if (FindMateInOne(after))
                continue;
            ++longer;
            stored += v.problem.m_TempRegister->LookUp(3, after.m_squares, 0, 0) == REGISTER_MATE;
        }
        EXPECT_GT(longer, 0) << e.m_fen;
        EXPECT_EQ(stored, longer) << e.m_fen;
    }
    EXPECT_EQ(checked, 6);
}

// A stalemated Black is not mated, though it has no reply.
TEST(VerificationSearch, StalemateIsNoMate)
{
    TVerifiedRoot v;
    EXPECT_EQ(Verify(v.Start("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", 2)), 0);
    EXPECT_EQ(Verify(v.Start("7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", 2)), 1);
}

// A repeated queen check that the move maker cuts (here Qxd5+ leaves White
// a bare king) refutes the White move, with or without heuristics: passing
// it over as an answered repetition would prove a mate that is none.
TEST(VerificationSearch, ACutRepeatedQueenCheckRefutes)
{
    for (const uint32_t mask : {0u, static_cast<uint32_t>(SH_KEEPKINGONTHEEDGE)}) {
        SCOPED_TRACE(mask);
        TVerifiedRoot v;
        TChessboard& root = v.Start("8/8/1q6/7K/8/8/7p/3Q2bk b - - 0 1", 6);
        TChessboard* checked = PlayMove(root, "b6a5");
        ASSERT_NE(checked, nullptr);
        TChessboard* node = PlayMove(*checked, "d1d5");
        ASSERT_NE(node, nullptr);
        node->m_specialHeuristics = mask;
        node->m_heurParams = ComputeHeurParams(*node);
        node->m_passState = mask ? PASS_HEURISTICS : PASS_FINAL;
        EXPECT_EQ(VerifyMateWithRegister(*node), 0);
    }
}

// Only a check the queen gives herself (alone or in a double check) makes
// her next check a repetition.  A promotion to a queen that uncovers a
// bishop's check and gives none itself does not: after ...dxe1=Q+ (the
// bishop's check) and Ne3+, Black's only reply Qxe3+ is searched and
// refutes; after Qc1+ (the queen's own check) and Ne3+, the same reply is
// passed over under heuristics.  Without heuristics nothing is passed over.
TEST(VerificationSearch, OnlyTheQueensOwnCheckMakesHerNextCheckARepetition)
{
    const struct {
        const char* what;
        const char* fen;
        const char* queenMove;
        int underHeuristics;
    } cases[] = {
        {"a promotion that uncovers the check", "8/8/7K/8/6N1/8/3p3R/R1bkN3 b - - 0 1", "d2e1q", 0},
        {"the queen's own check", "8/8/7K/8/6N1/q5B1/7R/3k4 b - - 0 1", "a3c1", 1},
    };
    for (const auto& c : cases) {
        for (const uint32_t mask : {0u, static_cast<uint32_t>(SH_KEEPKINGONTHEEDGE)}) {
            SCOPED_TRACE(std::string(c.what) + (mask ? ", under heuristics" : ", exact"));
            TVerifiedRoot v;
            TChessboard& root = v.Start(c.fen, 4, 4);
            TChessboard* checked = PlayMove(root, c.queenMove);
            ASSERT_NE(checked, nullptr);
            ASSERT_NE(checked->m_whiteKingChecker, NO_CHECK);
            TChessboard* node = PlayMove(*checked, "g4e3");
            ASSERT_NE(node, nullptr);
            TMove replies[MOVE_LIST_SIZE];
            const uint8_t n = GenerateBlackMovesBySquare(*node, replies);
            ASSERT_EQ(FilterLegalBlackMoves(*node, replies, n), 1) << "Qxe3+ alone";
            node->m_specialHeuristics = mask;
            node->m_heurParams = ComputeHeurParams(*node);
            node->m_passState = mask ? PASS_HEURISTICS : PASS_FINAL;
            EXPECT_EQ(VerifyMateWithRegister(*node), mask ? c.underHeuristics : 0);
        }
    }
}

// The gate's static steps, and the sub-search leaving the problem's
// register as it was.
TEST(QueenCheckGate, StaticGatesAndTheSubSearch)
{
    const struct {
        const char* fen;
        int plies;
        bool keep;
    } cases[] = {
        // No black queen: the switch goes whatever else stands.
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", 41, false},
        // Two black officers against plenty of white material: it goes.
        {"4k3/8/8/8/8/8/1qr5/QQQ1K3 w - - 0 1", 41, false},
        // Up to 16 plies it stays.
        {"4k3/8/8/8/8/8/1q6/R3K3 w - - 0 1", 15, true},
        // A black king with two flight squares: it stays.
        {"8/8/3k4/8/8/8/1q6/R3K3 w - - 0 1", 41, true},
    };
    for (const auto& c : cases) {
        TVerifiedRoot v;
        TChessboard& root = v.Start(c.fen, c.plies);
        EXPECT_EQ(IsBlackQueenCheckRepetitionLikely(root), c.keep) << c.fen;
    }
    // The sub-search runs (the king's one flight square and the queen's
    // line to the white king, a white queen and a black knight near the
    // black king): the queen mates on g7, so the switch goes, and the
    // problem's register keeps its one entry.
    TVerifiedRoot v;
    TChessboard& root = v.Start("5n1k/p5pp/5Q1P/7K/7P/8/8/7q w - - 0 1", 41);
    TChessboard* child = PlayMove(root, "f6f5");
    ASSERT_TRUE(child);
    v.problem.m_TempRegister->StoreSquares(5, child->m_squares, true, 2);
    const uint32_t entries = v.problem.m_TempRegister->GetElementsCount();
    EXPECT_FALSE(IsBlackQueenCheckRepetitionLikely(root));
    EXPECT_EQ(v.problem.m_TempRegister->GetElementsCount(), entries);
    // While another position is analysed the same position keeps the switch
    // without the sub-search.
    v.problem.m_bPrecalcMode.store(1);
    EXPECT_TRUE(IsBlackQueenCheckRepetitionLikely(root));
}
