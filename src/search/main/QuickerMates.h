#pragma once
#include <cstdint>

#include "board/node/Chessboard.h"
#include "board/node/Move.h"
#include "search/runtime/SearchEntries.h"

// QuickMateTest, TryQuickerMate, FindMateWithinDepthRange, LookForQuickerMate
// and LookForQuickerMateSingleTry are declared with the search's entries: the
// short solvers and the heuristics start them too.
// The bound in plies that QuickMateTest searches to; -1 gives the test up.
int ChooseQuickMateTestBound(TChessboard& node);

// The level forms, for the Black step of the best-defence analysis: the
// same tries with its level search, the proof-node count put back as well,
// and every shorter mate tried when the problem's bounded switch is clear.
// QuickMateTestLevel runs none of QuickMateTest's pattern searches after
// the tries.
// The level-kind-1 member tries by level kind 1's own White nodes.
template <int kLevelKind = 2>
uint8_t QuickMateTestLevel(TChessboard& node);
template <int kBound>
uint8_t LookForQuickerMateLevel(TChessboard& node);

// At nodes with more than 20 plies, a white queen on a diagonal of the
// black king behind black rooks: when White threatens mate after passing and
// the node is not mated one move beyond that threat, the node is searched
// under the triangle record of the pin.  True when that search mates; the
// move found then goes to *pFound, NO_MOVE when the mate came another way
// than the node's own moves.  The node's mask is as before on return.
bool PrecheckDeepNode(TChessboard& node, TMove* pFound = nullptr);
// The same pre-check in the level search of the best-defence analysis, by
// the searches of level kind 1 or 2 (no mating move is handed out).
template <int kLevelKind>
bool RunLevelSearchCheck(TChessboard& node);
