#pragma once
#include <cstdint>

#include "board/node/HeuristicState.h"
#include "board/node/Move.h"
#include "board/node/SquareList.h"

class TChessboard;

// Slots of a search's node stack, one per ply.
constexpr int SEARCH_STACK_SLOTS = 600;
constexpr int MAX_ROOT_PLIES = SEARCH_STACK_SLOTS - 1;

// SH_ZUGZWANGTRIANGLES: the triangle squares and the reference position.
struct TZugzwangTriangleRecord {
    uint8_t m_whiteQueenSquares[4] = {255, 0, 0, 255}; // first and fourth 255: absent
    uint8_t m_blackRookSquares[3] = {};
    uint8_t m_byExtra = 0;
    uint8_t m_referenceSquares[64] = {};
};

// SH_DONTLETFIGUREUNBLOCK: the guarded figures with their current and root
// squares, and the pieces of guarded figures that were taken.
struct TGuardedFigureList {
    uint8_t m_nCount = 0; // 0 to 8
    uint8_t m_currentSquares[8] = {};
    uint8_t m_rootSquares[8] = {};
    uint8_t m_bZoneMode = 0;
    uint8_t m_takenPieces[8] = {};
    // The key squares: the figures' squares as the list was last set as a
    // whole.  The list may later drop figures (a reduction to one figure, a
    // relaxation); the key squares keep the dropped ones in view.
    uint8_t m_nKeySquares = 0;
    uint8_t m_keySquares[8] = {};
};

// Fields of the solving state that the move makers and the heuristic
// parameter word read and write; the search's solving state derives from it
// and the node stack hands it to board code.
// SH_KEYWHITEFIGURE: the key figure found by the key-figure search, the
// black man on its line, and whether it works along ranks and files.
struct TKeyFigureRecord {
    uint8_t m_sqKey = 255; // 255: none found
    uint8_t m_sqBlocker = 255;
    uint8_t m_bRook = 0;
};

struct TBoardSolveFields : THeuristicState {
    // Captures made along the current line, by capture number 0-2 (the
    // counters in m_moveFlags); an en-passant capture records the pawn's square.
    uint8_t m_whiteCaptureSquares[4] = {};
    uint8_t m_whiteCapturedPieces[4] = {};
    uint8_t m_blackCaptureSquares[4] = {};
    uint8_t m_blackCapturedPieces[4] = {};

    // One-colour play of kind 3: squares White may not move to, and squares
    // White may neither enter nor cross.
    uint8_t m_oneColorForbiddenTargets[23] = {};
    uint8_t m_nOneColorForbiddenTargets = 0;
    uint8_t m_oneColorForbiddenSquares[64] = {};
    uint8_t m_nOneColorForbiddenSquares = 0;

    // SH_KEYWHITEFIGURE: set while a Black move maker runs its key-figure test.
    uint8_t m_bKeyWhiteFigureTestActive = 0;
    // Deferred check of the edge heuristics after the black king left its zone.
    int16_t m_shDeferCheckMoves = 0;
    int16_t m_shDeferCheckPlies = 0;
    // SH_SAVEQUEEN/ROOK: plies written by the position test, 0 none.
    int16_t m_shSaveQueenRookPlies = 0;
    // SH_KEYSQUARE: the black king's square when the heuristic was switched on.
    uint8_t m_keySquare = 255;
    // The position test of the material-gain search, installed by its caller
    // (which puts the previous one back); none approves every position.
    bool (*m_pfnGainTest)(TChessboard&) = nullptr;

    // State of the guarded-figure list besides its squares.
    uint8_t m_bGuardedPawnAtRoot = 0; // a guarded square holds a black pawn or a piece that was one
    uint8_t m_bGuardedListAtRoot = 0; // the list was built at the root
    uint8_t m_nGuardedMinorPieces = 0; // listed squares holding a black bishop or knight
    uint16_t m_shGuardedListPly = 0;  // plies left of the node that started the list
    uint8_t m_bGuardedFiguresEff = 0; // "EFF"
    // Counts the searches' reads of m_bGuardedFiguresEff, and the clones made
    // of this state (which may read it out of this count's sight): a pass
    // that leaves the count as it found it did not depend on the flag.
    uint32_t m_nGuardedFiguresEffReads = 0;

    // Settings packed into HeurParams, by the heuristic they belong to.
    uint8_t m_bEdgeInclCorner = 0;        // SH_KEEPKINGONTHEEDGE, SH_KEEPKINGWITHINEXTEDGE: "incl.corner"
    uint8_t m_bExtEdgeStrict = 0;         // SH_KEEPKINGWITHINEXTEDGE: "strict"
    uint8_t m_nExtEdgeParamC = 0;         // SH_KEEPKINGWITHINEXTEDGE: the "C" number
    uint8_t m_bSaveQueenRookOption = 0;   // SH_SAVEQUEEN/ROOK
    uint8_t m_nDontLoseFiguresPawns = 0;  // SH_DONTLOSEANYFIGURES: 0, 1 "incl.pawns", 2 "incl.pawnsBeforePromo"
    uint8_t m_bCaptureKnightOption = 0;   // SH_CAPTUREKNIGHT
    int8_t m_nKingNearCornerParam = 0;    // SH_KEEPKINGNEARCORNER

    // Read and written by the board predicates.
    uint8_t m_blackKingFlightSquares[8] = {}; // CollectBlackKingFlightSquares, in visiting order
    // Confined guarded black queens, rooks, bishops and knights at the root (0: none).
    uint8_t m_rootConfinedGuardedCounts[4] = {};

    // Read by the relaxation of the heuristics after White's captures and
    // queen promotions; written by the analysis before solving.
    uint8_t m_bAutoRelaxHeuristics = 0;  // "let program automatically dyn.relax heuristics"
    uint8_t m_nRootFreeBlackPieces = 0;  // Black's officers at the root less those on key squares
    uint8_t m_nRootBlackMajorPieces = 0; // black queens and rooks at the root
    uint8_t m_bRootRepliesAllTested = 0; // every Black reply at the root passed its test

    // Read by the makers, the attack tests and the predicates of the board.
    TChessboard* m_pRootBoard = nullptr; // start of the search; reference for castling rights
    // Depth that a refuted search would have needed, per ply; a White node's
    // own entry is one above its plies, and a worker hands that entry of its
    // node to its driver.
    int16_t m_NeededDepth[SEARCH_STACK_SLOTS] = {};
    // A need moves one ply up: the entry above `plies` takes the need at
    // `plies`, overwriting what it held.
    void PassNeededDepthUp(int plies) { m_NeededDepth[plies + 1] = m_NeededDepth[plies]; }
    TGuardedFigureList m_guardedFigures;
    TZugzwangTriangleRecord m_zugzwangTriangle;
    TKeyFigureRecord m_keyFigure;           // key figure found last
    // Root squares of the white men the heuristics watch for an open file.
    TSquareList m_watchedRootSquares;
    // Non-zero: the black mobility analysis skips its pawn-tempo case.
    uint8_t m_bNoPawnTempoAnalysis = 0;
    // Compared by the mobility analysis's edge rule for a king walled in on
    // the edge: it fires only while the first is below the second.
    uint16_t m_wEdgeRuleCountA = 0;
    uint16_t m_wEdgeRuleCountB = 0;
    // Set when the sea snake's key piece was found to check the white king
    // after a pawn push, on a square that the king's route does not cover.
    uint8_t m_bKeyPieceCheck = 0;
    // SH_SINGLEQUEENMATE: held squares on which a capture keeps the pattern.
    TSquareList64 m_singleQueenMateCaptureSquares;
    TSquareList64 m_SingleQueenForbiddenSquares; // SH_SINGLEQUEENMATE: squares the white king avoids
    uint8_t m_nOrderingNesting = 0;
    // Nesting count: a position test is searching (the tables read it too:
    // no big table is loaded for a sub-search).
    uint8_t m_bTestMode = 0;
    uint8_t m_nDepthRangeNesting = 0;
    // Non-zero while the best-defence analysis's search (the level search)
    // runs on this context: the king's walks are then not held to the
    // White moves left.
    uint8_t m_nLevelSearchNesting = 0;
    uint8_t m_bQuickerMateMode = 0;   // nesting count: no thread level, no log while set
    uint8_t m_nHeavyGuardedFigures = 0;    // rooks and queens among the other guarded figures
    uint8_t m_nFFMKind = 2;           // forced-mate kind 0 to 9
    // The forced-mate run's company, one field each for every writer (the
    // heuristics dialog, the analysis before solving, the relaxation) and
    // every reader (the first forced-mate run, HeurParams, the texts):
    //   "FFM with other heuristics": 1 yes, 0 no, 255 partially (signed -1
    //   where its sign is tested; "-WithOtherHeuristics" when above 0);
    //   "Partially + initial pass with edge heur." ("-Preliminary");
    //   "run the whole FFM cycle twice" ("-Custom").
    // GetVerifyHeuristics turns the three into the run's VerifyHeuristics.
    uint8_t m_byVerifyHeuristics = 255;
    uint8_t m_bFFMInitialEdgePass = 0;
    uint8_t m_bFFMCycleTwice = 0;
    // The forced-mate kind's second parameter, and the parameter of the
    // verifying run that DecideHeuristicsVerification arms from it.
    uint8_t m_byFFMKindParam = 0;
    uint8_t m_byFFMVerifyParam = 0;
    uint8_t m_bStrictSurround = 0;
    uint8_t m_bKeepKingOnTheEdgeStrict = 0;
    uint8_t m_bKeepKingAlmostStrict = 0;

    uint16_t m_nBlockPawnsPly = 0xFFFF; // SH_USEBLOCKBLACKPAWNSLEVEL ply; 0xFFFF none
    // Set by FindMate after a Black move with kind bits: White's mate ended on
    // that move's square.  Cleared by MakeBlackMove.
    uint8_t m_bPromotionCapture = 0;
    // The key-line piece the reply orderings found at their last node under
    // SH_KEYWHITEFIGURE (255 none); recorded only while m_keyFigure names a
    // key square.
    uint8_t m_sqKeyLinePiece = 255;

    uint16_t m_nAdditionalPlies = 0;  // extra length a quicker-mate sub-search may accept
    uint8_t m_sqThreatened = 255;     // White's lone major piece that Black can take; 255 none
    // The queen-against-rook target square (-1 none): the key square that the
    // deep-node precheck or the first-reply pin test names for the queen to
    // reach, read by the first pass's rook hunt; the lone black pawn
    // attacking it (255 none), and the first move of the last forced win
    // line found towards it.
    int8_t m_queenTargetSquare = -1;
    uint8_t m_sqTargetPawn = 255;
    TMove m_moveWinLineFirst = {};
    // The first move of the last queen-against-rook win found by the
    // deepening search (kept from the last win that had one).
    TMove m_foundMove = {};
};
