#include "board/predicates/figures/TrappedWhitePieces.h"

#include <cstdlib>

#include "board/movegen/AttackerScan.h"
#include "board/movegen/BoardScratch.h"
#include "board/node/Chessboard.h"
#include "board/nodetests/HeuristicQueries.h"
#include "board/predicates/reach/ReachingLists.h"
#include "board/predicates/reach/CapturePredicates.h"
#include "board/predicates/figures/FigureMobility.h"
#include "board/movegen/AttackTests.h"

namespace {

// A black pawn diagonally above q that may take on q, its pin respected.
bool HasUnpinnedBlackPawnAbove(const TChessboard& b, int q)
{
    const int f = SquareFile(q), r = SquareRank(q);
    if (r >= 6)
        return false;
    for (int df : {-1, 1}) {
        if (!OnBoard(f + df, r + 1))
            continue;
        const int p = MakeSquare(f + df, r + 1);
        if (b.m_squares[p] == BLACK_PAWN && !attacker_scan::IsPinnedFor<false>(b, p, q))
            return true;
    }
    return false;
}

// White takes the black pawn on q without losing the taker, or with more than
// one man to take again.
bool IsPawnCaptureAWayOut(TChessboard& b, int q)
{
    const int f = SquareFile(q), r = SquareRank(q);
    const int king = b.BlackKingSquare();
    bool bSafe = SquareDistance(king, q) != 1 || IsAttackedWithSquareVacated(b, f, r, king);
    const int8_t checker = b.m_blackKingChecker;
    if (bSafe && !(checker != NO_CHECK && checker != q)) {
        uint8_t found;
        bSafe = !b.FindBlackPieceReachingSquare(f, r, &found);
    }
    if (bSafe)
        return true;
    uint8_t reachers[64];
    return ListWhitePiecesReachingSquareExt(b, f, r, reachers) > 1;
}

// A way out onto the white king's square does not count when the king stands
// on the first rank under a black pawn that Black guards and no white man can
// take.
bool IsKingSquareClosed(TChessboard& b, int q)
{
    if (b.m_squares[q] != WHITE_KING || SquareRank(q) != 0 || b.m_squares[q + 8] != BLACK_PAWN)
        return false;
    const int f = SquareFile(q + 8), r = SquareRank(q + 8);
    if (!IsSquareAttackedByBlackExceptKing(b, f, r))
        return false;
    // The king under the pawn is not asked: Black guards the pawn, so the
    // king cannot take it.
    uint8_t reachers[64];
    return ListWhitePiecesReachingSquareForOrdering(b, f, r, reachers) == 0;
}

enum class TStep { Closed, WayOut, Continue };

// What a square q of the walk does to it: a black pawn, a black minor piece or
// a square a black pawn can take on closes the walk, offers a way out, or lets
// it go on.
TStep JudgeSquare(TChessboard& b, int q)
{
    const TPieceCode code = b.m_squares[q];
    if (code == BLACK_PAWN) {
        if (HasUnpinnedBlackPawnAbove(b, q))
            return TStep::Closed;
        return IsPawnCaptureAWayOut(b, q) ? TStep::WayOut : TStep::Closed;
    }
    if (code == BLACK_BISHOP || code == BLACK_KNIGHT)
        return b.m_nBlackPawns > 0 && HasUnpinnedBlackPawnAbove(b, q) ? TStep::Closed : TStep::WayOut;
    const int f = SquareFile(q), r = SquareRank(q);
    if (r >= 6 || b.m_nBlackPawns == 0 || !HasUnpinnedBlackPawnAbove(b, q))
        return TStep::WayOut;
    const bool bLeft = OnBoard(f - 1, r + 1) && b.m_squares[MakeSquare(f - 1, r + 1)] == BLACK_PAWN;
    const bool bRight = OnBoard(f + 1, r + 1) && b.m_squares[MakeSquare(f + 1, r + 1)] == BLACK_PAWN;
    if (bLeft && bRight && f != 0 && f != 7)
        return TStep::Continue;
    for (int df : {-1, 1})
        if (OnBoard(f + df, r + 1) && b.m_squares[MakeSquare(f + df, r + 1)] == BLACK_PAWN &&
            IsBlackProtectedSquareSafeFromCapture(b, f + df, r + 1))
            return TStep::Continue;
    return TStep::WayOut;
}

// The walk of one rook direction: true when it offers a way out.
bool HasWayOut(TChessboard& b, int square, int df, int dr, bool bShutInOnly)
{
    for (int f = SquareFile(square) + df, r = SquareRank(square) + dr; OnBoard(f, r); f += df, r += dr) {
        const int q = MakeSquare(f, r);
        TStep step;
        if (bShutInOnly) {
            step = IsBlockedWhitePawn(b, q) ? TStep::Closed : JudgeSquare(b, q);
        } else if (IsSquareBarredByPawns(b, q)) {
            if (b.m_squares[q] != EMPTY)
                return false;
            // Past an empty barred square.
            step = TStep::Closed;
            for (int g = f + df, s = r + dr; OnBoard(g, s); g += df, s += dr) {
                const int t = MakeSquare(g, s);
                const bool bBarred = IsSquareBarredByPawns(b, t);
                if (bBarred && b.m_squares[t] == EMPTY)
                    continue;
                const bool bStuckWhite = IsWhitePiece(b.m_squares[t]) && !IsPawnOrKingMoveSafe(b, g, s);
                if (b.m_squares[t] != EMPTY && (bBarred || bStuckWhite))
                    return false;
                return !IsKingSquareClosed(b, t);
            }
            return false;
        } else {
            step = JudgeSquare(b, q);
        }
        if (step == TStep::Closed)
            return false;
        if (step == TStep::WayOut)
            return !IsKingSquareClosed(b, q);
    }
    return false;
}

bool IsRookWalkClosed(TChessboard& b, int square, bool bShutInOnly)
{
    static constexpr int kDirections[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    for (const auto& d : kDirections)
        if (HasWayOut(b, square, d[0], d[1], bShutInOnly))
            return false;
    return true;
}

bool IsInterior(int f, int r) { return f >= 1 && f <= 6 && r >= 1 && r <= 6; }

bool BishopShutIn(TChessboard& b, int square, int depth)
{
    const int f = SquareFile(square), r = SquareRank(square);
    for (int df : {-1, 1})
        for (int dr : {-1, 1}) {
            const int nf = f + df, nr = r + dr;
            if (!OnBoard(nf, nr) || IsBlockedWhitePawn(b, MakeSquare(nf, nr)))
                continue;
            if (IsInterior(nf, nr))
                return false;
            const bool bFileEdge = nf == 0 || nf == 7, bRankEdge = nr == 0 || nr == 7;
            if (bFileEdge && bRankEdge)
                continue; // a corner: dead end
            // Reflected at the edge: the inner coordinate goes on, the other
            // comes back to the bishop's own.
            const int mf = bFileEdge ? f : nf + df, mr = bRankEdge ? r : nr + dr;
            if (!OnBoard(mf, mr) || IsBlockedWhitePawn(b, MakeSquare(mf, mr)))
                continue;
            if (IsInterior(mf, mr))
                return false;
            if (depth >= 8)
                continue;
            board_scratch::TSavedNode saved(b);
            const int n = MakeSquare(nf, nr);
            b.m_squares[n] = b.m_squares[square];
            b.m_squares[square] = EMPTY;
            if (!BishopShutIn(b, n, depth + 1))
                return false;
        }
    return true;
}

} // namespace

bool IsBlockedWhitePawn(const TChessboard& b, int square)
{
    if (b.m_squares[square] != WHITE_PAWN || SquareRank(square) >= 7 || !IsBlackPiece(b.m_squares[square + 8]))
        return false;
    const int f = SquareFile(square), r = SquareRank(square);
    for (int df : {-1, 1})
        if (OnBoard(f + df, r + 1) && IsBlackPiece(b.m_squares[MakeSquare(f + df, r + 1)]))
            return false;
    return true;
}

bool IsSquareBarredByPawns(const TChessboard& b, int square)
{
    if (IsBlockedWhitePawn(b, square))
        return true;
    const TPieceCode code = b.m_squares[square];
    if (IsBlackPiece(code) && code != BLACK_PAWN && code != BLACK_KING)
        return false;
    return HasUnpinnedBlackPawnAbove(b, square);
}

namespace {

// Every knight jump from the square that stays on the board lands on a
// square passing the test.
template <class F>
bool AllKnightJumps(int square, F&& closed)
{
    static constexpr int kJumps[8][2] = {{-1, -2}, {1, -2}, {-2, -1}, {2, -1}, {-2, 1}, {2, 1}, {-1, 2}, {1, 2}};
    const int f = SquareFile(square), r = SquareRank(square);
    for (const auto& j : kJumps)
        if (OnBoard(f + j[0], r + j[1]) && !closed(MakeSquare(f + j[0], r + j[1])))
            return false;
    return true;
}

} // namespace

bool IsWhiteKnightTrapped(TChessboard& b, int square)
{
    return AllKnightJumps(square, [&](int q) { return IsSquareBarredByPawns(b, q); });
}

bool IsWhiteRookTrapped(TChessboard& b, int square)
{
    return IsRookWalkClosed(b, square, false);
}

bool IsWhiteRookShutIn(TChessboard& b, int square)
{
    return IsRookWalkClosed(b, square, true);
}

bool IsWhiteBishopShutIn(TChessboard& b, int square)
{
    return BishopShutIn(b, square, 0);
}

uint8_t CountShutInWhitePieces(TChessboard& b)
{
    uint8_t n = 0;
    for (int s = 0; s < 64; ++s) {
        switch (b.m_squares[s]) {
        case WHITE_BISHOP: n += IsWhiteBishopShutIn(b, s) ? 1 : 0; break;
        case WHITE_ROOK: n += IsWhiteRookShutIn(b, s) ? 1 : 0; break;
        case WHITE_KNIGHT: n += AllKnightJumps(s, [&](int q) { return IsBlockedWhitePawn(b, q); }) ? 1 : 0; break;
        default: break;
        }
    }
    return n;
}
