#pragma once
#include <cstdint>
#include <map>
#include <utility>

#include "board/SeaSnakeRecords.h"
#include "board/SquareList.h"

class TChessboard;

// One selection's trial cache: (mask, HeurParams) to a short trial's outcome.
using THeuristicTrialCache = std::map<std::pair<uint32_t, uint32_t>, uint8_t>;

// Analyses the selection before solving runs, whose own code lives with the
// endgame choice, the sea snake, single-queen mates and the late selection
// stages.  Those not built yet answer in heuristics/pending.cpp so that they
// choose no heuristic: the selection then runs with what it found itself.

// The position reduces to one of the precalculated endgame tables.
uint8_t TestReductionToGlobalRegister(TChessboard& root);
// Updates the wrong-bishop bit of the node's flag word.
void MarkWrongBishopForRookPawns(TChessboard& root);
// White pawns on the seventh rank (with the selection's weighting).
uint16_t CountWhitePawnsOnSeventh(const TChessboard& root);
// Packed squares of a single-queen mate (255-terminated).
uint32_t FindSingleQueenMateSquares(TChessboard& root);
// One of the packed squares lies far from the white king.
bool HasSquareFarFromWhiteKing(TChessboard& root, uint32_t packedSquares);
// The endgame heuristic choice (mask bits and parameters); the class word.
uint16_t SelectEndgameHeuristics(TChessboard& root, bool bFewPieces, bool bOldBit11, THeuristicTrialCache& trials);
// The black bishop on the square is walled in by blocked pawns: the pawns
// and the bishop's region go to the lists.
bool IsBlackBishopSeparated(TChessboard& root, int bishop, TSquareList& pawns, TSquareList& region);
// The relaxation of SH_DONTLETPROMOTEDQUEENMOVE may be left to the search.
bool TestPromotedQueenRelaxation(TChessboard& root);
// A black queen is likely to repeat its checks.
bool IsBlackQueenCheckRepetitionLikely(TChessboard& root);
// The quick-mode heuristics of the preselection.
void SelectQuickModeHeuristics(TChessboard& root, uint8_t mode);
// The built-in heuristics of known positions.
void ApplyPredefinedAdditionalHeuristics(TChessboard& root);
// Few black men next to the black king (White without rook or queen).
uint8_t HasFewBlackMenNextToBlackKing(TChessboard& root);
// White's material class (bits 8 to 15 of the class word).
uint8_t ClassifyWhiteMaterial(TChessboard& root);
// Switches SH_DONTLETFIGUREUNBLOCK on and copies the guarded figures into the node.
void RefreshGuardedFigures(TChessboard& root);
// Safe steps of the black rook on the square (the board geometry's rook
// safety test).
uint8_t CountBlackRookSafeSteps(TChessboard& node, int square);
// Squares around the black king that pass the board geometry's reach test.
uint8_t CountBlackKingFlightsByReach(TChessboard& node);
// Black has a refutation of the node's last White move.
bool TestBlackRefutations(TChessboard& node);
// The recursive test of Black's moves of the save-rook choice; the
// selection acts when it answers false.
bool TryBlackMovesRecursive(TChessboard& node);

// The root facts the stages for eight men and more share.
struct TSelectionFacts {
    int whiteQueens = 0;  // less a white queen judged lost
    int whitePieces = 0;  // queens, rooks, bishops, knights; less a lost queen
    int blackPiecesK = 0; // Black's non-pawn men, the king included
    uint16_t wmat = 0, bmat = 0;
    uint8_t flight = 0;   // the black king's flight squares with the king lifted
    int kingDistance = 0;
    bool bFewKingNeighbours = false;
};

// The stages for eight men and more: forced mates and material, the black
// king's confinement, the late stage up to its final corrections.  Each may
// add to the result word.
void SelectForcedMateAndMaterialStage(TChessboard& root, const TSelectionFacts& facts);
void SelectConfinementStage(TChessboard& root, uint16_t& result);
void SelectLateStage(TChessboard& root, uint16_t& result);
