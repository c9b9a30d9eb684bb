// The white king's first step on a safe walk to the black king.

#include <gtest/gtest.h>

#include <cstring>

#include "search/heuristics/common/KingStepTowardBlackKing.h"
#include "search/runtime/SearchRoot.h"

TEST(KingStepTowardBlackKing, WalksAndNoWalk)
{
    // Kf6 to h8 by g7: g7 is covered only by the black king's own steps
    // beside it, so it is admitted.
    TSearchRoot near("7k/8/5K2/8/8/8/8/8 w - - 0 1", 9);
    const TChessboard before = near.Root();
    EXPECT_EQ(FindWhiteKingStepTowardBlackKing(near.Root()), 54);
    EXPECT_EQ(std::memcmp(&before, &near.Root(), sizeof before), 0);
    // Ka1 boxed in by the rooks on b8 and h2: no walk.
    TSearchRoot boxed("1r5k/8/8/8/8/8/7r/K7 w - - 0 1", 9);
    EXPECT_EQ(FindWhiteKingStepTowardBlackKing(boxed.Root()), 0xFF);
    // The walk starts where the king stands: that Nc3 could cover f6 by d5
    // or e4 closes no route.
    TSearchRoot covered("7k/8/5K2/8/8/2n5/8/8 w - - 0 1", 9);
    EXPECT_EQ(FindWhiteKingStepTowardBlackKing(covered.Root()), 54);
}

// Where the plain walk fails only for covers that would let a seventh-rank
// pawn promote, the refined walk admits those squares: Na6 covers c2 (the
// white king's own square) only by Nb4, which gives up b8.
TEST(KingStepTowardBlackKing, CoversThatFreeAPromotionAreAdmitted)
{
    TSearchRoot promotes("8/1P5k/n7/8/8/8/2K5/8 w - - 0 1", 9);
    const TChessboard before = promotes.Root();
    EXPECT_EQ(FindWhiteKingStepTowardBlackKing(promotes.Root()), 0xFF);
    EXPECT_EQ(TestBlackPiecesMobility(promotes.Root()), 19); // d3
    EXPECT_EQ(std::memcmp(&before, &promotes.Root(), sizeof before), 0);
    // Without the pawn nothing is admitted; with a plain walk it is taken.
    TSearchRoot pawnless("8/7k/n7/8/8/8/2K5/8 w - - 0 1", 9);
    EXPECT_EQ(TestBlackPiecesMobility(pawnless.Root()), 0xFF);
    TSearchRoot near("7k/8/5K2/8/8/8/8/8 w - - 0 1", 9);
    EXPECT_EQ(TestBlackPiecesMobility(near.Root()), 54);
}

TEST(KingStepTowardBlackKing, MovesThatLetThePawnPromote)
{
    const struct {
        const char* fen;
        const char* move;
        bool bPromotes;
    } cases[] = {
        {"8/1P5k/n7/8/8/8/2K5/8 w - - 0 1", "a6b4", true},   // a knight always lets go
        {"8/1P5k/n7/8/8/8/2K5/8 w - - 0 1", "a6b8", false},  // onto the promotion square
        {"8/1P5k/8/4b3/8/8/2K5/8 w - - 0 1", "e5d4", true},  // off the diagonal
        {"8/1P5k/8/4b3/8/8/2K5/8 w - - 0 1", "e5f4", false}, // along it
        {"8/1P5k/8/4b3/8/8/2K5/1r6 w - - 0 1", "e5d4", false}, // the rook behind the pawn still guards
        {"8/1P5k/8/8/8/8/2K5/8 w - - 0 1", "h7g6", false},   // the king is no guard to give up
    };
    for (const auto& c : cases) {
        TSearchRoot position(c.fen, 9);
        const auto sq = [&](int i) { return static_cast<uint8_t>(c.move[i] - 'a' + 8 * (c.move[i + 1] - '1')); };
        EXPECT_EQ(CanPawnStopPromotingPiece(position.Root(), TMove{sq(0), sq(2), 0, 0}, 49), c.bPromotes)
            << c.fen << " " << c.move;
    }
}
