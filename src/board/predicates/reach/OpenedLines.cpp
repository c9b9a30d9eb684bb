#include "board/predicates/reach/OpenedLines.h"

#include "board/AttackerScan.h"
#include "board/BoardGeometry.h"
#include "board/Chessboard.h"

using namespace geometry;

uint8_t ListWhiteLinePiecesThroughSquare(const TChessboard& b, int square, uint8_t* pPieces, uint8_t* pReach)
{
    if (square < 0 || square >= 64 || b.m_squares[square] != EMPTY ||
        b.m_nWhiteQueens + b.m_nWhiteRooks + b.m_nWhiteBishops == 0)
        return 0;
    uint8_t n = 0;
    for (int d = 0; d < DIR_COUNT; ++d) {
        const int p = FirstPieceOnRay(b.m_squares, square, d);
        if (p < 0)
            continue;
        const TPieceCode code = b.m_squares[p];
        const TPieceCode need = static_cast<TPieceCode>(COLOR_WHITE | SliderBit(d));
        if ((code & need) != need || attacker_scan::IsPinnedFor<true>(b, p, square))
            continue;
        const int beyond = FirstPieceOnRay(b.m_squares, square, Opposite(d));
        pPieces[n] = static_cast<uint8_t>(p);
        pReach[n] = beyond < 0 ? NO_SQUARE : static_cast<uint8_t>(beyond);
        ++n;
    }
    return n;
}

uint8_t ListWhiteLinePiecesOpenedByLastMove(const TChessboard& b, uint8_t* pPieces, uint8_t* pReach)
{
    const TMove& last = b.m_lastMove;
    uint8_t n = ListWhiteLinePiecesThroughSquare(b, last.m_from, pPieces, pReach);
    const int t = last.m_to;
    const bool bEnPassant = t < 56 && b.m_squares[t] == BLACK_PAWN && SquareFile(t) != SquareFile(last.m_from) &&
                            b.m_pParent && b.m_pParent->m_squares[t] == EMPTY;
    if (bEnPassant)
        n = static_cast<uint8_t>(n + ListWhiteLinePiecesThroughSquare(b, t + 8, pPieces + n, pReach + n));
    return n;
}
