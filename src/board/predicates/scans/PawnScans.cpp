#include "board/predicates/scans/PawnScans.h"

#include <algorithm>
#include <cstdlib>

#include "board/node/BoardGeometry.h"
#include "board/movegen/BoardScratch.h"
#include "board/node/Chessboard.h"
#include "board/movegen/AttackTests.h"

using geometry::DIR_NONE;
using geometry::g_Direction;

namespace {

TPieceCode At(const TChessboard& b, int file, int rank) { return OnBoard(file, rank) ? b.m_squares[MakeSquare(file, rank)] : TPieceCode{EMPTY}; }

// The shared rule of both colours.  The edge shortcut: a man on the edge
// where the king's line leaves the board has nothing behind it to pin it.
template <bool kWhite>
bool IsPinFreeMove(const TChessboard& b, int p, int t)
{
    const int king = kWhite ? b.WhiteKingSquare() : b.BlackKingSquare();
    const int d = g_Direction[king][p];
    if (d == DIR_NONE)
        return true;
    const int df = (SquareFile(p) > SquareFile(king)) - (SquareFile(p) < SquareFile(king));
    const int dr = (SquareRank(p) > SquareRank(king)) - (SquareRank(p) < SquareRank(king));
    if (!OnBoard(SquareFile(p) + df, SquareRank(p) + dr))
        return true;
    if (t == king || g_Direction[king][t] == d)
        return true;
    return kWhite ? !IsPinnedToWhiteKing(b, SquareFile(p), SquareRank(p)) : !IsPinnedToBlackKing(b, SquareFile(p), SquareRank(p));
}

// The four ways a white pawn reaches the check square (f, r) of the black
// king, in their order: a capture from each side, a push, a double step.
bool CanPawnReachCheckSquare(const TChessboard& b, int f, int r, int side)
{
    const int X = MakeSquare(f, r);
    const TPieceCode target = b.m_squares[X];
    if (IsBlackPiece(target)) {
        // From the file on the king's side, then from the far side.
        for (int from : {f - side, f + side}) {
            if (OnBoard(from, r - 1) && At(b, from, r - 1) == WHITE_PAWN && IsPinFreeWhiteMove(b, MakeSquare(from, r - 1), X))
                return true;
        }
        return false;
    }
    if (target != EMPTY)
        return false;
    if (At(b, f, r - 1) == WHITE_PAWN && IsPinFreeWhiteMove(b, MakeSquare(f, r - 1), X))
        return true;
    return r == 3 && At(b, f, 2) == EMPTY && At(b, f, 1) == WHITE_PAWN && IsPinFreeWhiteMove(b, MakeSquare(f, 1), X);
}

} // namespace

bool IsPinFreeWhiteMove(const TChessboard& b, int p, int t) { return IsPinFreeMove<true>(b, p, t); }
bool IsPinFreeBlackMove(const TChessboard& b, int p, int t) { return IsPinFreeMove<false>(b, p, t); }

bool CanWhitePawnGiveCheck(const TChessboard& b)
{
    const int F = b.m_blackKingFile, R = b.m_blackKingRank;
    if (R <= 2)
        return false;
    // The squares (F - 1, R - 1) and (F + 1, R - 1); the capturing pawn
    // comes from the king's file first, then from the far side.
    if (F > 0 && CanPawnReachCheckSquare(b, F - 1, R - 1, -1))
        return true;
    return F < 7 && CanPawnReachCheckSquare(b, F + 1, R - 1, 1);
}

bool KeepsPromotionSquaresGuarded(TChessboard& b, int from, int to)
{
    for (int s = 0; s < 64; ++s) {
        if (b.m_squares[s] != BLACK_PAWN)
            continue;
        if (s > 15)
            return true;
        const int q = s - 8;
        if (s == to || b.m_squares[q] != EMPTY)
            continue;
        uint8_t guards[MAX_ATTACKERS * 2];
        if (b.ListWhitePiecesAbleToCapture(SquareFile(q), SquareRank(q), guards) != 1 || (guards[0] & 63) != from)
            continue;
        bool bGuarded;
        {
            // Rare enough to play the move on the node itself and put it back whole.
            board_scratch::TSavedNode saved(b);
            const TPieceCode mover = b.m_squares[from];
            board_scratch::RemoveMan(b, to);
            board_scratch::RemoveMan(b, from);
            b.SetSquare(static_cast<uint8_t>(to), mover);
            bGuarded = CanWhiteManTakeOn(b, SquareFile(q), SquareRank(q)) ||
                       IsSquareAttackedByWhite(b, b.m_blackKingFile, b.m_blackKingRank);
        }
        if (!bGuarded)
            return false;
    }
    return true;
}

bool TestBlackPromotionSquareSupport(const TChessboard& b, int s)
{
    int lowest = -1;
    for (int q = 0; q < 64 && lowest < 0; ++q)
        if (b.m_squares[q] == BLACK_PAWN)
            lowest = q;
    if (lowest >= 0 && SquareFile(lowest) == SquareFile(s)) {
        int next = -1;
        for (int q = lowest + 1; q < 64 && next < 0; ++q)
            if (b.m_squares[q] == BLACK_PAWN)
                next = q;
        lowest = next;
    }
    if (lowest < 0 || lowest >= 24)
        return false;
    for (int i = 0; i < 8; ++i) {
        if (!(At(b, i - 1, 2) == BLACK_PAWN || At(b, i + 1, 2) == BLACK_PAWN))
            continue;
        uint8_t found[2];
        if (b.FindBlackPieceReachingSquare(i, 0, found))
            return true;
    }
    return false;
}

int CanPawnPromoteOnSquare(TChessboard& b, int s)
{
    if (SquareRank(s) != 7 || b.m_squares[s] != EMPTY || b.m_squares[s - 8] != WHITE_PAWN)
        return 0;
    uint8_t list[MAX_ATTACKERS * 2];
    {
        // Whoever can step onto the empty square: neither the king, which
        // would walk into the black guard, nor a pawn beside the way.
        board_scratch::TLiftedMan pawn(b, s - 8);
        const uint8_t n = b.ListWhitePiecesAttackingSquareDirect(SquareFile(s), SquareRank(s), list);
        for (uint8_t i = 0; i < n; ++i)
            if (b.m_squares[list[i] & 63] != WHITE_PAWN)
                return 0;
    }
    board_scratch::TSquareOverride lifted(b, s - 8, EMPTY);
    return b.ListBlackPiecesAttackingSquareExt(SquareFile(s), SquareRank(s), list) == 1 ? 1 : 0;
}

uint8_t ScanWhitePawns(const TChessboard& b)
{
    int highest = -1;
    for (int s = 63; s >= 0 && highest < 0; --s)
        if (b.m_squares[s] == WHITE_PAWN)
            highest = s;
    if (highest < 0)
        return NO_SQUARE;
    const int rank = SquareRank(highest);
    const int K = b.BlackKingSquare();
    const auto cost = [&](int p) {
        int c = 0;
        for (int r = rank + 1; r <= 7; ++r) {
            const int q = MakeSquare(SquareFile(p), r);
            if (IsSquareAttackedByBlackExceptKing(b, SquareFile(q), r) ||
                (SquareDistance(q, K) == 1 && !IsSquareAttackedByWhite(b, SquareFile(q), r)))
                c += 4;
            if (IsWhitePiece(b.m_squares[q]))
                c += 1;
            else if (IsBlackPiece(b.m_squares[q]))
                c += 2;
        }
        return c;
    };
    int best = highest, bestCost = -1;
    for (int f = SquareFile(highest) - 1; f >= 0; --f) {
        const int p = MakeSquare(f, rank);
        if (b.m_squares[p] != WHITE_PAWN)
            continue;
        if (bestCost < 0)
            bestCost = cost(best);
        const int c = cost(p);
        if (c < bestCost) {
            best = p;
            bestCost = c;
        }
    }
    return static_cast<uint8_t>(best);
}

bool HasBlackPawnAhead(const TChessboard& b, int file, int rank)
{
    if (rank >= 6)
        return false;
    for (int f = std::max(file - 1, 0); f <= std::min(file + 1, 7); ++f)
        for (int r = rank + 1; r <= 6; ++r)
            if (b.m_squares[MakeSquare(f, r)] == BLACK_PAWN)
                return true;
    return false;
}

bool HasSplitPromotingBlackPawns(const TChessboard& b)
{
    if (b.m_nWhitePawns != 1 || b.m_nWhiteRooks != 1 || b.m_nWhiteBishops + b.m_nWhiteKnights + b.m_nWhiteQueens != 0 ||
        b.m_nBlackBishops + b.m_nBlackKnights + b.m_nBlackRooks + b.m_nBlackQueens != 0)
        return false;
    int rook = b.m_bWhitePieceSquaresValid ? b.m_whiteRookSquares[0] : -1;
    for (int s = 0; s < 64 && rook < 0; ++s)
        if (b.m_squares[s] == WHITE_ROOK)
            rook = s;
    if (rook < 0 || SquareRank(rook) != 0)
        return false;
    const int K = b.BlackKingSquare(), rf = SquareFile(rook);
    for (int df : {-1, 1}) {
        const int pf = rf + df;
        if (!OnBoard(pf, 1) || At(b, pf, 1) != BLACK_PAWN)
            continue;
        const int P = MakeSquare(pf, 1);
        // A pawn that attacks the rook must be held by a pin that its capture
        // would break.
        if (g_Direction[K][P] == DIR_NONE || g_Direction[K][rook] == g_Direction[K][P] ||
            !IsPinnedToBlackKing(b, pf, 1))
            return false;
        if ((pf == 0 && rf == 1) || (pf == 7 && rf == 6))
            if (b.BlackKingEdgeDistance() != 0 || b.m_blackKingFile != pf)
                return false;
    }
    if (SquareDistance(rook, K) <= 1)
        return false;
    int n = 0, low = 0;
    int files[8];
    for (int s = 8; s < 56; ++s)
        if (b.m_squares[s] == BLACK_PAWN) {
            if (n < 8)
                files[n] = SquareFile(s);
            ++n;
            if (s < 17)
                ++low;
        }
    if (n < 2 || low < 2)
        return false;
    for (int i = 0; i < std::min(n, 8); ++i)
        for (int j = i + 1; j < std::min(n, 8); ++j)
            if (std::abs(files[i] - files[j]) == 1)
                return false;
    return true;
}
