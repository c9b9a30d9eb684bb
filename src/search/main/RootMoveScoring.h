#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <set>

#include "board/node/Move.h"
#include "search/runtime/MoveVector.h"
#include "search/heuristics/common/TablebaseMoveMap.h"

class TChessboard;

// The scoring of the root's first moves by one trial each.

struct TRootScoringContext {
    bool bQuick = false;    // short trials: few plies left and no pawn about to promote
    bool bExtended = false; // long problems count the white king's zone
    bool bCrowded = false;  // 13 or more men besides the pawns: line mobility counts
    bool bIndications = false; // the problem's sort indications apply at the root
    // Black guards its king's box little: a move that brings more white men
    // to bear on it counts one reply less.
    bool bFewBlackGuards = false;
    int nWhiteReachBefore = 0; // white men bearing on the king's box at the root
    // White's officers crowd the board: the trial's pawn-move flag weighs nothing.
    bool bIgnorePawnMoveFlag = false;
    // The positions after White's second move and Black's only defence, with
    // the first moves that lead to each (none: not collected).
    std::map<std::array<uint8_t, 64>, std::set<TMove, TMoveLess>>* pReplyPositions = nullptr;
};

// How a sort indication placed a root move: named moves go to the front of
// the ordered list, negated ones to its end.
enum class TRootIndication : uint8_t { None, Named, Negated };

struct TRootMoveScore {
    int16_t nKey = -1;      // the answer count; -1 for a move the board refuses
    int16_t nQuietKey = -1; // the count with promotion replies weighed less
    bool bCheck = false;
    TRootIndication indication = TRootIndication::None;
};

// Tries the move at the root and gives its answer count; marks the move
// (kind byte) when it leaves at most one reply, or when it cuts two black
// lines.
TRootMoveScore ScoreRootMove(TChessboard& root, TMove& move, const TRootScoringContext& ctx);
// The first white pawn on the seventh rank, a7 to h7, with a legal
// promotion; 0 when none.
uint8_t FindPromotingPawnSquare(TChessboard& root);
// The move's square stands between black line pieces and the squares their
// lines reach through it.
bool IsBlackLineInterferenceSquare(const TChessboard& root, const TMove& move);
// A rook or queen move that gains or loses much line mobility changes the
// count by a third of the change, never below 2.
void AdjustAnswerCountByLineMobility(TChessboard& root, const TMove& move, int& n);
// Switches SH_KEYWHITEFIGURE and SH_FINDFORCEDMATE off, the parameter word
// following the mask after each.
void DropKeyFigureAndForcedMateSwitches(TChessboard& node);
// Unless the sea snake is on or the run forbids it: switches it on when the
// user asked for it and the key-structure analysis finds one (true); else
// marks the root's flag word (NF_NO_SEASNAKE) when the finder met a
// structure it could not complete.
bool ChooseRootSeaSnake(TChessboard& root, uint8_t count, const TMove* moves);
// The list in ascending answer count (refused moves left out), each score
// byte the count; the moves cutting black lines and the moves of the
// indicated list first, the later in front of the earlier.  The new count.
uint8_t OrderByAnswerCounts(TMove* moves, const TAnswerCountMap& answers, const TMove* indicated = nullptr,
                            uint8_t nIndicated = 0);
// Moves a sort indication names go to the front (the later ones in front of
// the earlier), negated ones to the end; the others keep their order.
void PlaceIndicatedRootMoves(TMove* moves, uint8_t count, const TMove* named, uint8_t nNamed, const TMove* negated,
                             uint8_t nNegated);
// With White to move in a pawn ending of White's: a seventh-rank pawn
// promotes, or (in check) a pawn no black man stops, or a sixth-rank pawn
// breaks through; with Black to move: every Black move leaves such a break.
// The answer-count order then stands.
bool KeepsPawnEndingOnOrderingPath(TChessboard& root);
// The flag word the heuristic analysis gave the root sends the list to
// preselection (not for many men or a candidate count unless the king is
// to be surrounded, nor under the analysis's edge rule off the corner).
bool SendsFlaggedRootToPreselection(TChessboard& root, const TMove* moves, uint8_t count);
// A long problem's root list goes straight to preselection, without the
// answer-count order (a sea snake chosen by the root preparation keeps the
// flag word from sending it).
bool SendsRootStraightToPreselection(TChessboard& root, const TMove* moves, uint8_t count, bool bSeaSnakeHere = false);
// The answer-count order of a long problem's root list is too flat to keep:
// it goes on to preselection.
bool IsFlatRootOrder(TChessboard& root, const TMove* moves, uint8_t count);
// The lone-queen, lone-rook and minor-piece endings in which the root list
// goes to preselection rather than keeping the answer-count order.
bool IsEndgameForPreselection(TChessboard& root);
