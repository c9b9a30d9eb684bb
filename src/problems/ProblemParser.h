#pragma once
#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "board/node/Move.h"

class TChessProblem;

// Option words of the "//!default" lines at the head of a file, by number of
// moves.
using TDefaultOptions = std::map<int32_t, std::set<std::string>>;

// Reads one problem of a .cp text from cursor into a freshly constructed
// problem and returns the cursor after its closing brace.  Free text
// (description, tags, variants) is UTF-8 when bUtf8, else Windows-1250, and
// is kept as UTF-8.  Errors, the parser's own and those of the board and the
// move readers, throw ChessException; the problem is then incomplete and is
// discarded by the caller.  ppErrorAt, when given,
// receives where in the text the error was found.  The problem's tags go
// into GlobalTagSet unless bRecordTags is false (a problem read again from
// a text whose tags were recorded when it was first read).
const char* ParseProblem(TChessProblem& problem, const char* cursor, bool bUtf8, const TDefaultOptions& defaults,
                         const char** ppErrorAt = nullptr, bool bRecordTags = true);

// Reads a problem pasted from the clipboard into a freshly constructed
// problem: "#n" (a direct mate; "Invalid chessboard definition" in the
// language in force without it), the tags, variants and sort-indications
// blocks, and a body with an optional description and the position as a FEN
// placement or as two piece lists, neither empty.  Free text is UTF-8.
// Without bBlocks the lines of the blocks are read as comments.  Errors
// throw ChessException, as ParseProblem's do.
const char* ParsePastedProblemText(TChessProblem& problem, const char* cursor, bool bBlocks = true);

// Reads one move of a played-moves list; false, with the cursor unchanged,
// when the next token cannot begin a move.  ppStart, when given, follows the
// last token read and ppMoveStart receives where the move begins (for the
// position of an error).
bool ParseMoveList(const char*& cursor, TMove& move, bool bWhite, const char** ppStart = nullptr,
                   const char** ppMoveStart = nullptr);

// The most plies a played-moves list may hold: one search-stack slot each.
constexpr int MAX_PLAYED_PLIES = 255;
