#pragma once

class TChessboard;

// Whether the position of a node can be answered from its problem's
// temporary register (no en passant capture open, castling rights as the
// squares imply) and the register knows a mate within the node's remaining
// plies.
bool IsMateInTemporaryRegister(TChessboard& node);

#include <cstdint>

#include "board/Move.h"

// White to move: how many of the listed moves are legal and forcing (give
// check, or threaten a mate in one or two after a Black pass).
uint8_t CountForcingMovesInList(TChessboard& node, uint8_t count, const TMove* moves);

// Black to move: 1 every reply is proven mated within the node's plies less
// one by the registers, the tables or a mate in one (or Black is mated);
// -1 no reply is known to escape but one at least is not proven; 0 a reply
// is known to escape, or stalemate, or a reply the maker refuses (255).
int8_t ProbeRegistersAtNode(TChessboard& node);

// White to move: the first White move proven to mate within `depth` plies
// (0: the node's plies) by an immediate mate or the registers; NO_MOVE when
// none is, or when the node may not be looked up.
TMove FindMoveProvenByRegisters(TChessboard& node, uint16_t depth);
