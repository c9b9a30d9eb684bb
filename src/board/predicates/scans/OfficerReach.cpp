#include "board/predicates/scans/OfficerReach.h"

#include <cstdint>
#include <cstdlib>

#include "board/movegen/AttackerScan.h"
#include "board/node/BoardGeometry.h"
#include "board/node/Chessboard.h"
#include "board/predicates/reach/ReachingLists.h"
#include "board/predicates/scans/PreselectionPredicates.h"
#include "board/movegen/AttackTests.h"

using namespace geometry;

namespace {

// A white knight, bishop, rook or queen (marked codes excluded).
bool IsWhiteOfficerCode(TPieceCode code)
{
    switch (code) {
    case WHITE_BISHOP:
    case WHITE_ROOK:
    case WHITE_QUEEN:
    case WHITE_KNIGHT: return true;
    default: return false;
    }
}

// Every square strictly between a and b is empty; equal squares have nothing
// between them.  a and b share a line.
bool IsLegEmpty(const TPieceCode* sq, int a, int b) { return a == b || IsLineClear(sq, a, b); }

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

bool CanWhiteOfficerTakeOnSquare(TChessboard& b, int file, int rank)
{
    if (!OnBoard(file, rank))
        return false;
    const int s = MakeSquare(file, rank);
    const TPieceCode code = b.m_squares[s];
    if (code == EMPTY) {
        uint8_t attacker[2];
        return FindWhiteOfficerAttackingSquare(b, file, rank, attacker);
    }
    if (!IsBlackPiece(code))
        return false;
    if (b.m_whiteKingChecker != NO_CHECK && b.m_whiteKingChecker != s)
        return false;
    uint8_t capturers[32];
    const int n = ListWhitePiecesReachingSquareExt(b, file, rank, capturers);
    for (int i = 0; i < n; ++i)
        if (IsWhiteOfficerCode(b.m_squares[capturers[i] & 0x3F]))
            return true;
    return false;
}

bool CanWhiteLinePieceClearPath(const TChessboard& node, int fromFile, int fromRank, int toFile, int toRank)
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
            bGivesWay = !IsSquareAttackedByBlackExceptKing(node, s & 7, s >> 3);
            if (bGivesWay && SquareDistance(s, bk) == 1) {
                uint8_t reach[MAX_ATTACKERS * 2 + 2];
                bGivesWay = GetWhitePiecesReachingSquare(node, s & 7, s >> 3, reach) > 0;
            }
        } else if (code == WHITE_KING) {
            bGivesWay = true;
        } else if (code != WHITE_PAWN) {
            bGivesWay = !IsPinnedOnLineToWhiteKing(node, s & 7, s >> 3);
        } else {
            const int f = s & 7, r = s >> 3, kf = wk & 7, kr = wk >> 3;
            const bool bSkipPin = (f == kf && r < 7 && node.m_squares[s + 8] == EMPTY) ||
                                  (std::abs(f - kf) == 1 && r == kr + 1 &&
                                   (f == 0 || f == 7 ||
                                    (OnBoard(f + (f - kf), r + 1) && IsBlackPiece(node.m_squares[f + (f - kf) + 8 * (r + 1)]))));
            bGivesWay = (bSkipPin || !IsPinnedToWhiteKing(node, f, r)) && CanPawnLeaveLine(node, s, d);
        }
        if (!bGivesWay)
            return false;
    }
    return true;
}

bool CanRookReachSquareInTwo(const TChessboard& b, int rook, int file, int rank, bool bOneMove)
{
    const int t = MakeSquare(file, rank);
    if (rook == t)
        return true;
    const int rookFile = SquareFile(rook), rookRank = SquareRank(rook);
    if ((rookFile == file || rookRank == rank) && CanWhiteLinePieceClearPath(b, rookFile, rookRank, file, rank))
        return true;
    if (bOneMove)
        return false;
    const TPieceCode* sq = b.m_squares;
    auto viaCorner = [&](int corner) {
        return IsLegEmpty(sq, rook, corner) && IsLegEmpty(sq, t, corner)
            && !IsSquareAttackedByBlack(b, SquareFile(corner), SquareRank(corner));
    };
    if (rank != rookRank && viaCorner(MakeSquare(rookFile, rank)))
        return true;
    return file != rookFile && viaCorner(MakeSquare(file, rookRank));
}

bool CanBishopReachSquareInTwo(const TChessboard& b, int bishop, int file, int rank, bool bOneMove)
{
    const int t = MakeSquare(file, rank);
    if (bishop == t)
        return true;
    const int bf = SquareFile(bishop), br = SquareRank(bishop);
    if (std::abs(bf - file) == std::abs(br - rank) && CanWhiteLinePieceClearPath(b, bf, br, file, rank))
        return true;
    if (bOneMove)
        return false;
    const TPieceCode* sq = b.m_squares;
    constexpr int kSteps[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
    for (const auto& step : kSteps) {
        for (int f = bf + step[0], r = br + step[1]; OnBoard(f, r); f += step[0], r += step[1]) {
            const int x = MakeSquare(f, r);
            const TPieceCode code = sq[x];
            if (IsWhitePiece(code))
                break;
            if (x != t && std::abs(f - file) == std::abs(r - rank) && IsLineClear(sq, x, t)
                && !IsSquareAttackedByBlack(b, f, r))
                return true;
            if (IsBlackPiece(code))
                break;
        }
    }
    return false;
}
