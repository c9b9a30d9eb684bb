// The counters of Black's defences built on one frame, against plain loops
// over each officer's moves on the nodes of random games.

#include <gtest/gtest.h>

#include "search/ShortTestSupport.h"
#include "board/movegen/BoardScratch.h"
#include "board/node/NodeStack.h"
#include "board/predicates/reach/CapturePredicates.h"
#include "search/heuristics/seasnake/OfficerMobility.h"
#include "search/heuristics/movetrial/TrialReplyTests.h"
#include "search/short/ShortSolvers.h"
#include "support/RandomPlay.h"
#include "board/predicates/reach/LastMoveThreats.h"

using namespace test_support;

namespace {

// Each officer's moves tried one by one: 2 counts, 1 doubtful (counts from
// the second doubtful officer on), 0 none.  judge answers that for one made
// move, or -1 to go on with the next.
template <class Judge>
int CountByHand(TChessboard& b, Judge judge)
{
    int count = 0;
    bool bDoubtSeen = false;
    for (int s = 0; s < 64 && count < 127; ++s) {
        if (!IsBlackOfficer(b.m_squares[s]))
            continue;
        TMove moves[MOVE_LIST_SIZE];
        const int n = b.GenerateBlackMovesFromSquare(s, moves);
        int verdict = 0;
        for (int i = 0; i < n && verdict != 2; ++i) {
            TChessboard& child = CopyToChildSlot(b);
            TMove m = moves[i];
            const TBlackMoveResult made = child.MakeBlackMove(m, false);
            if (made == BLACK_MOVE_REFUSED)
                continue;
            const int v = judge(child, made);
            if (v >= 0 && v > verdict)
                verdict = v;
            if (v == 3) { // doubtful, and the officer's trial ends
                verdict = 1;
                break;
            }
        }
        if (verdict == 2 || (verdict == 1 && bDoubtSeen))
            ++count;
        bDoubtSeen = bDoubtSeen || verdict == 1;
    }
    return count;
}

} // namespace

TEST(DefendingBlackMen, FoldedCountersAgreeWithPlainLoops)
{
    int compared = 0;
    uint32_t seed = 5;
    for (const std::string& fen : RandomPlayStartPositions()) {
        PlayRandomGames(fen, 3, 40, seed++, [&](TChessboard& node) {
            if (node.IsWhiteToMove() || node.m_shPliesLeft < 4 ||
                (node.m_lastMove.m_from == node.m_lastMove.m_to && node.m_pParent))
                return;
            const uint16_t plies = node.m_shPliesLeft;
            node.m_shPliesLeft = 4;
            const int mobile = CountByHand(node, [](TChessboard& c, TBlackMoveResult r) {
                if (r == BLACK_MOVE_REFUTES)
                    return 3;
                if (FindMateInOne(c) || CanWhiteForcePromotion(c))
                    return -1;
                return DoesLastMoveHangPiece(c) ? 1 : 2;
            });
            EXPECT_EQ(CountSafelyMobileBlackOfficers(node), mobile);
            node.m_shPliesLeft = plies;
            ++compared;
        }, short_test::NewSearchStack);
    }
    EXPECT_GT(compared, 200);
}
