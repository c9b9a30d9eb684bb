// Quiet White moves that threaten mate, and black pawns ready to promote:
// services of the White-move generation under heuristics.

#include "search/short/QuietMateThreats.h"

#include "board/BoardGeometry.h"
#include "board/BoardScratch.h"
#include "search/runtime/SearchContext.h"
#include "search/short/NodeTests.h"
#include "search/short/ShortSolvers.h"

namespace {

bool IsListed(const TMove* list, int n, const TMove& m)
{
    for (int i = 0; i < n; ++i)
        if (list[i] == m)
            return true;
    return false;
}

// Black may take the pawn that just made its double step en passant.
bool CanTakeEnPassant(TChessboard& child, const TMove& m)
{
    const int passed = m.m_to - 8;
    for (int beside : {m.m_to - 1, m.m_to + 1}) {
        if ((beside >> 3) != (m.m_to >> 3) || child.m_squares[beside] != BLACK_PAWN)
            continue;
        TChessboard& reply = board_scratch::CopyToChildSlot(child);
        TMove capture = MakeMove(static_cast<uint8_t>(beside), static_cast<uint8_t>(passed));
        if (reply.MakeBlackMove(capture, false) != BLACK_MOVE_REFUSED)
            return true;
    }
    return false;
}

} // namespace

uint8_t CollectQuietMateThreats(TChessboard& node, int square, uint8_t n, TMove* list)
{
    TMove moves[MOVE_LIST_SIZE];
    const int count = node.GenerateWhiteMovesFromSquare(square, moves);
    for (int i = 0; i < count; ++i) {
        const TMove m = moves[i];
        TChessboard& child = board_scratch::CopyToChildSlot(node);
        TMove made = m;
        if (!child.MakeWhiteMove(made) || child.m_blackKingChecker >= 0)
            continue;
        if (IsWhiteMoveSafeFromCapture(child, m) && IsMateInTwoAfterBlackPass(child) && !IsListed(list, n, m))
            list[n++] = m;
    }
    return n;
}

bool CanBlackCaptureOn(TChessboard& child, int q)
{
    const int bk = child.BlackKingSquare(), checker = child.m_blackKingChecker;
    if (geometry::IsAdjacent(q, bk)) {
        TChessboard lifted = child;
        lifted.m_squares[bk] = EMPTY;
        if (!lifted.IsSquareCoveredByWhite(q & 7, q >> 3))
            return true;
    }
    if (checker >= 0 && checker != q)
        return false; // only the king may take while another man checks
    uint8_t taker[2];
    if (child.FindBlackPieceReachingSquare(q & 7, q >> 3, taker))
        return true;
    const TMove& last = child.m_lastMove;
    const bool bDoubleStep = child.m_squares[q] == WHITE_PAWN && last.m_to == q && last.m_to - last.m_from == 16;
    return bDoubleStep && CanTakeEnPassant(child, last);
}

bool IsWhiteMoveSafeFromCapture(TChessboard& child, const TMove& m)
{
    return !CanBlackCaptureOn(child, m.m_to);
}

uint8_t CountBlackPawnsAbleToPromote(const TPieceCode* sq)
{
    uint8_t count = 0;
    for (int s = 8; s < 64; ++s) {
        if (sq[s] != BLACK_PAWN)
            continue;
        if (s >= 16)
            break;
        const int f = s & 7;
        const bool bStep = sq[s - 8] == EMPTY;
        const bool bTake = (f > 0 && (sq[s - 9] & COLOR_WHITE)) || (f < 7 && (sq[s - 7] & COLOR_WHITE));
        count += bStep || bTake;
    }
    return count;
}
