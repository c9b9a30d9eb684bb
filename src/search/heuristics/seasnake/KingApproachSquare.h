#pragma once
#include <cstdint>

class TChessboard;
struct TSeaSnakeRecord;

// A square next to a or b that the white king can reach over usable squares,
// from which Black no longer covers the key square (or covers it only with
// the man the king would take there), nearest to the white king; otherwise a
// square next to a black man that guards the black king.  The record's key
// figure (m_pcKeyFigure) stands on m_sqKeyFigure or m_sqKeyFigureTarget.
// 255 for none, and for a square off the board or a record whose figure
// stands on neither of its squares.
uint8_t FindWhiteKingApproachSquare(TChessboard& node, int a, int b, const TSeaSnakeRecord& record);
