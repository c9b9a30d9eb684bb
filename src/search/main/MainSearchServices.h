#pragma once
#include <cstdint>
#include <set>

#include "board/node/Chessboard.h"
#include "board/node/Move.h"
#include "search/runtime/MoveVector.h"
#include "search/runtime/SearchResults.h"

// What the main search asks of its thread levels and of the retries of a
// node.

// The multithreading level of a node: SR_NO_WORKER_THREADS when it started
// no worker, and the node goes on alone.  The workers run the node's own
// search: its level kind (0 to 2), with the moves log when bLog is set.
TSearchResult RunFindMateLevelThreads(TChessboard& node, uint8_t count, TMove* moves, char bTempRegLookup, bool bPoolIds,
                                      bool bLog, int nLevelKind);
// The heuristics fallback of a White node: with the setting on, the black
// king has just stepped from inside onto the edge in a queen- and rook-less
// ending of one black bishop (or of one-colour play) against at most one
// white bishop of the other colour, and has no flight square.
bool IsHeuristicsFallbackPosition(TChessboard& node);
// The node searched again with the king kept on the edge (and the kings near
// when White has few men around the king): SR_MATE when that mates, else
// SR_NO_MATE; the node's mask, HeurParams and the pre-try flag come back.
// One member per search kind (level kind and moves log): it searches by the
// White nodes of that kind; the mate-recording kinds retry without the log.
template <int kLevelKind = 0, bool kLog = false>
TSearchResult RetryLevelSearch(TChessboard& node);
// A node where Black may pass for a bishop of one colour: the mate holds
// with a black bishop on each empty square of that colour in turn (the pass
// taken away).  The node comes back as it was.  Each member searches the
// placements by its kind's White nodes, after its kind's quick test.
template <int kLevelKind = 0, bool kLog = false>
bool TestExtraBishopSquares(TChessboard& node);
// The legal moves of the set that the list does not hold yet go to its
// front, in the reverse of the set's order.  The new count.
uint8_t PrependMovesFromSet(TChessboard& node, TMove* list, uint8_t count, const std::set<TMove, TMoveLess>& set);
