#pragma once
#include <cstdint>

class TChessboard;

// White forces a gain of at least target within plies (odd: White to move)
// and Black is left without officers.
bool CanWhiteForceMaterialGain(TChessboard& node, uint8_t plies, int16_t target, int16_t gain);

// White forces a capture worth more than a pawn and keeps a gain of at least
// target; with kingBox >= 2 the black king's steps toward the edge are not
// tried and the last ply may succeed by White answering every Black move.
bool CanWhiteForceGainWithKingBox(TChessboard& node, uint8_t plies, int16_t target, int16_t gain, int8_t kingBox);

// The same search after a gain of 2 or more: no capture condition.
bool CanWhiteKeepMaterialGain(TChessboard& node, uint8_t plies, int16_t target, int16_t gain, int8_t kingBox);
