// Whether a man can step off a line through its square: pins decide, and a
// king must not step onto a covered square.

#include "board/movegen/LineLeaving.h"

#include "board/movegen/AttackerScan.h"
#include "board/movegen/PinAwareMobility.h"
#include "board/node/Chessboard.h"
#include "board/movegen/AttackTests.h"

namespace {

// The white man on (file, rank) has a legal move that leaves the line of the
// direction through its square.  Used with White's king out of check: only
// pins decide, and the king must not step onto a covered square.
bool LeavesLine(TChessboard& b, int file, int rank, int df, int dr)
{
    const int s = file + 8 * rank;
    const TPieceCode code = b.m_squares[s];
    auto onLine = [&](int t) {
        int tf = (t & 7) - file, tr = (t >> 3) - rank;
        return tf * dr == tr * df;
    };
    TMove moves[40];
    const int n = b.GenerateWhiteMovesFromSquare(s, moves);
    if ((code & KIND_MASK) == KIND_KING) {
        TPieceCode saved = b.m_squares[s];
        b.m_squares[s] = EMPTY;
        bool found = false;
        for (int i = 0; i < n && !found; ++i) {
            int t = moves[i].m_to;
            if (SquareDistance(s, t) != 1 || onLine(t))
                continue;
            found = !IsSquareAttackedByBlack(b, t & 7, t >> 3);
        }
        b.m_squares[s] = saved;
        return found;
    }
    for (int i = 0; i < n; ++i) {
        const TMove& m = moves[i];
        if (onLine(m.m_to))
            continue;
        // An en-passant capture off the line leaves it as well as any other
        // capture does.
        bool enPassant = (code & KIND_MASK) == KIND_PAWN && ((m.m_from ^ m.m_to) & 7) && b.m_squares[m.m_to] == EMPTY;
        const bool legal = enPassant ? !b.IsWhiteEnPassantIllegal(m) : !attacker_scan::IsPinnedFor<true>(b, m.m_from, m.m_to);
        if (legal)
            return true;
    }
    return false;
}

} // namespace

bool CanBlackPieceLeaveLine(TChessboard& node, int file, int rank, int df, int dr)
{
    return HasBlackPieceMoveOffLine(node, file, rank, df, dr);
}

bool TestKnightOrPieceReach(TChessboard& node, int file, int rank, int df, int dr)
{
    // A knight's jump leaves every line: only its pin and its squares decide.
    if (node.m_squares[file + 8 * rank] == WHITE_KNIGHT)
        return HasWhiteKnightLegalMove(node, file, rank);
    return LeavesLine(node, file, rank, df, dr);
}
