#include "board/movegen/EnPassantTakers.h"

#include "board/node/Chessboard.h"
#include "board/movegen/PieceMoveGenerators.h"

uint8_t ListWhiteEnPassantTakers(TChessboard& b, int square, TEnPassantTest test, uint8_t* out)
{
    if (b.m_squares[square] != BLACK_PAWN || SquareRank(square) != 4 || !b.IsWhiteToMove() ||
        !IsLastMoveFromTo(b, square + 16, square))
        return 0;
    uint8_t n = 0;
    for (const int side : {-1, 1}) {
        const int f = SquareFile(square) + side;
        if (f < 0 || f > 7 || b.m_squares[square + side] != WHITE_PAWN)
            continue;
        const TMove capture = PackMove(static_cast<uint8_t>(square + side), static_cast<uint8_t>(square + 8));
        const bool bBarred = test == TEnPassantTest::Legal ? b.IsWhiteEnPassantIllegal(capture)
                                                            : b.DoesWhiteEnPassantExposeKing(capture);
        if (bBarred)
            continue;
        if (!out)
            return 1;
        out[n++] = static_cast<uint8_t>(square + side);
    }
    return n;
}
