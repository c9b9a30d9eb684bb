// Whether White keeps a forced-mate candidate: the check groups, the kinds
// without one, and the node left as it was.

#include <gtest/gtest.h>

#include <cstring>

#include "search/heuristics/ForcedMateSelection.h"
#include "search/runtime/SearchRoot.h"

TEST(ForcedMateSelection, ChecksEndTheCheckKindsAtOnce)
{
    // White: Kg1, Qd1, Rh2; Black: Ka8.  Legal checks exist.
    TSearchRoot root("k7/8/8/8/8/8/7R/3Q2K1 w - - 0 1", 9);
    TChessboard& node = root.Root();
    TMove checks[MOVE_LIST_SIZE];
    const uint8_t nChecks = node.FilterLegalWhiteMoves(checks, node.GenerateWhiteCheckingMoves(checks));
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
