#pragma once
#include <atomic>
#include <cstdint>

#include "board/node/Chessboard.h"
#include "endgame/OnlineTablebase.h"

// Background look-ups of short endgames in the online tablebase, so that the
// answer is in the tablebase cache before the search or the display asks.

// Probes not started because earlier ones stayed pending too long.
extern std::atomic<uint64_t> g_nGivenUpTablebaseProbes;

// The men on the board, both kings included.
int CountMen(const TChessboard& node);

// The next probe threads that are refused their start, as if the system had
// none to give (tests make creation fail with it; 0 in the program).
extern std::atomic<int> g_nFailTablebaseProbeThreadStarts;

// Starts the look-up of the node's position on a detached thread; callback
// is called with the position's key when the probe ends.  0 when no probe is
// needed or allowed (more than seven men, or the tablebase levels are off for
// the setting and the node's problem), 1 when a probe was started, 255 when
// the wait for earlier probes (about 1.5 s) was given up, or when no thread
// could be made in a hundred tries a millisecond apart (the probe is then
// counted as given up, and the callback is never called).
uint8_t StartDetachedThread(const TChessboard& node, TTablebaseProbeCallback callback);
