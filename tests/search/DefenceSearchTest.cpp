// The main search of the best-defence analysis (level kind 2): the same
// answers as the plain search, and the proof-node counts it keeps.

#include <gtest/gtest.h>

#include <string>

#include "support/MateOracle.h"
#include "ShortTestSupport.h"
#include "board/MoveText.h"
#include "board/NodeStack.h"
#include "registers/ProblemRegisters.h"
#include "registers/TemporaryRegister.h"
#include "search/main/MainMateSearch.h"
#include "search/main/QuickerMates.h"
#include "search/runtime/ProofNodeCounts.h"
#include "search/runtime/SearchProblem.h"
#include "search/runtime/SearchRoot.h"
#include "search/short/ShortSolverSupport.h"

namespace {

struct TDefencePosition {
    TSearchProblem problem;
    TSearchRoot root;

    // pliesAtRoot above 9 puts the node deep in a problem that uses the
    // temporary register.
    TDefencePosition(const std::string& fen, int plies, int pliesAtRoot, bool bDefenceMode) : root(fen, plies)
    {
        problem.m_TempRegister = CreateProblemTemporaryRegister(problem);
        problem.m_TempRegister->SetHashTableSize(1 << 12, false);
        problem.m_TempRegister->m_nMaxElements.store(0);
        problem.m_wPlies = static_cast<uint16_t>(pliesAtRoot);
        problem.m_bDefenceAnalysis.store(bDefenceMode ? 1 : 0);
        root.Root().m_pProblem = &problem;
        root.Root().m_shPliesAtRoot = static_cast<uint16_t>(pliesAtRoot);
    }
    TChessboard& Node() { return root.Root(); }
    uint64_t ProofCount() const { return problem.m_nProofNodeCount.load(); }
};

const char* const kMateInTwo = "7B/5R2/3p3N/3P4/1K2k2r/4N3/4Q3/8 w - -";

} // namespace

// In and out of the analysis, with and without the register: a mate at the
// corpus depth, none one move shorter, as the plain search answers.
TEST(DefenceSearch, CorpusAnswersAsThePlainSearch)
{
    for (const auto& e : short_test::LoadCorpus()) {
        if (e.m_nMoves < 2 || e.m_nMoves > 3)
            continue;
        for (int pliesAtRoot : {0, 21}) {
            for (bool bDefence : {false, true}) {
                const int plies = 2 * e.m_nMoves - 1;
                TDefencePosition p(e.m_fen, plies, pliesAtRoot ? pliesAtRoot : plies, bDefence);
                EXPECT_EQ(FindMateNode<TDefenceSearch>(p.Node(), 1), SR_MATE) << e.m_fen;
                TDefencePosition shorter(e.m_fen, plies - 2, pliesAtRoot ? pliesAtRoot : plies - 2, bDefence);
                EXPECT_LE(FindMateNode<TDefenceSearch>(shorter.Node(), 1), SR_NO_MATE) << e.m_fen;
            }
        }
    }
}

// The refuted White moves tried before the key no longer count: the node's
// proof counts what the Black step after the key counts by itself.
TEST(DefenceSearch, OnlyTheWorkingMoveCounts)
{
    for (const auto& e : short_test::LoadCorpus()) {
        if (e.m_nMoves != 2)
            continue;
        TDefencePosition p(e.m_fen, 3, 3, true);
        ASSERT_EQ(FindMateNode<TDefenceSearch>(p.Node(), 1), SR_MATE);
        const uint64_t whole = p.ProofCount();
        EXPECT_GE(p.problem.m_nProgressNodes.load(), whole) << e.m_fen;

        // The key alone, from a fresh count.
        TDefencePosition q(e.m_fen, 3, 3, true);
        bool bFound = false;
        TMove moves[MOVE_LIST_SIZE];
        const int n = GenerateWhiteMovesBySquare(q.Node(), moves);
        for (int i = 0; i < n && !bFound; ++i) {
            TChessboard& child = CopyToChildSlot(q.Node());
            TMove move = moves[i];
            q.problem.m_nProofNodeCount.store(0);
            if (!child.MakeWhiteMove(move) || FindMateForAllReplies<TDefenceSearch>(child) <= 0)
                continue;
            bFound = true;
            EXPECT_EQ(q.ProofCount(), whole) << e.m_fen << " key " << MoveToCoordinates(move);
        }
        EXPECT_TRUE(bFound) << e.m_fen;
    }
}

// A stored position's count is credited on a register hit; a hit without a
// recorded count is searched again (and counts the same by search); the
// node without the entry probe searches whatever the register holds.
TEST(DefenceSearch, RegisterHitsCountTheRecordedProof)
{
    TDefencePosition p(kMateInTwo, 3, 21, true);
    ASSERT_EQ(FindMateNode<TDefenceSearch>(p.Node(), 1), SR_MATE);
    const uint64_t proof = p.ProofCount();
    ASSERT_GT(proof, 0u);
    ASSERT_FALSE(p.problem.m_mapPositionNodeCounts.empty());

    p.problem.m_nProofNodeCount.store(0);
    const uint64_t nodesBefore = p.problem.m_nProgressNodes.load();
    EXPECT_EQ(FindMateNode<TDefenceSearch>(p.Node(), 1), SR_MATE);
    EXPECT_EQ(p.ProofCount(), proof);
    EXPECT_EQ(p.problem.m_nProgressNodes.load() - nodesBefore, proof); // the hit, not a search

    p.problem.m_nProofNodeCount.store(0);
    EXPECT_EQ(FindMateNode<TDefenceSearch>(p.Node(), 0), SR_MATE);
    EXPECT_EQ(p.ProofCount(), proof);

    p.problem.m_mapPositionNodeCounts.clear();
    p.problem.m_nProofNodeCount.store(0);
    EXPECT_EQ(FindMateNode<TDefenceSearch>(p.Node(), 1), SR_MATE);
    EXPECT_EQ(p.ProofCount(), proof);
    EXPECT_FALSE(p.problem.m_mapPositionNodeCounts.empty());
}

// A register hit credits the count stored under the node's own heuristics
// key only: the same squares under another mask or other params are
// unknown and leave the counters alone; the proof count moves only for the
// analysis' own searches.
TEST(DefenceSearch, RegisterHitCountsOnlyUnderItsOwnKey)
{
    struct TCase {
        uint32_t storedMask, storedParams;
        bool bProofCount;
        bool bKnown;
        uint64_t nodes, proof;
    };
    const TCase cases[] = {
        {0x10, 7, true, true, 12, 12},   // both counters
        {0x10, 7, false, true, 12, 0},   // the node counter only
        {0x11, 7, true, false, 0, 0},    // another mask
        {0x10, 8, true, false, 0, 0},    // other params
        {7, 0x10, true, false, 0, 0},    // the halves swapped
    };
    for (const TCase& c : cases) {
        TDefencePosition p(kMateInTwo, 3, 21, true);
        TChessboard& node = p.Node();
        node.m_specialHeuristics = 0x10;
        node.m_heurParams = 7;
        RecordPositionNodeCount(p.problem, node, c.storedMask, c.storedParams, 12);
        p.problem.m_nProgressNodes.store(0);
        p.problem.m_nProofNodeCount.store(0);
        EXPECT_EQ(CountRegisterHits(p.problem, node, c.bProofCount), c.bKnown) << c.storedMask << "/" << c.storedParams;
        EXPECT_EQ(p.problem.m_nProgressNodes.load(), c.nodes) << c.storedMask << "/" << c.storedParams;
        EXPECT_EQ(p.ProofCount(), c.proof) << c.storedMask << "/" << c.storedParams;
    }
}

// The analysis' quicker-mate tests on a mate in three searched with a move
// to spare: bounded at three plies they miss it, with the bounded switch
// clear every shorter mate is tried; found or not, both counters are as
// the test found them.
TEST(DefenceSearch, QuickerMateTestsTryShorterMatesAndCountNothing)
{
    int tested = 0;
    for (const auto& e : short_test::LoadCorpus()) {
        if (e.m_nMoves != 3 || tested == 4)
            continue;
        ++tested;
        for (bool bBounded : {true, false}) {
            TDefencePosition p(e.m_fen, 7, 21, true);
            p.problem.m_bBoundedQuickerMate = bBounded ? 1 : 0;
            p.problem.m_nProgressNodes.store(100);
            p.problem.m_nProofNodeCount.store(50);
            EXPECT_EQ(LookForQuickerMateLevel<3>(p.Node()), bBounded ? 0 : 1) << e.m_fen << " bounded " << bBounded;
            EXPECT_EQ(p.Node().m_shPliesLeft, 7);
            if (!bBounded) {
                EXPECT_EQ(QuickMateTestLevel(p.Node()), 1) << e.m_fen;
            }
            EXPECT_EQ(p.problem.m_nProgressNodes.load(), 100u) << e.m_fen;
            EXPECT_EQ(p.ProofCount(), 50u) << e.m_fen;
        }
    }
    EXPECT_EQ(tested, 4);
}

// Unbounded, the level quicker-mate test proves exactly the mates shorter
// than the node's plies that the exhaustive oracle finds.
TEST(DefenceSearch, UnboundedQuickerMateAgreesWithTheOracle)
{
    for (const auto& e : short_test::LoadCorpus()) {
        if (e.m_nMoves < 2 || e.m_nMoves > 3)
            continue;
        for (int moves : {e.m_nMoves - 1, e.m_nMoves}) {
            TDefencePosition p(e.m_fen, 2 * moves + 1, 21, true);
            p.problem.m_bBoundedQuickerMate = 0;
            const bool bFound = LookForQuickerMateLevel<3>(p.Node()) != 0;
            EXPECT_EQ(bFound, test_support::OracleMatesWithin(p.Node(), moves)) << e.m_fen << " within " << moves;
        }
    }
}
