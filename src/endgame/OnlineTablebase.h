#pragma once
#include <string>

// The online tablebase of positions with at most seven men.

// Called with the probed position's key (its FEN, blanks written as "_")
// once the probe has ended, with or without an answer.
using TTablebaseProbeCallback = void (*)(const std::string& key);

// Looks the position up and puts the answer into the tablebase cache; runs
// on the caller's thread until the answer or a failure, then calls callback.
// `placement` is the FEN placement field, `fen` the whole FEN.
void ProbeOnlineTablebase(const std::string& placement, const std::string& fen, TTablebaseProbeCallback callback);

#include <cstdint>
#include <vector>

#include "board/Move.h"

class TChessboard;

// One move of a cached tablebase answer, as the cache keeps it.
struct TTablebaseCacheRecord {
    TMove m_move;                 // from, to and the promotion kind in the low five bits
    int8_t m_nResult = -2;        // after the move the side to move: -1 loses, 0 draws, 1 wins, -2 not given
    int16_t m_nDistance = -32768; // plies to mate after the move; -32768 when not given
    uint8_t m_nZeroing = 255;     // plies to the next capture or pawn move, 0..254; 255 not given
};

// The cached answer for the node's position, one record a move; false when
// the cache holds none.
bool FindTablebaseCacheEntry(const TChessboard& node, std::vector<TTablebaseCacheRecord>& records);
