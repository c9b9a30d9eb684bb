#pragma once
#include <cstdint>

#include "board/SquareList.h"
#include "search/heuristics/common/KingRoutes.h"
#include "search/heuristics/seasnake/ReducedPositions.h"

class TChessboard;

// The white king's walk under SH_SEASNAKE: the key figure swings between
// its two squares while the king walks to the approach square; whether White
// mates then depends on the parity of the walk, which the king fixes by
// losing a tempo on a triangle of three mutually adjacent safe squares.

// The shortest safe walk (FindKingPath's rules and result); a walk of more
// than two squares takes as its second square the first other step after
// which Black has no legal move, when there are two candidates or more.
int8_t FindShortestKingRoute(TChessboard& node, int fromFile, int fromRank, int toFile, int toRank, const uint8_t* passable,
                             uint8_t* route, const TKingRouteRestrictions* restrictions);

// A king walk of `depth` steps from b over the record's map, avoiding the
// visited squares and the excluded square, whose last step changes the
// square colour on a triangle: the square it reaches (the one nearest the
// approach square at depth 1), 255 when none or when the search is stopped.
// `out` gets the walk's first step.
uint8_t FindTriangulationStep(TChessboard& node, int depth, int b, const TKingRouteData& data, const TSquareList64& visited,
                              int excluded, uint8_t* out);

// The black pawns on or next to the route whose file is open below them.
bool CollectMobileBlackPawnsNearRoute(TChessboard& node, int count, const uint8_t* route, const uint8_t* passable,
                                      TSquareList& out);

// The white king's next step at a top-level node: 0 when it follows its
// route (out: the next square), 1 when it must lose a tempo (out: the
// triangulation step, 255 none).  x is a reference square for a key bishop's
// channel (negative: none); pawnFlag tells that a white pawn stands on the route.
uint8_t ChooseSeaSnakeKingStep(TChessboard& node, const TKingRouteData* data, int x, bool& pawnFlag, uint8_t* out);

// Where the white pieces with guard duties stand now, appended once each
// (a piece taken on the way is left out).
void CollectCurrentSquaresOfRecordedFigures(TChessboard& node, TSquareList& list);
