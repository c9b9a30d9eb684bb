#pragma once
#include <cstdint>

#include "board/node/SquareList.h"
#include "board/predicates/scans/BlackKingRegion.h"

class TChessboard;

// The black king's room, GetBlackKingRegion, is a board predicate
// (board/predicates/BlackKingRegion.h).
// The smaller of the numbers of files and ranks the region spans.
uint8_t GetBlackKingRegionWidth(TChessboard& node);
// The width once the man on from stands on to (no legality test); the node
// is left as it was.
uint8_t GetBlackKingRegionWidthAfterMove(const TChessboard& node, int from, int to);
// Every White move onto the square that the board accepts leaves Black
// stalemated (true also when no such move exists).
bool DoAllMovesToSquareStalemate(TChessboard& node, int square);
// The black king's flight squares with the king lifted, so that White's
// lines through its square count as covering the squares behind it.
int CountLiftedBlackKingFlights(const TChessboard& node);
// Black brings a man onto the square, or to a square from which it attacks
// it, by a move after which White has no mate in one (or that the move
// maker takes as a refutation); with White to move (not in check), after
// a White pass.
bool CanBlackGuardSquareAvoidingMate(TChessboard& node, int square);
// The white men other than pawns and the king that reach the squares
// beside the black king, each once, into buffer[0..22]; the count is kept
// in buffer[23], which the caller sets to 0.
uint8_t CollectPawnGuardsAroundBlackKing(const TChessboard& node, uint8_t* buffer);
