// The last selection stage for eight men and more: the result bit of the
// root-move scores, the extended-edge trials, the keep-king confirmation, the
// key structure, the promoted-figure switches, the conflicts between
// switches, the quick-mode heuristics and the corrections that close the
// selection.

#include "search/heuristics/selection/HeuristicSelectionLate.h"
#include "board/predicates/scans/KingZone.h"

#include "board/predicates/figures/GuardedFigureLines.h"
#include "board/movegen/BoardScratch.h"
#include "board/node/Chessboard.h"
#include "board/nodetests/HeuristicQueries.h"
#include "board/movegen/SideMoves.h"
#include "board/node/SpecialHeuristics.h"
#include "board/predicates/scans/BlackPawnMoves.h"
#include "board/predicates/scans/GuardedFigureList.h"
#include "board/predicates/pawns/PawnPromotionThreat.h"
#include "board/predicates/combined/PawnRaces.h"
#include "board/predicates/combined/PositionPatterns.h"
#include "board/predicates/pawns/PromotionPatterns.h"
#include "board/predicates/combined/RelaxationPredicates.h"
#include "board/predicates/figures/MobilityBalance.h"
#include "registers/TemporaryRegister.h"
#include "search/heuristics/movetrial/BlockedBlackFigures.h"
#include "search/heuristics/selection/HeuristicSelectionStage.h"
#include "search/heuristics/selection/BlackMobilityAnalysis.h"
#include "search/heuristics/selection/HeuristicSelectionTrials.h"
#include "search/heuristics/selection/MobilityProbes.h"
#include "search/heuristics/selection/KeyWhiteFigure.h"
#include "search/heuristics/preselection/KingNearCornerValue.h"
#include "search/heuristics/seasnake/SeaSnakeKeyStructure.h"
#include "search/heuristics/preselection/SelectionPredicates.h"
#include "search/heuristics/selection/SelectionRecords.h"
#include "search/heuristics/preselection/PreselectionMobility.h"
#include "search/heuristics/preselection/KingHuntPattern.h"
#include "search/heuristics/selection/SurroundedKingStrictness.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchProblem.h"
#include "search/short/AdvancedPawnMates.h"
#include "search/short/PawnBlockades.h"
#include "board/nodetests/FlightSquares.h"
#include "board/predicates/figures/ForcedExchange.h"
#include "board/predicates/figures/GuardedFigureCounts.h"
#include "board/makers/BlackKingNeighbourhood.h"
#include "board/movegen/AttackTests.h"
#include "board/makers/HeurParams.h"

bool HasFirstMoveEntries(const TChessboard& root)
{
    return root.m_pProblem && root.m_pProblem->HasFirstMoveEntries();
}

void StoreSolvedNodesInRegister(TChessboard& root)
{
    if (root.m_pProblem)
        root.m_pProblem->StoreSolvedNodesInRegister(root);
}

namespace {

constexpr uint32_t kEdge = SH_KEEPKINGONTHEEDGE, kExtEdge = SH_KEEPKINGWITHINEXTEDGE, kAssert = SH_ASSERTBLACKKINGSURROUNDED;
constexpr uint32_t kConfinement = SH_KING_CONFINEMENT;
constexpr uint32_t kPromotedQueen = SH_DONTLETPROMOTEDQUEENMOVE, kPromotedFigure = SH_DONTLETPROMOTEDFIGUREMOVE;

using TLate = TSelectionStage;

// Some root moves score low against the best, or Black is far ahead.
bool HasLowScoredRootMoves(const std::map<int, std::vector<TMove>>& rootScores, const TSelectionFacts& f)
{
    if (!rootScores.empty()) {
        const int limit = rootScores.rbegin()->first / 5;
        size_t low = 0;
        for (const auto& [score, moves] : rootScores)
            if (score >= 0 && score <= limit)
                low += moves.size();
        if (low >= 1)
            return true;
    }
    return f.bmat >= 15 && f.bmat >= (3 * f.wmat) / 2;
}

// The extended edge tried for a king one square off the edge.
void TryExtendedEdge(TLate& c)
{
    TChessboard& b = c.b;
    if (c.Edge() != 1 || c.run.bPawnRescue)
        return;
    if (c.Has(kAssert) && !c.Has(kEdge | kExtEdge)) {
        const uint8_t pattern = MatchQueenAgainstPawnWallPattern(b);
        const bool bPattern = pattern != 0;
        if (!bPattern && (b.m_nWhiteRooks + b.m_nWhiteQueens + (c.f.kingDistance == 2 ? 1 : 0) < 2 ||
                          b.m_nWhiteKnights + b.m_nWhiteBishops == 0 || c.st.m_nUnrecordedBlackFigures != 0 ||
                          CountRookWatchedKingSquares(b) < 2))
            return;
        const uint8_t savedCorner = c.st.m_bEdgeInclCorner;
        if (!bPattern)
            c.st.m_bEdgeInclCorner = 1;
        b.m_heurParams = ComputeHeurParams(b);
        uint8_t fresh = 255;
        if (TrialExtEdgeCached(b, fresh, c.run.trials)) {
            // With the black king on the fourth rank behind the pawn wall the
            // assertion stays beside the extended edge.
            if (pattern != 255)
                c.Clear(kAssert);
            c.Set(kExtEdge);
        } else {
            c.st.m_bEdgeInclCorner = savedCorner;
            b.m_heurParams = ComputeHeurParams(b);
        }
        return;
    }
    if (!c.Has(kConfinement) && b.m_nWhiteRooks + b.m_nWhiteQueens != 0 && TrialExtEdgeCached(b, c.run.extEdgeCache, c.run.trials))
        c.Set(kExtEdge);
}

// The edge heuristic confirmed by trials, or given up.
void ConfirmKeepKing(TLate& c)
{
    TChessboard& b = c.b;
    TSolveState& st = c.st;
    if (!c.Has(kEdge))
        return;
    if (st.m_bKeepKingOnTheEdgeStrict == 1 &&
        !TrialKeepKingOnEdgeCached(b, 1, st.m_bKeepKingAlmostStrict, c.KeepKingCache(), c.run.trials)) {
        st.m_bKeepKingOnTheEdgeStrict = 0;
        if (c.Edge() >= 1)
            c.Clear(kEdge);
    }
    if (!c.Has(kEdge) || st.m_bKeepKingOnTheEdgeStrict != 0)
        return;
    uint8_t a = 0;
    for (;;) {
        a = 0;
        // The trials of the loose edge; the trial cache keeps each answer
        // under its own settings.
        if (c.Edge() == 0)
            a = TrialKeepKingOnEdge(b, 0, st.m_bKeepKingAlmostStrict, 0, c.run.trials);
        if (st.m_bKeepKingAlmostStrict == 0 && IsBlackKingCornerPocketFree(b)) {
            st.m_bEdgeInclCorner = 1;
            b.m_heurParams = ComputeHeurParams(b);
            a = TrialKeepKingOnEdge(b, 0, 0, 0, c.run.trials);
        }
        if (a != 0 || st.m_bKeepKingAlmostStrict == 0)
            break;
        st.m_bKeepKingAlmostStrict = 0;
    }
    if (a == 0 && st.m_wExtEdgeD == 0) {
        c.Clear(kEdge);
        c.Set(CanAssertBlackKingSurrounded(b) ? kAssert : kExtEdge);
    }
}

// The key structure the user asked for.
uint8_t AnalyzeRequestedKeyStructure(TLate& c)
{
    TChessboard& b = c.b;
    if (c.st.m_bPreliminaryRun || c.st.m_byRunState >= 2 || c.Has(SH_SEASNAKE) || !c.st.m_bSeaSnakeRequested ||
        b.m_shPliesLeft < 17)
        return 0;
    TMove moves[MOVE_LIST_SIZE];
    const uint8_t n = b.m_whiteKingChecker == NO_CHECK ? GenerateWhiteMovesBySquare(b, moves) : b.GenerateWhiteMovesOutOfCheck(moves);
    uint8_t answer = AnalyzeKeyStructure(b, n, moves) ? 1 : 0;
    if (!answer && b.m_shPliesLeft >= 16)
        answer = AnalyzeKeyStructureAfterDefence(b) ? 1 : 0;
    return answer;
}

// The promoted-figure switch tried with the edge heuristic.
void TryPromotedFigureSwitch(TLate& c)
{
    TChessboard& b = c.b;
    while (c.Has(kPromotedQueen | kPromotedFigure)) {
        const bool bBlackFigures = b.m_nBlackQueens + b.m_nBlackRooks + b.m_nBlackBishops + b.m_nBlackKnights != 0;
        const uint32_t k = bBlackFigures ? (b.m_specialHeuristics & kEdge) : 0;
        const uint8_t r = TrialPromotedFigureMask(b, c.Has(kPromotedFigure) ? kPromotedFigure : kPromotedQueen, k, c.run.trials);
        if (r == 0) {
            c.Clear(kPromotedQueen | kPromotedFigure);
            return;
        }
        if (r != 255 || !(c.st.m_bKeepKingOnTheEdgeStrict == 1 && c.Edge() == 0))
            return;
        c.st.m_bKeepKingOnTheEdgeStrict = 0;
        c.st.m_bKeepKingAlmostStrict = 0;
        b.m_heurParams = ComputeHeurParams(b);
    }
}

// What the relaxation may drop, and switches that exclude each other.
void SettlePermissionsAndConflicts(TLate& c)
{
    TChessboard& b = c.b;
    const TSelectionFacts& f = c.f;
    TSolveState& st = c.st;
    if (c.Has(SH_DONTLETFIGUREUNBLOCK) && MatchQueenAgainstPawnWallPattern(b) == 0) {
        if ((c.Has(kAssert) && f.whitePieces >= 2) ||
            (c.Has(kEdge) && st.m_bKeepKingOnTheEdgeStrict && st.m_bKeepKingToAssertBKS && f.whitePieces >= 2))
            st.m_bGuardedFiguresRelaxable = 1;
        if (f.wmat > f.bmat)
            st.m_bGuardedFiguresRelaxable = 1;
    }
    if (c.Has(kPromotedQueen) && (IsWhiteDominant(b) || IsMateInThreeWithoutAdvancedBlackPawn(b)))
        st.m_bCanRelaxPromotedQueenMove = 1;
    if (c.Has(kPromotedFigure) && f.whitePieces == 1 && b.m_nWhiteKnights == 1 && b.m_nWhitePawns == 0) {
        c.Clear(kPromotedFigure);
        c.Set(kPromotedQueen);
    }
    if (c.Has(kPromotedQueen) && CountBlackPawnsNearPromotion(b, false) >= 5 &&
        (b.m_nWhiteQueens != 0 || HasPawnPromotionThreat(b, true))) {
        c.Clear(kPromotedQueen);
        c.Set(SH_DONTLETBLACKQUEENCHECKTWICE);
    }
    const int key = st.m_keyFigure.m_sqKey, diagonal = st.m_sqMainDiagonal;
    if (c.Has(SH_DONTLEAVEMAINDIAGONAL) && diagonal != NO_SQUARE && c.Has(SH_KEYWHITEFIGURE) && key < 64) {
        const int df = SquareFile(key) - SquareFile(diagonal), dr = SquareRank(key) - SquareRank(diagonal);
        if (df == dr || df == -dr)
            c.Clear(SH_KEYWHITEFIGURE);
    }
    if (c.Has(SH_SINGLEQUEENMATE) && c.Has(SH_FINDFORCEDMATE))
        c.Clear(SH_FINDFORCEDMATE);
    if (c.Has(SH_SINGLEQUEENMATE))
        c.Clear(SH_REDUCTIONTOGLOBREGPOS | kEdge);
}

// A lone defending rook near a king with no men beside it.
void DropEdgeForLoneRook(TLate& c)
{
    TChessboard& b = c.b;
    if (c.f.nDefenders != 1 || c.f.defenders.m_nCount != 1 || b.m_squares[c.f.defenders.m_squares[0]] != BLACK_ROOK ||
        !c.Has(kEdge) || !c.st.m_bKeepKingOnTheEdgeStrict || IsWhiteDiagonalPieceOnBlackKingDiagonal(b))
        return;
    if (CountBlackMenInBox(b, 1) != 0)
        return;
    c.Clear(kEdge);
    c.Set(kAssert);
}

// The quick-mode heuristics, and their promoted-figure switch tried with the
// edge heuristic they added.
void ApplyQuickMode(TLate& c)
{
    TChessboard& b = c.b;
    if (c.SafeMode())
        return;
    const bool bEdgeBefore = c.Has(kEdge);
    AnalyzeBlackMobility(b, c.run.keyStructure, &c.run.trials);
    if (!bEdgeBefore && c.Has(kEdge) && c.Has(kPromotedQueen | kPromotedFigure) &&
        !TrialWithSpecialHeuristics(b, (c.Has(kPromotedFigure) ? kPromotedFigure : kPromotedQueen) | kEdge, c.run.trials, 0))
        c.Clear(kPromotedQueen | kPromotedFigure);
}

// The register cleaned in safe mode, many fixed black pawns, and where the
// guarded-figure list comes from.
void SettleRegisterAndGuardedFigures(TLate& c)
{
    TChessboard& b = c.b;
    TSolveState& st = c.st;
    if (TSearchProblem* problem = b.m_pProblem) {
        if ((b.m_passState >= PASS_FINAL || problem->m_bSafeMode) && problem->m_TempRegister)
            problem->m_TempRegister->RemoveDoubtful(0, 0);
        StoreSolvedNodesInRegister(b);
    }
    st.m_bManyFixedBlackPawns = AreBlackPawnsHeldByWhiteBishop(b) ? 1 : 0;
    if (st.m_bManyFixedBlackPawns && !c.Has(SH_SAVEQUEENROOK)) {
        c.Set(SH_SAVEQUEENROOK);
        st.m_bSaveQueenRookStrict = 0;
        GuardAllBlackFigures(b);
        GuardAllBlackPawns(b);
    }
    if (c.Has(SH_DONTLETFIGUREUNBLOCK)) {
        if (CountGuardedBlackPawns(b) != 0)
            st.m_bGuardedFiguresDynamic = 1;
        st.m_bGuardedFiguresFromRoot = 1;
        st.m_shGuardedListPly = static_cast<uint16_t>(b.m_shPliesLeft);
    }
}

// The node after White's forced exchange lends its key figure and blocked
// figures to the root.
void UseForcedContinuation(TLate& c)
{
    TChessboard& b = c.b;
    TChessboard* child = FindForcedExchange(b);
    if (!child)
        return;
    if (!c.Has(SH_KEYWHITEFIGURE)) {
        FindKeyWhiteFigure(*child);
        if ((child->m_specialHeuristics & SH_KEYWHITEFIGURE) && child->m_pParent &&
            c.st.m_keyFigure.m_sqKey != child->m_pParent->m_lastMove.m_to)
            c.Set(SH_KEYWHITEFIGURE);
    }
    uint8_t squares[8];
    uint8_t n = FindBlockedBlackFigures(*child, squares, false);
    uint8_t kept = 0;
    for (uint8_t i = 0; i < n; ++i)
        if (squares[i] != child->m_lastMove.m_to)
            squares[kept++] = squares[i];
    n = kept;
    if (!c.Has(SH_DONTLETFIGUREUNBLOCK))
        SetDontLetFigureUnblockSquares(b, n, squares);
    else
        for (uint8_t i = 0; i < n; ++i)
            AddDontLetFigureUnblockSquareB(b, squares[i]);
    if (c.Has(kEdge) && c.st.m_bKeepKingOnTheEdgeStrict && HasFreeWhiteFigureMove(*child) && CountUnrefutedBlackPieces(*child) < 2)
        c.SetSafeMode();
}

} // namespace

void SelectLateStage(TChessboard& root, const TSelectionFacts& facts, TSelectionRun& run, uint16_t& result,
                     const std::map<int, std::vector<TMove>>& rootScores)
{
    if (!root.m_pContext)
        return;
    TLate c {root, facts, run, SolveStateOf(root)};
    TSolveState& st = c.st;
    const int WQ = root.m_nWhiteQueens, WR = root.m_nWhiteRooks;

    if (HasLowScoredRootMoves(rootScores, facts))
        result |= 0x1;
    if (facts.bQueenMateFar)
        c.Clear(SH_AREKINGSNEAR);
    if (!c.Has(kConfinement) && IsBlackKingBoxedByDoubleCheck(root))
        c.Set(kAssert);
    TryExtendedEdge(c);
    if (facts.flight <= 1 && c.Has(kEdge) && st.m_bKeepKingOnTheEdgeStrict == 0 && facts.whitePieces >= 2 && facts.kingDistance <= 3 &&
        CountWhitePawnsInWideBox(root) >= 3 && CountBlackPawnsBesideBlackKing(root) >= 2 &&
        TrialExtEdgeCached(root, run.extEdgeCache, run.trials)) {
        c.Set(kExtEdge);
        c.Clear(kEdge);
    }
    if (c.Has(kEdge | kExtEdge) && root.m_nBlackQueens == 1 + CountSpecialHeuristicPieceTestsQ(root) && WR + WQ == 0 &&
        !st.m_bRootPromotionSafe && root.m_nBlackRooks == CountSpecialHeuristicPieceTestsR(root) &&
        root.m_nBlackBishops == CountSpecialHeuristicPieceTestsB(root) && root.m_nBlackKnights == CountSpecialHeuristicPieceTestsN(root)) {
        int queen = 0;
        while (queen < 64 && root.m_squares[queen] != BLACK_QUEEN)
            ++queen;
        if (queen < 64 && !IsSquareAttackedByWhite(root, SquareFile(queen), SquareRank(queen))) {
            st.m_nExtEdgeParamC = 1;
            st.m_wExtEdgeD = 0;
            st.m_bExtEdgeTextSeparate = 0;
        }
    }
    ConfirmKeepKing(c);
    if (!c.Has(kEdge | kExtEdge) && facts.flight <= 2 && !run.bPawnRescue && c.Officers() >= 3)
        c.Set(kAssert);

    run.keyStructure = AnalyzeRequestedKeyStructure(c);
    if (c.Has(SH_DONTLETFIGUREUNBLOCK))
        PruneGuardedFigures(root, -1, run.trials);
    if (c.Has(SH_SEASNAKE) || run.keyStructure) {
        c.Clear(SH_FINDFORCEDMATE);
        if ((c.Has(kExtEdge | kAssert) || (c.Has(kEdge) && st.m_bKeepKingOnTheEdgeStrict && st.m_bKeepKingAlmostStrict)) &&
            !HasKingFlightSquare(root, root.m_blackKingFile, root.m_blackKingRank)) {
            c.Clear(kExtEdge | kAssert);
            c.Set(kEdge);
            st.m_bKeepKingOnTheEdgeStrict = 1;
            st.m_bKeepKingAlmostStrict = 0;
        }
    }
    if (c.Has(SH_DONTLOSEANYFIGURES))
        c.Clear(SH_SAVEQUEENROOK);
    if (c.Has(kPromotedQueen) && c.Has(kPromotedFigure))
        c.Clear(kPromotedQueen);
    root.m_heurParams = ComputeHeurParams(root);
    TryPromotedFigureSwitch(c);
    if (HasFirstMoveEntries(root))
        c.Set(SH_ZUGZWANG);
    SettlePermissionsAndConflicts(c);
    if (st.m_byNextPlyProbe == 0 && c.Officers() >= 2 && WQ + WR >= 1)
        result |= 0x4000;
    DropEdgeForLoneRook(c);
    if (IsBlackKingFarFromWhiteKing(root, true) || IsMateInOneForAnyWhiteMove(root, 1))
        root.m_kingFlags |= KF_KEY_SQUARE_SWITCH;
    if (TestSingleWhiteRookMaterial(root)) {
        c.Set(SH_SWEEPINGWHITEROOK);
        const int key = st.m_keyFigure.m_sqKey;
        if (c.Has(SH_KEYWHITEFIGURE) && key < 64 && root.m_squares[key] == WHITE_ROOK && (WR == 1 || SquareRank(key) == 0))
            c.Clear(IsWhiteRookFreeFromBackRank(root) ? SH_KEYWHITEFIGURE : SH_SWEEPINGWHITEROOK);
    }
    if (c.Has(SH_FINDFORCEDMATE) && st.m_byVerifyHeuristics != 1 && !st.m_bFFMInitialEdgePass)
        DecideHeuristicsVerification(root);
    root.m_heurParams = ComputeHeurParams(root);
    ApplyQuickMode(c);
    if (c.Has(kExtEdge) && IsBlackKingCagedByQueenForce(root))
        st.m_bExtEdgeStrict = 1;
    if (const uint8_t corner = GetKingNearCornerValue(root)) {
        c.Set(SH_KEEPKINGNEARCORNER);
        st.m_nKingNearCornerParam = static_cast<int8_t>(corner);
        c.Clear(kEdge | kExtEdge | kPromotedFigure);
        c.Set(kPromotedQueen);
        if (root.m_nWhiteBishops >= 4)
            c.Set(kAssert);
        else
            c.Clear(kAssert);
    }
    root.m_heurParams = ComputeHeurParams(root);
    SettleRegisterAndGuardedFigures(c);
    UseForcedContinuation(c);
    if (c.Has(SH_KEYWHITEFIGURE) && c.Has(SH_DONTLETFIGUREUNBLOCK) && !c.Has(SH_SEASNAKE) && !run.keyStructure && c.Officers() >= 2 &&
        !HasFreeWhiteFigureMove(root) && CountUnrefutedBlackPieces(root) >= 2) {
        GuardAllBlackFigures(root);
        PruneGuardedFigures(root, -1, run.trials);
        c.SetSafeMode();
    }
    if (c.Has(SH_DONTLETFIGUREUNBLOCK) && (c.Has(SH_SEASNAKE) || run.keyStructure) && st.m_SeaSnake.m_bKeyFigureIndispensable)
        RemoveSeaSnakeSquaresFromGuardedFigures(root, &st.m_SeaSnake);
    if (c.Has(SH_SEASNAKE) && st.m_SeaSnake.m_bTwinPawns)
        c.Clear(kEdge | kExtEdge);
    if (c.Has(kAssert) && facts.wmat < facts.bmat)
        DecideAssertBKSStrict(root);
    root.m_heurParams = ComputeHeurParams(root);
}
