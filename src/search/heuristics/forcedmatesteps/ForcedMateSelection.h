#pragma once
#include <cstdint>

#include "board/Move.h"

class TChessboard;

// Does White keep a candidate of the current forced-mate kind at this node
// (White to move)?  The early-stopping counterpart of the kind generators:
// the same groups in the same order, ending at the first group that yields
// a move.  Writes scratch moves into list (room for MOVE_LIST_SIZE) and
// returns their count; only zero or not carries meaning.  bRepeated: the
// position repeats within 8 moves (read by kinds 1 and 2).  Kinds above 9
// give 0.
uint8_t SelectFFMMovesByKind(TChessboard& node, TMove* list, bool bRepeated);
// One member: kind 0 to 9; bFirst the VerifyHeuristics-1 member.
uint8_t SelectFFMMoves(TChessboard& node, uint8_t kind, bool bFirst, TMove* list, bool bRepeated);

// Tests and steps the kind generators share with the selection.
// At most two flight squares, counted with the black king lifted so that
// White's lines through its square count.
bool HasFewFlightSquares(TChessboard& node);
// The queen promotions of White's seventh-rank pawns when White is short of
// force: no queen, or one queen and fewer than three other officers.
uint8_t AddPromotionsWhenShortOfForce(TChessboard& node, uint8_t start, TMove* list);
// White in check may answer with the threats of mate in one: at the first
// check of the line, or when the checker just moved there, is no pawn, is
// worth taking and its every move does not stalemate Black.
bool MayCaptureChecker(TChessboard& node);
// White's previous move took a queen.
bool WhiteJustTookQueen(const TChessboard& node);
