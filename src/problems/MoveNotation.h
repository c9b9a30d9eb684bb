#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "board/node/Chessboard.h"
#include "board/node/Move.h"
#include "board/texts/MoveText.h"
#include "problems/Variant.h"

// The program's notation.  Full form: piece letter (none for a pawn), from
// square, "-" or ":" for a capture, to square, promotion letter ("Ng1-f3",
// "e7-e8Q", "Qd1:d7", "0-0", "0-0-0").  Short form: the full form without the
// from square unless another piece could have made the move ("Nf3", "e4",
// "Nbd2", "ed5", "e8Q").  Piece letters are read by FigureLetterToPiece
// (board/node/Chessboard.h; English and Polish, either case) and written in
// English upper case.

// Full form of a move.  Without a board only the squares and the promotion
// letter are written ("g1-f3"); with the board before the move the piece
// letter, the capture mark and castling are added.
std::string MoveToFullNotation(const TMove& move, const TChessboard* pBoard = nullptr);

// Which moves a coordinate text marks as captures: those onto an occupied
// square only, or also a pawn's change of file onto an empty one (en passant).
// Texts of moves the engine found in a position (solutions, expected answers)
// use the first; texts of moves played in a line of play use the second.
enum class TCaptureMark : uint8_t { OccupiedTarget, WithEnPassant };

// The coordinate text of MoveToString (board/node/Chessboard.h) for a move on the
// board before it, with the piece on its from square and the capture mark.
std::string MoveToStringOnBoard(const TChessboard& before, const TMove& move,
                                TCaptureMark mark = TCaptureMark::WithEnPassant);

// Short form of the board's last move, judged on its parent; empty when the
// board has no parent.
std::string MoveToText2(const TChessboard& board);

// The other pieces that could have made the board's last move (same code, able
// to reach the target on the parent, not pinned off the line); their squares
// go to out (room for 23), the count is returned.  Kings are never ambiguous.
constexpr int MAX_AMBIGUOUS_MOVERS = 23;
uint8_t ListAmbiguousMovers(const TChessboard& board, uint8_t* out);

// Reads one move in full notation for the side to move on the board and
// checks that it is legal there.  The text is the move alone: a check or
// mate mark after it makes it no full move.  Throws ChessException:
// "Empty string", "Improper move description", "Short notation not
// supported.", "Illegal move", the texts of ParseFullMoveDescription and
// "Unknown figure letter: " for a bad promotion letter.  The board is not
// changed.
TMove ParseMove(const TChessboard& board, std::string_view text);

[[noreturn]] void ThrowShortNotationNotSupported();

// The marks that follow a move in texts, judged on the board after the move:
// "+" check, "++" double check, and for a mate "#" (standard) or "x" (the
// program's own mark); with bSystemMarks a stalemate gives "=".  Empty otherwise.
std::string MoveMarks(const TChessboard& after, bool bSystemMarks);

// Whether the side to move has a legal move (the pass that one-colour play
// allows Black counts).
bool HasLegalMove(const TChessboard& board);

