#pragma once
#include <cstdint>

#include "board/node/Move.h"
#include "board/node/SquareList.h"

class TChessboard;

// Black figures that White keeps blocked: those that cannot move, whose every
// move loses them, or (queen, rook) whose every move allows a mate in one.
// Up to 8 squares go to `squares` (cleared first); their number.  On the root
// node the analysis also leaves its statistics in the solving state (the
// blocked figures by kind, the free figures, immobile white figures).
// bExtend: the dynamic use during the search, which may add the figures
// freed by a forcing White move.
uint8_t FindBlockedBlackFigures(TChessboard& node, uint8_t* squares, bool bExtend);
// The count of blocked figures after a black move, on the next slot (0 when
// the move is not made); the guarded-figure list of the solving state is
// as before.
uint8_t FindBlockedBlackFiguresAfterBlackMove(TChessboard& node, const TMove& move);
// Keeps only the guarded figure now on the square; free slots become 255.
void KeepOnlyGuardedFigure(TChessboard& node, uint8_t square);

// Target squares of the black man on the square (Black to move; after a
// White pass, or White's first evasion, when White is to move).
void ListBlackFigureTargets(TChessboard& node, TSquareList64& targets, int square);
// A White move after which Black has one saving reply (a king move) or
// none, followed down the line; 1 with the move written, else 0.
uint8_t FindWhiteMoveForcingKingReply(TChessboard& node, TMove& move);

// White to move at g after Black's reply: g repeats an earlier position of
// its chain reached by reversible moves only.
bool IsRepeatedForProbe(const TChessboard& g);
