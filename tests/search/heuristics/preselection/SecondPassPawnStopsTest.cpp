#include <gtest/gtest.h>

#include <cstring>

#include "board/node/SquareList.h"
#include "search/heuristics/preselection/SecondPassPawnStops.h"
#include "search/runtime/SearchRoot.h"
#include "support/TestMoves.h"

using test_support::SquareOf;

TEST(SecondPassPawnStops, OneDefender)
{
    TSearchRoot position("k7/8/8/8/4p3/8/4K3/8 w - - 0 1", 13);
    TChessboard& node = position.Root();
    const TChessboard before = node;
    // Two king steps away: no stop at the last ply, one with a step to come.
    EXPECT_FALSE(CanWhitePieceStopPawn(node, SquareOf("e4"), SquareOf("e2"), 1));
    EXPECT_TRUE(CanWhitePieceStopPawn(node, SquareOf("e4"), SquareOf("e2"), 3));
    // No defender square stops nothing, and the board is not read there.
    EXPECT_FALSE(CanWhitePieceStopPawn(node, SquareOf("e4"), 255, 3));
    EXPECT_EQ(std::memcmp(&node, &before, sizeof node), 0);

    // A rook on the pawn's file takes it; a black rook defending the pawn
    // spoils the capture.
    TSearchRoot rook("k7/8/8/8/4p3/8/8/K3R3 w - - 0 1", 13);
    EXPECT_TRUE(CanWhitePieceStopPawn(rook.Root(), SquareOf("e4"), SquareOf("e1"), 1));
    TSearchRoot guarded("k3r3/8/8/8/4p3/8/8/K3R3 w - - 0 1", 13);
    EXPECT_FALSE(CanWhitePieceStopPawn(guarded.Root(), SquareOf("e4"), SquareOf("e1"), 1));
}

TEST(SecondPassPawnStops, TwoPawns)
{
    // The king takes the near pawn, the rook the far one.
    TSearchRoot both("k7/8/8/8/1p6/8/6p1/R5K1 w - - 0 1", 13);
    TSquareList list;
    list.m_squares[0] = static_cast<uint8_t>(SquareOf("g2"));
    list.m_squares[1] = static_cast<uint8_t>(SquareOf("b4"));
    list.m_nCount = 2;
    EXPECT_TRUE(CanStopTwoBlackPawns(both.Root(), list));
    // Without an officer the far pawn has no stopper.
    TSearchRoot king("k7/8/8/8/1p6/8/6p1/6K1 w - - 0 1", 13);
    EXPECT_FALSE(CanStopTwoBlackPawns(king.Root(), list));
    // Three pawns listed: no.
    TSearchRoot three("k7/8/8/8/1p5p/8/6p1/R5K1 w - - 0 1", 13);
    list.m_squares[2] = static_cast<uint8_t>(SquareOf("h4"));
    list.m_nCount = 3;
    EXPECT_FALSE(CanStopTwoBlackPawns(three.Root(), list));
}
