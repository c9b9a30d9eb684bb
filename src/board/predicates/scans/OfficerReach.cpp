#include "board/predicates/scans/OfficerReach.h"

#include <cstdint>
#include <cstdlib>

#include "board/node/BoardGeometry.h"
#include "board/node/Chessboard.h"
#include "board/predicates/reach/ReachingLists.h"
#include "board/predicates/scans/PawnScans.h"
#include "board/predicates/scans/PreselectionPredicates.h"

using namespace geometry;

namespace {

bool OnBoard(int f, int r) { return f >= 0 && f < 8 && r >= 0 && r < 8; }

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

// t lies on the whole line through a in direction d (either way).
bool OnLineThrough(int a, int d, int t)
{
    const int e = g_Direction[a][t];
    return t == a || e == d || (e != DIR_NONE && kDirStep[e] == -kDirStep[d]);
}

// The white pawn on s has a legal push or capture that leaves the line.
bool CanWhitePawnLeaveLine(const TChessboard& b, int s, int a, int d)
{
    const int f = SquareFile(s), r = SquareRank(s);
    if (r >= 7)
        return false;
    auto leaves = [&](int t) { return !OnLineThrough(a, d, t) && IsPinFreeWhiteMove(b, s, t); };
    const int push = s + 8;
    if (b.m_squares[push] == EMPTY && leaves(push))
        return true;
    for (int df : {-1, 1}) {
        if (!OnBoard(f + df, r + 1))
            continue;
        const int t = push + df;
        const TPieceCode code = b.m_squares[t];
        if (IsBlackPiece(code) && code != BLACK_KING && leaves(t))
            return true;
    }
    return false;
}

// The man on s, standing on the line, can be moved off it (or taken off it
// by White) at once.
bool CanClearSquareOfLine(const TChessboard& b, int s, int a, int d)
{
    const TPieceCode code = b.m_squares[s];
    const int f = SquareFile(s), r = SquareRank(s);
    if (code == WHITE_PAWN)
        return CanWhitePawnLeaveLine(b, s, a, d);
    if (IsWhitePiece(code)) {
        const int king = b.WhiteKingSquare();
        return g_Direction[king][s] == DIR_NONE || !b.IsPinnedToWhiteKing(f, r);
    }
    if (code == BLACK_KING)
        return false;
    uint8_t defender[2];
    if (b.FindBlackPieceReachingSquare(f, r, defender))
        return false;
    return !IsAdjacent(s, b.BlackKingSquare()) || b.IsSquareAttackedByWhite(f, r);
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

bool IsLineOpenOrOpenable(const TChessboard& b, int a, int target)
{
    const int d = g_Direction[a][target];
    if (d == DIR_NONE)
        return false;
    int blockers = 0;
    for (int s = a + kDirStep[d]; s != target; s += kDirStep[d]) {
        const TPieceCode code = b.m_squares[s];
        if (code == EMPTY || code == WHITE_KING)
            continue;
        if (++blockers > 1 || !CanClearSquareOfLine(b, s, a, d))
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
    if ((rookFile == file || rookRank == rank) && IsLineOpenOrOpenable(b, rook, t))
        return true;
    if (bOneMove)
        return false;
    const TPieceCode* sq = b.m_squares;
    auto viaCorner = [&](int corner) {
        return IsLegEmpty(sq, rook, corner) && IsLegEmpty(sq, t, corner)
            && !b.IsSquareAttackedByBlack(SquareFile(corner), SquareRank(corner));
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
    if (std::abs(bf - file) == std::abs(br - rank) && IsLineOpenOrOpenable(b, bishop, t))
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
                && !b.IsSquareAttackedByBlack(f, r))
                return true;
            if (IsBlackPiece(code))
                break;
        }
    }
    return false;
}
