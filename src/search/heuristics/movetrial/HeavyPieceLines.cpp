// How many of White's heavy lines bear on the black king's neighbourhood,
// which the move trials weigh before they search a quiet move deeper.

#include "search/heuristics/movetrial/HeavyPieceLines.h"

#include <algorithm>
#include <cstdlib>

#include "board/node/Chessboard.h"

namespace {

// The squares strictly between a and b, which share a file or a rank, hold
// no man (a and b may be neighbours or equal).
bool IsStraightPathEmpty(const TChessboard& node, int fileA, int rankA, int fileB, int rankB)
{
    const int df = (fileB > fileA) - (fileB < fileA), dr = (rankB > rankA) - (rankB < rankA);
    if (df == 0 && dr == 0)
        return true;
    for (int f = fileA + df, r = rankA + dr; f != fileB || r != rankB; f += df, r += dr)
        if (node.m_squares[f + 8 * r] != EMPTY)
            return false;
    return true;
}

// A rook line of the man on (x, y) reaches the king's neighbourhood: along
// its file up to the rank short of the king's, else along its rank up to
// the file short of the king's.
bool DoesRookLineReachKing(const TChessboard& node, int x, int y, int e, int f)
{
    if (std::abs(x - e) <= 1) {
        if (std::abs(y - f) <= 2)
            return true;
        const int shortRank = f + (y > f ? 1 : -1);
        if (IsStraightPathEmpty(node, x, y, x, shortRank))
            return true;
    }
    if (std::abs(y - f) > 1)
        return false;
    if (std::abs(x - e) < 3)
        return true;
    const int shortFile = e + (x > e ? 1 : -1);
    return IsStraightPathEmpty(node, x, y, shortFile, y);
}

// A diagonal of the queen on (x, y) comes next to the king.
bool DoesQueenDiagonalReachKing(const TChessboard& node, int x, int y, int e, int f)
{
    const int dx = std::abs(x - e), dy = std::abs(y - f);
    if (std::max(dx, dy) <= 2)
        return true;
    if (std::abs(dx - dy) > 2 || dx == 0 || dy == 0)
        return false;
    const int sf = e > x ? 1 : -1, sr = f > y ? 1 : -1;
    for (int a = x + sf, b = y + sr; a >= 0 && a < 8 && b >= 0 && b < 8; a += sf, b += sr) {
        if (std::max(std::abs(a - e), std::abs(b - f)) <= 1)
            return true;
        if (node.m_squares[a + 8 * b] != EMPTY)
            return false;
    }
    return false;
}

} // namespace

uint8_t CountHeavyPieceLinesAtBlackKing(const TChessboard& node)
{
    if (node.m_nWhiteRooks == 0 && node.m_nWhiteQueens == 0)
        return 0;
    uint8_t rooks[64], queens[64];
    int nRooks = 0, nQueens = 0;
    if (node.m_bWhitePieceSquaresValid) {
        for (int i = 0; i < std::min<int>(node.m_nWhiteRooks, 2); ++i)
            rooks[nRooks++] = node.m_whiteRookSquares[i];
        if (node.m_nWhiteQueens)
            queens[nQueens++] = node.m_whiteQueenSquare;
    } else {
        for (int s = 0; s < 64; ++s) {
            if (node.m_squares[s] == WHITE_ROOK)
                rooks[nRooks++] = static_cast<uint8_t>(s);
            else if (node.m_squares[s] == WHITE_QUEEN)
                queens[nQueens++] = static_cast<uint8_t>(s);
        }
    }
    const int e = node.m_blackKingFile, f = node.m_blackKingRank;
    int count = 0;
    for (int i = 0; i < nRooks; ++i)
        count += DoesRookLineReachKing(node, rooks[i] & 7, rooks[i] >> 3, e, f);
    for (int i = 0; i < nQueens; ++i)
        count += DoesQueenDiagonalReachKing(node, queens[i] & 7, queens[i] >> 3, e, f) +
                 DoesRookLineReachKing(node, queens[i] & 7, queens[i] >> 3, e, f);
    return static_cast<uint8_t>(count);
}
