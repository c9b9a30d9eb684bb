#pragma once
#include <cstdint>
#include <type_traits>

#include "board/node/SeaSnakeRecords.h"
#include "board/node/SquareList.h"

// The heuristic part of a search's solving state: what the selection before
// solving finds and chooses, what the relaxation between passes weakens, and
// what the heuristic texts show.  One trivially copyable record: every worker
// copies its solving state, and the dry run of the relaxation saves and
// restores it whole.  The values below are those a search without a selection
// sees; AnalyzePositionBeforeSolving resets the fields it owns to them.
//
// Some heuristic settings live beside it in TBoardSolveFields, because the
// move makers and the HeurParams word read them there:
//   keep-king strict           m_bKeepKingOnTheEdgeStrict (1 at rest: see ResetForSelection)
//   keep-king almost strict    m_bKeepKingAlmostStrict
//   "incl.corner"              m_bEdgeInclCorner
//   ext-edge "C" number        m_nExtEdgeParamC
//   ext-edge "strict"          m_bExtEdgeStrict
//   surrounded-king "strict"   m_bStrictSurround
//   guarded figures            m_guardedFigures (count, current and root squares), m_bGuardedFiguresEff,
//                              m_shGuardedListPly, m_bGuardedListAtRoot
//   forced-mate kind           m_nFFMKind, with m_byVerifyHeuristics, m_bFFMInitialEdgePass
//                              and m_bFFMCycleTwice
//   near-corner parameter      m_nKingNearCornerParam
//   don't-lose-figures mode    m_nDontLoseFiguresPawns
//   key white figure, key square  m_keyFigure, m_keySquare
struct THeuristicState {
    // --- Texts of the mask ---
    uint8_t m_bExtEdgeCNoF = 0;          // 0: the letter "f" follows the ext-edge "C" number
    uint8_t m_bExtEdgeA = 0;             // ext-edge "A"
    uint16_t m_wExtEdgeD = 0;            // ext-edge "D" (0 = absent, and then "M" too)
    uint16_t m_wExtEdgeM = 0;            // ext-edge "M"
    uint8_t m_bExtEdgeTextSeparate = 0;  // the edge switch's text leaves out the ext-edge values
    uint8_t m_sqMainDiagonal = 255;      // SH_DONTLEAVEMAINDIAGONAL: the pinned black figure; 255 none
    uint8_t m_bDontLetPromotedStrict = 0; // "strict" of 0x800 and 0x2000000
    uint8_t m_bCanApplyDlfuDynamically = 1; // the searches may switch SH_DONTLETFIGUREUNBLOCK on
    uint8_t m_nLostFiguresAllowance = 0; // SH_DONTLOSEANYFIGURES: white officers that may go first
    // The tags of the guarded figures' unblock squares: one for each entry of
    // the node's unblock-square list, and the tags in force (count first).
    // The first pass welcomes captures on a square whose tag is in force.
    uint8_t m_unblockTags[8] = {};
    uint8_t m_nActiveUnblockTags = 0;
    uint8_t m_activeUnblockTags[8] = {};

    // --- Settings of the king-position heuristics (the heuristics dialog;
    // "don't let bl.king move" and its "allow exc" are the strict and almost
    // strict keep-king settings) ---
    uint8_t m_bExtEdgeMoveUnlessOnEdge = 0;   // SH_KEEPKINGWITHINEXTEDGE as "move unless on the edge"
    uint8_t m_bRelaxOnAdvancedPawn = 0;       // relax the edge rules "on advanced pawn"
    uint8_t m_nRelaxOnCaptures = 0;           // relax them "on figure(s) captured" (0 = off)
    uint8_t m_bRelaxCountPawns = 0;           // "also pawn(s)"
    uint8_t m_bRelaxExtEdgeOnly = 0;          // "applicable for ext.edge version ONLY"
    uint8_t m_bSkipDeferCheck = 0;            // "skip defer check if balance change impossible"
    uint8_t m_bSaveQueenRookLostRook = 0;     // SH_SAVEQUEEN/ROOK: the piece lost was a rook

    // --- Forced-mate settings ---
    uint8_t m_byFFMKindAtStart = 2;      // first kind of the current forced-mate cycle
    uint8_t m_byFFMRelaxLimit = 0;       // how many kinds above the base the cycle may go
    uint8_t m_nFFMFirstCycleRelaxations = 0; // limit of the first cycle with "-Custom"
    // "add captures of fig.in bl.king neighborh.in FFM #2/#2+...": the
    // candidates of kinds 5 to 9 take White's captures of undefended black
    // officers near the black king; the reply rules read it too.  On after
    // every solving-state reset, also set by the automatic forced-mate set-up.
    uint8_t m_bFFMAddCaptures = 1;
    uint8_t m_bPreliminaryRun = 0;       // the forced-mate run is a preliminary one

    // --- Relaxation between passes ---
    uint8_t m_bLetRelaxHeuristics = 1;   // 0 forbids every relaxation
    uint8_t m_bEnableHeurFallback = 0;   // "Enable heur.fallback": on after every solving-state reset
    uint32_t m_SavedSHMask = 0;          // mask saved by the ext-edge switch before the passes
    uint8_t m_bGuardedFiguresDropped = 0;
    uint8_t m_bGuardedFiguresSuspended = 0; // SH_DONTLETFIGUREUNBLOCK dropped for one pass
    uint8_t m_bSwapGuardedAndKeyFigure = 0; // next step trades 0x80 and SH_KEYWHITEFIGURE
    uint8_t m_bEdgeThenAssert = 0;       // the edge rung replaces the edge by the assertion
    uint8_t m_bKeepKingToAssertBKS = 0;  // gate: strict edge may become the assertion
    uint8_t m_bCanRelaxQueenCheckTwice = 0;
    uint8_t m_bCanRelaxPromotedQueenMove = 0;
    uint8_t m_bSeaSnakeNoSafeMode = 0;   // 0: dropping SH_SEASNAKE sets the problem's safe mode
    uint8_t m_nGuardedFiguresSaved = 0;  // guarded-figure count before its last reduction
    uint8_t m_bGuardedFiguresPending = 0; // the searches applied SH_DONTLETFIGUREUNBLOCK themselves
    uint8_t m_bGuardedFiguresDynamic = 0;
    uint8_t m_bGuardedFiguresSearchFlag = 0;
    uint8_t m_bDlfuAppliedDynamically = 0;

    // --- Blocked black figures: the latest analysis, with its root counts ---
    uint8_t m_nBlockedFigures = 0;       // may pass the capacity: readers take the squares kept
    static constexpr int BLOCKED_FIGURES_CAPACITY = 16;
    uint8_t m_sqBlockedFigures[BLOCKED_FIGURES_CAPACITY] = {};
    uint8_t m_nBlockedBlackQueens = 0;
    uint8_t m_nBlockedBlackRooks = 0;
    uint8_t m_nBlockedBlackBishops = 0;
    uint8_t m_nBlockedBlackKnights = 0;
    uint8_t m_nFreeBlackFigures = 0;     // black officers less blocked ones (8-bit)
    uint8_t m_bBlockedFiguresAtRoot = 0;
    uint8_t m_bGuardedFiguresRelaxable = 0;
    int8_t m_nUnrecordedBlackFigures = 0; // black officers the blocked-figure analysis did not list
    TSquareList m_lstProtectedBlockedRooks;
    TSquareList m_lstExtraGuardedFigures; // at most 8 squares
    uint8_t m_bExtraGuardedPawnMove = 0;
    uint8_t m_nImmobileWhiteFigures = 0;

    // --- Root facts of the selection ---
    uint8_t m_bRootPromotionSafe = 0;
    uint8_t m_nBlackHeavyFigures = 0;    // BQ + BR
    uint8_t m_nWhiteHeavyFigures = 0;    // WQ + WR
    uint8_t m_nWhiteMinorFigures = 0;    // WB + WN
    uint8_t m_bWhiteQueenLost = 0;
    uint16_t m_wWhiteMaterial = 0;
    uint16_t m_wBlackMaterial = 0;
    uint16_t m_wWhitePawnsOnSeventh = 0;
    uint8_t m_byNextPlyProbe = 0;
    uint16_t m_wMarkPly = 0xFFFF;
    uint8_t m_nPreselectionSquares = 0;
    uint8_t m_bRootSearchFlag = 0;
    // The plies left and the mate depth of the root shortcut's proof search
    // while it runs (0 otherwise); the progress panel shows the depth.
    uint16_t m_wRootSearchPlies = 0;
    uint16_t m_wRootSearchDepth = 0;
    uint8_t m_nRetryDepth = 0;
    uint64_t m_nRetryNodeCount = 0;
    uint8_t m_bKeyWhiteFigureTouched = 0;
    uint8_t m_bKeepKingTrialFailed = 0;
    uint8_t m_bManyFixedBlackPawns = 0;
    uint8_t m_bSaveQueenRookStrict = 1;
    uint8_t m_bGuardedFiguresFromRoot = 0;
    uint8_t m_byRunState = 0;
    uint8_t m_byCaptureKnightState = 0;
    uint8_t m_byPassedPawnPairFile = 0;
    uint8_t m_bEdgeEnding = 0;
    uint8_t m_nTolerableWhiteFigureLosses = 0;
    uint8_t m_sqMobileBlackOfficer = 255;

    // --- Single-queen mates ---
    uint32_t m_SingleQueenMateSquares = 255; // packed, 255-terminated
    uint8_t m_iSingleQueenMateTarget = 0;
    int8_t m_bSingleQueenMatePawnMode = -1;
    TSquareList64 m_lstBackgroundSquares;
    TSquareList64 m_lstLooseBackgroundPawns;

    // --- Sea snake ---
    TSeaSnakeRecord m_SeaSnake;
    TSeaSnakeRoute m_SeaSnakeRoute;
    TSeaSnakeEscortRoute m_vecEscortRoute;
    TSeaSnakeMarchLists m_seaSnakeLists;
    TSquareList64 m_lstTiedFigures;
    TSquareList m_lstNetGuards;
    TSquareList m_lstPawnBlockers;
    TSquareList m_lstPawnPushSquares;
    TSquareList m_lstPawnsBesideLockedBishop;
    TSquareList m_lstSeaSnakeOtherFigures;
    int8_t m_chSeaSnakeCount = 0;
    uint8_t m_bSeaSnakeRequested = 0;
    // The sea snake runs from the start position on: no first moves it waits for.
    uint8_t m_bSeaSnakeFromStart = 0;
    uint8_t m_bSeaSnakeSeen = 0;
    uint8_t m_bSeaSnakeConfirmed = 0;
    uint8_t m_bSeaSnakeKeyFigureLost = 0;
    uint8_t m_bSeaSnakeIgnorePawns = 0;
    // The march's king target chosen at each White node, by plies left / 2;
    // a node in check reads the one chosen two plies above it.
    uint8_t m_sqPlyTarget[128] = {};
};

static_assert(std::is_trivially_copyable_v<THeuristicState>, "the solving state copies it whole");
