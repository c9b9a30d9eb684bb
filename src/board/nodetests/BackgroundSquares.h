#pragma once

struct TSquareList64;
class TChessboard;

// The static background of a single-queen ending, square by square from a1:
// white pieces other than queens, black pieces other than the king, and black
// pawns standing on a file held below them down to the first rank go to
// `background`; those pawns that no black officer defends (directly or
// through pawns) and that no black figure covers from above are also loose
// (`loosePawns`).  A White capture on a background square that is not loose
// ends the reduction of that line to a precalculated type.
void CollectStaticBackgroundSquares(const TChessboard& b, TSquareList64& background, TSquareList64& loosePawns);

// Whether a black figure (not a pawn or the king) covers the square, pinned
// or not.
bool IsSquareCoveredByBlackFigure(const TChessboard& b, int square);

// The same squares under the name the single-queen step of the move
// makers uses.
void CollectUnblockedSquares(const TChessboard& node, struct TSquareList64& held, struct TSquareList64& captures);
