// Quiet White moves that threaten mate, and black pawns ready to promote:
// services of the White-move generation under heuristics.

#include "search/short/QuietMateThreats.h"

#include "board/movegen/BoardScratch.h"
#include "board/movegen/LegalReplies.h"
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

} // namespace

uint8_t CollectQuietMateThreats(TChessboard& node, int square, uint8_t n, TMove* list)
{
    TMove moves[MOVE_LIST_SIZE];
    const int count = node.GenerateWhiteMovesFromSquare(square, moves);
    for (TLegalWhiteMoves walk(node, moves, count); walk.Next();) {
        const TMove m = moves[walk.Index()];
        TChessboard& child = walk.Child();
        if (child.m_blackKingChecker >= 0)
            continue;
        if (IsWhiteMoveSafeFromCapture(child, m) && IsMateInTwoAfterBlackPass(child) && !IsListed(list, n, m))
            list[n++] = m;
    }
    return n;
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
