#include "board/predicates/figures/SingleQueenMatePattern.h"

#include <cstdlib>

#include "board/node/BoardGeometry.h"
#include "board/movegen/BoardScratch.h"
#include "board/node/Chessboard.h"
#include "board/node/NodeStack.h"
#include "board/nodetests/SmallPositionPredicates.h"
#include "board/node/SquareList.h"
#include "board/predicates/scans/PawnRaceTests.h"
#include "board/checks/CheckingMoveExistence.h"
#include "board/nodetests/BlackImmobility.h"
#include "board/predicates/figures/NodePredicates.h"
#include "board/movegen/AttackTests.h"

using namespace geometry;

namespace {

// The white pawn on p may make the move to `to` without leaving its king
// open: off every line of the king, along the line, with nothing beyond it
// that could pin, or not pinned.  Asked with the pawn on its square.
bool MayPawnLeave(const TChessboard& b, int p, int to)
{
    const int king = b.WhiteKingSquare();
    const int d = g_Direction[king][p];
    if (d == DIR_NONE || g_Direction[king][to] == d)
        return true;
    const int f = SquareFile(p) + kDirFile[d], r = SquareRank(p) + kDirRank[d];
    if (!OnBoard(f, r))
        return true;
    return !IsPinnedToWhiteKing(b, SquareFile(p), SquareRank(p));
}

// The promotion square t is safe for a new queen: the black king does not
// guard it (or White still covers it with the king's square emptied), and no
// other black man can move there.
bool IsPromotionSquareSafe(TChessboard& b, int t)
{
    const int f = SquareFile(t), r = SquareRank(t);
    const int king = b.BlackKingSquare();
    if (SquareDistance(king, t) == 1 && !IsAttackedWithSquareVacated(b, f, r, king))
        return false;
    uint8_t found;
    return !b.FindBlackPieceReachingSquare(f, r, &found);
}

// A capture onto t that is not safe by itself: the white pawn on the far
// side of t takes back, and with both pawns off the board at most one black
// man attacks t.
bool IsCaptureCoveredByPartner(TChessboard& b, int p, int t)
{
    if (!b.CanWhitePawnCaptureOn(SquareFile(t), SquareRank(t)))
        return false;
    const int partnerFile = 2 * SquareFile(t) - SquareFile(p); // the seventh-rank file beyond t
    const int partner = 48 + partnerFile;
    if (partnerFile < 0 || partnerFile > 7 || b.m_squares[partner] != WHITE_PAWN)
        return false;
    board_scratch::TLiftedMan second(b, partner);
    uint8_t attackers[64];
    return b.ListBlackPiecesAttackingSquare(SquareFile(t), SquareRank(t), attackers) <= 1;
}

// A seventh-rank pawn that promotes safely.
bool HasSafeSeventhRankPromotion(TChessboard& b)
{
    const int8_t checker = b.m_whiteKingChecker;
    for (int p = 48; p < 56; ++p) {
        if (b.m_squares[p] != WHITE_PAWN)
            continue;
        int targets[3], nTargets = 0;
        bool bCapture[3];
        if (checker >= 0 && checker < 64) {
            if (SquareRank(checker) == 7 && std::abs(SquareFile(checker) - SquareFile(p)) == 1) {
                targets[nTargets] = checker;
                bCapture[nTargets++] = true;
            }
        } else if (checker == NO_CHECK) {
            if (b.m_squares[p + 8] == EMPTY) {
                targets[nTargets] = p + 8;
                bCapture[nTargets++] = false;
            }
            for (int df : {-1, 1}) {
                const int f = SquareFile(p) + df;
                if (f >= 0 && f <= 7 && IsBlackPiece(b.m_squares[p + 8 + df])) {
                    targets[nTargets] = p + 8 + df;
                    bCapture[nTargets++] = true;
                }
            }
        }
        for (int i = 0; i < nTargets; ++i) {
            const int t = targets[i];
            if (!MayPawnLeave(b, p, t))
                continue;
            board_scratch::TLiftedMan pawn(b, p);
            if (IsPromotionSquareSafe(b, t))
                return true;
            // Out of check the partner pawn's retake makes a capture good
            // enough; taking the checker must be safe by itself.
            if (bCapture[i] && checker == NO_CHECK && IsCaptureCoveredByPartner(b, p, t))
                return true;
        }
    }
    return false;
}

// The black king beside the sixth-rank pawn on p, on the eighth rank: White
// covers both squares ahead, the push leaves no pin and no black man can
// move onto either square.  The single-queen pattern judges the squares
// with the pawn lifted; the race judges them with the pawn where it stands,
// so a line piece behind it does not cover the squares its own steps block.
bool IsPushCoveredBesideKing(TChessboard& b, int p, TKingBesidePawn rule)
{
    if (!MayPawnLeave(b, p, p + 8))
        return false;
    const int f = SquareFile(p);
    board_scratch::TLiftedMan pawn(b, rule == TKingBesidePawn::SettlesThePawn ? p : NO_SQUARE);
    uint8_t found;
    return IsSquareAttackedByWhite(b, f, 6) && IsSquareAttackedByWhite(b, f, 7) && !b.FindBlackPieceReachingSquare(f, 6, &found) &&
           !b.FindBlackPieceReachingSquare(f, 7, &found);
}

// A sixth-rank pawn that gets through.
bool HasSixthRankBreakthrough(TChessboard& b, TKingBesidePawn rule)
{
    const int bk = b.BlackKingSquare();
    for (int p = 40; p < 48; ++p) {
        if (b.m_squares[p] != WHITE_PAWN)
            continue;
        const int f = SquareFile(p);
        if (SquareRank(bk) == 7 && std::abs(SquareFile(bk) - f) == 1) {
            if (IsPushCoveredBesideKing(b, p, rule))
                return true;
            if (rule == TKingBesidePawn::SettlesThePawn)
                continue;
        }
        int targets[3], nTargets = 0;
        for (int df : {-1, 1})
            if (f + df >= 0 && f + df <= 7 && IsBlackPiece(b.m_squares[p + 8 + df]) && b.m_squares[p + 16 + df] == EMPTY)
                targets[nTargets++] = p + 8 + df;
        if (b.m_squares[p + 8] == EMPTY && b.m_squares[p + 16] == EMPTY)
            targets[nTargets++] = p + 8;
        for (int i = 0; i < nTargets; ++i) {
            const int t = targets[i];
            if (IsSquareAttackedByBlack(b, SquareFile(t), SquareRank(t)))
                continue;
            TChessboard& child = board_scratch::CopyToChildSlot(b);
            TMove move = PackMove(static_cast<uint8_t>(p), static_cast<uint8_t>(t));
            if (!child.MakeWhiteMove(move))
                continue;
            const int ahead = t + 8;
            if (!IsSquareAttackedByBlack(child, SquareFile(ahead), 7) && !TestSquareCoverage(child, SquareFile(ahead), 7) &&
                !HasBlackCheckingMove(child))
                return true;
        }
    }
    return false;
}

bool IsKingAndOnePawn(const TChessboard& b)
{
    return b.m_nWhiteQueens + b.m_nWhiteRooks + b.m_nWhiteBishops + b.m_nWhiteKnights == 0 && b.m_nWhitePawns == 1;
}

// The final test: with the first white queen off the board, Black's men cannot
// move and White's are locked behind black pawns.
bool FinalTest(TChessboard& b)
{
    int queen = 0;
    while (queen < 64 && b.m_squares[queen] != WHITE_QUEEN)
        ++queen;
    board_scratch::TLiftedMan lifted(b, queen < 64 ? queen : NO_SQUARE);
    TSquareList scratch;
    return AreBlackPiecesImmobileWithCaptureTest(b, scratch) && AreWhitePiecesBlockedByBlackPawns(b);
}

} // namespace

bool HasWhitePromotionRun(TChessboard& b, TKingBesidePawn rule)
{
    if (HasSafeSeventhRankPromotion(b))
        return true;
    if (b.m_whiteKingChecker == NO_CHECK)
        return b.m_shPliesLeft > 1 && b.m_pContext && HasSixthRankBreakthrough(b, rule);
    return AnyWhitePawnSatisfies(b);
}

bool IsSingleQueenMatePositionAtAnyDepth(TChessboard& b)
{
    if (b.m_nBlackKnights + b.m_nBlackBishops + b.m_nBlackRooks + b.m_nBlackQueens < 2)
        return false;
    if (b.m_nWhiteQueens >= 2)
        return false;
    if (b.m_nWhiteQueens == 1)
        return FinalTest(b);
    if (!b.IsWhiteToMove())
        return IsKingAndOnePawn(b) && FinalTest(b);
    if (HasWhitePromotionRun(b, TKingBesidePawn::SettlesThePawn))
        return FinalTest(b);
    // In check too: with the king and one pawn left the queen can still come.
    return IsKingAndOnePawn(b) && FinalTest(b);
}
