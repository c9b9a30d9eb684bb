#pragma once
#include <string>

class TChessboard;

// A problem text pasted from the clipboard, as the copy commands write it:
// "#n", the optional tags, variants and sort-indications blocks, and a braced
// body with an optional description and the position as FEN or piece lists
// (no problem number, no option words).  On success the board holds the
// position with 2n - 1 plies and the description is returned.  When the
// board belongs to a problem, that problem's stipulation becomes n moves, its
// tags, variants and sort indications are the text's (empty where the text
// has none), and its register takes the new root; for a board of no problem
// the block lines are comments.  Any failure throws ChessException and
// leaves the board and its problem exactly as they were: "Invalid
// chessboard definition" (in the language in force) for a text that does
// not begin with "#", else the reader's message.
std::string ParsePastedProblem(TChessboard& board, const std::string& text);
