#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "board/node/Chessboard.h"
#include "board/texts/MoveText.h"
#include "problems/Variant.h"

// Moves given as text, made on the nodes of a board's search context: the new
// node goes into the slot of the board's remaining plies with the board as
// its parent, so that a line of moves forms a parent chain.

// Called with every move made (from, to and flag bytes packed into 32 bits)
// and -1 for the current problem.
using TMadeMoveCallback = void (*)(uint32_t nMove, int32_t nProblem);

// The from-square of a short move: the piece (a kind, with or without a
// colour bit; the side to move's colour when without) that can reach `to`,
// narrowed by a file letter or rank digit hint when several can.  Throws
// ChessException "Error in FindPosFrom()" for none or several.
uint8_t FindPosFrom(const TChessboard& board, TPieceCode piece, uint8_t to, char hint);

// The full form of a short move ("Nf3" -> "Ng1-f3", "e4" -> "e2-e4", "ed" ->
// "e4-d5"); none for a text that is not to be converted (it holds "-", or ":"
// anywhere but second).  Throws as FindPosFrom and FigureLetterToPiece do.
std::optional<std::string> ShortToFullNotation(const TChessboard& board, std::string_view text);

// The node after a move in full or short notation, or null when it cannot be
// made; never throws and never changes the board.
TChessboard* MakeMove(TChessboard& board, std::string_view text, TMadeMoveCallback pfnCallback = nullptr);

// Plays a move list such as "1.e2-e4 e7-e5 2.Ng1-f3" (numbers optional):
// the last node reached (the board itself for a text of blanks), null when
// the text is empty or a move fails.
TChessboard* ApplyMoveList(TChessboard& board, std::string_view text, TMadeMoveCallback pfnCallback = nullptr);

// Whether a stored variant move fits the board: the squares, the piece of
// the side to move named by the text, no pin left, a free line.
bool CanPlayVariantMove(const TChessboard& board, const TVariantMove& move);

// The text without move numbers ("1.", "12. ").
std::string StripMoveNumbers(std::string_view text);
