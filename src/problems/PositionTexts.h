#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "board/Chessboard.h"

// Sets the board from the six-bit text form of a position id.  The position
// is checked as SetFromFen checks it; on any failure the board is unchanged
// and false is returned.
bool SetFromPositionIdText(TChessboard& board, std::string_view text);

// How far the board's position is from a placement: squares that differ, a
// piece merely standing elsewhere counting once.  With transforms also the
// left-right mirror (cost 1) and shifts of the placement (cost: the pieces
// pushed off) are tried and the smallest distance returned.
uint8_t PlacementDistance(const TChessboard& board, std::string_view placement, bool bWithTransforms);

// Why the castling or en-passant field of a FEN cannot start a solve, or ""
// when the position they give is the one the solve takes: a start position
// allows every castling its squares allow and no en-passant capture.  The
// board holds the FEN's placement as SetFromFen set it, with the castling
// flag SetFromFen returned.  An en-passant square no White pawn stands
// beside changes nothing and is taken.
std::string FenFieldsNotKept(const TChessboard& board, std::string_view fen, bool bCastlingRestricted);
