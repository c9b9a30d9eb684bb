#pragma once
#include <cstdint>

#include "board/node/Chessboard.h"

// After a White capture; false refuses the move (the search's rules only).
template <TMoveRules kRules = MOVE_RULES_SEARCH>
bool ApplyWhiteCaptureSteps(TChessboard& node, const TMove& move, TPieceCode captured, uint8_t captureSquare);
template <TMoveRules kRules = MOVE_RULES_SEARCH>
void ApplyWhitePromotionSteps(TChessboard& node, const TMove& move);
// After a White capture, before the move is stored: the wrong-coloured
// bishop flag (KF_WRONG_BISHOP) of the ending that remains.
void UpdateWrongBishopAfterWhiteCapture(TChessboard& node, const TMove& move);
