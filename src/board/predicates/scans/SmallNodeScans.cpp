// Small scans of one node for the orderings and position tests.

#include "board/predicates/scans/SmallNodeScans.h"

#include <algorithm>
#include <cstdlib>

#include "board/node/BoardGeometry.h"
#include "board/node/Chessboard.h"
#include "board/predicates/reach/KingLines.h"
#include "board/predicates/reach/WhiteMenTakingOnSquare.h"
#include "board/nodetests/FlightSquares.h"
#include "board/movegen/KingMoves.h"
#include "board/movegen/AttackTests.h"

using namespace geometry;

namespace {

bool IsValidSquare(int s) { return s >= 0 && s < 64; }

// Rays of a black man in the order left, right, down, up, then the
// diagonals (file step -1 first, rank step -1 then +1).
constexpr int kRayFile[8] = {-1, 1, 0, 0, -1, -1, 1, 1};
constexpr int kRayRank[8] = {0, 0, -1, 1, -1, 1, -1, 1};
constexpr int kJumpFile[8] = {-2, -2, -1, -1, 1, 1, 2, 2};
constexpr int kJumpRank[8] = {-1, 1, -2, 2, -2, 2, -1, 1};

// Visits the squares a black man on s attacks (pawn captures, knight jumps,
// slider rays that stop at a black man); `passes` says whether a white man
// lets the ray go on.  `hit` answers true to end the scan with true.
template <class Hit, class Passes>
bool ScanBlackAttacks(const TChessboard& b, int s, Hit&& hit, Passes&& passes)
{
    const TPieceCode man = b.m_squares[s];
    const int f = s & 7, r = s >> 3;
    if (man == BLACK_PAWN) {
        for (int df : {-1, 1})
            if (OnBoard(f + df, r - 1) && hit(f + df + 8 * (r - 1)))
                return true;
        return false;
    }
    if (man == BLACK_KNIGHT) {
        for (int i = 0; i < 8; ++i)
            if (OnBoard(f + kJumpFile[i], r + kJumpRank[i]) && hit(f + kJumpFile[i] + 8 * (r + kJumpRank[i])))
                return true;
        return false;
    }
    if (man != BLACK_ROOK && man != BLACK_BISHOP && man != BLACK_QUEEN)
        return false;
    for (int i = 0; i < 8; ++i) {
        const bool bDiagonal = i >= 4;
        if (!(man & (bDiagonal ? 0x04 : 0x08)))
            continue;
        for (int nf = f + kRayFile[i], nr = r + kRayRank[i]; OnBoard(nf, nr); nf += kRayFile[i], nr += kRayRank[i]) {
            const int t = nf + 8 * nr;
            const TPieceCode c = b.m_squares[t];
            if (IsBlackPiece(c))
                break;
            if (hit(t))
                return true;
            if (c && !passes(c))
                break;
        }
    }
    return false;
}

// Steps from (f, r) by (df, dr): true when a square with `near` holding is
// reached before an occupied square.
template <class Near>
bool WalkReaches(const TChessboard& b, int f, int r, int df, int dr, Near&& near)
{
    for (f += df, r += dr; OnBoard(f, r); f += df, r += dr) {
        if (near(f, r))
            return true;
        if (b.m_squares[f + 8 * r])
            return false;
    }
    return false;
}

} // namespace

bool HasQueenCoveredSquareNextTo(const TChessboard& b, int file, int rank)
{
    static constexpr int kOrder[8][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}};
    if (!b.m_nWhiteQueens)
        return false;
    // The queen is listed for a square only along a clear line to it: the
    // squares it cannot see are passed over before the scans of both sides.
    const int q = b.m_whiteQueenSquare;
    const bool bQueenStands = q < 64 && b.m_squares[q] == WHITE_QUEEN;
    for (const auto& d : kOrder) {
        const int f = file + d[0], r = rank + d[1];
        if (!OnBoard(f, r))
            continue;
        const int t = f + 8 * r;
        if (bQueenStands && (q == t || g_Direction[q][t] == DIR_NONE || !IsLineClear(b.m_squares, q, t)))
            continue;
        uint8_t black;
        if (b.FindBlackPieceReachingSquare(f, r, &black))
            continue;
        uint8_t list[32];
        const int n = GetWhitePiecesReachingSquare(b, f, r, list);
        if (n > 1 && b.m_nWhiteQueens && std::find(list, list + n, b.m_whiteQueenSquare) != list + n)
            return true;
    }
    return false;
}

bool IsSquareBackedByWhiteRook(const TChessboard& b, int file, int rank)
{
    // along: the coordinate on the line (rank for a file), across: the other.
    auto backed = [&](int across, int kAcross, int along, int kAlong, auto&& at) {
        if (std::abs(across - kAcross) > 1 || along == kAlong)
            return false;
        const int side = Sign(along - kAlong), o = kAlong + side;
        for (int x = along - side; (x - o) * side > 0; x -= side)
            if (at(across, x))
                return false;
        for (int x = along + side; x >= 0 && x < 8; x += side)
            if ((at(across, x) & 0x48) == 0x48 && IsWhitePiece(at(across, x)))
                return true;
        return false;
    };
    auto onFile = [&](int f, int r) { return b.m_squares[f + 8 * r]; };
    auto onRank = [&](int r, int f) { return b.m_squares[f + 8 * r]; };
    return backed(file, b.m_blackKingFile, rank, b.m_blackKingRank, onFile) ||
           backed(rank, b.m_blackKingRank, file, b.m_blackKingFile, onRank);
}

bool IsSquareNearWhiteKing(const TChessboard& b, int file, int rank)
{
    const int kf = b.m_whiteKingFile, kr = b.m_whiteKingRank;
    const int fd = std::abs(file - kf), rd = std::abs(rank - kr);
    const TPieceCode man = b.m_squares[file + 8 * rank];
    if (man == BLACK_KNIGHT)
        return std::max(fd, rd) <= 3 && !(fd > 2 && rd > 2);
    if (man == BLACK_KING)
        return std::max(fd, rd) == 2;
    if (man == BLACK_ROOK || man == BLACK_QUEEN) {
        if (fd > 1 && rd <= 1 && WalkReaches(b, file, rank, Sign(kf - file), 0, [&](int f, int) { return std::abs(f - kf) <= 1; }))
            return true;
        if (fd <= 1 && (rd <= 1 || WalkReaches(b, file, rank, 0, Sign(kr - rank), [&](int, int r) { return std::abs(r - kr) <= 1; })))
            return true;
        if (man == BLACK_ROOK)
            return false;
    }
    if (man == BLACK_BISHOP || man == BLACK_QUEEN) {
        if (fd == 0)
            return rd < 3;
        if (rd == 0)
            return fd < 3;
        return WalkReaches(b, file, rank, Sign(kf - file), Sign(kr - rank),
                           [&](int f, int r) { return std::abs(f - kf) <= 1 && std::abs(r - kr) <= 1; });
    }
    return rank >= kr && rank <= kr + 2 && fd < 3;
}

bool IsPointInsideRectangle(int x, int y, int x1, int y1, int x2, int y2)
{
    return x > std::min(x1, x2) && x < std::max(x1, x2) && y > std::min(y1, y2) && y < std::max(y1, y2);
}

bool IsLastMoveReversal(const TChessboard& b)
{
    // The root's own last move is not part of the line.
    const TChessboard* g = b.m_pParent ? b.m_pParent->m_pParent : nullptr;
    if (!g || g->m_shPliesLeft >= b.m_shPliesAtRoot)
        return false;
    return g->m_lastMove.m_from == b.m_lastMove.m_to && g->m_lastMove.m_to == b.m_lastMove.m_from;
}

bool DoesLastMoveTouchRootBlackKingSquare(const TChessboard& b)
{
    const TChessboard* root = GetCastlingRootBoard(b);
    if (!root)
        return false;
    const int k = root->BlackKingSquare();
    return b.m_lastMove.m_from == k || b.m_lastMove.m_to == k;
}

bool CanWhiteUnmaskCheck(const TChessboard& b)
{
    const int bk = b.BlackKingSquare();
    auto masks = [&](int s) {
        const TPieceCode c = b.m_squares[s];
        const int d = g_Direction[bk][s];
        const bool bLeavesLine = c == WHITE_KNIGHT || (c == WHITE_BISHOP && d != DIR_NONE && !IsDiagonal(d)) ||
                                 (c == WHITE_ROOK && d != DIR_NONE && IsDiagonal(d));
        return bLeavesLine && IsSquareScreeningBlackKing(b, s);
    };
    if (b.m_bWhitePieceSquaresValid) {
        for (int i = 0; i < std::min<int>(2, b.m_nWhiteKnights); ++i)
            if (masks(b.m_whiteKnightSquares[i]))
                return true;
        for (int i = 0; i < std::min<int>(2, b.m_nWhiteBishops); ++i)
            if (masks(b.m_whiteBishopSquares[i]))
                return true;
        for (int i = 0; i < std::min<int>(2, b.m_nWhiteRooks); ++i)
            if (masks(b.m_whiteRookSquares[i]))
                return true;
        return false;
    }
    for (TPieceCode kind : {WHITE_KNIGHT, WHITE_BISHOP, WHITE_ROOK})
        for (int s = 0; s < 64; ++s)
            if (b.m_squares[s] == kind && masks(s))
                return true;
    return false;
}

bool IsSquareOnWhiteMajorLine(const TChessboard& b, int file, int rank)
{
    const int target = file + 8 * rank;
    auto onLine = [&](int s) {
        if (!IsValidSquare(s) || s == target || ((s & 7) != file && (s >> 3) != rank))
            return false;
        const int d = g_Direction[s][target];
        int between = 0;
        for (int x = s + kDirStep[d]; x != target; x += kDirStep[d])
            between += b.m_squares[x] != EMPTY;
        return between <= 1;
    };
    if (b.m_bWhitePieceSquaresValid) {
        for (int i = 0; i < std::min<int>(2, b.m_nWhiteRooks); ++i)
            if (onLine(b.m_whiteRookSquares[i]))
                return true;
        return b.m_nWhiteQueens && onLine(b.m_whiteQueenSquare);
    }
    for (int s = 0; s < 64; ++s)
        if ((b.m_squares[s] == WHITE_ROOK || b.m_squares[s] == WHITE_QUEEN) && onLine(s))
            return true;
    return false;
}

bool HasEstablishedBlackOfficer(const TChessboard& b)
{
    const int officers = b.m_nBlackQueens + b.m_nBlackRooks + b.m_nBlackBishops + b.m_nBlackKnights;
    if (officers != 1)
        return officers > 1;
    if (b.m_shPliesLeft == b.m_shPliesAtRoot)
        return true;
    // Black's last move: this node's with White to move, the parent's otherwise.
    const TChessboard* mover = b.IsWhiteToMove() ? (b.m_pParent ? &b : nullptr) : b.m_pParent;
    if (!mover)
        return true;
    return (mover->m_lastMove.m_flags & MOVE_PROMOTION_MASK) == 0;
}

uint8_t FindPinnedBlackPieceOnRank(const TChessboard& b, int square)
{
    if (!IsValidSquare(square))
        return 0;
    const int f = square & 7, r = square >> 3, step = Sign(b.m_blackKingFile - f);
    if (step == 0)
        return 0;
    for (int x = f + step; x >= 0 && x < 8; x += step) {
        const int s = x + 8 * r;
        const TPieceCode c = b.m_squares[s];
        if (!c)
            continue;
        if (!IsBlackPiece(c) || c == BLACK_KING)
            return 0;
        const int d = g_Direction[b.BlackKingSquare()][s];
        if (d == DIR_NONE || d == DIR_LEFT || d == DIR_RIGHT)
            return 0;
        return IsPinnedToBlackKing(b, x, r) ? static_cast<uint8_t>(s) : 0;
    }
    return 0;
}

bool CanBlackPieceHitWhitePieceNearKing(const TChessboard& b, int square)
{
    if (!IsValidSquare(square))
        return false;
    const int bk = b.BlackKingSquare();
    return ScanBlackAttacks(
        b, square, [&](int t) { return IsWhitePiece(b.m_squares[t]) && SquareDistance(t, bk) <= 2; }, [](TPieceCode) { return true; });
}

bool CanBlackPieceCaptureWhitePiece(const TChessboard& b, int square)
{
    if (!IsValidSquare(square))
        return false;
    auto target = [&](int t) {
        const TPieceCode c = b.m_squares[t];
        return IsWhitePiece(c) && c != WHITE_KING && c != WHITE_PAWN;
    };
    return ScanBlackAttacks(b, square, target, [](TPieceCode c) { return c == WHITE_KING || c == WHITE_PAWN; });
}

bool CanWhiteRecaptureLikeForLike(const TChessboard& b)
{
    const int t = b.m_lastMove.m_to;
    if (b.m_whiteKingChecker != NO_CHECK || !b.m_pParent || !IsValidSquare(t))
        return false;
    const TChessboard& parent = *b.m_pParent;
    const TPieceCode taken = parent.m_squares[t];
    if (!IsWhitePiece(taken) || !DoesPieceBearOnBlackKing(parent, t & 7, t >> 3))
        return false;
    uint8_t list[MAX_ATTACKERS * 2];
    // The capturer test lifts the white king for its look and puts it back:
    // the node comes back byte for byte.
    const int n = CanBlackPieceDefendSquareExt(const_cast<TChessboard&>(b), t & 7, t >> 3, list);
    for (int i = 0; i < n; ++i) {
        const int s = list[i] & 63;
        const TPieceCode x = b.m_squares[s];
        if (x == WHITE_PAWN && (s >> 3) == 6)
            return true;
        bool bLike;
        switch (taken) {
        case WHITE_PAWN: bLike = x == WHITE_PAWN || (x & KIND_BISHOP); break;
        case WHITE_BISHOP: bLike = (x & KIND_BISHOP) != 0; break;
        case WHITE_ROOK: bLike = (x & KIND_ROOK) != 0; break;
        case WHITE_QUEEN: bLike = x == WHITE_QUEEN; break;
        case WHITE_KNIGHT: bLike = x == WHITE_KNIGHT; break;
        default: bLike = false; break;
        }
        if (bLike)
            return true;
    }
    return false;
}
