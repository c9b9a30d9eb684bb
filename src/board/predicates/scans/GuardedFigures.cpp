#include "board/predicates/scans/GuardedFigures.h"

#include "board/node/BoardGeometry.h"
#include "board/node/Chessboard.h"
#include "board/node/NodeStack.h"
#include "board/node/SpecialHeuristics.h"
#include "board/movegen/AttackTests.h"

using namespace geometry;

namespace {

// A black man pinned against its king that cannot move along the pin line:
// line movers of the line's kind are free, and so is a pawn pinned on its
// file with the square below empty.
bool IsBlackManPinnedForGood(const TChessboard& b, int s)
{
    const int d = g_Direction[b.BlackKingSquare()][s];
    if (d == DIR_NONE || !IsPinnedToBlackKing(b, s & 7, s >> 3))
        return false;
    const TPieceCode code = b.m_squares[s];
    if (code & SliderBit(d))
        return false;
    if (code == BLACK_PAWN && (d == DIR_UP || d == DIR_DOWN) && s >= 8 && b.m_squares[s - 8] == EMPTY)
        return false;
    return true;
}

// The neighbours a boxed-in figure must find held by black men or off the board.
bool IsBoxedIn(const TChessboard& b, int s)
{
    const TPieceCode code = b.m_squares[s];
    const int f = s & 7, r = s >> 3;
    if ((code & KIND_MASK) == KIND_KNIGHT) {
        const TKnightTargets& t = g_KnightTargets[s];
        for (int i = 0; i < t.m_nTargets; ++i)
            if (!(b.m_squares[t.m_targets[i]] & COLOR_BLACK))
                return false;
        return true;
    }
    for (int d = 0; d < DIR_COUNT; ++d) {
        if (!(code & SliderBit(d)))
            continue;
        const int nf = f + kDirFile[d], nr = r + kDirRank[d];
        if (OnBoard(nf, nr) && !(b.m_squares[nf + 8 * nr] & COLOR_BLACK))
            return false;
    }
    return true;
}

// The last move's target is a square the figure on s could step to.
bool IsUsableNeighbour(const TChessboard& b, int s, int target)
{
    if (SquareDistance(s, target) != 1)
        return false;
    const TPieceCode code = b.m_squares[s];
    const bool orthogonal = (s & 7) == (target & 7) || (s >> 3) == (target >> 3);
    switch (code & KIND_MASK) {
    case KIND_QUEEN: return true;
    case KIND_ROOK: return orthogonal;
    case KIND_BISHOP: return !orthogonal;
    default: return false;
    }
}

} // namespace

bool IsZugzwangTriangleMatch(const TChessboard& node, const TZugzwangTriangleRecord& record)
{
    if (node.m_nWhiteQueens != 1 || node.m_nBlackRooks < 1)
        return false;
    for (int s = 0; s < 64; ++s) {
        const TPieceCode r = record.m_referenceSquares[s], c = node.m_squares[s];
        if (r == c || c == BLACK_PAWN || (r == BLACK_PAWN && c != WHITE_QUEEN))
            continue;
        if (ListHolds(record.m_whiteQueenSquares, 4, s) && r + c == WHITE_QUEEN)
            continue;
        if (ListHolds(record.m_blackRookSquares, 3, s) && r + c == BLACK_ROOK)
            continue;
        return false;
    }
    return true;
}

bool DoesLastMoveCompleteFigureBlockade(TChessboard& node)
{
    if (!node.m_pContext)
        return false;
    const TGuardedFigureList& figures = node.m_pContext->Fields().m_guardedFigures;
    const int n = figures.m_nCount < 8 ? figures.m_nCount : 8;
    if (n == 0)
        return false;
    const int target = node.m_lastMove.m_to;
    bool usable = false;
    for (int i = 0; i < n && !usable; ++i)
        usable = figures.m_currentSquares[i] < 64 && IsUsableNeighbour(node, figures.m_currentSquares[i], target);
    if (!usable)
        return false;
    for (int i = 0; i < n; ++i) {
        const uint8_t now = node.TraceSquareFromRoot(figures.m_currentSquares[i]);
        node.m_dontLetFigureUnblockSquares[i] = now;
        if (now != figures.m_currentSquares[i])
            return false;
    }
    for (int i = 0; i < n; ++i)
        if (!IsBoxedIn(node, figures.m_currentSquares[i]))
            return false;
    return true;
}

bool IsSquareNextToGuardedFigure(const TChessboard& node, int square)
{
    if (!(node.m_specialHeuristics & SH_DONTLETFIGUREUNBLOCK))
        return false;
    for (uint8_t s : node.m_dontLetFigureUnblockSquares)
        if (s < 64 && SquareDistance(s, square) <= 1)
            return true;
    return false;
}

bool CanGuardedFigureMoveToward(const TChessboard& node, int figure, int other)
{
    const int F = node.m_dontLetFigureUnblockSquares[figure];
    if (F >= 64 || !node.m_pContext)
        return false;
    const TGuardedFigureList& figures = node.m_pContext->Fields().m_guardedFigures;
    const TPieceCode piece = node.m_squares[F];
    const int centre = figures.m_currentSquares[figure];
    const int targets[2] = {node.m_lastMove.m_from, figures.m_currentSquares[other]};
    const int nTargets = targets[0] == targets[1] || targets[0] == F || targets[1] == F ? 1 : 2;
    for (int i = 0; i < nTargets; ++i) {
        const int T = targets[i];
        if (T >= 64 || T == F)
            continue;
        if ((piece & KIND_MASK) == KIND_KNIGHT) {
            if (IsKnightJump(F, T) && !IsBlackManPinnedForGood(node, F))
                return true;
            continue;
        }
        const int d = g_Direction[F][T];
        if (d == DIR_NONE || !(piece & SliderBit(d)))
            continue;
        // Pinned along another line: it cannot go there.
        const int pin = g_Direction[node.BlackKingSquare()][F];
        if (pin != DIR_NONE && pin != d && pin != Opposite(d) && IsPinnedToBlackKing(node, F & 7, F >> 3))
            continue;
        int border = -1;
        for (int x = F + kDirStep[d], k = g_RayLength[F][d]; k > 0; x += kDirStep[d], --k) {
            const TPieceCode code = node.m_squares[x];
            if (code & COLOR_BLACK)
                break;
            if (!figures.m_bZoneMode)
                return true;
            const int distance = SquareDistance(x, centre);
            if (distance > 1)
                return true;
            if (distance == 1)
                border = x;
            if (code & COLOR_WHITE)
                break;
        }
        if (border >= 0 && CanGuardedFigureLeaveZone(node, centre, border, piece, kDirFile[d], kDirRank[d]))
            return true;
    }
    return false;
}

bool CanGuardedFigureLeaveZone(const TChessboard& node, int centre, int border, TPieceCode piece, int df, int dr)
{
    const int bf = border & 7, br = border >> 3;
    auto freeOf = [&](int f, int r) { return OnBoard(f, r) && !(node.m_squares[f + 8 * r] & COLOR_BLACK); };
    switch (piece & KIND_MASK) {
    case KIND_BISHOP: return freeOf(bf - df, br + dr) || freeOf(bf + df, br - dr);
    case KIND_ROOK:
        if (dr != 0)
            return freeOf(bf - 1, br) || freeOf(bf + 1, br);
        return freeOf(bf, br - 1) || freeOf(bf, br + 1);
    case KIND_QUEEN:
        for (int nf = -1; nf <= 1; ++nf)
            for (int nr = -1; nr <= 1; ++nr) {
                const int f = bf + nf, r = br + nr;
                if ((!nf && !nr) || !OnBoard(f, r))
                    continue;
                if (!(node.m_squares[f + 8 * r] & COLOR_BLACK)) {
                    if (SquareDistance(f + 8 * r, centre) > 1)
                        return true;
                } else if (freeOf(f + nf, r + nr)) {
                    return true;
                }
            }
        return false;
    default: return false;
    }
}
