#include "search/heuristics/replyordering/PromotionStopTests.h"

#include <cstdlib>

#include "board/node/BoardGeometry.h"
#include "board/movegen/BoardScratch.h"
#include "board/node/Chessboard.h"
#include "board/movegen/EnPassantTakers.h"
#include "board/predicates/figures/ReplyOrderingTests.h"
#include "board/movegen/AttackTests.h"
#include "board/movegen/PieceMoveGenerators.h"

namespace promotion_stop {
namespace {

bool KingCanTake(TChessboard& b, int square)
{
    const int k = b.BlackKingSquare();
    return SquareDistance(k, square) == 1 && !IsAttackedWithSquareVacated(b, square & 7, square >> 3, k);
}

// A black pawn beside the white pawn that has just made its double step
// takes it en passant without exposing its own king.
bool CanTakeEnPassant(TChessboard& b, int square)
{
    if (b.m_squares[square] != WHITE_PAWN || SquareRank(square) != 3 || b.IsWhiteToMove() ||
        !IsLastMoveFromTo(b, square - 16, square))
        return false;
    for (const int side : {-1, 1}) {
        const int file = SquareFile(square) + side;
        if (file < 0 || file > 7 || b.m_squares[square + side] != BLACK_PAWN)
            continue;
        const TMove capture = PackMove(static_cast<uint8_t>(square + side), static_cast<uint8_t>(square - 8));
        if (!b.DoesBlackEnPassantExposeKing(capture))
            return true;
    }
    return false;
}

bool SeesBlackKing(TChessboard& b, int t)
{
    return geometry::IsOpenLineBetween(b.m_squares, t, b.BlackKingSquare());
}

// bCheckBranch: only the capture of the checker counts (White in check);
// otherwise the push and the two captures are the candidates.
template <bool kWithCheck>
bool CanPromote(TChessboard& b, int p, bool bCheckBranch)
{
    int candidates[3];
    bool capture[3] = {};
    int n = 0;
    const int f = SquareFile(p);
    const int checker = b.m_whiteKingChecker;
    if (bCheckBranch) {
        // In check only the capture of a checker standing on the promotion rank.
        if (checker == DOUBLE_CHECK || checker < 56)
            return false;
        if (f > 0 && checker == p + 7)
            candidates[n++] = checker;
        else if (f < 7 && checker == p + 9)
            candidates[n++] = checker;
        else
            return false;
    } else {
        if (b.m_squares[p + 8] == EMPTY)
            candidates[n++] = p + 8;
        if (f > 0 && IsBlackPiece(b.m_squares[p + 7])) {
            capture[n] = true;
            candidates[n++] = p + 7;
        }
        if (f < 7 && IsBlackPiece(b.m_squares[p + 9])) {
            capture[n] = true;
            candidates[n++] = p + 9;
        }
    }
    for (int i = 0; i < n; ++i) {
        const int t = candidates[i];
        bool reached;
        {
            board_scratch::TSquareOverride lifted(b, p, EMPTY);
            if (kWithCheck && !SeesBlackKing(b, t))
                continue;
            reached = CanBlackReachSquare(b, t);
            if (reached && !kWithCheck && capture[i] && b.CanWhitePawnCaptureOn(t & 7, t >> 3)) {
                // A second pawn that takes back, against at most one black attacker.
                const int beside = t == p + 7 ? p - 2 : p + 2;
                board_scratch::TSquareOverride besideLifted(b, beside, EMPTY);
                uint8_t attackers[MAX_ATTACKERS];
                if (b.ListBlackPiecesAttackingSquare(t & 7, t >> 3, attackers) <= 1)
                    return true;
            }
        }
        if (!reached && KeepsPinLine(b, p, t))
            return true;
    }
    return false;
}

template <bool kWithCheck>
int FindPawn(TChessboard& b)
{
    for (int p = 48; p < 56; ++p)
        if (b.m_squares[p] == WHITE_PAWN &&
            (kWithCheck ? CanWhitePawnPromoteWithCheck(b, p) : CanWhitePawnPromoteFreely(b, p)))
            return p;
    return -1;
}

} // namespace

bool KeepsPinLine(TChessboard& b, int p, int t)
{
    const int wk = b.WhiteKingSquare();
    if (geometry::g_Direction[wk][p] == geometry::DIR_NONE || !IsPinnedToWhiteKing(b, p & 7, p >> 3))
        return true;
    return geometry::g_Direction[wk][t] == geometry::g_Direction[wk][p];
}

bool CanBlackReachSquare(TChessboard& b, int square)
{
    const int checker = b.m_blackKingChecker;
    if (checker != NO_CHECK && checker != square)
        return KingCanTake(b, square);
    if (KingCanTake(b, square))
        return true;
    uint8_t found[2];
    if (b.FindBlackPieceReachingSquare(square & 7, square >> 3, found))
        return true;
    return CanTakeEnPassant(b, square);
}

bool CanWhiteReachSquare(TChessboard& b, int square)
{
    const int k = b.WhiteKingSquare();
    const bool kingTakes =
        SquareDistance(k, square) == 1 && !b.IsSquareAttackedByBlackWithout(square & 7, square >> 3, k);
    const int checker = b.m_whiteKingChecker;
    if (checker != NO_CHECK && checker != square)
        return kingTakes;
    if (kingTakes)
        return true;
    // The king has had its own test: a king beside a square Black covers
    // takes nothing there.
    uint8_t found[MAX_ATTACKERS + 2];
    const int n = GetWhitePiecesReachingSquare(b, square & 7, square >> 3, found);
    for (int i = 0; i < n; ++i)
        if (found[i] < 64 && found[i] != k) // neither pinned off the line nor behind another man
            return true;
    return ListWhiteEnPassantTakers(b, square, TEnPassantTest::Legal) != 0;
}

bool CanWhitePawnPromoteFreely(TChessboard& b, int square)
{
    return CanPromote<false>(b, square, b.m_whiteKingChecker != NO_CHECK);
}
bool CanWhitePawnPromoteWithCheck(TChessboard& b, int square)
{
    return CanPromote<true>(b, square, b.m_whiteKingChecker != NO_CHECK);
}
int FindFreelyPromotingPawn(TChessboard& b)
{
    return FindPawn<false>(b);
}
int FindPawnPromotingWithCheck(TChessboard& b)
{
    return FindPawn<true>(b);
}

int FindPawnPromotingAfterCheck(TChessboard& b)
{
    const int bk = b.BlackKingSquare();
    const bool bCheck = b.m_whiteKingChecker != NO_CHECK;
    for (int p = 48; p < 56; ++p) {
        if (b.m_squares[p] != WHITE_PAWN)
            continue;
        // Far from the black king, or with the promotion square covered once
        // the pawn has left, White answers the check and promotes later.
        const int f = SquareFile(p);
        const bool bCheckBranch = bCheck && std::abs(SquareFile(bk) - f) <= 2 && SquareRank(bk) >= 5 &&
                                  !IsAttackedWithSquareVacated(b, f, 7, p);
        if (CanPromote<false>(b, p, bCheckBranch))
            return p;
    }
    return -1;
}

bool IsPromotingPawnStopped(TChessboard& child, int m, int replyTo)
{
    if (FindFreelyPromotingPawn(child) >= 0)
        return false;
    const int f = SquareFile(m);
    uint8_t list[64]; // the lists may flag pinned men and batteries
    const int k = SquareDistance(child.WhiteKingSquare(), m + 8) == 1
                      ? ListBlackAttackersOfPromotionSquare(child, f, list, m)
                      : ListBlackPiecesReachingPromotionSquare(child, f, list, m);
    if (k == 1 && CanWhiteCheckFromSquare(child, list[0] & 0x3F))
        return false;
    // White's answer to a check that still lets a pawn promote.
    const int checker = child.m_whiteKingChecker;
    if (replyTo == m || child.m_squares[m + 8] != EMPTY || !KeepsPinLine(child, m, m + 8) || checker == NO_CHECK ||
        checker == DOUBLE_CHECK || !CanWhiteCheckFromSquare(child, checker))
        return true;
    return FindPawnPromotingAfterCheck(child) < 0;
}

} // namespace promotion_stop
