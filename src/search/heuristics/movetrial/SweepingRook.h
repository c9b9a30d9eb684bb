#pragma once
#include <cstdint>

#include "board/node/Move.h"

class TChessboard;

// The sweeping rook: a white rook that wins Black's loose pawns.

// The black pawn White's rook can win: -S for the pawn on S that it can take
// now (or that stands above it on its file), +S for one it wins after a
// move to the corner square below it, 0 for no plan.  The node is left as it
// was, except that its first tracked rook square is set when the tracked
// squares are not valid.
int8_t AnalyzeSweepingRook(TChessboard& node);
// White wins a black officer at once: a defended one by a pawn (the queen
// also by a man worth less than 6 other than the queen and king), an
// undefended one by any white man that attacks it.
bool CanWhiteWinBlackOfficerAtOnce(TChessboard& node);
// After White's move (Black to move): some black move brings a man to
// attack the square (or uncovers a line piece onto it) so that it holds:
// the move cuts the line, or it attacks the square, gives no check and
// White's forcing variant fails.
bool CanBlackReattackSquare(TChessboard& after, int square);
