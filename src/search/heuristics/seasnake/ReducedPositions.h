#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <memory>

#include "board/node/SeaSnakeRecords.h"
#include "board/node/SquareList.h"
#include "search/heuristics/common/KingRoutes.h"
#include "search/heuristics/seasnake/WhitePieceDuties.h"

class TChessboard;
class TSearchProblem;

// The white king's route data for one reduced position of the sea snake
// (the position without the white king and without the key figure): where
// the king may stand, its walks to the approach square, the squares it was
// found to reach, and the triangles on which it can lose a tempo.
struct TKingRouteData {
    // 1 may stand, 0 may not, ADMIT_AFTER_PAWNS after taking the pawns that
    // attack the square, 2 a triangle square (admitted like 1).
    uint8_t m_kingMap[64];
    int8_t m_routeLength[64];   // squares of the walk to the approach square, both ends; -1 none
    uint8_t m_firstStep[64];    // the walk's square after this one; 255 none
    TSquareList64 m_lstReachable;
    uint8_t m_bShortDepth = 0;  // built with fewer than 9 plies left
    TKingRouteRestrictions m_restrictions;

    TKingRouteData() { Init(); }
    TKingRouteData(const TKingRouteData& other) { CopyFrom(other); }
    TKingRouteData& operator=(const TKingRouteData&) = delete;
    void Init();
    void CopyFrom(const TKingRouteData& source);
};

// Squares left from which the king walk was planned: square -> the squares
// the white king goes on to (the successor restrictions of the route search).
using TResolvedSquares = std::map<int8_t, TSquareList>;

// What a problem keeps of the sea snake beside the solving state: the white
// pieces' duties and the reduced positions met.  Records are published whole
// and never changed afterwards: a store or an extension puts a new record in
// place, so a reader keeps a consistent one for as long as it holds it.
struct TSeaSnakeProblemData {
    TGuardDutyMap m_mapGuardDuties;
    std::map<std::array<uint8_t, 64>, std::shared_ptr<const TKingRouteData>> m_mapReducedPositions;
};

using TKingRouteDataPtr = std::shared_ptr<const TKingRouteData>;

// The problem's sea-snake data, made on first use.
TSeaSnakeProblemData& SeaSnakeDataOf(TSearchProblem& problem);
// A new solve starts without the reduced positions and guard duties of the
// last; a copy of a problem takes over the source's.
void ResetSeaSnakeData(TSearchProblem& problem);
void CopySeaSnakeData(TSearchProblem& copy, const TSearchProblem& source);
// The problem's guard-duty map is replaced (on the solving thread, before
// any worker runs).
void SetGuardDuties(TChessboard& node, const TGuardDutyMap& duties);

// The sea-snake data below is the key figure's record: its two squares
// (pendulum squares 2 and 1), its piece and channel, the approach square and
// the turn-back square.

// The squares of the node without the white king and without the key
// figure: the figure is found by the record, or, when the record has no key
// square, on a or b (else a line piece a step beside them along its kind of
// line).  True when a second man was taken off.
bool MakeReducedPosition(const TChessboard& node, const TSeaSnakeRecord& data, uint8_t* squares, int a, int b);

// The record of the node's reduced position, extended when the white king
// stands on a square it has not been found to reach; null when none.
TKingRouteDataPtr FindReducedPosition(TChessboard& node, const TSeaSnakeRecord& data, int a, int b);
// The same, built with the sea-snake king map when absent; null when no
// turn-back square is found (nothing is stored then).
TKingRouteDataPtr FindOrBuildReducedPosition(TChessboard& node, TSeaSnakeRecord& data, int a, int b);
// Stores a record built from the king map for the node's reduced position;
// the inserting store keeps a record built with 9 or more plies left, the
// replacing one does not.
void AddReducedPosition(TChessboard& node, const TSeaSnakeRecord& data, const uint8_t* kingMap, int p2, int p1, int approach,
                        const TResolvedSquares& resolved);
void ReplaceReducedPosition(TChessboard& node, const TSeaSnakeRecord& data, const uint8_t* kingMap, int p2, int p1,
                            int approach, const TResolvedSquares& resolved);

// Fills the record's walks to the approach square from every square the
// white king reaches from where it stands, and marks the triangles.
void BuildKingRouteData(TChessboard& node, TKingRouteData& data, int approach);
// The squares the king reaches from (file, rank) over the map, each once;
// a conditional square only once the walk has passed the black pawns that
// attack it.
void CollectReachableKingSquares(TChessboard& node, TSquareList64& list, int file, int rank, const uint8_t* kingMap,
                                 uint8_t* path, int depth);

// The sea-snake king map of the node (where the white king may stand with
// Black to move so that only the key figure's swing escapes); writes the
// turn-back square into the record and stores the map.  The analysis's own
// square test.
void CollectKingPaths(TChessboard& node, TSeaSnakeRecord& data, uint8_t* kingMap, TResolvedSquares& resolved);
// The same during the search, by the sea-snake level: 2 or more asks the
// analysis's own square test, 1 and 0 the members with shorter mate tests.
void CollectKingPathsAtLevel(TChessboard& node, TSeaSnakeRecord& data, uint8_t* kingMap, TResolvedSquares& resolved, int level);
// The sea-snake level of the node's search: the deepest refutation the
// sea-snake finder needed to tie the structure's figures (0, 1, 2), which
// the searches' king maps and the generator's depth guard follow.  0 for a
// node outside a search.
int SeaSnakeLevelOf(const TChessboard& node);
