// A no-mate found under heuristics holds only under them: the register's
// probes may read it only in a search under the same mask and HeurParams,
// before the final pass.  Read by an exact search it would turn a mated reply
// into an escape and lose a mate.

#include <gtest/gtest.h>

#include "board/node/SpecialHeuristics.h"
#include "registers/ProblemRegisters.h"
#include "registers/TemporaryRegister.h"
#include "search/heuristics/replyordering/DepthBoundedSearch.h"
#include "search/heuristics/preselection/ProofSearchWithTree.h"
#include "search/heuristics/replyordering/ReplyOrdering.h"
#include "search/heuristics/replyordering/VerificationSearch.h"
#include "search/main/RootMoveTests.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchProblem.h"
#include "search/runtime/SearchResults.h"
#include "search/runtime/SearchRoot.h"
#include "search/short/RegisterProbes.h"
#include "search/short/ShortSolverSupport.h"
#include "support/MateOracle.h"
#include "support/TestMoves.h"
#include "board/makers/HeurParams.h"

namespace {

// Black Kh8 has the one reply Kg8, after which Ra8 mates.
constexpr const char* kMatedReply = "7k/8/6K1/8/8/8/8/R7 b - - 0 1";
constexpr uint32_t kMask = SH_KEEPKINGONTHEEDGE;

struct TProbedNode {
    TSearchRoot m_position;
    TSearchProblem m_problem;

    explicit TProbedNode(int plies = 6) : m_position(kMatedReply, plies)
    {
        m_problem.m_TempRegister = CreateProblemTemporaryRegister(m_problem);
        m_problem.m_TempRegister->SetHashTableSize(1024, false);
        m_problem.m_TempRegister->m_nMaxElements.store(1u << 30); // room for every store
        Root().m_pProblem = &m_problem;
        Root().m_shPliesAtRoot = 21;
        m_position.Context().Fields().m_pRootBoard = &Root();
    }
    TChessboard& Root() { return m_position.Root(); }
    // The node (and so its replies) under `mask` in `pass`.
    void Put(uint32_t mask, uint8_t pass)
    {
        Root().m_specialHeuristics = mask;
        Root().m_heurParams = ComputeHeurParams(Root());
        Root().m_passState = pass;
    }
    // Kg8 stored as no mate within its plies under the node's present heuristics.
    void StoreReplyAsNoMate()
    {
        TChessboard* reply = test_support::PlayMove(Root(), "h8g8");
        ASSERT_TRUE(reply);
        TPassMarkerGuard marker(*reply);
        m_problem.m_TempRegister->StoreUnderHeuristics(reply->m_shPliesLeft, reply->m_squares, reply->m_specialHeuristics,
                                                       reply->m_heurParams);
    }
};

} // namespace

// Every probe of Black's replies, in each way a search may read the entry.
TEST(HeuristicNoMateReads, OnlyASearchUnderTheSameHeuristicsTakesThemForEscapes)
{
    {
        TProbedNode f;
        TChessboard* reply = test_support::PlayMove(f.Root(), "h8g8");
        ASSERT_TRUE(reply);
        ASSERT_TRUE(test_support::OracleMatesWithin(*reply, 1)) << "the reply is mated: an escape verdict is wrong without heuristics";
    }
    struct TCase {
        uint32_t storedMask;
        uint32_t probeMask;
        uint8_t pass;
        bool bEscapes;
        // The root's probe of a Black node proves mates only: whatever its
        // look-up knows of the reply but a mate leaves the reply unproved
        // (0), in any pass, and the callers search on.
        int8_t rootProbe;
    };
    const TCase cases[] = {
        {0, 0, PASS_HEURISTICS, false, 1},               // an empty mask holds no heuristics to rest on
        {0, 0, PASS_FINAL, false, 1},
        {kMask, 0, PASS_HEURISTICS, false, 1},           // an exact search reads no other key
        {kMask, kMask, PASS_FINAL, false, 0},            // the final pass is exact
        {kMask, SH_DONTLOSEANYFIGURES, PASS_HEURISTICS, false, 1},
        {kMask, kMask, PASS_HEURISTICS, true, 0},        // the same heuristics
    };
    for (const TCase& c : cases) {
        TProbedNode f;
        f.Put(c.storedMask, PASS_HEURISTICS);
        f.StoreReplyAsNoMate();
        f.Put(c.probeMask, c.pass);
        const std::string where = "stored under " + std::to_string(c.storedMask) + ", probed under " +
                                  std::to_string(c.probeMask) + " in pass " + std::to_string(c.pass);
        if (c.bEscapes) {
            EXPECT_EQ(CheckBlackRepliesInRegisters(f.Root()), 0) << where;
            EXPECT_EQ(CheckMateInTwoByRegisters(f.Root(), 0), 0) << where;
            EXPECT_EQ(ProbeRegistersAtNode(f.Root()), 0) << where;
        } else {
            EXPECT_EQ(CheckBlackRepliesInRegisters(f.Root()), REPLIES_OPEN) << where;
            EXPECT_EQ(CheckMateInTwoByRegisters(f.Root(), 0), 1) << where;
            EXPECT_EQ(ProbeRegistersAtNode(f.Root()), 1) << where;
        }
        EXPECT_EQ(ProbeRegistersAtBlackNode(f.Root(), 5), c.rootProbe) << where;
    }
}

// The heuristic searches read the entry by the same rule: the verification
// and proof searches and the bounded search at the reply (White mates in one
// there), the reply ordering at the node above it.  The ordering ran with
// more than 13 plies; it took the entry in the final pass too.
TEST(HeuristicNoMateReads, TheHeuristicSearchesTakeThemByTheSameRule)
{
    struct TCase {
        uint32_t probeMask;
        uint8_t pass;
        bool bTaken;
    };
    const TCase cases[] = {
        {kMask, PASS_HEURISTICS, true},
        {kMask, PASS_FINAL, false},
        {0, PASS_HEURISTICS, false},
        {SH_DONTLOSEANYFIGURES, PASS_HEURISTICS, false},
    };
    for (const TCase& c : cases) {
        TProbedNode f(16);
        f.Put(kMask, PASS_HEURISTICS);
        f.StoreReplyAsNoMate();
        f.Put(c.probeMask, c.pass);
        const std::string where = "probed under " + std::to_string(c.probeMask) + " in pass " + std::to_string(c.pass);
        TMove replies[1] = {test_support::MoveOf("h8g8")};
        const int ordered = OrderReplies<ordering_members::kVerifyHeuristics1>(f.Root(), 1, replies);
        EXPECT_EQ(ordered == SR_DOUBTFUL, c.bTaken) << where << ": ordering " << ordered;
        TChessboard* reply = test_support::PlayMove(f.Root(), "h8g8");
        ASSERT_TRUE(reply);
        EXPECT_EQ(VerifyMateWithRegister(*reply), c.bTaken ? 0 : 1) << where;
        EXPECT_EQ(FindMateWithTree(*reply, reply->m_shPliesLeft, nullptr, false, nullptr), c.bTaken ? -1 : 1) << where;
        EXPECT_EQ(FindMateWithinDepth(*reply, 5), c.bTaken ? BOUNDED_ESCAPE : BOUNDED_MATE) << where;
    }
}

// A doubtful result of a node without heuristics is stored nowhere: under
// the empty mask's key exact searches would find it.
TEST(HeuristicNoMateReads, AnEmptyMaskStoresNoDoubt)
{
    TSearchRoot position("7k/8/6K1/8/8/8/8/R7 w - - 0 1", 5);
    TSearchProblem problem;
    problem.m_TempRegister = CreateProblemTemporaryRegister(problem);
    problem.m_TempRegister->SetHashTableSize(1024, false);
    problem.m_TempRegister->m_nMaxElements.store(1u << 30); // room for every store
    TChessboard& node = position.Root();
    node.m_pProblem = &problem;
    node.m_shPliesAtRoot = 21;
    node.m_passState = PASS_HEURISTICS;

    EXPECT_FALSE(short_solvers::StoreNoMateUnderHeuristics(node));
    EXPECT_FALSE(short_solvers::StoreUnderHeuristicsAt(node, 5, false));
    EXPECT_EQ(problem.m_TempRegister->GetSecondaryCount(), 0u);

    node.m_specialHeuristics = kMask;
    node.m_heurParams = ComputeHeurParams(node);
    EXPECT_TRUE(short_solvers::StoreNoMateUnderHeuristics(node));
    EXPECT_EQ(problem.m_TempRegister->GetSecondaryCount(), 1u);
}
