#include "search/heuristics/common/KingStepTowardBlackKing.h"

#include "board/node/BoardGeometry.h"
#include "board/movegen/BoardScratch.h"
#include "board/node/Chessboard.h"
#include "board/predicates/figures/MovesCoveringSquare.h"
#include "board/predicates/scans/PawnScans.h"
#include "search/heuristics/common/KingRoutes.h"
#include "search/heuristics/common/SquareGeometry.h"
#include "search/runtime/SearchContext.h"
#include "board/predicates/figures/GuardedFigurePatterns.h"
#include "board/movegen/AttackTests.h"

namespace {

// Each of the moves lets some white pawn on the seventh rank promote.
bool AreCoversStoppedByPromotions(TChessboard& b, const TMove* moves, uint8_t n)
{
    int pawns[8], nPawns = 0;
    for (int s = 48; s < 56; ++s)
        if (b.m_squares[s] == WHITE_PAWN)
            pawns[nPawns++] = s;
    if (nPawns == 0)
        return false;
    for (uint8_t i = 0; i < n; ++i) {
        bool bStopped = false;
        for (int k = 0; k < nPawns && !bStopped; ++k)
            bStopped = CanPawnStopPromotingPiece(b, moves[i], pawns[k]);
        if (!bStopped)
            return false;
    }
    return true;
}

// The walk over the admission map; with bRefined a square Black could newly
// cover stays open where every cover lets a pawn promote.
uint8_t FindRouteStep(TChessboard& b, bool bRefined)
{
    const int blackKing = b.BlackKingSquare(), whiteKing = b.WhiteKingSquare();
    const TSquareList64* closed = b.m_pContext ? &SolveStateOf(b).m_kingPathSquares : nullptr;
    uint8_t map[64];
    for (int s = 0; s < 64; ++s) {
        const TPieceCode code = b.m_squares[s];
        map[s] = 1;
        if (IsWhitePiece(code) && code != WHITE_KING) {
            map[s] = 0;
            continue;
        }
        if (s == blackKing)
            continue;
        if ((closed && closed->Holds(s)) ||
            (IsSquareAttackedByBlackExceptKing(b, SquareFile(s), SquareRank(s)) && CanPawnPromoteOnSquare(b, s) == 0)) {
            map[s] = 0;
            continue;
        }
        TMove covers[MOVE_LIST_SIZE];
        uint8_t n = ListAllBlackMovesToCoverSquare(b, SquareFile(s), SquareRank(s), covers);
        // A black king step beside the square keeps away from a white king
        // standing there.
        n = RemoveMovesNearSquare(covers, n, blackKing, s);
        if (n > 0 && !(bRefined && AreCoversStoppedByPromotions(b, covers, n)))
            map[s] = 0;
    }
    uint8_t route[64];
    const int8_t length = FindKingPath(b, whiteKing, blackKing, map, route);
    return length > 0 ? route[1] : 0xFF;
}

} // namespace

uint8_t FindWhiteKingStepTowardBlackKing(TChessboard& b) { return FindRouteStep(b, false); }

uint8_t TestBlackPiecesMobility(TChessboard& b)
{
    const uint8_t plain = FindWhiteKingStepTowardBlackKing(b);
    return plain < 64 ? plain : FindRouteStep(b, true);
}

bool CanPawnStopPromotingPiece(TChessboard& b, const TMove& m, int a)
{
    const int x = a + 8, from = m.m_from, o = m.m_to;
    if (x >= 64 || o == x || from == b.BlackKingSquare() || from == x || b.m_squares[x] != EMPTY)
        return false;
    const int xf = SquareFile(x), xr = SquareRank(x);
    {
        board_scratch::TLiftedMan pawn(b, a);
        if (!b.CanPieceReach(x, from))
            return false;
        // Another black man guarding the promotion square keeps it.
        uint8_t guards[64];
        const uint8_t n = TestPawnSupportNearSquare(b, xf, xr, guards);
        for (uint8_t i = 0; i < n; ++i)
            if ((guards[i] & 63) != from)
                return false;
        if (SquareDistance(b.BlackKingSquare(), x) == 1 && !IsSquareCoveredByWhite(b, xf, xr))
            return false;
    }
    // From its new square, with its old one empty, the mover must no
    // longer see the promotion square along a line it moves on.
    const int d = geometry::g_Direction[o][x];
    const bool bSeen = d != geometry::DIR_NONE && geometry::IsOpenLineBetween(b.m_squares, o, x, from);
    switch (b.m_squares[from]) {
    case BLACK_KNIGHT:
        return true;
    case BLACK_BISHOP:
        return !(bSeen && geometry::IsDiagonal(d));
    case BLACK_ROOK:
        return !(bSeen && !geometry::IsDiagonal(d));
    case BLACK_QUEEN:
        return !bSeen;
    default:
        return false;
    }
}
