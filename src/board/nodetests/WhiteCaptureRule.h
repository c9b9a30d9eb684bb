#pragma once

class TChessboard;

// White taking on a square at once.  Men lifted for a test are off the board
// with the bookkeeping of a removal and come back as they were.

// The white king can take on the square: it stands next to it and Black does
// not attack the square with the king off its own.
bool CanWhiteKingTakeOn(TChessboard& node, int square);
// The white pawns beside a black pawn that has just made a double step onto
// the square and that may take it en passant without exposing their king:
// left first.  Answers their count (0 to 2) and their squares in pawns.
int WhiteEnPassantTakers(TChessboard& node, int square, int* pawns);
// White takes on the square: the king, another man (pinned men skipped), or
// en passant onto a black pawn standing there.  White's check is not looked at.
bool DoesWhiteTakeOnSquare(TChessboard& node, int square);
// Can White take on (file, rank) with the men of squareA and squareB lifted
// and White's check ignored?
bool CanWhiteCaptureWithTwoRemoved(TChessboard& node, int file, int rank, int squareA, int squareB);
