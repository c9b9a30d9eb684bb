#pragma once
#include <cstdint>

#include "board/node/Move.h"
#include "board/node/SeaSnakeRecords.h"
#include "board/node/SquareList.h"

class TChessboard;

// The tests and measures the sea-snake move generation asks about single
// White moves while the white king marches to collect black pawns.  The
// record is the adopted structure (m_SeaSnake): the key figure shuttles
// between m_sqKeyFigure and m_sqKeyFigureTarget (its two home squares), and
// the king marches to m_sqSeaSnakeFrom.  None of them changes the node it
// is asked about: lifted men are put back, trial moves go to the child slot.

// The white pawn on (file, rank) takes on (targetFile, targetRank): 0 the
// capture is refused, 1 a plain capture, -1 a capture that opens the pawn
// structure (the march goes on with pawn moves behind it).
int TestPawnBreak(TChessboard& node, const TSeaSnakeMarchLists& lists, int file, int rank, int targetFile, int targetRank);

// The side test of a recorded capture asks of a black knight or rook above
// beside it whether it has a way onto the black king's lines: the number of
// the knight's squares that do, and whether a free square beside the rook
// does.  Neutral stand-ins (pending.cpp): every such man has one, so no
// capture is recorded on their strength.
uint8_t CountKnightSquaresPassing(TChessboard& node, int file, int rank);
bool HasSideSquareOnBlackKingLine(TChessboard& node, int file, int rank);

// The white man on pieceSquare may take the key figure on keySquare.
bool MayPieceCaptureKeyPiece(TChessboard& node, const TSeaSnakeMarchLists& lists, int keySquare, int pieceSquare);

// The line piece on square (the key figure) can check the white king next
// move, or already stands on a line to it behind one White man.
bool CanKeyPieceCheckWhiteKing(TChessboard& node, int square);

// Black does not attack the key figure's second home square, judged with the
// key figure lifted from wherever else it stands.
bool IsKeyHomeSquareFree(TChessboard& node, const TSeaSnakeRecord& record);

// King steps of the first white king route from one square to the other
// over the squares the map marks 1 or more (read as signed bytes); 255
// when there is none.
uint8_t GetKingRouteLength(TChessboard& node, int fromFile, int fromRank, int toFile, int toRank, const uint8_t* map);

// Scores White's pawn captures for the march (into the score bytes, lowest
// first after the sort): a capture Black cannot take back comes first, more
// so when it opens two pawnless files.
void ScorePawnCaptures(TChessboard& node, TMove* moves, uint8_t count);
