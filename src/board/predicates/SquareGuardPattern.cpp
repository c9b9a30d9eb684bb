// Whether a white piece next to the black king's squares can be backed up:
// the piece steps (or takes) onto a square beside the black king that no
// black piece but the king can reach, and another white piece guards it.

#include "board/BoardGeometry.h"
#include "board/BoardScratch.h"
#include "board/Chessboard.h"
#include "board/HeuristicQueries.h"

namespace {

bool OnOneLine(int a, int b)
{
    const int df = SquareFile(a) - SquareFile(b), dr = SquareRank(a) - SquareRank(b);
    return a != b && (df == 0 || dr == 0 || df == dr || df == -dr);
}

// The squares strictly between a and b (on one line) are empty.
bool IsPathEmpty(const TChessboard& b, int from, int to)
{
    const int df = (SquareFile(to) > SquareFile(from)) - (SquareFile(to) < SquareFile(from));
    const int dr = (SquareRank(to) > SquareRank(from)) - (SquareRank(to) < SquareRank(from));
    for (int s = from + df + 8 * dr; from != to && s != to; s += df + 8 * dr)
        if (b.m_squares[s] != EMPTY)
            return false;
    return true;
}

// A piece pinned against the white king may move only along the pin line.
bool KeepsPinLine(const TChessboard& b, int piece, int target)
{
    if (!b.IsPinnedToWhiteKing(SquareFile(piece), SquareRank(piece)))
        return true;
    const int king = b.WhiteKingSquare();
    return geometry::g_Direction[king][piece] == geometry::g_Direction[king][target];
}

// No black piece but the king reaches the square, and with the piece gone
// from its own square another white piece still guards it.
bool IsBackedUpOn(TChessboard& b, int piece, int target)
{
    const TPieceCode code = b.m_squares[piece];
    uint8_t found[2];
    {
        board_scratch::TLiftedMan lifted(b, piece);
        if (b.FindBlackPieceReachingSquare(SquareFile(target), SquareRank(target), found))
            return false;
    }
    uint8_t guards[MAX_ATTACKERS * 2];
    board_scratch::RemoveMan(b, piece);
    const uint8_t n = b.ListWhitePiecesAttackingSquareExt(SquareFile(target), SquareRank(target), guards);
    b.SetSquare(static_cast<uint8_t>(piece), code);
    return n > 0;
}

} // namespace

bool TestSquareGuardPattern(TChessboard& b, int square)
{
    const int king = b.BlackKingSquare();
    if (b.m_whiteKingChecker == DOUBLE_CHECK)
        return false;
    if (b.m_whiteKingChecker != NO_CHECK) {
        const int checker = b.m_whiteKingChecker;
        return SquareDistance(checker, king) <= 1 && OnOneLine(checker, square) && KeepsPinLine(b, square, checker) &&
               IsPathEmpty(b, checker, square) && IsBackedUpOn(b, square, checker);
    }
    for (int df = -1; df <= 1; ++df) {
        for (int dr = -1; dr <= 1; ++dr) {
            const int f = SquareFile(king) + df, r = SquareRank(king) + dr;
            if ((!df && !dr) || f < 0 || f > 7 || r < 0 || r > 7)
                continue;
            const int n = MakeSquare(f, r);
            // The piece beside the king already counts on its own square.
            if (n != square && (IsWhitePiece(b.m_squares[n]) || !OnOneLine(n, square)))
                continue;
            if (KeepsPinLine(b, square, n) && IsPathEmpty(b, n, square) && IsBackedUpOn(b, square, n))
                return true;
        }
    }
    return false;
}
