#pragma once

#include "board/node/Chessboard.h"

// Small fixed-depth tests of a quick White win (White to move): a mate in
// one, a queen promotion Black cannot take, or a move after which every
// Black reply loses at the next level.  A move that stalemates wins nothing.

// Next level: IsWhiteWinWithinTwo.
bool IsWhiteWinWithinThree(TChessboard& node);
// Next level: HasMateOrSafeQueenPromotionInTwo.
bool IsWhiteWinWithinTwo(TChessboard& node);
// The same with a mate in one or a safe queen promotion as the last level.
bool HasMateOrSafeQueenPromotionInTwo(TChessboard& node);
// A mate in one or a queen promotion Black cannot take at once.
bool HasMateOrSafeQueenPromotionInOne(TChessboard& node);
