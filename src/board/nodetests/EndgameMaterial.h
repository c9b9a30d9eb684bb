#pragma once
#include "board/node/Chessboard.h"
#include "board/nodetests/MaterialDrawTests.h"

// Material judgements shared by the endgame steps of the two move makers.
namespace endgame_material {

// The first square from `start` on holding the code; -1 without one.
inline int FirstSquareHolding(const TChessboard& b, TPieceCode code, int start = 0)
{
    for (int s = start; s < 64; ++s)
        if (b.m_squares[s] == code)
            return s;
    return -1;
}

// The colour of White's first bishop: the first tracked square while the
// tracking is valid, else the first white bishop on the board; -1 without one.
inline int FirstWhiteBishopColor(const TChessboard& b)
{
    if (b.m_nWhiteBishops == 0)
        return -1;
    if (b.m_bWhitePieceSquaresValid)
        return SquareColor(b.m_whiteBishopSquares[0]);
    int s = FirstSquareHolding(b, WHITE_BISHOP);
    return s < 0 ? -1 : SquareColor(s);
}

// White has at least one bishop and all of them on squares of one colour.
inline bool AreWhiteBishopsOfOneColor(const TChessboard& b)
{
    if (b.m_nWhiteBishops == 0)
        return false;
    if (b.m_nWhiteBishops == 1)
        return true;
    return !AreWhiteBishopsOnDifferentColors(b);
}

// The colour of the promotion square of a white pawn on `square`.
inline int PromotionSquareColor(int square)
{
    return SquareColor(MakeSquare(SquareFile(square), 7));
}

inline int WhiteOfficers(const TChessboard& b)
{
    return b.m_nWhiteQueens + b.m_nWhiteRooks + b.m_nWhiteBishops + b.m_nWhiteKnights;
}

inline int BlackOfficers(const TChessboard& b)
{
    return b.m_nBlackQueens + b.m_nBlackRooks + b.m_nBlackBishops + b.m_nBlackKnights;
}

inline int AllMen(const TChessboard& b)
{
    return WhiteOfficers(b) + BlackOfficers(b) + b.m_nWhitePawns + b.m_nBlackPawns;
}

inline bool IsCorner(int square)
{
    int f = SquareFile(square), r = SquareRank(square);
    return (f == 0 || f == 7) && (r == 0 || r == 7);
}

// The move of `node` captured: its parent held a man on the target square
// and the move is not a pass (an en-passant capture does not count).
inline bool DidMoveCapture(const TChessboard& node)
{
    const TMove& m = node.m_lastMove;
    return node.m_pParent && m.m_from != m.m_to && node.m_pParent->m_squares[m.m_to] != EMPTY;
}

} // namespace endgame_material
