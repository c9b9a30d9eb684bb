#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "search/heuristics/common/TablebaseMoveMap.h"

class TChessboard;

// The node-side gate of the online tablebase: one probe at a time in the
// process, so that the search threads do not flood the service.

// The client that asks the service and fills the tablebase cache: the
// endgame folder's, or a test's own.  startSquares names the problem whose
// cache file keeps the answer (null: the process's cache only).
using TTablebaseClient = void (*)(const uint8_t* startSquares, const std::string& fen);

// Asks the online tablebase for the node's position (at most seven men, and
// only where the options or the problem ask for it); one probe runs at a time
// in the process.  0 when the probe ran or was not wanted, -1 when it was
// given up because another probe stayed in flight too long.
int8_t ProbeOnlineTablebaseForNode(TChessboard& node);
// The same through the given client.
int8_t ProbeOnlineTablebaseForNode(TChessboard& node, TTablebaseClient client);
// The node's cached answer by score, seen from White: a mate length in plies
// (White to move: odd, counting White's move), 0 a draw, 32767 and -32767 a
// win of White or of Black without length, -32768 nothing known.  False for
// no answer.
bool GroupTablebaseMovesByScore(const std::vector<TTablebaseCacheRecord>* answer, TTablebaseMoveMap& map,
                                const TChessboard& node);

// Probes given up since the start because another stayed pending too long
// (the probes pending are LichessPendingProbes).
extern std::atomic<uint64_t> g_nSkippedTablebaseProbes;
