#include "search/heuristics/selection/HeuristicSelection.h"

#include "board/movegen/LegalReplies.h"
#include "board/nodetests/BackgroundSquares.h"
#include "board/nodetests/BoardPredicates.h"
#include "board/movegen/BoardScratch.h"
#include "search/heuristics/preselection/HeuristicDirectives.h"
#include "search/heuristics/selection/BlackMobilityAnalysis.h"
#include "board/node/Chessboard.h"
#include "board/nodetests/HeuristicQueries.h"
#include "board/predicates/reach/QueenLost.h"
#include "board/predicates/reach/WhiteMovesOntoSquare.h"
#include "board/node/NodeStack.h"
#include "board/movegen/SideMoves.h"
#include "board/node/SpecialHeuristics.h"
#include "board/predicates/pawns/PawnPromotionThreat.h"
#include "board/predicates/combined/PositionPatterns.h"
#include "board/predicates/combined/RelaxationPredicates.h"
#include "board/predicates/figures/StaticPatterns.h"
#include "board/predicates/scans/SmallNodeScans.h"
#include "search/heuristics/seasnake/SeaSnakeFinder.h"
#include "search/heuristics/seasnake/SeaSnakeKeyStructure.h"
#include "search/heuristics/preselection/SelectionPredicates.h"
#include "search/heuristics/selection/SelectionRecords.h"
#include "search/heuristics/selection/QueenCheckGate.h"
#include "search/heuristics/preselection/GuardedFigureRefresh.h"
#include "search/heuristics/selection/HeuristicSelectionLate.h"
#include "search/heuristics/selection/HeuristicSelectionEndgame.h"
#include "search/heuristics/selection/HeuristicSelectionConfinement.h"
#include "search/heuristics/selection/ForcedMateMaterialStage.h"
#include "search/heuristics/selection/SingleQueenMateSquares.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchProblem.h"
#include "search/short/ShortSolvers.h"
#include "settings/Options.h"
#include "board/predicates/scans/BlockedFigurePredicates.h"
#include "board/movegen/LegalMoveFilters.h"
#include "board/makers/HeurParams.h"

namespace {

inline bool IsCorner(int file, int rank) { return (file == 0 || file == 7) && (rank == 0 || rank == 7); }

// The fields the selection owns, back to what a search without a selection sees.
void ResetSelectionState(TChessboard& root, TSolveState& st)
{
    if (TSearchProblem* problem = root.m_pProblem) {
        problem->m_shShortMateDepth = -1;
        problem->m_setRestrictedMoves.clear();
        problem->m_setMainSearchMoves.clear();
    }
    st.ResetPerPlyTables();
    st.m_nPreselectionSquares = 0;
    st.m_bSeaSnakeConfirmed = st.m_bSeaSnakeKeyFigureLost = st.m_bSeaSnakeIgnorePawns = 0;
    st.m_chSeaSnakeCount = 0;
    st.m_bSeaSnakeNoSafeMode = 0;
    st.m_bRootSearchFlag = 0;
    st.m_wRootSearchPlies = st.m_wRootSearchDepth = 0;
    st.m_nRelaxationStep = 0;
    st.m_nRetryDepth = 0;
    st.m_bKeyWhiteFigureTouched = 0;
    st.m_bSwapGuardedAndKeyFigure = 0;
    st.m_bGuardedFiguresSuspended = 0;
    st.m_bKeepKingTrialFailed = 0;
    st.m_bKeepKingAlmostStrict = 0;
    st.m_bExtEdgeStrict = 0;
    st.m_bStrictSurround = 0;
    st.m_nKingNearCornerParam = 0;
    st.m_nExtEdgeParamC = 0;
    st.m_bExtEdgeCNoF = 0;
    st.m_bExtEdgeA = 0;
    st.m_bGuardedFiguresDropped = st.m_bGuardedFiguresPending = 0;
    st.m_bGuardedFiguresDynamic = st.m_bGuardedFiguresFromRoot = 0;
    st.m_bEdgeInclCorner = 0;
    st.m_nDontLoseFiguresPawns = 0;
    st.m_bManyFixedBlackPawns = 0;
    st.m_lstBackgroundSquares.m_nCount = 0;
    st.m_lstLooseBackgroundPawns.m_nCount = 0;
    st.m_nRetryNodeCount = 0;
    st.m_bKeepKingOnTheEdgeStrict = 1;
    st.m_bCanApplyDlfuDynamically = 1;
    st.m_bSaveQueenRookStrict = 1;
    st.m_sqMainDiagonal = NO_SQUARE;
    st.m_byVerifyHeuristics = 255; // "partially"
    st.m_bSingleQueenMatePawnMode = -1;
    st.m_wMarkPly = 0xFFFF;
}

inline bool OnDiagonalThrough(int a, int b)
{
    const int df = (a & 7) - (b & 7), dr = (a >> 3) - (b >> 3);
    return df == dr || df == -dr;
}

// A black bishop or queen pinned on the long diagonal against its cornered
// king, every capture of it stalemating: SH_DONTLEAVEMAINDIAGONAL.
void SelectMainDiagonalPin(TChessboard& root, TSolveState& st, TSelectionFacts& facts)
{
    TSquareList& defenders = facts.defenders;
    facts.nDefenders = CountBlackDefenders(root, 1, &defenders);
    if (facts.nDefenders != 1 || defenders.m_nCount != 1)
        return;
    const int s = defenders.m_squares[0];
    const int kf = root.m_blackKingFile, kr = root.m_blackKingRank, bk = MakeSquare(kf, kr);
    if (!IsOnLongDiagonal(s) || !(root.m_squares[s] & KIND_BISHOP) || !IsCorner(kf, kr) ||
        !OnDiagonalThrough(s, bk))
        return;
    TMove captures[MAX_MOVES];
    const uint8_t n = ListWhiteMovesOntoSquareByTracking(root, captures, s);
    if (n == 0)
        return;
    int bishop = -1;
    for (int i = 0; i < n; ++i) {
        const int from = captures[i].m_from;
        if (bishop < 0 && root.m_squares[from] == WHITE_BISHOP && OnDiagonalThrough(from, s) && OnDiagonalThrough(from, bk))
            bishop = from;
        TChessboard& child = CopyToChildSlot(root);
        if (!child.MakeWhiteMove(captures[i]))
            continue;
        if (!IsBlackStalematedOnBoard(child))
            return;
    }
    if (bishop >= 0 && IsPointInsideRectangle(s & 7, s >> 3, kf, kr, bishop & 7, bishop >> 3)) {
        root.m_specialHeuristics |= SH_DONTLEAVEMAINDIAGONAL;
        st.m_sqMainDiagonal = static_cast<uint8_t>(s);
        if (root.m_pProblem)
            root.m_pProblem->m_bSafeMode = 1;
    }
}

// The end of every path: the problem's own options, the predefined
// heuristics when asked for, the run override, HeurParams.
void FinishSelection(TChessboard& root, bool bPredefined, bool bLoneFigureSafeMode = false)
{
    // The forced-mate pre-search may trade an edge rule the analysis chose
    // (not one the user set) for the surrounded-king rule.
    SolveStateOf(root).m_bEdgeHeuristicByAnalysis = (root.m_specialHeuristics & SH_KEEPKINGONTHEEDGE) ? 1 : 0;
    TSearchProblem* problem = root.m_pProblem;
    if (problem)
        problem->ApplyHeuristicOptions(root);
    if (bPredefined && (UsePredefinedIndications.load() != 0 || (problem && (problem->m_nOptions & OPT_STOPON4SOL))))
        ApplyPredefinedAdditionalHeuristics(root);
    if (bLoneFigureSafeMode && problem && !problem->m_bSafeMode)
        MarkSingleWhiteManProblem(root);
    if (problem && problem->RunsWithoutHeuristics()) {
        root.m_specialHeuristics = 0;
        root.m_passState = PASS_FINAL;
    }
    root.m_heurParams = ComputeHeurParams(root);
}

} // namespace

uint8_t CountBlackDefenders(TChessboard& node, uint8_t flag, TSquareList* pList)
{
    // A Black move and White's mate in one must fit in the plies left.
    if (!node.m_pContext || node.m_shPliesLeft < ((node.m_shPliesLeft & 1) ? 3 : 2))
        return 0;
    if (node.m_shPliesLeft & 1) {
        // White passes even in check: the black man giving the check then
        // counts without a trial of its moves.
        TChessboard& child = board_scratch::MakePassChild(node, MakeSquare(node.m_whiteKingFile, node.m_whiteKingRank));
        return CountBlackDefenders(child, flag, pList);
    }
    const bool bPassInCheck = node.m_pParent && node.m_lastMove.m_from == node.m_lastMove.m_to &&
                              node.m_pParent->m_whiteKingChecker >= 0 && node.m_pParent->m_whiteKingChecker < 64;
    uint8_t count = 0;
    for (int s = 0; s < 64; ++s) {
        if (!IsBlackPiece(node.m_squares[s]))
            continue;
        bool bCounts = false;
        TMove moves[MAX_MOVES];
        const uint8_t n = node.GenerateBlackMovesFromSquare(s, moves);
        if (bPassInCheck) {
            bCounts = s == node.m_pParent->m_whiteKingChecker || FilterLegalBlackMoves(node, moves, n) > 0;
        } else {
            TLegalBlackReplies walk(node, moves, n);
            while (!bCounts && walk.Next())
                bCounts = !FindMateInOne(walk.Child());
            bCounts = bCounts || walk.Refuted();
        }
        if (bCounts) {
            ++count;
            if (pList && pList->m_nCount < TSquareList::CAPACITY)
                pList->m_squares[pList->m_nCount++] = static_cast<uint8_t>(s);
        }
    }
    return count;
}

uint16_t AnalyzePositionBeforeSolving(TChessboard& root, int nRootMoves, const std::map<int, std::vector<TMove>>& rootScores)
{
    (void)nRootMoves;
    if (!root.m_pContext)
        return 0;
    TSolveState& st = SolveStateOf(root);
    TSelectionRun run;
    THeuristicTrialCache& trials = run.trials;
    TSelectionFacts facts;
    const bool bOldBit11 = (root.m_nodeFlags & 0x800) != 0;
    ResetSelectionState(root, st);

    st.m_bRootPromotionSafe = HasPawnPromotionThreat(root, true) ? 1 : 0;
    st.m_nBlackHeavyFigures = static_cast<uint8_t>(root.m_nBlackQueens + root.m_nBlackRooks);
    st.m_nWhiteHeavyFigures = static_cast<uint8_t>(root.m_nWhiteQueens + root.m_nWhiteRooks);
    st.m_nWhiteMinorFigures = static_cast<uint8_t>(root.m_nWhiteBishops + root.m_nWhiteKnights);
    st.m_nImmobileWhiteFigures = CountImmobileWhitePieces(root);
    st.m_bWhiteQueenLost = IsWhiteQueenLost(root) ? 1 : 0;
    const int lost = st.m_bWhiteQueenLost ? 1 : 0;
    const int whiteQueens = root.m_nWhiteQueens - lost;
    const int whiteHeavy = root.m_nWhiteQueens + root.m_nWhiteRooks - lost;
    const int whitePieces = root.m_nWhiteQueens + root.m_nWhiteRooks + root.m_nWhiteBishops + root.m_nWhiteKnights - lost;

    // Men are the kings and officers of both sides; pawns apart.
    const int whiteMenK = 1 + root.m_nWhiteQueens + root.m_nWhiteRooks + root.m_nWhiteBishops + root.m_nWhiteKnights;
    const int blackPiecesK = 1 + root.m_nBlackQueens + root.m_nBlackRooks + root.m_nBlackBishops + root.m_nBlackKnights;
    const int men = whiteMenK + blackPiecesK;
    const int pawns = root.m_nWhitePawns + root.m_nBlackPawns;
    const uint16_t wmat = WhiteMaterial(root), bmat = BlackMaterial(root);

    root.m_specialHeuristics = IsQueenAgainstRookEnding(root) ? TSpecialHeuristics {SH_REDUCTIONTOGLOBREGPOS} : TSpecialHeuristics {0};
    const uint8_t flight = CountFlightsWithKingLifted(root);
    st.m_byNextPlyProbe = ProbeNextPly(root, 1);
    UpdateWrongBishopFlag(root);
    st.m_wWhiteMaterial = wmat;
    st.m_wBlackMaterial = bmat;
    st.m_wWhitePawnsOnSeventh = CountWhitePawnsOnSeventh(root);

    if (st.m_byNextPlyProbe <= 3)
        SelectMainDiagonalPin(root, st, facts);

    const TSeaSnakeRecord seaSnake = FindSeaSnake(root);
    if (seaSnake.m_sqKeyFigure != NO_SQUARE) {
        root.m_specialHeuristics |= SH_SEASNAKE;
        st.m_SeaSnake = seaSnake;
    }
    if (root.m_pContext->TryEnableSingleQueenMate(root))
        CollectStaticBackgroundSquares(root, st.m_lstBackgroundSquares, st.m_lstLooseBackgroundPawns);

    bool bQueenMateFar = false;
    if (root.m_nBlackQueens + root.m_nBlackRooks + root.m_nBlackBishops + root.m_nBlackKnights == 0 && root.m_nBlackPawns > 0 &&
        ((whitePieces == 1 && whiteQueens == 1) || (whitePieces == 0 && st.m_bRootPromotionSafe)))
        bQueenMateFar = HasSquareFarFromWhiteKing(root, FindSingleQueenMateSquares(root));

    root.m_specialHeuristics |= SH_3MOVESTOMATE;
    const bool bLoneBishop = root.m_nWhiteBishops + root.m_nWhitePawns + root.m_nWhiteKnights + root.m_nWhiteRooks +
                                 root.m_nWhiteQueens == 1 && root.m_nWhiteBishops == 1;
    uint16_t result = bLoneBishop ? 0x80 : 0;

    if (men + pawns <= 7) {
        result |= SelectEndgameHeuristics(root, true, bOldBit11, trials);
        if (bQueenMateFar)
            root.m_specialHeuristics &= ~SH_AREKINGSNEAR;
        if (root.m_nBlackQueens > 0 && (root.m_specialHeuristics & SH_DONTLETBLACKQUEENCHECKTWICE) &&
            !IsBlackQueenCheckRepetitionLikely(root))
            root.m_specialHeuristics &= ~SH_DONTLETBLACKQUEENCHECKTWICE;
        AnalyzeBlackMobility(root, 0, nullptr);
        FinishSelection(root, true);
        return result;
    }

    const int whitePawns = root.m_nWhitePawns;
    facts.whiteQueens = whiteQueens;
    facts.whiteHeavy = whiteHeavy;
    facts.whitePieces = whitePieces;
    facts.blackPiecesK = blackPiecesK;
    facts.blackMen = blackPiecesK + root.m_nBlackPawns;
    facts.men = men;
    facts.wmat = wmat;
    facts.bmat = bmat;
    facts.flight = flight;
    facts.kingDistance = SquareDistance(root.WhiteKingSquare(), root.BlackKingSquare());
    facts.bQueenMateFar = bQueenMateFar;
    facts.bOldBit11 = bOldBit11;
    if (men + pawns <= 12 || whiteMenK + whitePawns <= 6 || blackPiecesK <= 2 || whiteMenK <= 2) {
        facts.bAnalysisRan = true;
        SelectEndgameHeuristics(root, false, bOldBit11, trials);
        facts.bFewKingNeighbours = HasFewBlackMenNextToBlackKing(root) != 0;
        if (facts.bFewKingNeighbours && (whitePieces == 0 || flight > 1))
            result |= 0x8;
    }
    if (men >= 12)
        result |= 0x20;
    if (IsWhiteForceLimited(root))
        result |= 0x100;
    if (root.m_nBlackPawns + root.m_nBlackKnights + root.m_nBlackBishops + root.m_nBlackRooks + root.m_nBlackQueens == 0)
        result |= 0x400;
    if (!(root.m_specialHeuristics & SH_DONTLETFIGUREUNBLOCK) && root.m_shPliesLeft >= 7 &&
        (root.m_nWhiteRooks + whiteQueens <= 2 || bmat > (2 * wmat) / 3) &&
        (static_cast<int8_t>(st.m_guardedFigures.m_nCount) > 0 || st.m_lstExtraGuardedFigures.m_nCount > 0))
        RefreshGuardedFigures(root);

    SelectForcedMateAndMaterialStage(root, facts);
    SelectConfinementStage(root, facts, run);
    if (rootScores.empty()) {
        // Without scored root moves the selection ends after the confinement
        // stage: no late stage, no predefined heuristics, no bit 0x800.
        FinishSelection(root, false);
        return result;
    }
    SelectLateStage(root, facts, run, result, rootScores);
    FinishSelection(root, true, true);
    if (bOldBit11)
        result |= 0x800;
    return result;
}
