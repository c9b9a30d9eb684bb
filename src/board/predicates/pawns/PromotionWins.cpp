#include "board/predicates/pawns/PromotionWins.h"

#include <cstdlib>

#include "board/movegen/AttackerScan.h"
#include "board/movegen/BoardScratch.h"
#include "board/movegen/LegalReplies.h"
#include "board/node/BoardGeometry.h"
#include "board/node/Chessboard.h"
#include "board/node/NodeStack.h"
#include "board/predicates/pawns/ForcedPromotion.h"
#include "board/predicates/pawns/PawnBreakthrough.h"
#include "board/predicates/scans/PawnRaceTests.h"
#include "board/checks/CheckingMoveExistence.h"
#include "board/predicates/figures/NodePredicates.h"
#include "board/movegen/AttackTests.h"
#include "board/movegen/MovesOntoSquare.h"

using board_scratch::IsNextTo;
using board_scratch::TLiftedMan;

namespace {

// The promotion of the lifted pawn from `pawn` to q is held by the pin test
// (a move along the pin line always is).
bool PassesPin(const TChessboard& b, int pawn, int q)
{
    return !attacker_scan::IsPinnedFor<true>(b, pawn, q);
}

// q is held: the black king does not take there (not beside it, or White
// covers it once the king has left) and no black man reaches it (left out
// in a check from elsewhere).
bool IsHeld(TChessboard& b, int q)
{
    const int bk = b.BlackKingSquare();
    if (IsNextTo(bk, q) && !IsAttackedWithSquareVacated(b, SquareFile(q), SquareRank(q), bk))
        return false;
    if (b.m_blackKingChecker != NO_CHECK && b.m_blackKingChecker != q)
        return true;
    uint8_t reacher;
    return !b.FindBlackPieceReachingSquare(SquareFile(q), SquareRank(q), &reacher);
}

bool IsCaptureSafe(TChessboard& b, int pawn, int q)
{
    if (IsHeld(b, q))
        return PassesPin(b, pawn, q);
    // Not held: a second white pawn takes back, against at most one taker.
    const uint8_t other = b.FindWhitePawnCapturingOn(SquareFile(q), SquareRank(q));
    if (other == NO_SQUARE)
        return false;
    TLiftedMan second(b, other == 64 ? q - 9 : other);
    uint8_t takers[32];
    return b.ListBlackPiecesAttackingSquare(SquareFile(q), SquareRank(q), takers) < 2;
}

bool SafePromotionRule(TChessboard& b)
{
    for (int pawn = 48; pawn < 56; ++pawn)
        if (b.m_squares[pawn] == WHITE_PAWN && IsSeventhRankPromotionSafe(b, pawn))
            return true;
    return false;
}

// A pawn of the sixth rank goes to the seventh and promotes next move.
bool SixthRankAdvanceWins(TChessboard& b)
{
    if (b.m_shPliesLeft <= 1)
        return false;
    for (int pawn = 40; pawn < 48; ++pawn) {
        if (b.m_squares[pawn] != WHITE_PAWN)
            continue;
        const int f = SquareFile(pawn);
        const int bkf = b.m_blackKingFile;
        // The black king beside the promotion square cannot step in front of
        // the pawn while White covers both squares: only another black man
        // that can move there stops it.  Both squares must be free, or the
        // pawn does not go.
        if (b.m_blackKingRank == 7 && (bkf == f - 1 || bkf == f + 1) && b.m_squares[pawn + 8] == EMPTY &&
            b.m_squares[pawn + 16] == EMPTY) {
            TLiftedMan lifted(b, pawn);
            TAttackerSquare men[32];
            if (IsSquareAttackedByWhite(b, f, 6) && IsSquareAttackedByWhite(b, f, 7) && PassesPin(b, pawn, pawn + 8) &&
                b.ListBlackPiecesReachingEmptySquare(f, 6, men) == 0 && b.ListBlackPiecesReachingEmptySquare(f, 7, men) == 0)
                return true;
        }
        for (const int df : {-1, 1, 0}) {
            if (f + df < 0 || f + df > 7)
                continue;
            const int to = pawn + 8 + df, promotion = to + 8;
            const bool bCapture = df != 0;
            if ((bCapture ? !IsBlackPiece(b.m_squares[to]) || b.m_squares[to] == BLACK_KING : b.m_squares[to] != EMPTY) ||
                b.m_squares[promotion] != EMPTY || IsSquareAttackedByBlack(b, SquareFile(to), 6))
                continue;
            TChessboard& child = CopyToChildSlot(b);
            TMove move = PackMove(static_cast<uint8_t>(pawn), static_cast<uint8_t>(to));
            if (!child.MakeWhiteMove(move))
                continue;
            if (!IsSquareAttackedByBlack(child, SquareFile(promotion), 7) && !TestSquareCoverage(child, SquareFile(promotion), 7) &&
                !HasBlackCheckingMove(child))
                return true;
        }
    }
    return false;
}

} // namespace

bool IsSeventhRankPromotionSafe(TChessboard& b, int pawn)
{
    const int f = SquareFile(pawn);
    TLiftedMan lifted(b, pawn);
    const int checker = b.m_whiteKingChecker;
    if (checker == NO_CHECK) {
        const int ahead = pawn + 8;
        if (b.m_squares[ahead] == EMPTY && IsHeld(b, ahead) && PassesPin(b, pawn, ahead))
            return true;
        for (int df : {-1, 1}) {
            const int q = ahead + df;
            if (f + df < 0 || f + df > 7 || !IsBlackPiece(b.m_squares[q]) || b.m_squares[q] == BLACK_KING)
                continue;
            if (IsCaptureSafe(b, pawn, q))
                return true;
        }
        return false;
    }
    if (checker == DOUBLE_CHECK || SquareRank(checker) != 7 || std::abs(SquareFile(checker) - f) != 1)
        return false;
    // Only the capture of the checker; beside the black king White must
    // cover the square.
    const int bk = b.BlackKingSquare();
    if (IsNextTo(bk, checker) && !IsAttackedWithSquareVacated(b, SquareFile(checker), 7, bk))
        return false;
    return IsHeld(b, checker) && PassesPin(b, pawn, checker);
}

bool HasSafeSeventhRankPromotion(TChessboard& b) { return SafePromotionRule(b); }

bool CanWhitePromoteSafely(TChessboard& b)
{
    if (b.m_nWhiteQueens > 0 && (b.m_kingFlags & KF_WHITE_PROMOTED_QUEEN))
        return true;
    return SafePromotionRule(b);
}

bool CanWhitePromoteSafelyAfterQueening(TChessboard& b)
{
    if (b.m_nWhiteQueens > 0 && b.m_pParent && b.m_pParent->m_lastMove.PromotionKind() == KIND_QUEEN)
        return true;
    return SafePromotionRule(b);
}

bool IsPromotionWin(TChessboard& b)
{
    // With Black to move every reply must leave White a forced promotion.
    if (!b.IsWhiteToMove())
        return IsPromotionForced(b);
    if (SafePromotionRule(b))
        return true;
    if (b.m_whiteKingChecker == NO_CHECK)
        return SixthRankAdvanceWins(b);
    return AnyWhitePawnSatisfies(b);
}

bool IsPromotionWinWithoutPiece(TChessboard& b, int square)
{
    if (square < 0 || square >= 64 || b.m_squares[square] == EMPTY)
        return IsPromotionWin(b);
    const TPieceCode code = b.m_squares[square];
    const int wk = b.WhiteKingSquare(), bk = b.BlackKingSquare();
    const bool bOnWhiteLine = geometry::IsOpenLineBetween(b.m_squares, wk, square) ||
                              (code == BLACK_KNIGHT && geometry::IsKnightJump(square, wk));
    const bool bOnBlackLine = geometry::IsOpenLineBetween(b.m_squares, bk, square);
    TLiftedMan lifted(b, square);
    const int8_t checker = b.m_whiteKingChecker;
    bool bWin = false;
    bool bLegal = true;
    if (bOnWhiteLine) {
        // Every black man that attacks the white king checks it, one pinned
        // against its own king as well: a count that left such a man out
        // would let White promote while in check.
        const int8_t now = b.FindBlackAttackers(b.m_whiteKingFile, b.m_whiteKingRank);
        if (now == DOUBLE_CHECK)
            bLegal = checker == DOUBLE_CHECK;
        else
            b.m_whiteKingChecker = now;
    }
    if (bLegal && bOnBlackLine && b.IsWhiteToMove() && IsSquareAttackedByWhite(b, b.m_blackKingFile, b.m_blackKingRank))
        bLegal = false;
    if (bLegal)
        bWin = IsPromotionWin(b);
    b.m_whiteKingChecker = checker;
    return bWin;
}

bool IsPromotionWinAfterCapturingChecker(TChessboard& b, int square)
{
    bool bPawn = false;
    for (int s = 48; s < 56; ++s)
        bPawn |= b.m_squares[s] == WHITE_PAWN;
    if (!bPawn)
        return false;
    TMove captures[32];
    const int n = GenerateWhiteMovesOntoSquare(b, square, captures);
    for (TLegalWhiteMoves walk(b, captures, n); walk.Next();) {
        TChessboard& child = walk.Child();
        if (IsPromotionWin(child))
            return true;
    }
    return false;
}
