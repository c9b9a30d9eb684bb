// What the forcing probes leave in the temporary register: the probe over
// every White move and the selective mates of three and four moves store
// their failure as no mate in two, and only when no heuristic had a hand in
// it.

#include <gtest/gtest.h>

#include <vector>

#include "search/ShortTestSupport.h"
#include "support/BruteForce.h"
#include "board/node/SpecialHeuristics.h"
#include "search/short/BlackDefenceTests.h"
#include "search/short/GuardedFigureProbes.h"
#include "search/short/ShortSolverSupport.h"
#include "search/short/ShortSolvers.h"
#include "support/MateCorpus.h"
#include "support/MateOracle.h"
#include "board/nodetests/RegisterKey.h"
#include "board/makers/HeurParams.h"

using namespace test_support;

namespace {

struct ProbeStores : ::testing::Test, short_test::TRegisterRoot {};

// The searches that try every first White move, each on the plies its
// callers give it.
struct TProbe {
    const char* name;
    bool (*search)(TChessboard&);
    std::vector<int> plies;
};
const TProbe kProbes[] = {
    {"every move", [](TChessboard& node) { return ProbeNodeWithRegisterB(node) == 1; }, {3, 5}},
    {"selective three", &FindSelectiveMateInThree, {5}},
    {"selective four", &FindSelectiveMateInFour, {9}},
};

} // namespace

// On the corpus with two and three moves left: a stored no mate is never
// wrong, a mate in two is always found, and failures do get stored.
TEST_F(ProbeStores, AStoredFailureMeansNoMateInTwo)
{
    for (const TProbe& probe : kProbes) {
        SCOPED_TRACE(probe.name);
        int stored = 0;
        for (const TCorpusEntry& e : LoadCorpus())
            for (const int plies : probe.plies) {
                TChessboard& node = Start(e.m_fen + " 0 1", plies);
                const bool bMates = OracleMatesWithin(node, 2);
                const bool found = probe.search(node);
                if (bMates)
                    EXPECT_TRUE(found) << e.m_fen;
                const uint8_t known = short_solvers::LookUpResult(node, 3, 3);
                if (known == 0) {
                    ++stored;
                    EXPECT_FALSE(bMates) << e.m_fen;
                } else if (!found && IsRegisterKeyComplete(node)) {
                    ADD_FAILURE() << "an exact failure was not stored: " << e.m_fen;
                }
            }
        EXPECT_GT(stored, 50);
    }
}

TEST_F(ProbeStores, NoFailureIsStoredWhereAHeuristicTookPart)
{
    for (const TProbe& probe : kProbes) {
        SCOPED_TRACE(probe.name);
        // Ra6+ leaves Black only g7-g6, which the blocked-pawns ply refuses:
        // the probe fails without having tested that escape.
        TChessboard& barred = Start("8/6pp/7k/5B1P/6K1/8/8/R7 w - - 0 1", probe.plies[0]);
        barred.m_specialHeuristics |= SH_USEBLOCKBLACKPAWNSLEVEL;
        barred.m_heurParams = ComputeHeurParams(barred);
        position->Context().m_state.m_nBlockPawnsPly = 2;
        probe.search(barred);
        EXPECT_NE(short_solvers::LookUpResult(barred, 3, 3), 0);

        // In one-colour play the maker refuses White moves the rules allow.
        TChessboard& oneColour = Start("k7/8/8/8/8/8/8/K6R w - - 0 1", probe.plies[0]);
        oneColour.m_moveFlags |= MF_ONE_COLOR_MASK;
        EXPECT_FALSE(probe.search(oneColour));
        EXPECT_EQ(short_solvers::LookUpResult(oneColour, 3, 3), 255);
        oneColour.m_moveFlags &= static_cast<uint8_t>(~MF_ONE_COLOR_MASK);
        EXPECT_FALSE(probe.search(oneColour));
        EXPECT_EQ(short_solvers::LookUpResult(oneColour, 3, 3), 0) << "the same failure without it is stored";
    }
}

// The probes store a mate under the squares alone, so a legal reply the move
// maker refuses for a heuristic is an escape, not a reply to pass over: Ra6+
// leaves Black only g7-g6, refused for the blocked-pawns ply, and there is
// no mate in two.  Below three plies only a mate in one fits: Kb6 and Rh8
// mate in two, too long for a node with one ply left.
TEST_F(ProbeStores, NoMateIsClaimedThatTheRulesDoNotProve)
{
    const struct {
        const char* name;
        bool (*probe)(TChessboard&);
    } probes[] = {
        {"checks", &ProbeNodeWithRegisterA},
        {"selected", &ProbeNodeWithRegisterSelected},
        {"every move", [](TChessboard& node) { return ProbeNodeWithRegisterB(node) == 1; }},
    };
    for (const auto& p : probes) {
        SCOPED_TRACE(p.name);
        TChessboard& barred = Start("8/6pp/7k/5B1P/6K1/8/8/R7 w - - 0 1", 3);
        ASSERT_FALSE(OracleMatesWithin(barred, 2));
        barred.m_specialHeuristics |= SH_USEBLOCKBLACKPAWNSLEVEL;
        barred.m_heurParams = ComputeHeurParams(barred);
        position->Context().m_state.m_nBlockPawnsPly = 2;
        EXPECT_FALSE(p.probe(barred));
        EXPECT_NE(short_solvers::LookUpResult(barred, 3, 3), 1);

        TChessboard& one = Start("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 1);
        EXPECT_TRUE(p.probe(one)) << "a mate in one fits one ply";
    }
    TChessboard& quiet = Start("k7/8/2K5/8/8/8/8/7R w - - 0 1", 3);
    ASSERT_EQ(ProbeNodeWithRegisterB(quiet), 1);
    TChessboard& short1 = Start("k7/8/2K5/8/8/8/8/7R w - - 0 1", 1);
    EXPECT_EQ(ProbeNodeWithRegisterB(short1), 0);
}

// The continuation after a reply that escaped the mate in one is a check
// that leaves at most two replies, each mated in one.  A legal reply the move
// maker refuses for a heuristic is one of them and escapes: Ra6+ leaves only
// g7-g6, refused on the blocked-pawns ply, and White has no mate in two, so
// a continuation counted there would let the every-move probe claim (and
// store, under the squares alone) a mate that is none.
TEST_F(ProbeStores, AContinuationCountsARefusedLegalReplyAsAnEscape)
{
    for (const bool bBarred : {false, true}) {
        SCOPED_TRACE(bBarred ? "g7-g6 refused" : "g7-g6 made");
        TChessboard& node = Start("8/6pp/7k/5B1P/6K1/8/8/R7 w - - 0 1", 3);
        ASSERT_FALSE(OracleMatesWithin(node, 2));
        if (bBarred) {
            node.m_specialHeuristics |= SH_USEBLOCKBLACKPAWNSLEVEL;
            node.m_heurParams = ComputeHeurParams(node);
            position->Context().m_state.m_nBlockPawnsPly = 2;
        }
        EXPECT_FALSE(Unchanged(node, [&] { return HasForcingContinuation(node); }));
    }
}

// A failure found while a heuristic restricted the moves is no proof: stored
// under the squares alone it would tell a later search without the heuristic
// that a position with a mate in two has none.  One-colour play set up at the
// root refuses White moves onto listed squares (here the targets of every
// mating first move); the blocked-pawns ply refuses legal pawn replies, which
// the probes count as escapes.
TEST_F(ProbeStores, AFailureUnderAHeuristicHidesNoMate)
{
    const TProbe probes[] = {
        kProbes[0], kProbes[1], kProbes[2],
        {"unblocking two", [](TChessboard& node) { return TestMateInTwoAfterUnblocking(node) == 1; }, {3}},
        {"unblocking three", [](TChessboard& node) { return TestMateInThreeAfterUnblocking(node) == 1; }, {5}},
    };
    using TKeys = std::vector<TMove>;
    const struct {
        const char* name;
        void (*restrict)(TChessboard&, TBoardSolveFields&, const TKeys&);
        void (*lift)(TChessboard&, TBoardSolveFields&);
    } heuristics[] = {
        {"one colour",
         [](TChessboard& b, TBoardSolveFields& f, const TKeys& keys) {
             b.m_moveFlags |= MF_ONE_COLOR_MASK;
             for (const TMove& k : keys)
                 if (f.m_nOneColorForbiddenTargets < 23)
                     f.m_oneColorForbiddenTargets[f.m_nOneColorForbiddenTargets++] = k.m_to;
         },
         [](TChessboard& b, TBoardSolveFields& f) {
             b.m_moveFlags &= static_cast<uint8_t>(~MF_ONE_COLOR_MASK);
             f.m_nOneColorForbiddenTargets = 0;
         }},
        {"blocked pawns",
         [](TChessboard& b, TBoardSolveFields& f, const TKeys&) {
             b.m_specialHeuristics |= SH_USEBLOCKBLACKPAWNSLEVEL;
             b.m_heurParams = ComputeHeurParams(b);
             f.m_nBlockPawnsPly = static_cast<uint16_t>(b.m_shPliesLeft - 1); // Black's first reply
         },
         [](TChessboard& b, TBoardSolveFields& f) {
             b.m_specialHeuristics &= ~SH_USEBLOCKBLACKPAWNSLEVEL;
             b.m_heurParams = ComputeHeurParams(b);
             f.m_nBlockPawnsPly = 0xFFFF;
         }},
    };
    std::vector<std::pair<std::string, TKeys>> mates;
    for (const TCorpusEntry& e : LoadCorpus()) {
        TChessboard& node = Start(e.m_fen + " 0 1", 3);
        TKeys keys = OracleMatingKeys(node, 2);
        if (!keys.empty())
            mates.emplace_back(e.m_fen + " 0 1", std::move(keys));
    }
    ASSERT_FALSE(mates.empty());
    for (const auto& h : heuristics) {
        SCOPED_TRACE(h.name);
        int hidden = 0;
        for (const TProbe& probe : probes) {
            SCOPED_TRACE(probe.name);
            for (const auto& [fen, keys] : mates) {
                TChessboard& node = Start(fen, probe.plies[0]);
                h.restrict(node, position->Context().m_state, keys);
                const bool found = probe.search(node);
                h.lift(node, position->Context().m_state);
                if (!found)
                    ++hidden;
                EXPECT_NE(short_solvers::LookUpResult(node, 3, 3), 0) << "a stored no mate hides a mate in two: " << fen;
            }
        }
        // The heuristic does hide mates here, so the stores were put to the test.
        EXPECT_GT(hidden, 0);
    }
}

// A smothered White king has no move and no mate: the unblocking searches store
// that failure as they store any other.
TEST_F(ProbeStores, NoWhiteMoveIsAStoredFailure)
{
    const struct {
        const char* name;
        uint8_t (*search)(TChessboard&);
        int plies;
    } searches[] = {
        {"unblocking two", &TestMateInTwoAfterUnblocking, 3},
        {"unblocking three", &TestMateInThreeAfterUnblocking, 5},
    };
    for (const auto& s : searches) {
        SCOPED_TRACE(s.name);
        TChessboard& mated = Start("7k/8/8/8/8/1n6/NP6/KB6 w - - 0 1", s.plies);
        ASSERT_FALSE(OracleMatesWithin(mated, 2));
        EXPECT_EQ(s.search(mated), 0);
        EXPECT_EQ(short_solvers::LookUpResult(mated, 3, 3), 0);
    }
}

// The four-move search counts a check as one White can take only when it
// can: the checker beside the white king on g5 is defended by the f6 pawn and
// the black king, and no other white man reaches it.
TEST_F(ProbeStores, ADefendedCheckerBesideTheKingIsNoCapturableCheck)
{
    TChessboard& node = Start("Q7/8/5pp1/7k/6p1/6K1/8/8 w - - 0 1", 9);
    EXPECT_FALSE(FindSelectiveMateInFour(node));
}
