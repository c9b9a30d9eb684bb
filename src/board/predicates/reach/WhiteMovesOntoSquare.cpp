#include "board/predicates/reach/WhiteMovesOntoSquare.h"

#include "board/node/BoardGeometry.h"
#include "board/node/Chessboard.h"
#include "board/node/MoveWriting.h"
#include "board/movegen/MovesOntoSquareLists.h"

using namespace geometry;
using move_writing::Put;

namespace {

// The pawns, the en passant captures and the knights, which both forms list
// the same way but for the knights' source.
template <bool kTracked>
int ListPawnsAndKnights(const TChessboard& b, TMove* out, int t)
{
    const TPieceCode* sq = b.m_squares;
    const int tf = SquareFile(t), tr = SquareRank(t);
    int n = 0;
    if (tr >= 2 && b.m_nWhitePawns) {
        for (int from : {t - 9, t - 7}) {
            if ((from == t - 9 && tf == 0) || (from == t - 7 && tf == 7) || sq[from] != WHITE_PAWN)
                continue;
            if (tr == 7) {
                for (int kind : {KIND_QUEEN, KIND_KNIGHT, KIND_ROOK, KIND_BISHOP})
                    Put(out + n++, from, t, kind);
            } else {
                Put(out + n++, from, t);
            }
        }
    }
    const TMove& last = b.m_lastMove;
    if (tr == 4 && sq[t] == BLACK_PAWN && b.m_pParent && last.m_to == t && last.m_from == t + 16) {
        if (tf > 0 && sq[t - 1] == WHITE_PAWN)
            Put(out + n++, t - 1, t + 8);
        if (tf < 7 && sq[t + 1] == WHITE_PAWN)
            Put(out + n++, t + 1, t + 8);
    }
    if constexpr (kTracked) {
        for (int i = 0; i < b.m_nWhiteKnights && i < 2; ++i)
            if (IsKnightJump(b.m_whiteKnightSquares[i], t))
                Put(out + n++, b.m_whiteKnightSquares[i], t);
    } else if (b.m_nWhiteKnights) {
        const TKnightJumps& jumps = g_KnightJumps[t];
        for (int i = 0; i < jumps.m_nJumps; ++i)
            if (sq[t + jumps.m_offsets[i]] == WHITE_KNIGHT)
                Put(out + n++, t + jumps.m_offsets[i], t);
    }
    return n;
}

int ListKing(const TChessboard& b, TMove* out, int t)
{
    const int king = b.WhiteKingSquare();
    if (!IsAdjacent(king, t))
        return 0;
    Put(out, king, t);
    return 1;
}

} // namespace

uint8_t ListWhiteMovesOntoSquare(const TChessboard& node, TMove* out, int target)
{
    const TPieceCode* sq = node.m_squares;
    int n = ListPawnsAndKnights<false>(node, out, target);
    if (node.m_nWhiteBishops + node.m_nWhiteQueens) {
        for (int d : {DIR_UP_RIGHT, DIR_DOWN_RIGHT, DIR_DOWN_LEFT, DIR_UP_LEFT}) {
            const int p = FirstPieceOnRay(sq, target, d);
            if (p >= 0 && (sq[p] == WHITE_BISHOP || sq[p] == WHITE_QUEEN))
                Put(out + n++, p, target);
        }
    }
    if (node.m_nWhiteRooks + node.m_nWhiteQueens) {
        for (int d : {DIR_RIGHT, DIR_LEFT, DIR_UP, DIR_DOWN}) {
            const int p = FirstPieceOnRay(sq, target, d);
            if (p >= 0 && (sq[p] == WHITE_ROOK || sq[p] == WHITE_QUEEN))
                Put(out + n++, p, target);
        }
    }
    n += ListKing(node, out + n, target);
    return static_cast<uint8_t>(n);
}

uint8_t ListWhiteMovesOntoSquareTracked(const TChessboard& node, TMove* out, int target)
{
    const TPieceCode* sq = node.m_squares;
    int n = ListPawnsAndKnights<true>(node, out, target);
    if (node.m_nWhiteQueens && SlidesTo(sq, node.m_whiteQueenSquare, target, 0x0C))
        Put(out + n++, node.m_whiteQueenSquare, target);
    for (int i = 0; i < node.m_nWhiteRooks && i < 2; ++i)
        if (SlidesTo(sq, node.m_whiteRookSquares[i], target, SliderBit(DIR_UP)))
            Put(out + n++, node.m_whiteRookSquares[i], target);
    for (int i = 0; i < node.m_nWhiteBishops && i < 2; ++i)
        if (SlidesTo(sq, node.m_whiteBishopSquares[i], target, SliderBit(DIR_UP_RIGHT)))
            Put(out + n++, node.m_whiteBishopSquares[i], target);
    n += ListKing(node, out + n, target);
    return static_cast<uint8_t>(n);
}

uint8_t ListWhiteMovesOntoSquareByTracking(const TChessboard& node, TMove* out, int target)
{
    return node.m_bWhitePieceSquaresValid ? ListWhiteMovesOntoSquareTracked(node, out, target) : ListWhiteMovesOntoSquare(node, out, target);
}
