#include "search/heuristics/replyordering/PinGrading.h"

#include "board/node/BoardGeometry.h"
#include "board/node/BoardTables.h"
#include "board/node/Chessboard.h"
#include "board/predicates/figures/MovesCoveringSquare.h"

namespace pin_grading {
namespace {

bool IsBlackAt(const TChessboard& b, int file, int rank, int except)
{
    if (file < 0 || file > 7 || rank < 0)
        return false;
    const int s = file + 8 * rank;
    return s != except && IsBlackPiece(b.m_squares[s]);
}

template <bool kPawnsCount>
uint8_t Grade(const TChessboard& b)
{
    const int m = b.m_lastMove.m_to;
    const int k = b.WhiteKingSquare();
    const int dir = geometry::g_Direction[m][k];
    if (dir == geometry::DIR_NONE)
        return 0;
    const uint8_t slider = geometry::SliderBit(dir);
    const TPieceCode p = b.m_squares[m];
    if (!IsBlackPiece(p) || !(p & slider))
        return 0;
    const int q = geometry::FirstPieceOnRay(b.m_squares, m, dir);
    if (q < 0 || q == k)
        return 0;
    const TPieceCode held = b.m_squares[q];
    if (!IsWhitePiece(held) || (held & slider))
        return 0;
    if (!geometry::IsLineClear(b.m_squares, q, k))
        return 0;
    if ((held & KIND_MASK) == KIND_PAWN) {
        if (!kPawnsCount)
            return 0;
        const int f = SquareFile(q), r = SquareRank(q);
        const bool blackBelowBeside = IsBlackAt(b, f - 1, r - 1, -1) || IsBlackAt(b, f + 1, r - 1, -1);
        if (SquareFile(m) == f) {
            if (!blackBelowBeside)
                return 0;
        } else if (r > 0 && b.m_squares[q - 8] == EMPTY) {
            // goes on
        } else if (SquareRank(m) == r) {
            if (!blackBelowBeside)
                return 0;
        } else if (!IsBlackAt(b, f - 1, r - 1, m) && !IsBlackAt(b, f + 1, r - 1, m)) {
            return 0;
        }
    }
    if (IsSquareDefendedByWhitePiece(b, q))
        return 1;
    const int d = SquareDistance(q, k);
    uint8_t list[MAX_ATTACKERS + 2];
    const int n = b.CollectBlackPiecesCoveringSquare(q & 7, q >> 3, list);
    if (d <= 1 && n <= 1)
        return 1;
    if (d == 2 && n == 1)
        return CanWhiteCoverSquareInOneMove(const_cast<TChessboard&>(b), q & 7, q >> 3) ? 1 : 2;
    // Farther from its king or attacked more often, the pinned man is held
    // when another white man, free of pins, can move to cover its square.
    return CanWhiteMoveAttackSquare(const_cast<TChessboard&>(b), q & 7, q >> 3) ? 1 : 2;
}

bool SlidesOnto(const TChessboard& b, int from, int square, uint8_t slider)
{
    return from != square && geometry::SlidesTo(b.m_squares, from, square, slider);
}

} // namespace

uint8_t GradeReplyPin(const TChessboard& b)
{
    return Grade<true>(b);
}
uint8_t GradeReplyPinA(const TChessboard& b)
{
    return Grade<false>(b);
}

bool IsSquareDefendedByWhitePiece(const TChessboard& b, int square)
{
    const int f = SquareFile(square), r = SquareRank(square);
    if (r >= 2 && ((f > 0 && b.m_squares[square - 9] == WHITE_PAWN) || (f < 7 && b.m_squares[square - 7] == WHITE_PAWN)))
        return true;
    if (b.m_nWhiteKnights) {
        const geometry::TKnightJumps& jumps = g_KnightJumps[square];
        for (int i = 0; i < jumps.m_nJumps; ++i)
            if (b.m_squares[square + jumps.m_offsets[i]] == WHITE_KNIGHT)
                return true;
    }
    if (b.m_bWhitePieceSquaresValid) {
        if (b.m_nWhiteQueens && SlidesOnto(b, b.m_whiteQueenSquare, square, KIND_QUEEN))
            return true;
        for (int i = 0; i < (b.m_nWhiteRooks == 2 ? 2 : b.m_nWhiteRooks ? 1 : 0); ++i)
            if (SlidesOnto(b, b.m_whiteRookSquares[i], square, KIND_ROOK))
                return true;
        for (int i = 0; i < (b.m_nWhiteBishops == 2 ? 2 : b.m_nWhiteBishops ? 1 : 0); ++i)
            if (SlidesOnto(b, b.m_whiteBishopSquares[i], square, KIND_BISHOP))
                return true;
        return false;
    }
    for (int d = 0; d < geometry::DIR_COUNT; ++d) {
        const uint8_t slider = geometry::SliderBit(d);
        const bool any = slider == KIND_BISHOP ? b.m_nWhiteBishops + b.m_nWhiteQueens > 0 : b.m_nWhiteRooks + b.m_nWhiteQueens > 0;
        if (!any)
            continue;
        const int s = geometry::FirstPieceOnRay(b.m_squares, square, d);
        if (s >= 0 && IsWhitePiece(b.m_squares[s]) && (b.m_squares[s] & slider))
            return true;
    }
    return false;
}

} // namespace pin_grading
