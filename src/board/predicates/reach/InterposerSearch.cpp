#include "board/predicates/reach/InterposerSearch.h"

#include <algorithm>
#include <utility>

#include "board/node/BoardGeometry.h"
#include "board/node/Chessboard.h"
#include "board/movegen/AttackTests.h"

using namespace geometry;

namespace {

// The white man on s may go to t: it is not on a line with its king, the
// move stays on that line, or nothing pins it there.
bool MayInterposeFrom(const TChessboard& b, int s, int t)
{
    const int k = b.WhiteKingSquare();
    if (k < 0 || k > 63 || g_Direction[k][s] == DIR_NONE)
        return true;
    const int sf = SquareFile(s), sr = SquareRank(s);
    if ((sf - SquareFile(t)) * (sr - SquareRank(k)) == (sr - SquareRank(t)) * (sf - SquareFile(k)))
        return true;
    return !IsPinnedToWhiteKing(b, sf, sr);
}

bool IsInterposer(const TChessboard& b, int s, int t, int8_t* out)
{
    if (!MayInterposeFrom(b, s, t))
        return false;
    out[0] = static_cast<int8_t>(SquareFile(s));
    out[1] = static_cast<int8_t>(SquareRank(s));
    return true;
}

bool FindInterposingPawn(const TChessboard& b, int file, int rank, int8_t* out)
{
    if (rank < 2)
        return false;
    const int t = MakeSquare(file, rank), below = t - 8;
    if (b.m_squares[below] == WHITE_PAWN)
        return IsInterposer(b, below, t, out);
    return b.m_squares[below] == EMPTY && rank == 3 && b.m_squares[below - 8] == WHITE_PAWN &&
           IsInterposer(b, below - 8, t, out);
}

bool FindInterposingKnight(const TChessboard& b, int file, int rank, int8_t* out)
{
    if (!b.m_nWhiteKnights)
        return false;
    const int t = MakeSquare(file, rank);
    if (b.m_bWhitePieceSquaresValid) {
        for (int i = 0; i < std::min<int>(b.m_nWhiteKnights, 2); ++i) {
            const int s = b.m_whiteKnightSquares[i];
            if (IsKnightJump(s, t) && IsInterposer(b, s, t, out))
                return true;
        }
        return false;
    }
    for (const int offset : {-17, -15, -10, -6, 6, 10, 15, 17}) {
        const int s = t + offset;
        if (s >= 0 && s < 64 && IsKnightJump(s, t) && b.m_squares[s] == WHITE_KNIGHT && IsInterposer(b, s, t, out))
            return true;
    }
    return false;
}

bool FindInterposingLinePiece(const TChessboard& b, int file, int rank, int8_t* out)
{
    const int t = MakeSquare(file, rank);
    if (b.m_bWhitePieceSquaresValid) {
        auto tries = [&](int s, uint8_t bits) { return SlidesTo(b.m_squares, s, t, bits) && IsInterposer(b, s, t, out); };
        if (b.m_nWhiteQueens && tries(b.m_whiteQueenSquare, 0x0C))
            return true;
        for (int i = 0; i < std::min<int>(b.m_nWhiteRooks, 2); ++i)
            if (tries(b.m_whiteRookSquares[i], 0x08))
                return true;
        for (int i = 0; i < std::min<int>(b.m_nWhiteBishops, 2); ++i)
            if (tries(b.m_whiteBishopSquares[i], 0x04))
                return true;
        return false;
    }
    auto first = [&](int df, int dr, TPieceCode a, TPieceCode c) {
        const int s = FirstPieceByStep(b.m_squares, file, rank, df, dr);
        return s >= 0 && (b.m_squares[s] == a || b.m_squares[s] == c) && IsInterposer(b, s, t, out);
    };
    if (b.m_nWhiteBishops + b.m_nWhiteQueens)
        for (const auto& [df, dr] : {std::pair{1, 1}, {1, -1}, {-1, 1}, {-1, -1}})
            if (first(df, dr, WHITE_BISHOP, WHITE_QUEEN))
                return true;
    if (b.m_nWhiteRooks + b.m_nWhiteQueens)
        for (const auto& [df, dr] : {std::pair{0, -1}, {0, 1}, {-1, 0}, {1, 0}})
            if (first(df, dr, WHITE_ROOK, WHITE_QUEEN))
                return true;
    return false;
}

} // namespace

uint8_t FindWhitePieceReachingEmptySquare(const TChessboard& b, int file, int rank, int8_t* out)
{
    if (file < 0 || file > 7 || rank < 0 || rank > 7)
        return 0;
    return FindInterposingPawn(b, file, rank, out) || FindInterposingKnight(b, file, rank, out) ||
                   FindInterposingLinePiece(b, file, rank, out)
               ? 1
               : 0;
}
