#pragma once
#include <atomic>
#include <cstdint>
#include <string>

class TChessboard;

// The node-side gate of the online tablebase: one probe at a time in the
// process, so that the search threads do not flood the service.

// The client that asks the service and fills the tablebase cache: the
// endgame folder's, or a test's own.  startSquares names the problem whose
// cache file keeps the answer (null: the process's cache only).
using TTablebaseClient = void (*)(const uint8_t* startSquares, const std::string& fen);

// ProbeOnlineTablebaseForNode (PreselectionSearches.h) through the given client.
int8_t ProbeOnlineTablebaseForNode(TChessboard& node, TTablebaseClient client);

// Probes under way now (0 or 1), and probes given up since the start
// because another stayed in flight too long.
extern std::atomic<uint32_t> g_nTablebaseProbesInFlight;
extern std::atomic<uint64_t> g_nSkippedTablebaseProbes;
