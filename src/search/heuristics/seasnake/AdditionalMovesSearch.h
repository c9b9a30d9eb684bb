#pragma once
#include <cstdint>

#include "board/Chessboard.h"

// A small mate search with its own budget of plies.  One black man is
// followed (its square now, and its home square): a reply that brings it home
// counts as answered.  A safe capture of a black man that has just made a
// special move (a promotion) earns extra plies for the replies; a quiet move
// that leaves its man hanging costs some.  White to move; true: mate found.
// Squares are 0xFF when no man is followed.
bool FindMateWithAdditionalMoves(TChessboard& node, uint16_t budget, uint8_t tracked, uint8_t home);
bool FindMateWithAdditionalMovesStep(TChessboard& node, uint16_t budget, uint8_t tracked, uint8_t home);
// The variant after a promotion: a safe queen promotion of White's earns the
// extra plies too.
bool FindMateWithAdditionalMovesAfterPromotion(TChessboard& node, uint16_t budget, uint8_t tracked, uint8_t home);
// Had Black passed at the ancestor (Black to move), White would mate within
// three moves.  The slots between the ancestor and the node hold the line
// again afterwards.
bool HasMateThreatAtAncestor(TChessboard& node, TChessboard& ancestor);
