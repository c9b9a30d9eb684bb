#pragma once
#include <string>

class TChessProblem;

// A problem text pasted from the clipboard, as the copy commands write it:
// "#n", the optional tags, variants and sort-indications blocks, and a braced
// body with an optional description and the position as FEN or piece lists
// (no problem number, no option words).  On success the problem's start
// board holds the position with 2n - 1 plies, its stipulation is n moves, its
// tags, variants and sort indications are the text's (empty where the text
// has none), its register takes the new root, and the description is
// returned.  Any failure throws ChessException and leaves the problem
// exactly as it was: "Invalid chessboard definition" (in the language in
// force) for a text that does not begin with "#", else the reader's message.
std::string ParsePastedProblem(TChessProblem& problem, const std::string& text);
