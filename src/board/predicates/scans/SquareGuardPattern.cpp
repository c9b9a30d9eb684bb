// Whether a white piece next to the black king's squares can be backed up:
// the piece steps (or takes) onto a square beside the black king that no
// black piece but the king can reach, and another white piece guards it.

#include "board/predicates/scans/SquareGuardPattern.h"

#include "board/movegen/AttackerScan.h"
#include "board/node/BoardGeometry.h"
#include "board/movegen/BoardScratch.h"
#include "board/node/Chessboard.h"
#include "board/nodetests/HeuristicQueries.h"

namespace {

// A piece pinned against the white king may move only along the pin line.
bool KeepsPinLine(const TChessboard& b, int piece, int target)
{
    return !attacker_scan::IsPinnedFor<true>(b, piece, target);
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
        return SquareDistance(checker, king) <= 1 && geometry::IsOpenLineBetween(b.m_squares, checker, square) &&
               KeepsPinLine(b, square, checker) && IsBackedUpOn(b, square, checker);
    }
    for (int df = -1; df <= 1; ++df) {
        for (int dr = -1; dr <= 1; ++dr) {
            const int f = SquareFile(king) + df, r = SquareRank(king) + dr;
            if ((!df && !dr) || !OnBoard(f, r))
                continue;
            const int n = MakeSquare(f, r);
            // The piece beside the king already counts on its own square.
            if (n != square &&
                (IsWhitePiece(b.m_squares[n]) || !geometry::IsOpenLineBetween(b.m_squares, n, square)))
                continue;
            if (KeepsPinLine(b, square, n) && IsBackedUpOn(b, square, n))
                return true;
        }
    }
    return false;
}
