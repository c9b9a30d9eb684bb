// The pin a White move puts on a black man, against the position the move
// maker makes, and the rescue, promotion-guard, free-run, blocking and
// recapture tests leaving every random-play node as they found it.

#include <gtest/gtest.h>

#include "board/nodetests/HeuristicQueries.h"
#include "board/predicates/pawns/PawnFreeRunner.h"
#include "board/predicates/combined/BlackCaptureTests.h"
#include "board/predicates/scans/KingZoneBearing.h"
#include "board/predicates/combined/PromotionStops.h"
#include "board/predicates/scans/SmallNodeScans.h"
#include "support/BruteForce.h"
#include "support/MateCorpus.h"
#include "support/RandomPlay.h"
#include "board/movegen/AttackTests.h"

using namespace test_support;

// Every claimed pin is there once the maker has made the move, and the
// man's step to the target leaves the pin line.
TEST(PinsAndRescuesRandom, ClaimedPinsHoldAfterTheMove)
{
    int claims = 0;
    auto check = [&](TChessboard& node) {
        if (!node.IsWhiteToMove())
            return;
        for (const TMove& move : MovesAcceptedByMaker(node)) {
            for (int a = 0; a < 64; ++a) {
                if (!IsBlackPiece(node.m_squares[a]) || node.m_squares[a] == BLACK_KING || a < 8)
                    continue;
                for (int target : {a - 8, a - 9, a - 7}) {
                    if (target < 0 || SquareDistance(a, target) != 1)
                        continue;
                    if (!Unchanged(node, [&] { return DoesMoveXRayPinToBlackKing(node, move, a, target); }))
                        continue;
                    ++claims;
                    TChessboard& child = CopyToChildSlot(node);
                    TMove made = move;
                    ASSERT_TRUE(child.MakeWhiteMove(made));
                    EXPECT_TRUE(IsPinnedToBlackKing(child, a & 7, a >> 3)) << a << " " << int(move.m_from) << "-" << int(move.m_to);
                }
            }
        }
    };
    uint32_t seed = 911;
    for (const std::string& fen : RandomPlayStartPositions())
        PlayRandomGames(fen, 4, 50, seed++, check);
    for (const std::string& fen : CorpusFens())
        PlayRandomGames(fen, 1, 10, seed++, check);
    EXPECT_GT(claims, 20);
}

TEST(PinsAndRescuesRandom, TheNodeIsLeftAsFound)
{
    int nodes = 0;
    auto check = [&](TChessboard& node) {
        ++nodes;
        Unchanged(node, [&] { return CanWhitePawnPromoteInTime(node); });
        Unchanged(node, [&] { return CanWhiteRecaptureLikeForLike(node); });
        for (int s = 0; s < 64; s += 3) {
            Unchanged(node, [&] { return IsSoleGuardOfBlackPromotion(node, s); });
            Unchanged(node, [&] { return CanPawnBeBlockedNearWhiteKing(node, s); });
            Unchanged(node, [&] { return CanBlackKnightReachWhiteKing(node, s); });
            if (!node.IsWhiteToMove() && IsBlackPiece(node.m_squares[s]))
                Unchanged(node, [&] { return CanBlackSavePieceOn(node, s & 7, s >> 3); });
        }
    };
    uint32_t seed = 57;
    for (const std::string& fen : RandomPlayStartPositions())
        PlayRandomGames(fen, 2, 40, seed++, check);
    EXPECT_GT(nodes, 500);
}
