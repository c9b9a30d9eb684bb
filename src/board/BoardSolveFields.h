#pragma once
#include <cstdint>

// Fields of the solving state that the move makers and the heuristic
// parameter word read and write; TSolveState holds one as m_boardFields.
struct TBoardSolveFields {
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

    // State of the guarded-figure list besides its squares.
    uint8_t m_bGuardedPawnAtRoot = 0; // a guarded square holds a black pawn or a piece that was one
    uint8_t m_bGuardedListAtRoot = 0; // the list was built at the root
    uint16_t m_shGuardedListPly = 0;  // plies left of the node that started the list
    uint8_t m_bGuardedFiguresEff = 0; // "EFF"

    // Settings packed into HeurParams, by the heuristic they belong to.
    uint8_t m_bHeurParamsBaseBit = 0;
    uint8_t m_bEdgeInclCorner = 0;        // SH_KEEPKINGONTHEEDGE, SH_KEEPKINGWITHINEXTEDGE: "incl.corner"
    uint8_t m_bExtEdgeStrict = 0;         // SH_KEEPKINGWITHINEXTEDGE: "strict"
    uint8_t m_nExtEdgeParamC = 0;         // SH_KEEPKINGWITHINEXTEDGE: the "C" number
    uint8_t m_bSaveQueenRookOption = 0;   // SH_SAVEQUEEN/ROOK
    uint8_t m_nDontLoseFiguresPawns = 0;  // SH_DONTLOSEANYFIGURES: 0, 1 "incl.pawns", 2 "incl.pawnsBeforePromo"
    uint8_t m_bCaptureKnightOption = 0;   // SH_CAPTUREKNIGHT
    int8_t m_nKingNearCornerParam = 0;    // SH_KEEPKINGNEARCORNER
    uint8_t m_bFFMCustom = 0;             // SH_FINDFORCEDMATE: "-Custom"
    uint8_t m_nSingleQueenMateParam = 0;  // SH_SINGLEQUEENMATE: its byte

    // Read and written by the board predicates.
    uint8_t m_blackKingFlightSquares[8] = {}; // CollectBlackKingFlightSquares, in visiting order
    // Confined guarded black queens, rooks, bishops and knights at the root (0: none).
    uint8_t m_rootConfinedGuardedCounts[4] = {};
    uint8_t m_bHeuristicsStrict = 0; // the heuristics run in the strict mode

    // Read by the relaxation of the heuristics after White's captures and
    // queen promotions; written by the analysis before solving.
    uint8_t m_bAutoRelaxHeuristics = 0;  // "let program automatically dyn.relax heuristics"
    uint8_t m_nRootFreeBlackPieces = 0;  // Black's officers at the root less those on key squares
    uint8_t m_nRootBlackMajorPieces = 0; // black queens and rooks at the root
    uint8_t m_bRootRepliesAllTested = 0; // every Black reply at the root passed its test
};
