#include "search/heuristics/selection/SingleQueenMateDetection.h"

#include <cstdlib>

#include "board/movegen/BoardScratch.h"
#include "board/node/Chessboard.h"
#include "board/nodetests/SmallPositionPredicates.h"
#include "board/node/SpecialHeuristics.h"
#include "board/node/SquareList.h"
#include "board/predicates/pawns/ForcedPromotion.h"
#include "board/predicates/scans/PawnRaceTests.h"
#include "board/predicates/figures/SingleQueenMatePattern.h"
#include "search/heuristics/selection/SingleQueenMateSquares.h"
#include "search/runtime/SearchContext.h"
#include "board/nodetests/BlackImmobility.h"
#include "board/predicates/figures/NodePredicates.h"
#include "board/movegen/AttackTests.h"

namespace {

using board_scratch::TLiftedMan;

constexpr int kLastRank = 7;

bool IsEdge(int c) { return c == 0 || c == 7; }

// How a pawn move runs, for the pin rule.
enum class TPawnStep : uint8_t { Push, CaptureLeft, CaptureRight, CaptureChecker };

// The pawn on (pf, pr) may make the step without exposing the white king;
// checkerFile only for the capture of a checker on the last rank.
bool IsPawnFreeToStep(const TChessboard& node, int pf, int pr, TPawnStep step, int checkerFile = -1)
{
    const int kf = node.m_whiteKingFile, kr = node.m_whiteKingRank;
    const int dx = pf - kf, dy = pr - kr;
    if (dx != 0 && dy != 0 && std::abs(dx) != std::abs(dy))
        return true;
    const bool bPawnEdge = IsEdge(pf) || IsEdge(pr), bKingEdge = IsEdge(kf) || IsEdge(kr);
    // Nothing lies beyond the pawn on the line from its king.
    if (bPawnEdge && !bKingEdge)
        return true;
    if (bPawnEdge && bKingEdge && !(pf == kf && IsEdge(pf)) && !(pr == kr && IsEdge(pr)))
        return true;
    switch (step) {
    case TPawnStep::Push:
        if (dx == 0)
            return true;
        break;
    case TPawnStep::CaptureLeft:
        if (dy == -dx)
            return true;
        break;
    case TPawnStep::CaptureRight:
        if (dy == dx)
            return true;
        break;
    case TPawnStep::CaptureChecker:
        if ((pf - checkerFile) * dy == (pr - kLastRank) * dx)
            return true;
        break;
    }
    return !IsPinnedToWhiteKing(node, pf, pr);
}

// Black takes back on the square: the king where White no longer covers it,
// or another black man.  Asked with the pawn under test lifted.
bool CanBlackRecapture(TChessboard& node, int file, int rank)
{
    const int king = node.BlackKingSquare(), s = file + 8 * rank;
    if (SquareDistance(king, s) <= 1 && !IsAttackedWithSquareVacated(node, file, rank, king))
        return true;
    uint8_t found[2];
    return node.FindBlackPieceReachingSquare(file, rank, found);
}

// A capture of a seventh-rank pawn toward the file step (-1 or +1).
bool PassesByCapture(TChessboard& node, int pf, int step)
{
    const int tf = pf + step, pawn = pf + 8 * 6;
    if (tf < 0 || tf > 7 || !IsBlackPiece(node.m_squares[tf + 8 * kLastRank]))
        return false;
    bool bRecapture, bSecond = false;
    {
        TLiftedMan lifted(node, pawn);
        bRecapture = CanBlackRecapture(node, tf, kLastRank);
        bSecond = bRecapture && node.CanWhitePawnCaptureOn(tf, kLastRank);
    }
    if (!bRecapture)
        return IsPawnFreeToStep(node, pf, 6, step < 0 ? TPawnStep::CaptureLeft : TPawnStep::CaptureRight);
    if (!bSecond)
        return false;
    // A second pawn takes back on the same square: at most one black
    // attacker leaves a pawn to promote.
    const int sf = tf + step, second = sf + 8 * 6;
    if (sf < 0 || sf > 7 || node.m_squares[second] != WHITE_PAWN)
        return false;
    TLiftedMan first(node, pawn);
    TLiftedMan other(node, second);
    uint8_t attackers[MAX_ATTACKERS * 2];
    return node.ListBlackPiecesAttackingSquare(tf, kLastRank, attackers) <= 1;
}

bool PassesOnSeventhRank(TChessboard& node, int pf)
{
    const int pawn = pf + 8 * 6;
    if (node.m_whiteKingChecker >= 0) {
        const int c = node.m_whiteKingChecker;
        if (c == DOUBLE_CHECK || (c >> 3) != kLastRank || std::abs((c & 7) - pf) != 1)
            return false;
        {
            TLiftedMan lifted(node, pawn);
            if (CanBlackRecapture(node, c & 7, kLastRank))
                return false;
        }
        return IsPawnFreeToStep(node, pf, 6, TPawnStep::CaptureChecker, c & 7);
    }
    if (!node.m_squares[pf + 8 * kLastRank]) {
        bool bRecapture;
        {
            TLiftedMan lifted(node, pawn);
            bRecapture = CanBlackRecapture(node, pf, kLastRank);
        }
        if (!bRecapture && IsPawnFreeToStep(node, pf, 6, TPawnStep::Push))
            return true;
    }
    return PassesByCapture(node, pf, -1) || PassesByCapture(node, pf, +1);
}

// A sixth-rank pawn runs through (the black king beside its promotion
// square) or advances to the seventh rank leaving Black without a move.
bool PassesOnSixthRank(TChessboard& node, int pf)
{
    const int pawn = pf + 8 * 5;
    if (node.m_blackKingRank == kLastRank && std::abs(node.m_blackKingFile - pf) == 1) {
        bool bCovered;
        {
            TLiftedMan lifted(node, pawn);
            bCovered = IsSquareAttackedByWhite(node, pf, 6) && IsSquareAttackedByWhite(node, pf, kLastRank);
        }
        uint8_t found[2];
        if (bCovered && IsPawnFreeToStep(node, pf, 5, TPawnStep::Push) && !node.FindBlackPieceReachingSquare(pf, 6, found) &&
            !node.FindBlackPieceReachingSquare(pf, kLastRank, found))
            return true;
    }
    int landings[3], n = 0;
    for (const int step : {-1, +1}) {
        const int f = pf + step;
        if (f >= 0 && f <= 7 && IsBlackPiece(node.m_squares[f + 8 * 6]) && !node.m_squares[f + 8 * kLastRank])
            landings[n++] = f + 8 * 6;
    }
    if (!node.m_squares[pf + 8 * 6] && !node.m_squares[pf + 8 * kLastRank])
        landings[n++] = pf + 8 * 6;
    for (int i = 0; i < n; ++i) {
        const int L = landings[i], T = L + 8;
        if (IsSquareAttackedByBlack(node, L & 7, L >> 3))
            continue;
        TChessboard& copy = board_scratch::CopyToChildSlot(node);
        TMove move = PackMove(static_cast<uint8_t>(pawn), static_cast<uint8_t>(L));
        if (!copy.MakeWhiteMove(move))
            continue;
        if (IsSquareAttackedByBlack(copy, T & 7, T >> 3) || TestSquareCoverage(copy, T & 7, T >> 3))
            continue;
        if (!HasBlackLegalMove(copy))
            return true;
    }
    return false;
}

// Black's men stay immobile and White's men stay blockaded with the queen
// (if White has one) lifted.
bool FinalTest(TChessboard& node, bool bWithCaptureTest)
{
    int queen = -1;
    for (int s = 0; s < 64 && queen < 0; ++s)
        if (node.m_squares[s] == WHITE_QUEEN)
            queen = s;
    TLiftedMan lifted(node, queen < 0 ? NO_SQUARE : queen);
    TSquareList scratch;
    const bool bImmobile =
        bWithCaptureTest ? AreBlackPiecesImmobileWithCaptureTest(node, scratch) : AreBlackPiecesImmobile(node, scratch);
    return bImmobile && AreWhitePiecesBlockedByBlackPawns(node);
}

// No queen yet, White to move: a pawn that becomes the single queen.
bool HasPromotingPawn(TChessboard& node)
{
    for (int f = 0; f < 8; ++f)
        if (node.m_squares[f + 8 * 6] == WHITE_PAWN && PassesOnSeventhRank(node, f))
            return true;
    if (node.m_whiteKingChecker >= 0)
        return AnyWhitePawnSatisfies(node);
    for (int f = 0; f < 8; ++f)
        if (node.m_squares[f + 8 * 5] == WHITE_PAWN && PassesOnSixthRank(node, f))
            return true;
    return false;
}

} // namespace

bool IsSingleQueenMatePosition(TChessboard& node, bool bWithCaptureTest)
{
    if (node.m_shPliesLeft < 8 || node.m_nBlackKnights + node.m_nBlackBishops + node.m_nBlackRooks + node.m_nBlackQueens < 2)
        return false;
    bool bFinal = node.m_nWhiteQueens == 1;
    if (!bFinal && node.m_nWhiteQueens == 0 && node.IsWhiteToMove())
        bFinal = HasPromotingPawn(node);
    // The lone pawn that will be the queen.
    if (!bFinal)
        bFinal = node.m_nWhiteQueens + node.m_nWhiteRooks + node.m_nWhiteBishops + node.m_nWhiteKnights == 0 &&
                 node.m_nWhitePawns == 1;
    return bFinal && FinalTest(node, bWithCaptureTest);
}

namespace {

// The switch of the searches, or the main window's twin (kDisplay) whose
// second pattern test ignores the plies left: the displayed board is no
// search node.
template <bool kDisplay>
bool TryEnableSingleQueenMateFor(TChessboard& node)
{
    TSolveState& st = SolveStateOf(node);
    if (node.m_blackKingChecker != NO_CHECK) {
        st.m_bSingleQueenMatePawnMode = -1;
        return false;
    }
    if (IsSingleQueenMatePosition(node, false)) {
        const uint32_t squares = FindSingleQueenMateSquares(node);
        st.m_SingleQueenMateSquares = squares;
        st.m_vFoundMoves.Clear();
        if (squares != 255) {
            node.m_specialHeuristics |= SH_SINGLEQUEENMATE;
            st.m_bSingleQueenMatePawnMode = 0;
        }
    }
    if (node.m_specialHeuristics & SH_SINGLEQUEENMATE)
        return true;
    bool bSecond;
    if constexpr (kDisplay)
        bSecond = IsSingleQueenMatePositionAtAnyDepth(node);
    else
        bSecond = IsSingleQueenMatePosition(node, true);
    if (bSecond) {
        st.m_vFoundMoves.Clear();
        node.m_specialHeuristics |= SH_SINGLEQUEENMATE;
        st.m_bSingleQueenMatePawnMode = 1;
        return true;
    }
    st.m_bSingleQueenMatePawnMode = -1;
    return false;
}

} // namespace

bool TryEnableSingleQueenMate(TChessboard& node) { return TryEnableSingleQueenMateFor<false>(node); }

bool TryEnableSingleQueenMateForDisplay(TChessboard& node) { return TryEnableSingleQueenMateFor<true>(node); }

bool TSearchContext::TryEnableSingleQueenMate(TChessboard& node)
{
    return ::TryEnableSingleQueenMate(node);
}
