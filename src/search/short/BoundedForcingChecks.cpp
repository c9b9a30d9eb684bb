// The narrow search for a mate by forcing checks: only checks whose checking
// man Black cannot simply take, and Black never branched: either every reply
// allows a mate in one, or the single reply that does not is followed.

#include "search/short/BoundedForcingChecks.h"

#include <algorithm>

#include "board/node/BoardGeometry.h"
#include "board/movegen/BoardScratch.h"
#include "search/short/CheckChains.h"
#include "search/short/ShortSolverSupport.h"
#include "search/short/ShortSolvers.h"
#include "search/short/SingleEscape.h"
#include "board/movegen/AttackTests.h"

using namespace geometry;

namespace {

bool IsWhiteSliderFor(TPieceCode piece, int dir)
{
    return (piece & COLOR_WHITE) && (piece & SliderBit(dir));
}

// The man whose line to the black king the checking move m uncovers, or -1
// when m checks by itself.
int UncoveringPiece(const TChessboard& node, const TMove& m)
{
    const TPieceCode* sq = node.m_squares;
    const int a = m.m_from, b = m.m_to, bk = node.BlackKingSquare();
    if (sq[a] == WHITE_PAWN && (a & 7) != (b & 7) && sq[b] == EMPTY) {
        // The board's en passant line test lifts the two pawns in turn, on
        // a copy here (en passant checks are rare).
        TChessboard scratch = node;
        const uint8_t u = scratch.FindEnPassantDiscoveredChecker(m);
        return u < 64 ? u : -1;
    }
    const int d = g_Direction[bk][a];
    if (d == DIR_NONE || !IsLineClear(sq, bk, a))
        return -1;
    const int db = g_Direction[bk][b];
    if (db == d || (db != DIR_NONE && db == Opposite(d)) || b == bk)
        return -1; // the move stays on the line
    const int beyond = FirstPieceOnRay(sq, a, d);
    return beyond >= 0 && IsWhiteSliderFor(sq[beyond], d) ? beyond : -1;
}

} // namespace

bool CanTakeChecker(const TChessboard& node, const TMove& m)
{
    const int a = m.m_from, b = m.m_to, bk = node.BlackKingSquare();
    const int u = UncoveringPiece(node, m);
    if (u >= 0)
        return TestMoveWithSquareSwap(node, u & 7, u >> 3, m);
    // The mover is lifted with its count and tracked square, which the
    // white scans read.
    TChessboard lifted = node;
    board_scratch::RemoveMan(lifted, a);
    uint8_t taker[2];
    if (lifted.FindBlackPieceReachingSquare(b & 7, b >> 3, taker))
        return true;
    if (!IsAdjacent(b, bk))
        return false;
    // The king takes unless White guards b with the king off its square: a
    // man pinned to its own king guards it all the same, for the king may
    // not step into its attack.
    lifted.m_squares[bk] = EMPTY;
    return !IsSquareAttackedByWhite(lifted, b & 7, b >> 3);
}

bool TestMoveWithSquareSwap(const TChessboard& node, int file, int rank, const TMove& m)
{
    TChessboard swapped = node;
    TPieceCode* sq = swapped.m_squares;
    const int a = m.m_from, b = m.m_to;
    const TPieceCode mover = sq[a];
    const TPieceCode color = mover & (COLOR_WHITE | COLOR_BLACK);
    const uint8_t kind = m.m_flags & MOVE_PROMOTION_MASK;
    const bool bEnPassant = (mover & KIND_MASK) == KIND_PAWN && (a & 7) != (b & 7) && sq[b] == EMPTY;
    sq[a] = EMPTY;
    sq[b] = kind ? static_cast<TPieceCode>(color | kind) : mover;
    if ((mover & KIND_MASK) == KIND_KING && std::abs((a & 7) - (b & 7)) > 1) {
        const int rookFrom = (b & 7) == 2 ? b - 2 : b + 1, rookTo = (b & 7) == 2 ? b + 1 : b - 1;
        sq[rookTo] = sq[rookFrom];
        sq[rookFrom] = EMPTY;
    }
    if (bEnPassant)
        sq[(b & 7) + (a & ~7)] = EMPTY;
    return IsSquareAttackedByBlackExceptKing(swapped, file, rank);
}

uint8_t IsBlackMoveMateInOneTarget(TChessboard& node, TMove* pEscape)
{
    return FindSingleEscape(node, pEscape, [](TChessboard& child) { return FindMateInOne(child); });
}

namespace {

uint8_t RunForcingChecks(TChessboard& node, uint16_t depth)
{
    return RunCheckChain<TCheckFilter::Filtered>(node, depth, IsBlackMoveMateInOneTarget, [](TChessboard& reply, uint16_t d) {
        return FindMateByForcingChecksStep(reply, d) != 0;
    });
}

} // namespace

uint8_t FindMateByForcingChecksStep(TChessboard& node, uint16_t depth)
{
    if (FindMateInOne(node))
        return 1;
    const uint16_t d = std::min(node.m_shPliesLeft, depth);
    return d <= 1 ? 0 : RunForcingChecks(node, d);
}

uint8_t FindMateByForcingChecks(TChessboard& node)
{
    if (node.m_shPliesLeft <= 1 || !node.m_pContext)
        return 0;
    return RunForcingChecks(node, std::min<uint16_t>(node.m_shPliesLeft, 7));
}
