#pragma once
#include <cstdint>
#include <string>

#include "board/node/Move.h"
#include "board/node/PieceCodes.h"

// Fills buffer (7 bytes) with the coordinate text of a move made by the piece
// `piece`; empty for a square off the board.
void MoveToString(const TMove& move, char* buffer, TPieceCode piece, bool bCapture);
// Parses "e2-e4", "Ng1-f3", "e7-e8Q", "0-0", "0-0-0" (blanks around allowed);
// throws ChessException on bad text.
void ParseFullMoveDescription(TMove& move, const std::string& text, bool bWhite);
// Piece kind of a promotion letter, English or Polish; throws on an unknown letter.
uint8_t FigureLetterToPiece(char letter);
// The English letter of a piece kind: K, B, R, Q, N, and 'E' for any other.
char PieceKindLetter(int kind);
// Coordinate notation without separators: "e2e4", "e7e8q", "e1g1".
std::string MoveToCoordinates(const TMove& move);
