// The first selection stage for eight men and more: the queen-against-rook
// parameters, the forced-mate run, and the material switches (save the lone
// queen or rook, promoted black pawns, the receding black king, black queen
// checks).

#include "search/heuristics/selection/ForcedMateMaterialStage.h"

#include "board/movegen/BoardScratch.h"
#include "board/node/Chessboard.h"
#include "board/node/NodeStack.h"
#include "board/node/SpecialHeuristics.h"
#include "board/predicates/scans/BlackPawnMoves.h"
#include "board/predicates/scans/KingZoneCounts.h"
#include "board/predicates/pawns/PawnPromotionThreat.h"
#include "board/predicates/combined/PositionPatterns.h"
#include "board/predicates/combined/RelaxationPredicates.h"
#include "board/predicates/pawns/PromotionPatterns.h"
#include "search/heuristics/movetrial/ReplyProbes.h"
#include "search/heuristics/positiontest/PositionTest.h"
#include "search/heuristics/preselection/QuickSolveProbe.h"
#include "search/heuristics/forcedmatesteps/ForcedMateSettings.h"
#include "search/heuristics/preselection/SelectionPredicates.h"
#include "search/heuristics/selection/SelectionRecords.h"
#include "search/heuristics/selection/QueenCheckGate.h"
#include "search/runtime/SearchContext.h"
#include "search/short/BlackDefenceTests.h"
#include "board/nodetests/FlightSquares.h"
#include "board/predicates/scans/BlackKingFlightSquares.h"
#include "board/predicates/scans/KingZone.h"
#include "board/predicates/pawns/PromotionPath.h"
#include "board/makers/HeurParams.h"

namespace {

void SelectQueenAgainstRook(const TChessboard& root, const TSelectionFacts& facts, TSolveState& st)
{
    if (facts.blackPiecesK == 2 && root.m_nBlackRooks == 1 && facts.whitePieces == 1 && facts.whiteQueens == 1) {
        st.m_nExtEdgeParamC = 1;
        st.m_wExtEdgeD = 0;
    } else if (root.m_nWhiteQueens == 1 && root.m_nWhiteKnights + root.m_nWhiteBishops + root.m_nWhiteRooks == 0 &&
               root.m_nBlackRooks == 1 && root.m_nBlackKnights + root.m_nBlackBishops >= 1 && root.m_nBlackQueens == 0) {
        st.m_nExtEdgeParamC = static_cast<uint8_t>(root.m_nBlackKnights + root.m_nBlackBishops + 1);
        st.m_wExtEdgeD = 0;
    }
}

void SelectForcedMateRun(TChessboard& root, const TSelectionFacts& facts, TSolveState& st)
{
    if (root.m_shPliesLeft < 11 || st.m_byNextPlyProbe == 0 || !HasBlackEscapeFromMateInFour(root))
        return;
    const int wmat = facts.wmat, bmat = facts.bmat;
    const int pieces = root.m_nWhiteKnights + root.m_nWhiteBishops + root.m_nWhiteRooks + root.m_nWhiteQueens;
    if (IsForcedMateCandidate(root, facts.wmat, facts.bmat, facts.flight)) {
        st.m_byVerifyHeuristics = 1;
        st.m_byFFMRelaxLimit = 0;
        if (wmat <= bmat / 2) {
            if (root.m_nWhiteRooks + root.m_nWhiteQueens == 0 && facts.kingDistance == 2 && 2 * wmat + wmat / 2 < bmat &&
                facts.flight == 0) {
                st.m_byFFMRelaxLimit = 3;
            } else if (pieces == 1 && CountBlackPiecesAroundBlackKing(root) >= 1 /* a man beside the king */ && CountBlackPiecesNearBlackKing(root) >= 4) {
                st.m_byFFMRelaxLimit = 1;
            }
        } else if (wmat + wmat / 2 <= bmat && pieces <= 2 && facts.kingDistance == 2) {
            st.m_byFFMRelaxLimit = 2;
        }
        st.m_nFFMKind = 3; // threat of mate in one
        st.m_byFFMKindAtStart = 3;
        root.m_specialHeuristics |= SH_FINDFORCEDMATE;
        return;
    }
    const uint16_t setting = ChooseFFMSettings(root, static_cast<int16_t>(facts.wmat), static_cast<int16_t>(facts.bmat), facts.flight);
    if (setting == 0)
        return;
    // A trapped heavy black figure that a short forced line wins is searched
    // better without the forced-mate run.
    if (root.m_shPliesLeft >= 24 && st.m_bCanApplyDlfuDynamically && HasTrappedBlackHeavyFigure(root) &&
        TryQuickSolveWithPreselection(root, 5, true))
        return;
    ApplyFFMSettings(root, setting);
    root.m_specialHeuristics |= SH_FINDFORCEDMATE;
}

// The white bishop of the lone-minor corner case covers the corner's colour.
bool BishopCoversKingColour(const TChessboard& root)
{
    for (int s = 0; s < 64; ++s)
        if (root.m_squares[s] == WHITE_BISHOP)
            return SquareColor(s) == SquareColor(root.BlackKingSquare());
    return false;
}

bool ShouldSaveLoneQueen(TChessboard& root, const TSelectionFacts& facts)
{
    const int kf = root.m_blackKingFile, kr = root.m_blackKingRank;
    if (facts.whitePieces >= 4 && DoAllBlackFiguresPassPieceTests(root))
        return false;
    const bool bCorner = (kf == 0 || kf == 7) && (kr == 0 || kr == 7);
    if (bCorner && root.m_nWhiteKnights + root.m_nWhiteBishops != 0) {
        if (!(kr == 0 && root.m_nWhiteKnights == 0 && root.m_nWhiteBishops == 1))
            return false;
        if (BishopCoversKingColour(root) && facts.flight == 0)
            return false;
    }
    if (CanSeventhRankPawnPromoteAtOnce(root))
        return false;
    uint8_t fq;
    const uint8_t queen = RemoveWhiteQueen(root);
    {
        board_scratch::TLiftedMan liftedKing(root, root.BlackKingSquare());
        fq = CountBlackKingFlightSquares(root);
    }
    if (queen != 255) {
        root.m_squares[queen] = WHITE_QUEEN;
        ++root.m_nWhiteQueens;
        root.m_whiteQueenSquare = queen;
    }
    const int n = root.m_nWhiteKnights + root.m_nWhiteBishops + root.m_nWhiteRooks + root.m_nWhiteQueens;
    if (n < 2 || fq >= n || (CountWhitePawnsInBlackKingBox(root) < 3 && (fq + 2 >= n || CountMobileBlackPieces(root) > n)))
        return true;
    return n < 4 && root.m_nWhiteQueens + root.m_nWhiteRooks == 1 && facts.kingDistance >= 3 && !CanBlackAvoidMateInOneAfterPass(root);
}

bool ShouldSaveLoneRook(TChessboard& root, const TSelectionFacts& facts)
{
    if (!TryBlackMovesRecursive(root) && CountFreeSquaresTwoFromBlackKing(root) >= 6)
        return true;
    return HasKingFlightSquare(root, root.m_blackKingFile, root.m_blackKingRank) && CountWhitePawnsReadyToPromote(root) <= 1 &&
           facts.bmat >= 18 && CountBlackPawnsNearPromotion(root, false) >= 6;
}

} // namespace

void SelectForcedMateAndMaterialStage(TChessboard& root, const TSelectionFacts& facts)
{
    if (!root.m_pContext)
        return;
    TSolveState& st = SolveStateOf(root);
    uint32_t& mask = root.m_specialHeuristics;
    SelectQueenAgainstRook(root, facts, st);
    st.m_bFFMCycleTwice = 0;
    SelectForcedMateRun(root, facts, st);

    st.m_bFFMInitialEdgePass = 0;
    if ((mask & SH_FINDFORCEDMATE) && st.m_byVerifyHeuristics == 255 && root.m_shPliesLeft >= 61 &&
        root.BlackKingEdgeDistance() <= 1)
        st.m_bFFMInitialEdgePass = 1;

    if (root.m_nWhiteQueens == 1 && root.m_nWhiteRooks == 0 && facts.wmat < 22) {
        if (ShouldSaveLoneQueen(root, facts))
            mask |= SH_SAVEQUEENROOK;
    } else if (root.m_nWhiteQueens == 0 && root.m_nWhiteRooks == 1 &&
               root.m_nWhiteKnights + root.m_nWhiteBishops - (IsBlockedBlackPawnBackedByHeavyPiece(root) ? 1 : 0) <= 1) {
        if (ShouldSaveLoneRook(root, facts))
            mask |= SH_SAVEQUEENROOK;
    }

    if (root.m_nBlackPawns > 0 && CanBlackPawnPromoteInTime(root)) {
        const bool bQueen = facts.whitePieces >= 2 || (facts.whiteQueens != 0 && facts.wmat >= facts.bmat) ||
                            (facts.whitePieces == 0 && root.m_nBlackRooks + root.m_nBlackQueens == 0);
        mask |= bQueen ? SH_DONTLETPROMOTEDQUEENMOVE : SH_DONTLETPROMOTEDFIGUREMOVE;
    }

    const int edge = root.BlackKingEdgeDistance();
    if ((facts.whiteQueens + root.m_nWhiteRooks == 0 && root.m_nBlackRooks + root.m_nBlackQueens == 0 && facts.kingDistance == 2 &&
         edge >= 1 && CountWhitePawnsNearBlackKing(root) <= 3 && !facts.bFewKingNeighbours && !TestWhitePawnPromotionPath(root, nullptr)) ||
        (edge >= 2 && IsQueenKnightNetLoose(root)))
        mask |= SH_DONTRECEDEBLACKKING;

    if (static_cast<int8_t>(root.m_nBlackQueens) > static_cast<int8_t>(st.m_nBlockedBlackQueens))
        mask |= SH_DONTLETBLACKQUEENCHECKTWICE;
    if (root.m_nBlackQueens > 0 && !IsBlackQueenCheckRepetitionLikely(root))
        mask &= ~SH_DONTLETBLACKQUEENCHECKTWICE;
    root.m_heurParams = ComputeHeurParams(root);
}
