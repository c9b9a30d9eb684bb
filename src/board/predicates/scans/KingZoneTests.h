#pragma once

#include "board/node/Chessboard.h"

// Whether the white knight on p stands in a useful relation to the black
// pawn on q: the knight scores nothing against a pawn for which this fails.
bool TestKnightAgainstBlackPawn(int p, int q);

// The white man on (file, rank) bears on the nine squares around the
// black king: a knight within three steps and five in all, a line piece
// along a line that is open up to a square next to the king.
bool DoesWhitePieceReachBlackKingZone(const TChessboard& node, int file, int rank);
// White holds a square of files first..last, ranks 0..lastRank that Black
// does not attack with pawns and pieces.
bool DoesWhiteHoldSquareInArea(const TChessboard& node, int firstFile, int lastFile, int lastRank);
// A white pawn or piece, not the king, attacks (file, rank); no pin test.
bool IsSquareAttackedByWhiteOtherThanKing(const TChessboard& node, int file, int rank);
