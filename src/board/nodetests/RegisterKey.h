#pragma once
#include <cstdint>

#include "board/node/Chessboard.h"

// An en-passant capture is open to the side to move.
bool IsEnPassantOpen(const TChessboard& node);
// The temporary register may hold this node: no en-passant capture is
// open and the castling rights are those the squares imply.
bool IsRegisterKeyComplete(const TChessboard& node);
