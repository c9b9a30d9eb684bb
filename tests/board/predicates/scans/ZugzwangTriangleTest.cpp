// The record of the queen's triangle against a pinned black rook.

#include <gtest/gtest.h>

#include <cstring>

#include "board/node/BoardSolveFields.h"
#include "board/texts/RootPosition.h"
#include "board/predicates/scans/ZugzwangTriangle.h"
#include "support/TestMoves.h"

using test_support::SquareOf;

TEST(ZugzwangTriangle, RecordOfThePattern)
{
    {
        // The queen on the king's file: no pattern.
        TRootPosition p("k7/8/8/8/Q7/8/8/7K w - - 0 1", 9);
        TZugzwangTriangleRecord record;
        BuildZugzwangTriangle(p.Root(), record, SquareOf("a4"));
        EXPECT_EQ(record.m_whiteQueenSquares[0], 255);
        EXPECT_EQ(record.m_whiteQueenSquares[3], 255);
    }
    {
        // Both corners let the king out: R goes, the queen's square stays.
        TRootPosition p("k7/1r6/2Q5/8/8/8/8/7K w - - 0 1", 9);
        const TChessboard before = p.Root();
        TZugzwangTriangleRecord record;
        BuildZugzwangTriangle(p.Root(), record, SquareOf("c6"));
        EXPECT_EQ(record.m_whiteQueenSquares[0], 255);
        EXPECT_EQ(record.m_whiteQueenSquares[1], 255);
        EXPECT_EQ(record.m_whiteQueenSquares[2], 255);
        EXPECT_EQ(record.m_whiteQueenSquares[3], SquareOf("c6"));
        EXPECT_EQ(std::memcmp(&before, &p.Root(), sizeof before), 0);
    }
    {
        // With the white king on c7 the corner a4 holds the king in.
        TRootPosition p("k7/1rK5/2Q5/8/8/8/8/8 w - - 0 1", 9);
        TZugzwangTriangleRecord record;
        BuildZugzwangTriangle(p.Root(), record, SquareOf("c6"));
        EXPECT_EQ(record.m_whiteQueenSquares[0], SquareOf("e4"));
        EXPECT_EQ(record.m_whiteQueenSquares[1], SquareOf("a4"));
        EXPECT_EQ(record.m_whiteQueenSquares[2], 255);
        EXPECT_EQ(record.m_whiteQueenSquares[3], SquareOf("c6"));
        EXPECT_EQ(record.m_blackRookSquares[0], SquareOf("b7"));
        EXPECT_EQ(record.m_blackRookSquares[1], SquareOf("a7"));
        EXPECT_EQ(record.m_blackRookSquares[2], SquareOf("b8"));
        EXPECT_FALSE(HasBlackKingFlightWithQueenOn(p.Root(), SquareOf("a4")));
        EXPECT_TRUE(HasBlackKingFlightWithQueenOn(p.Root(), SquareOf("e8")));
    }
}
