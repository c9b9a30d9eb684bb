#pragma once

#include "board/Move.h"

class TChessboard;

// Tests around the black king used to judge White's king route and the
// key squares.

// The first square (files, then ranks, from the lowest) of the box spanned
// by a and b, other than a and b, that Black does not attack; -1 when none.
// A box of one file or rank is widened to three (two at the edge ranks).
int FindFreeSquareInBox(const TChessboard& node, int a, int b);
// Black pieces other than pawns on the black king's box, the king not counted.
int CountBlackOfficersAroundBlackKing(const TChessboard& node);
// White can take a black officer safely, and the capture checks or threatens
// mate in one.
bool HasGoodCaptureOfBlackOfficer(TChessboard& node);
// Under SH_DONTLETFIGUREUNBLOCK, the square of the most valuable guarded
// figure (the first of equal ones); -1 when there is none.
int FindMostValuableGuardedFigure(const TChessboard& node);
// The squares Black controls along its king's forced line from the node
// into the solving state's king-path list (cleared first).
void CollectBlackKingPathSquares(TChessboard& node);
// The white officer on s is what bars the white king's route: without it
// the route's first step is s.
bool IsRouteBlocker(TChessboard& node, int s);
// The first move of the white piece on s (in generation order) after which
// the white king has a route to the black king; false when none.
bool FindRouteOpeningMove(TChessboard& node, int s, TMove& out);
