// The count of black officers that have a safe reply after a White pass.

#include <gtest/gtest.h>

#include <cstring>

#include "board/node/SpecialHeuristics.h"
#include "board/node/SquareList.h"
#include "board/predicates/reach/SafeReplies.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchRoot.h"
#include "board/predicates/figures/ScratchPlyChecks.h"

TEST(SafeReplies, EveryOfficerCountsAndGuardedOnesOnlyWhenKey)
{
    // Rook b8, knight d5, bishop f5 against a bare white king: every
    // officer's reply holds.  The reply test stops at two men, the officer
    // count does not.
    TSearchRoot p("kr6/8/8/3n1b2/8/8/8/K7 w - - 0 1", 11);
    TChessboard& node = p.Root();
    const TChessboard before = node;
    EXPECT_EQ(CountBlackOfficersWithSafeReply(node, nullptr), 3);
    EXPECT_EQ(TestBlackRepliesOnPlySlot(node), 2);
    EXPECT_EQ(std::memcmp(&before, &node, sizeof before), 0);

    // The knight as a guarded figure counts only while its square is one of
    // the key structure's.
    node.m_specialHeuristics |= SH_DONTLETFIGUREUNBLOCK;
    node.m_dontLetFigureUnblockSquares[0] = 35;
    TGuardedFigureList& list = SolveStateOf(node).m_guardedFigures;
    list.m_nCount = 1;
    list.m_currentSquares[0] = 35;
    EXPECT_EQ(CountBlackOfficersWithSafeReply(node, nullptr), 2);
    TSquareList keys;
    keys.m_squares[0] = 35;
    keys.m_nCount = 1;
    EXPECT_EQ(CountBlackOfficersWithSafeReply(node, &keys), 3);
}
