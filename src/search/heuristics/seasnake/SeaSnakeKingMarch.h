#pragma once
#include <cstdint>

#include "board/node/Move.h"
#include "board/node/SeaSnakeRecords.h"

class TChessboard;

// The scorers of the white king's march list under SH_SEASNAKE: each move
// gets a signed score byte (lower first) from its distance to the goal
// (record.m_sqSeaSnakeFrom) and to the target, the approach squares, the
// black pawns the king can go for and the pawn captures, and the list is
// sorted ascending.  map is the king map of the node's reduced position (a
// positive byte where the king may go).  approach 255: none.
void ScoreKingMarchMoves(TChessboard& node, const TSeaSnakeRecord& record, TMove* moves, uint8_t count, int target,
                         int approach, const uint8_t* map);
// The same with the pawn-race tests on the approach moves, used while the
// key figure's second home square is free of Black's attack.
void ScoreKingMarchMovesWithRoutes(TChessboard& node, const TSeaSnakeRecord& record, TMove* moves, uint8_t count, int target,
                                   int approach, const uint8_t* map);

// The lowest score of the list minus one, never below -128: the captures the
// scorer moves to the front must not wrap round to the end of the list.
int8_t ScoreBelowLowest(const TMove* moves, uint8_t count);

// Route measures of the march's pawn races over the reduced positions' king
// walks.  The race: the king's walk from start to the pawn, then from the
// pawn's square to target with the pawn a step lower, and twice the first
// turn-back depth of a square on the way; 255 when a walk or an entry is
// missing.  The bound: over the black pawns that can step down, the king's
// walk from square to where the turn-back search from the goal leads in the
// position with that pawn lower, the largest in king steps; a pawn the king
// cannot walk to is skipped; 255 none.
uint8_t GetPawnRaceLength(TChessboard& node, const TSeaSnakeRecord& record, int start, int pawn, int target);
uint8_t GetPawnRouteBound(TChessboard& node, const TSeaSnakeRecord& record, int square);

// The march list of a node under SH_SEASNAKE: the route entry of the node's
// reduced position (stored when the position calls for a fresh one), the
// king's moves and the kept candidates (the checking pawn captures, the
// recaptures), scored and sorted.  Without an entry below the root it proves
// a quicker mate or offers no move; a stop offers no move.
struct TSeaSnakeAnswer {
    bool bDone = false;
    uint8_t count = 0;
    bool bMate = false;
};
// The White moves after which every Black reply loses to a quick mate (the
// key figure's swing back passed over unless it repeats a position): the
// march asks it with the white king in check and no route entry.
using TSelectAgainstTakeBack = uint8_t (*)(TChessboard& node, TMove* out);
struct TKingMarchInputs {
    int key = 255;                  // the key figure's square, 255 not found
    const TMove* recaptures = nullptr;
    uint8_t nRecaptures = 0;
    TSelectAgainstTakeBack selectInCheck = nullptr;
    // The marching pawns' captures and pushes the earlier phases kept.
    const TMove* pawnCaptures = nullptr;
    uint8_t nPawnCaptures = 0;
    const TMove* pawnMoves = nullptr;
    uint8_t nPawnMoves = 0;
    const TSeaSnakeMarchLists* pLists = nullptr; // the march's square lists; null: none
};
TSeaSnakeAnswer MarchWhiteKing(TChessboard& node, const TSeaSnakeRecord& record, TMove* out, const TKingMarchInputs& in);

// Black's spare pawn steps: every single step down each black pawn can make
// over empty squares, pawns moved one after another from a2 upwards.
int CountSpareBlackPawnSteps(const TChessboard& node);

// The march's quick mate test of a node: by the plies left, the mate in one
// or two, else the quicker-mate search of that bound (up to 11 plies) with
// the sea snake off.  At other depths (White in check) every answer to the
// check must leave Black no defence.
bool QuickMateTestForSeaSnake(TChessboard& node);
