#pragma once
#include <cstdint>
#include <map>
#include <utility>

#include "board/node/SquareList.h"

// The records one selection call carries from stage to stage.

// One selection's trial cache: (mask, HeurParams) to a short trial's outcome.
using THeuristicTrialCache = std::map<std::pair<uint32_t, uint32_t>, uint8_t>;

// The root facts the stages for eight men and more share (the names of the
// selection: a white queen judged lost does not count as a free piece).
struct TSelectionFacts {
    int whiteQueens = 0;  // less a white queen judged lost
    int whiteHeavy = 0;   // queens and rooks, less a lost queen
    int whitePieces = 0;  // queens, rooks, bishops, knights; less a lost queen
    int blackPiecesK = 0; // Black's non-pawn men, the king included
    int blackMen = 0;     // Black's men, pawns included
    int men = 0;          // kings, queens, rooks, bishops and knights of both sides
    uint16_t wmat = 0, bmat = 0;
    uint8_t flight = 0;   // the black king's flight squares with the king lifted
    int kingDistance = 0;
    bool bFewKingNeighbours = false;
    bool bAnalysisRan = false;  // the endgame choice ran on the way in
    bool bQueenMateFar = false; // a lone-queen mate square lies far from the white king
    bool bOldBit11 = false;
    // The lone black defender of the main-diagonal test (count 0 when it did not run).
    uint8_t nDefenders = 0;
    TSquareList defenders;
};

// What one selection call carries from stage to stage: the trial cache, the
// one-byte trial answers (255 none yet: the keep-king trial by the value of
// the almost-strict setting, the ext-edge trial), and the local facts of the
// confinement stage.
struct TSelectionRun {
    THeuristicTrialCache trials;
    uint8_t keepKingCache[2] = {255, 255};
    uint8_t extEdgeCache = 255;
    bool bAssertOK = true;   // the assertion may still replace the edge heuristic
    bool bPawnRescue = false; // a lone heavy piece with a pawn on the seventh keeps its figures
    bool bWalledIn = false;
    uint8_t keyStructure = 0;
};

