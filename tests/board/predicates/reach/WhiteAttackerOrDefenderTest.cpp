#include <gtest/gtest.h>

#include "board/texts/RootPosition.h"
#include "board/predicates/reach/WhiteAttackerOrDefender.h"
#include "support/RandomPlay.h"
#include "support/TestMoves.h"

// The attacker form names a man of the board's attacker list with the same
// pin mark whenever that list has one; the defender form finds nothing only
// where no free man and no king could take.
TEST(WhiteAttackerOrDefender, AgreesWithTheAttackerLists)
{
    int nFound = 0;
    for (const std::string& fen : test_support::RandomPlayStartPositions()) {
        test_support::PlayRandomGames(fen, 6, 40, 41, [&](TChessboard& node) {
            for (int t = 0; t < 64; ++t) {
                const int f = t & 7, r = t >> 3;
                uint8_t list[64];
                const int n = node.ListWhitePiecesAttackingSquareDeep(f, r, list);
                uint8_t found = 0xFF;
                const bool bFound = FindWhiteAttackerOfSquare(node, f, r, &found);
                EXPECT_EQ(bFound, n > 0) << t;
                if (bFound) {
                    ++nFound;
                    bool bListed = false;
                    for (int i = 0; i < n; ++i)
                        bListed |= (list[i] & 63) == (found & 63) && (list[i] & 64) == (found & 64);
                    EXPECT_TRUE(bListed) << t;
                }
                const int king = node.WhiteKingSquare();
                const bool bKingNext = king != t && ((king & 7) - f) * ((king & 7) - f) <= 1 && ((king >> 3) - r) * ((king >> 3) - r) <= 1;
                const int nFree = node.ListWhitePiecesAttackingSquareDirect(f, r, list);
                uint8_t defender = 0xFF;
                if (!FindWhiteDefenderOfSquare(node, f, r, &defender)) {
                    EXPECT_TRUE(!bKingNext && nFree == 0) << t;
                }
            }
        });
    }
    EXPECT_GT(nFound, 1000);
}

TEST(WhiteAttackerOrDefender, KingPinsAndMenBehind)
{
    using test_support::SquareOf;
    uint8_t out = 0;
    // Next to the white king, or on its own square: the defender is the
    // king, the attacker never.
    TRootPosition king("7k/8/8/8/8/8/8/K7 w - - 0 1");
    for (const char* square : {"b2", "a1"}) {
        out = 0xFF;
        EXPECT_TRUE(FindWhiteDefenderOfSquare(king.Root(), square[0] - 'a', square[1] - '1', &out)) << square;
        EXPECT_EQ(out, SquareOf("a1")) << square;
        EXPECT_FALSE(FindWhiteAttackerOfSquare(king.Root(), square[0] - 'a', square[1] - '1', &out)) << square;
    }
    // A bishop on c3 pinned on the c-file, a queen behind it on the
    // diagonal to d4: the attacker names the bishop marked pinned, the
    // defender the queen marked behind.
    TRootPosition pinned("2r4k/8/8/8/8/2B5/1Q6/2K5 w - - 0 1");
    ASSERT_TRUE(FindWhiteAttackerOfSquare(pinned.Root(), 3, 3, &out));
    EXPECT_EQ(out, SquareOf("c3") + TChessboard::ATTACKER_PINNED);
    ASSERT_TRUE(FindWhiteDefenderOfSquare(pinned.Root(), 3, 3, &out));
    EXPECT_EQ(out, SquareOf("b2") + TChessboard::ATTACKER_BEHIND);
    // A pawn pinned on the c-file with a bishop behind it on its capture
    // diagonal: the defender is the bishop.
    TRootPosition pawn("2r4k/8/8/8/2P5/1B6/8/2K5 w - - 0 1");
    ASSERT_TRUE(FindWhiteDefenderOfSquare(pawn.Root(), 3, 4, &out));
    EXPECT_EQ(out, SquareOf("b3") + TChessboard::ATTACKER_BEHIND);
}
