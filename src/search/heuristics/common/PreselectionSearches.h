#pragma once
#include <cstdint>
#include <vector>

#include "board/Move.h"
#include "board/SquareList.h"
#include "search/heuristics/common/TablebaseMoveMap.h"

class TChessboard;
struct TSeaSnakeRecord;

// The small searches and routes the preselection of White's moves asks at a
// node.  Each restores the node it is given; children go into the slots of
// the node's search context below the node.

// --- The white king's approach to a key figure -------------------------

// --- Safe shifts of a piece along its lines ----------------------------

// --- Forced material gain ----------------------------------------------

// --- The queen manoeuvre tree ------------------------------------------

// One move of a forcing line and the continuations after it.  A White pass
// is the move from 0 to 0.
struct TMoveTreeEntry {
    TMove m_move;
    std::vector<TMoveTreeEntry> m_children;
};
using TMoveTree = std::vector<TMoveTreeEntry>;

// --- The online tablebase at a node ------------------------------------

// Asks the online tablebase for the node's position (at most seven men, and
// only where the options or the problem ask for it); one probe runs at a time
// in the process.  0 when the probe ran or was not wanted, -1 when it was
// given up because another probe stayed in flight too long.
int8_t ProbeOnlineTablebaseForNode(TChessboard& node);
// The node's cached answer by score, seen from White: a mate length in plies
// (White to move: odd, counting White's move), 0 a draw, 32767 and -32767 a
// win of White or of Black without length, -32768 nothing known.  False for
// no answer.
bool GroupTablebaseMovesByScore(const std::vector<TTablebaseCacheRecord>* answer, TTablebaseMoveMap& map,
                                const TChessboard& node);

// --- The white king's safe route ---------------------------------------

