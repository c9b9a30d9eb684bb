// Black's replies one ply deep, on small fixtures.

#include <gtest/gtest.h>

#include <cstring>

#include "search/runtime/SearchRoot.h"
#include "search/short/BlackReplyProbes.h"
#include "support/TestMoves.h"

using test_support::SquareOf;

TEST(BlackReplyProbes, EscapesAndRefutations)
{
    // Ra8 mates unless the knight covers a8 or blocks on f8; it has no
    // capture, so the captures-only test finds no escape.
    TSearchRoot knight("6k1/3n1ppp/8/8/8/8/8/R5K1 b - - 0 1", 4);
    const TChessboard before = knight.Root();
    EXPECT_TRUE(HasBlackPieceEscapeFromMateInOne(knight.Root(), SquareOf("d7"), false));
    EXPECT_FALSE(HasBlackPieceEscapeFromMateInOne(knight.Root(), SquareOf("d7"), true));
    EXPECT_EQ(std::memcmp(&before, &knight.Root(), sizeof before), 0);
    // Only king moves, each allowing a mate in one: refutable.
    TSearchRoot king("7k/8/6K1/8/8/8/8/1R6 b - - 0 1", 4);
    EXPECT_TRUE(AreAllBlackMovesRefutable(king.Root()));
    // Where Black may pass, the pass is answered like a king move: here it
    // is Black's only move, and Qg8 mates on the colour the removed bishop
    // does not reach.
    TSearchRoot pass("7k/5K2/6Q1/8/8/8/8/8 b - - 0 1", 4);
    pass.Root().m_moveFlags = static_cast<uint8_t>(pass.Root().m_moveFlags | 1);
    EXPECT_TRUE(AreAllBlackMovesRefutable(pass.Root()));
    // A rook whose only squares its own bishop defends: no sacrifice.
    TSearchRoot rook("k7/8/8/8/8/8/PP6/rbK5 b - - 0 1", 4);
    EXPECT_FALSE(AreAllBlackMovesHeavyPieceSacrifices(rook.Root()));
    // Checked along the eighth rank, Black's only reply is Rc8, where no
    // other black man covers the rook: a sacrifice.  With a second rook
    // behind it on the file, each interposition is covered by the other.
    TSearchRoot lone("Q6k/6pp/8/8/8/8/7K/2r5 b - - 0 1", 4);
    EXPECT_TRUE(AreAllBlackMovesHeavyPieceSacrifices(lone.Root()));
    TSearchRoot doubled("Q6k/6pp/8/8/8/2r5/7K/2r5 b - - 0 1", 4);
    EXPECT_FALSE(AreAllBlackMovesHeavyPieceSacrifices(doubled.Root()));
}

TEST(BlackReplyProbes, WhiteWinsAnOfficer)
{
    // The rook takes the knight and Black can take no other white officer;
    // without a white officer nothing is won.
    TSearchRoot loose("7k/8/8/3n4/8/8/8/K2R4 w - - 0 1", 5);
    EXPECT_TRUE(CanWhiteWinBlackOfficer(loose.Root()));
    TSearchRoot none("7k/8/8/3n4/8/8/8/K7 w - - 0 1", 5);
    EXPECT_FALSE(CanWhiteWinBlackOfficer(none.Root()));
    // Rxd5 opens the long diagonal: the bishop on a1 then takes g7.
    TSearchRoot uncovers("k7/6B1/8/3n4/3R4/8/8/b6K w - - 0 1", 5);
    EXPECT_FALSE(CanWhiteWinBlackOfficer(uncovers.Root()));
    TSearchRoot shut("k7/6B1/8/3n4/3R4/8/8/7K w - - 0 1", 5);
    EXPECT_TRUE(CanWhiteWinBlackOfficer(shut.Root()));
    // Bxf6 leaves bishop against bare king, a capture the move maker refuses
    // for the material: the knight is won all the same, with or without a
    // white pawn that would let the maker accept it.
    for (const char* fen : {"7k/8/5n2/8/8/8/1B6/6K1 w - - 0 1", "7k/8/5n2/8/8/8/1B5P/6K1 w - - 0 1"}) {
        TSearchRoot bare(fen, 5);
        EXPECT_TRUE(CanWhiteWinBlackOfficer(bare.Root())) << fen;
    }
    // The rook pinned on the long diagonal by Be5 cannot take on c5.
    TSearchRoot pinned("7k/8/8/2n1b3/8/2R5/8/K7 w - - 0 1", 5);
    EXPECT_FALSE(CanWhiteWinBlackOfficer(pinned.Root()));
    // The king may not take the bishop the knight guards.
    TSearchRoot guarded("5R2/7k/8/8/n7/2b5/2K5/8 w - - 0 1", 5);
    EXPECT_FALSE(CanWhiteWinBlackOfficer(guarded.Root()));
    TSearchRoot free("5R2/7k/8/8/8/2b5/2K5/8 w - - 0 1", 5);
    EXPECT_TRUE(CanWhiteWinBlackOfficer(free.Root()));
}
