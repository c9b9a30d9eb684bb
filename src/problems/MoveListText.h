#pragma once
#include <string>

#include "board/node/Chessboard.h"
#include "board/node/Move.h"

// A move list as numbered full-notation text: "1. " and the first move's
// text, "2. " and the second's, each on its own line (a newline first) with
// bNewLines, run together without.  With new lines the text is appended to
// *pBuffer, without them it replaces it; no buffer prints it on standard
// output.  The board, when given, is the position
// before each move (piece letters and captures).
void PrintMoveList(const TMoveList& list, std::string* pBuffer, bool bNewLines, const TChessboard* pBoard = nullptr);
