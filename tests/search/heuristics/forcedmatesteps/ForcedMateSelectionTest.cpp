// Whether White keeps a forced-mate candidate: the check groups, the kinds
// without one, and the node left as it was.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "search/heuristics/forcedmatesteps/ForcedMateSelection.h"
#include "search/heuristics/forcedmatesteps/ForcedMateSteps.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchProblem.h"
#include "search/runtime/SearchRoot.h"
#include "support/TestMoves.h"
#include "board/checks/CheckingMoves.h"
#include "board/movegen/LegalMoveFilters.h"

using namespace test_support;

TEST(ForcedMateSelection, ChecksEndTheCheckKindsAtOnce)
{
    // White: Kg1, Qd1, Rh2; Black: Ka8.  Legal checks exist.
    TSearchRoot root("k7/8/8/8/8/8/7R/3Q2K1 w - - 0 1", 9);
    TChessboard& node = root.Root();
    TMove checks[MOVE_LIST_SIZE];
    const uint8_t nChecks = FilterLegalWhiteMoves(node, checks, GenerateWhiteCheckingMoves(node, checks));
    ASSERT_GT(nChecks, 0);
    const TChessboard before = node;
    for (uint8_t kind : {0, 1, 2}) {
        for (bool bFirst : {true, false}) {
            TMove list[MOVE_LIST_SIZE];
            ASSERT_EQ(SelectFFMMoves(node, kind, bFirst, list, false), nChecks) << int(kind);
            EXPECT_EQ(std::memcmp(checks, list, nChecks * sizeof(TMove)), 0) << int(kind);
        }
    }
    EXPECT_EQ(std::memcmp(&before, &node, sizeof before), 0);
}

TEST(ForcedMateSelection, NoCandidateWithoutChecksOrAboveTheLastKind)
{
    // White: Kg1, Pa2; Black: Kh8.  No check, one queen at most.
    TSearchRoot quiet("7k/8/8/8/8/8/P7/6K1 w - - 0 1", 9);
    TMove list[MOVE_LIST_SIZE];
    EXPECT_EQ(SelectFFMMoves(quiet.Root(), 0, false, list, false), 0);
    TSearchRoot checks("k7/8/8/8/8/8/7R/3Q2K1 w - - 0 1", 9);
    EXPECT_EQ(SelectFFMMoves(checks.Root(), 10, true, list, false), 0);
    checks.Root().m_pContext->Fields().m_nFFMKind = 12;
    EXPECT_EQ(SelectFFMMovesByKind(checks.Root(), list, false), 0);
    checks.Root().m_pContext->Fields().m_nFFMKind = 1;
    EXPECT_GT(SelectFFMMovesByKind(checks.Root(), list, false), 0);
}

namespace {

TSortIndication Indication(int16_t number, uint8_t from, uint8_t to, const TSortVariant* variant = nullptr,
                           bool bTilde = false)
{
    TSortIndication r;
    r.m_shMoveNumber = number;
    r.m_sqFrom = from;
    r.m_sqTo = to;
    r.m_pVariant = variant;
    r.m_bTilde = bTilde;
    return r;
}

} // namespace

// The problem's sort indications reach the forced-mate candidates: at the
// search's root the first record of move 1 (else of no number); below it
// only a variant's record along the variant's line; the first record that
// applies decides, even when its move cannot be added; nothing inside a
// quicker-mate search.
TEST(ForcedMateSortIndications, TheIndicatedMoveJoinsTheCandidates)
{
    // White: Kg1, Ra1, Pb2; Black: Kh8, Pa7.  Five plies: White, Black, White.
    TSearchProblem problem;
    TSearchRoot root("7k/p7/8/8/8/8/1P6/R5K1 w - - 0 1", 5);
    TChessboard& node = root.Root();
    node.m_pProblem = &problem;
    TMove list[MOVE_LIST_SIZE];
    EXPECT_EQ(AddSortIndicationMove(node, 0, list), 0); // no indications

    TSearchSortIndications& si = problem.m_SearchSortIndications;
    const TSortVariant line {TMove{9, 17, 0, 0}, TMove{48, 40, 0, 0}, TMove{0, 8, 0, 0}}; // b3 a6 Ra2
    si.m_Rules[1] = {Indication(1, 9, 25, nullptr, true), Indication(1, 255, 17), Indication(1, 9, 17)};
    si.m_Rules[0] = {Indication(0, 9, 25)};
    si.m_Rules[2] = {Indication(2, 0, 16), Indication(2, 0, 8, &line)};
    // The root takes the first record of move 1 as it stands, one written
    // with "~" too.
    ASSERT_EQ(AddSortIndicationMove(node, 0, list), 1);
    EXPECT_EQ(list[0], (TMove{9, 25, 0, 0}));
    si.m_Rules[1].erase(si.m_Rules[1].begin());
    // The first record now names no from square, so nothing is added, though
    // the next would have been.
    EXPECT_EQ(AddSortIndicationMove(node, 0, list), 0);
    si.m_Rules[1].erase(si.m_Rules[1].begin());
    ASSERT_EQ(AddSortIndicationMove(node, 0, list), 1);
    EXPECT_EQ(list[0], (TMove{9, 17, 0, 0}));
    EXPECT_EQ(AddSortIndicationMove(node, 1, list), 1); // already listed
    si.m_Rules.erase(1);
    ASSERT_EQ(AddSortIndicationMove(node, 0, list), 1); // the unnumbered record
    EXPECT_EQ(list[0], (TMove{9, 25, 0, 0}));

    // Two plies down along the variant: its record of move 2 (the text record
    // before it does not apply below the root); off the line, none.
    TChessboard* child = PlayMove(node, "b2b3");
    ASSERT_NE(child, nullptr);
    TChessboard* along = PlayMove(*child, "a7a6");
    ASSERT_NE(along, nullptr);
    ASSERT_EQ(AddSortIndicationMove(*along, 0, list), 1);
    EXPECT_EQ(list[0], (TMove{0, 8, 0, 0}));
    along->m_pContext->Fields().m_bQuickerMateMode = 1;
    EXPECT_EQ(AddSortIndicationMove(*along, 0, list), 0);
    along->m_pContext->Fields().m_bQuickerMateMode = 0;
    TChessboard* off = PlayMove(*child, "a7a5");
    ASSERT_NE(off, nullptr);
    EXPECT_EQ(AddSortIndicationMove(*off, 0, list), 0);
}

// The generator pair's first member serves "VerifyHeuristics 1": the
// selector set to 1, or the initial edge pass.  Running the whole cycle twice
// makes the roots choose their VerifyHeuristics-1 form, but the candidates of
// the nodes below stay the other member's.
TEST(ForcedMateSelection, TheFirstMemberFollowsSelectorsAAndBOnly)
{
    // White: Kc6, Rh1; Black: Ka8.  Under kind 3 the two members pick
    // different moves here.
    const char* fen = "k7/8/2K5/8/8/8/8/7R w - - 0 1";
    auto pick = [&](uint8_t a, uint8_t b, uint8_t d, bool bDirect, bool bFirst) {
        TSearchRoot root(fen, 9);
        TChessboard& node = root.Root();
        node.m_pContext->Fields().m_nFFMKind = 3;
        TSolveState& st = SolveStateOf(node);
        st.m_byVerifyHeuristics = a;
        st.m_bFFMInitialEdgePass = b;
        st.m_bFFMCycleTwice = d;
        TMove list[MOVE_LIST_SIZE];
        const uint8_t n = bDirect ? SelectFFMMoves(node, 3, bFirst, list, false) : SelectFFMMovesByKind(node, list, false);
        return std::vector<TMove>(list, list + n);
    };
    const std::vector<TMove> first = pick(255, 0, 0, true, true);
    const std::vector<TMove> second = pick(255, 0, 0, true, false);
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    ASSERT_FALSE(first.front() == second.front());
    struct Case {
        uint8_t a, b, d;
        bool bFirst;
    } cases[] = {{1, 0, 0, true}, {255, 1, 0, true}, {255, 0, 1, false}, {0, 0, 1, false}, {255, 0, 0, false}, {0, 0, 0, false}};
    for (const Case& c : cases) {
        const std::vector<TMove> got = pick(c.a, c.b, c.d, false, false);
        EXPECT_TRUE(got == (c.bFirst ? first : second)) << int(c.a) << " " << int(c.b) << " " << int(c.d);
    }
}
