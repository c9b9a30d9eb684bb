#pragma once
#include <cstdint>

#include "board/node/Move.h"
#include "board/node/SeaSnakeRecords.h"

class TChessboard;

// Two questions of the white king's march to collect black pawns (the key
// figure of the record shuttling between m_sqKeyFigure and
// m_sqKeyFigureTarget, the king marching to m_sqSeaSnakeFrom): can the king
// be shut in on a pawn's file, and can it take a pawn before the key figure
// stops it.

// The key figure taken off its home square: its square and piece code, or
// square 255 and code 0 when nothing was lifted.
struct TLiftedKeyPiece {
    uint8_t m_square = 255;
    uint8_t m_code = 0;
};
// Lifts the key figure (a black bishop, rook, queen or knight, only under
// SH_SEASNAKE) from the first home square that holds it, with the counts
// adjusted; SetSquare puts it back.
TLiftedKeyPiece LiftKeyPiece(TChessboard& node, const TSeaSnakeRecord& record);

// The white king, once on (file, rank), could be caught there: Black
// attacks the square, or a black pawn push further up the file leaves the
// king no route to its goal over the reduced position's king map.  The
// square must be empty or hold a black pawn: anything else is a broken
// precondition and throws ChessException, which fails the solve.  The node
// is left exactly as it was.
bool CanWhiteKingBeCaughtOnAnIsland(TChessboard& node, const TSeaSnakeRecord& record, int file, int rank);

// The pushes of the black pawns above (file, rank) on its file, upwards:
// each pawn's single step onto an empty square, and from the seventh rank
// its double step over two.  The number written (at most 16).
uint8_t CollectBlackPawnPushesAbove(const TChessboard& node, int file, int rank, TMove* out);

// After White's king move next to the black pawn on (file, rank), Black to
// move: the key figure cannot stop the king from taking the pawn.
bool CanKingWinPawnSafely(TChessboard& node, const TSeaSnakeRecord& record, int file, int rank);

// The nearest black pawn the white king on (file, rank) can go for: the
// rings of king distance 1 to 5, files then ranks ascending, a pawn the
// node's route entry admits whose file below is open and on which the king
// cannot be caught; its square and the king's route length (1 next to the
// king, 0 on it), or square 255 and length 127 when there is none.
struct TCatchablePawn {
    uint8_t m_square = 255;
    uint8_t m_length = 127;
};
TCatchablePawn FindNearestCatchablePawn(TChessboard& node, const TSeaSnakeRecord& record, int file, int rank);

// Going down the file from the black pawn on square, the first square
// without a black pawn is empty or holds the white king.
bool IsFileOpenBelowPawn(const TChessboard& node, int square);
