#pragma once
#include <cstdint>

#include "board/Move.h"

class TChessboard;

// The key white figure of SH_KEYWHITEFIGURE as the preselection sees it: the
// white line piece behind a black masking man on a line through the black
// king, and the test whether a move of that piece leaves the line.

struct TKeyLinePiece {
    uint8_t m_square = 255; // 255: none
    uint8_t m_bFromKingStep = 0; // the rook the black king just stepped off the line of
};

// The key figure recorded by the heuristic's choice, looked for along the
// line through the black king in its direction: past a black knight or a
// black bishop (a bishop figure: a black rook or knight) the first white
// rook (bishop) there.  A rook figure off the king's lines counts once more
// when the black king has just left its rank or file and White has a line of
// moves against it.
TKeyLinePiece FindKeyLinePiece(TChessboard& node);

// A move of the key figure on `square` that leaves its line to the black
// king, where no second white line piece on the line through the king behind
// it keeps the line.  Rook figures watch ranks and files, bishop figures
// diagonals; a move of a piece standing on no such line leaves nothing.
bool DoesMoveLeaveKeyFigureLine(const TChessboard& node, int square, const TMove& move);
