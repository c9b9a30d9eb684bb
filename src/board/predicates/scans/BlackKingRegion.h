#pragma once

#include "board/SquareList.h"

class TChessboard;

// The black king's room: the squares it can walk to through squares White
// does not attack (black men stop it, unprotected white men do not), the
// king's own square first when it is not in check.
void GetBlackKingRegion(TChessboard& node, TSquareList64& region);
