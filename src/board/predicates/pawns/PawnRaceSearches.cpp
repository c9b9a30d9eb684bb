#include "board/predicates/pawns/PawnRaceSearches.h"

#include <cstdlib>

#include "board/movegen/AttackerScan.h"
#include "board/node/BoardGeometry.h"
#include "board/movegen/BoardScratch.h"
#include "board/node/Chessboard.h"
#include "board/node/SquareList.h"
#include "board/predicates/reach/ShiftServices.h"

namespace {

using namespace geometry;

bool OnBoard(int f, int r) { return f >= 0 && f < 8 && r >= 0 && r < 8; }

// The knight standing on n with the pawn on rank b, w files away, has it.
bool IsCaught(int w, int b, int r)
{
    switch (w) {
    case 0: return r >= b;
    case 1:
        switch (b) {
        case 4: return r == 3 || r == 4 || r == 7;
        case 5: return r == 4 || r == 5;
        case 6: return r == 5;
        default: return r >= b - 1 && r != b + 1;
        }
    case 2: return b == 6 ? r == 6 : r >= b;
    default: return false;
    }
}

bool CatchFrom(const TChessboard& node, int knight, int a, int b, int previous)
{
    const int pawn = a + 8 * b;
    const int distance = SquareDistance(knight, pawn);
    const TKnightJumps& jumps = g_KnightJumps[knight];
    for (int i = 0; i < jumps.m_nJumps; ++i) {
        const int n = knight + jumps.m_offsets[i];
        if (n == previous || IsBlackPiece(node.m_squares[n]) || SquareDistance(n, pawn) > distance)
            continue;
        if (node.IsSquareAttackedByWhite(n & 7, n >> 3)) {
            TChessboard lifted = node;
            board_scratch::RemoveMan(lifted, knight);
            if (!lifted.IsSquareAttackedByBlack(n & 7, n >> 3))
                continue;
        }
        if (IsCaught(std::abs(a - (n & 7)), b, n >> 3))
            return true;
        if (b != 7 && CanBlackKnightCatchWhitePawnStep(node, n, a, b + 1, knight))
            return true;
    }
    return false;
}

bool IsNextTo(int a, int b) { return SquareDistance(a, b) == 1; }

// A white pawn on s may make the move to t by the white pin rule.
bool MayWhitePawnMove(const TChessboard& node, int s, int t)
{
    return !attacker_scan::IsPinnedFor<true>(node, s, t);
}

// The white pawn on s, standing on the walked line in direction d, can get
// out of the way.
bool CanPawnLeaveLine(const TChessboard& node, int s, int d)
{
    const int f = s & 7, r = s >> 3;
    const auto push = [&] { return r < 7 && node.m_squares[s + 8] == EMPTY && MayWhitePawnMove(node, s, s + 8); };
    const auto capture = [&](int side) {
        const int cf = f + side;
        return r < 7 && cf >= 0 && cf < 8 && IsBlackPiece(node.m_squares[cf + 8 * (r + 1)]) &&
               MayWhitePawnMove(node, s, cf + 8 * (r + 1));
    };
    if (d == DIR_UP || d == DIR_DOWN)
        return capture(-1) || capture(1);
    if (IsDiagonal(d)) {
        if (push())
            return true;
        // The capture that leaves the diagonal: the other one.
        const int side = (d == DIR_UP_RIGHT || d == DIR_DOWN_LEFT) ? -1 : 1;
        return capture(side);
    }
    return push() || capture(-1) || capture(1);
}

} // namespace

bool CanBlackKnightCatchWhitePawn(const TChessboard& node, int knight, int file, int rank)
{
    if (knight < 0 || knight > 63 || !OnBoard(file, rank) || knight == file + 8 * rank)
        return false;
    return CatchFrom(node, knight, file, rank, -1);
}

bool CanBlackKnightCatchWhitePawnStep(const TChessboard& node, int knight, int file, int rank, int previous)
{
    if (knight < 0 || knight > 63 || !OnBoard(file, rank))
        return false;
    return CatchFrom(node, knight, file, rank, previous);
}

void SpreadBlackBishopDistances(TChessboard& node, int8_t* distances, TSquareList64& frontier, int bishop)
{
    const int wk = node.WhiteKingSquare();
    const int checker = node.m_whiteKingChecker;
    const auto isLost = [&](int t) {
        if (IsNextTo(t, wk)) {
            bool bFreeForKing;
            {
                board_scratch::TLiftedMan lifted(node, wk);
                bFreeForKing = !node.IsSquareAttackedByBlack(t & 7, t >> 3);
            }
            if (bFreeForKing)
                return true;
            board_scratch::TLiftedMan liftedBishop(node, bishop);
            if (!node.IsSquareAttackedByBlack(t & 7, t >> 3))
                return true;
        }
        if (checker == NO_CHECK || checker == t) {
            uint8_t reach[MAX_ATTACKERS * 2 + 2];
            const uint8_t n = ListWhitePiecesReachingSquareDeep(node, t & 7, t >> 3, reach);
            for (uint8_t i = 0; i < n; ++i)
                if (reach[i] < 64)
                    return true;
        }
        return false;
    };
    bool bQueued[64] = {};
    while (frontier.m_nCount > 0) {
        TSquareList64 next;
        for (int k = 0; k < frontier.m_nCount && k < 64; ++k) {
            const int s = frontier.m_squares[k];
            for (const int d : {int{DIR_DOWN_LEFT}, int{DIR_UP_LEFT}, int{DIR_DOWN_RIGHT}, int{DIR_UP_RIGHT}}) {
                for (int t = s, left = g_RayLength[s][d]; left > 0; --left) {
                    t += kDirStep[d];
                    const TPieceCode code = node.m_squares[t];
                    if (IsBlackPiece(code) && t != bishop)
                        break;
                    if (distances[t] < 0) {
                        distances[t] = static_cast<int8_t>(distances[s] + 1);
                        if (t != bishop && !bQueued[t] && !isLost(t) && next.m_nCount < 64) {
                            bQueued[t] = true;
                            next.m_squares[next.m_nCount++] = static_cast<uint8_t>(t);
                        }
                    }
                    if (code != EMPTY && code != WHITE_KING)
                        break;
                }
            }
        }
        frontier = next;
    }
}

bool CanWhiteLinePieceClearPath(TChessboard& node, int fromFile, int fromRank, int toFile, int toRank)
{
    if (!OnBoard(fromFile, fromRank) || !OnBoard(toFile, toRank))
        return false;
    const int from = fromFile + 8 * fromRank, to = toFile + 8 * toRank;
    const int d = g_Direction[from][to];
    if (d == DIR_NONE)
        return false;
    const int wk = node.WhiteKingSquare(), bk = node.BlackKingSquare();
    bool bObstacle = false;
    for (int s = from + kDirStep[d]; s != to; s += kDirStep[d]) {
        const TPieceCode code = node.m_squares[s];
        if (code == EMPTY)
            continue;
        if (bObstacle)
            return false;
        bObstacle = true;
        bool bGivesWay;
        if (IsBlackPiece(code)) {
            bGivesWay = !node.IsSquareAttackedByBlackExceptKing(s & 7, s >> 3);
            if (bGivesWay && IsNextTo(s, bk)) {
                uint8_t reach[MAX_ATTACKERS * 2 + 2];
                bGivesWay = node.GetWhitePiecesReachingSquare(s & 7, s >> 3, reach) > 0;
            }
        } else if (code == WHITE_KING) {
            bGivesWay = true;
        } else if (code != WHITE_PAWN) {
            bGivesWay = !node.IsPinnedOnLineToWhiteKing(s & 7, s >> 3);
        } else {
            const int f = s & 7, r = s >> 3, kf = wk & 7, kr = wk >> 3;
            const bool bSkipPin = (f == kf && r < 7 && node.m_squares[s + 8] == EMPTY) ||
                                  (std::abs(f - kf) == 1 && r == kr + 1 &&
                                   (f == 0 || f == 7 ||
                                    (OnBoard(f + (f - kf), r + 1) && IsBlackPiece(node.m_squares[f + (f - kf) + 8 * (r + 1)]))));
            bGivesWay = (bSkipPin || !node.IsPinnedToWhiteKing(f, r)) && CanPawnLeaveLine(node, s, d);
        }
        if (!bGivesWay)
            return false;
    }
    return true;
}

bool CanWhitePieceStopBlackPawn(TChessboard& node, int square)
{
    if (square < 0 || square > 63 || node.m_nWhiteQueens + node.m_nWhiteRooks + node.m_nWhiteBishops + node.m_nWhiteKnights == 0)
        return false;
    const int d = square & 7, n = square >> 3;
    for (int s = 0; s < 64; ++s) {
        const TPieceCode code = node.m_squares[s];
        if (!IsWhitePiece(code) || code == WHITE_KING || code == WHITE_PAWN)
            continue;
        for (int j = 0; j <= n; ++j) {
            const int q = d + 8 * (n - j);
            bool bStops = false;
            switch (code) {
            case WHITE_BISHOP: bStops = CanWhiteBishopReachSquareInMoves(node, s, q, j + 1); break;
            case WHITE_ROOK: bStops = CanWhiteRookReachSquareInMoves(node, s, q, j + 1); break;
            case WHITE_QUEEN:
                if (!node.IsSquareAttackedByBlack(q & 7, q >> 3))
                    bStops = s == q || j >= 1 ||
                             (g_Direction[s][q] != DIR_NONE && CanWhiteLinePieceClearPath(node, s & 7, s >> 3, q & 7, q >> 3));
                break;
            case WHITE_KNIGHT:
                bStops = s == q || IsKnightJump(s, q);
                if (!bStops && j >= 1) {
                    const TKnightJumps& jumps = g_KnightJumps[s];
                    for (int i = 0; i < jumps.m_nJumps && !bStops; ++i) {
                        const int t = s + jumps.m_offsets[i];
                        bStops = !IsWhitePiece(node.m_squares[t]) && !node.IsSquareAttackedByBlack(t & 7, t >> 3) &&
                                 IsKnightJump(t, q);
                    }
                }
                break;
            default: break;
            }
            if (bStops)
                return true;
        }
    }
    return false;
}

bool CanWhiteRookReachSquareInMoves(TChessboard& node, int from, int target, int moves)
{
    if (from == target)
        return true;
    const int qf = from & 7, qr = from >> 3, f = target & 7, r = target >> 3;
    if ((qf == f || qr == r) && CanWhiteLinePieceClearPath(node, qf, qr, f, r))
        return true;
    if (moves < 2)
        return false;
    // Two moves through a corner of the rectangle the two squares span; the
    // corner's own occupant is not looked at.
    for (const int corner : {MakeSquare(qf, r), MakeSquare(f, qr)}) {
        if (corner == from || corner == target)
            continue;
        if (IsLineClear(node.m_squares, from, corner) && IsLineClear(node.m_squares, target, corner) &&
            !node.IsSquareAttackedByBlack(corner & 7, corner >> 3))
            return true;
    }
    return false;
}

bool CanWhiteBishopReachSquareInMoves(TChessboard& node, int from, int target, int moves)
{
    if (from == target)
        return true;
    const int f = target & 7, r = target >> 3;
    if (g_Direction[from][target] != DIR_NONE && IsDiagonal(g_Direction[from][target]) &&
        CanWhiteLinePieceClearPath(node, from & 7, from >> 3, f, r))
        return true;
    if (moves < 2)
        return false;
    // Two moves: a square of one of the bishop's diagonals from which the
    // target lies open on a diagonal.
    static constexpr int kSteps[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
    for (const auto& step : kSteps) {
        for (int xf = (from & 7) + step[0], xr = (from >> 3) + step[1]; OnBoard(xf, xr); xf += step[0], xr += step[1]) {
            const int x = MakeSquare(xf, xr);
            if (IsWhitePiece(node.m_squares[x]))
                break;
            if (x != target && std::abs(xf - f) == std::abs(xr - r) && IsLineClear(node.m_squares, x, target) &&
                !node.IsSquareAttackedByBlack(xf, xr))
                return true;
            if (IsBlackPiece(node.m_squares[x]))
                break;
        }
    }
    return false;
}
