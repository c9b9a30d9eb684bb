// Pattern tests of the guarded-figure block: whether Black's move was forced,
// how many white men bear on the black king's zone, and which black men
// defend a square (x-ray defenders behind another marked with 128).


#include "board/predicates/figures/GuardedFigurePatterns.h"

#include "board/node/BoardGeometry.h"
#include "board/node/Chessboard.h"
#include "board/nodetests/HeuristicQueries.h"
#include "board/predicates/reach/ReachingLists.h"
#include "board/movegen/AttackTests.h"

using namespace geometry;

namespace {

constexpr uint8_t X_RAY = 128;

bool IsEdge(int s)
{
    return (s & 7) == 0 || (s & 7) == 7 || (s >> 3) == 0 || (s >> 3) == 7;
}

// A black man on p may move to q as far as a pin to its king goes: it counts
// unless it stands on a line through the king where a pin is possible, q
// leaves that line, and it is pinned.
bool PinAllows(const TChessboard& b, int p, int q)
{
    const int bk = b.BlackKingSquare();
    const int d = g_Direction[bk][p];
    if (d == DIR_NONE)
        return true;
    if (IsEdge(p)) {
        const bool bFileEdge = (bk & 7) == 0 || (bk & 7) == 7, bRankEdge = (bk >> 3) == 0 || (bk >> 3) == 7;
        if (!((bFileEdge && (p & 7) == (bk & 7)) || (bRankEdge && (p >> 3) == (bk >> 3))))
            return true;
    }
    if (g_Direction[bk][q] == d)
        return true;
    return !IsPinnedToBlackKing(b, p & 7, p >> 3);
}

// The man from p can go to q, and that is not the move played.
bool IsOtherMove(const TChessboard& b, const TMove& given, int p, int q)
{
    return !(p == given.m_from && q == given.m_to) && PinAllows(b, p, q);
}

bool HasOtherKingMove(const TChessboard& b, const TMove& given)
{
    const int bk = b.BlackKingSquare();
    const TKingTargets& around = g_KingTargets[bk];
    for (int i = 0; i < around.m_nTargets; ++i) {
        const int t = around.m_targets[i];
        if (!IsBlackPiece(b.m_squares[t]) && !IsSquareAttackedByWhite(b, t & 7, t >> 3) && !(given.m_from == bk && given.m_to == t))
            return true;
    }
    return false;
}

bool HasOtherPawnMove(const TChessboard& b, const TMove& given)
{
    const TMove& last = b.m_lastMove;
    for (int p = 8; p < 64; ++p) {
        if (b.m_squares[p] != BLACK_PAWN)
            continue;
        if (b.m_squares[p - 8] == EMPTY && IsOtherMove(b, given, p, p - 8))
            return true;
        for (int df : {-1, 1}) {
            const int f = (p & 7) + df;
            if (f < 0 || f > 7)
                continue;
            const int q = p - 8 + df;
            if (IsWhitePiece(b.m_squares[q]) && IsOtherMove(b, given, p, q))
                return true;
            // En passant past the pawn whose double step was the last move,
            // the pin judged with that pawn gone.
            const int beside = p + df;
            if ((p >> 3) == 3 && b.m_squares[beside] == WHITE_PAWN && last.m_to == beside && last.m_from == beside - 16) {
                TChessboard vacated = b;
                vacated.m_squares[beside] = EMPTY;
                if (IsOtherMove(vacated, given, p, q))
                    return true;
            }
        }
    }
    return false;
}

// The first man from p along direction d, or -1.
int FirstManFrom(const TChessboard& b, int p, int d)
{
    int s = p;
    for (int n = g_RayLength[p][d]; n > 0; --n) {
        s += kDirStep[d];
        if (b.m_squares[s] != EMPTY)
            return s;
    }
    return -1;
}

bool HasOtherOfficerMove(const TChessboard& b, const TMove& given)
{
    for (int p = 0; p < 64; ++p) {
        const TPieceCode code = b.m_squares[p];
        if (!IsBlackPiece(code))
            continue;
        const int kind = PieceKind(code);
        if (kind == KIND_KNIGHT) {
            const TKnightTargets& jumps = g_KnightTargets[p];
            for (int i = 0; i < jumps.m_nTargets; ++i)
                if (!IsBlackPiece(b.m_squares[jumps.m_targets[i]]) && IsOtherMove(b, given, p, jumps.m_targets[i]))
                    return true;
            continue;
        }
        if (kind != KIND_ROOK && kind != KIND_BISHOP && kind != KIND_QUEEN)
            continue;
        for (int d = 0; d < DIR_COUNT; ++d) {
            if (!(SliderBit(d) & code))
                continue;
            const int t = FirstManFrom(b, p, d);
            if (t >= 0 && IsWhitePiece(b.m_squares[t]) && IsOtherMove(b, given, p, t))
                return true;
        }
    }
    return false;
}

// Black men behind `from` along d, lined up for the same capture: bishops
// and queens on a diagonal, rooks and queens on a line, up to the first other
// man; each written with X_RAY added unless pinned off the target.
int AddXRayDefenders(const TChessboard& b, int target, int from, int d, uint8_t* out, int n)
{
    int s = from;
    for (int k = g_RayLength[from][d]; k > 0; --k) {
        s += kDirStep[d];
        const TPieceCode code = b.m_squares[s];
        if (code == EMPTY)
            continue;
        if (!IsBlackPiece(code) || !(SliderBit(d) & code) || PieceKind(code) == KIND_KING)
            break;
        if (PinAllows(b, s, target))
            out[n++] = static_cast<uint8_t>(s + X_RAY);
    }
    return n;
}

} // namespace

bool WasBlackMoveForced(const TChessboard& node, const TMove& move)
{
    if (node.m_blackKingChecker != NO_CHECK || HasOtherKingMove(node, move) || HasOtherPawnMove(node, move))
        return false;
    if (node.m_nBlackKnights + node.m_nBlackBishops + node.m_nBlackRooks + node.m_nBlackQueens == 0)
        return true;
    return !HasOtherOfficerMove(node, move);
}

namespace {

// The white men that reach a square next to the black king, each counted
// once; pawns only when asked.
uint8_t CountWhiteMenReachingKingZone(TChessboard& node, bool bPawns)
{
    uint64_t seen = 0;
    const TKingTargets& around = g_KingTargets[node.BlackKingSquare()];
    for (int i = 0; i < around.m_nTargets; ++i) {
        const int t = around.m_targets[i];
        uint8_t list[64];
        const uint8_t n = ListWhitePiecesReachingSquareExt(node, t & 7, t >> 3, list);
        for (uint8_t k = 0; k < n; ++k)
            if (bPawns || node.m_squares[list[k] & 63] != WHITE_PAWN)
                seen |= uint64_t{1} << (list[k] & 63);
    }
    return static_cast<uint8_t>(geometry::CountBits(seen));
}

} // namespace

uint8_t CountWhitePiecesGuardingKingZone(TChessboard& node)
{
    return CountWhiteMenReachingKingZone(node, true);
}

uint8_t CountBlackKingFlightsByReach(TChessboard& node)
{
    return CountWhiteMenReachingKingZone(node, false);
}

uint8_t TestPawnSupportNearSquare(const TChessboard& node, int file, int rank, uint8_t* out)
{
    const int target = MakeSquare(file, rank);
    int n = 0;
    if (node.m_nBlackPawns && rank < 6) {
        for (int df : {-1, 1}) {
            if (file + df < 0 || file + df > 7)
                continue;
            const int p = MakeSquare(file + df, rank + 1);
            // A pawn that may not take shuts in the men behind it as well.
            if (node.m_squares[p] != BLACK_PAWN || !PinAllows(node, p, target))
                continue;
            out[n++] = static_cast<uint8_t>(p);
            if (node.m_nBlackBishops + node.m_nBlackQueens)
                n = AddXRayDefenders(node, target, p, g_Direction[target][p], out, n);
        }
    }
    if (node.m_nBlackKnights) {
        const TKnightTargets& jumps = g_KnightTargets[target];
        for (int i = 0; i < jumps.m_nTargets; ++i) {
            const int p = jumps.m_targets[i];
            if (node.m_squares[p] == BLACK_KNIGHT && PinAllows(node, p, target))
                out[n++] = static_cast<uint8_t>(p);
        }
    }
    for (int pass = 0; pass < 2; ++pass) {
        const bool bDiagonal = pass == 0;
        if (bDiagonal ? !(node.m_nBlackBishops + node.m_nBlackQueens) : !(node.m_nBlackRooks + node.m_nBlackQueens))
            continue;
        for (int d = 0; d < DIR_COUNT; ++d) {
            if (IsDiagonal(d) != bDiagonal)
                continue;
            const int s = FirstManFrom(node, target, d);
            if (s < 0 || !IsBlackPiece(node.m_squares[s]) || !(SliderBit(d) & node.m_squares[s]) || PieceKind(node.m_squares[s]) == KIND_KING)
                continue;
            if (PinAllows(node, s, target))
                out[n++] = static_cast<uint8_t>(s);
            n = AddXRayDefenders(node, target, s, d, out, n);
        }
    }
    return static_cast<uint8_t>(n);
}
