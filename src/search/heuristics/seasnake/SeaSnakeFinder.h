#pragma once
#include <cstdint>

#include "board/node/SeaSnakeRecords.h"
#include "board/node/SquareList.h"
#include "search/heuristics/seasnake/ReducedPositions.h"
#include "search/heuristics/common/PreselectionSearches.h"
#include "search/heuristics/seasnake/SeaSnakeBlackSide.h"
#include "search/heuristics/common/TrialServices.h"

class TChessboard;

// The sea-snake structure at one node, completed: the black side, the white
// pieces' duties, the white king's approach and its route.  On success the
// solving state's structure lists, m_chSeaSnakeCount and the problem's guard
// duties are written and the reduced position is stored; a record with key
// figure 255 is no structure (m_bSeaSnakeSeen tells that only the approach
// failed).  The route record and the escort steps are the caller's.
TSeaSnakeRecord FindSeaSnake(TChessboard& node, TSeaSnakeRecord& record, TSeaSnakeRoute& route, TSeaSnakeEscortRoute& escort);
// The same into the solving state's route record with a scratch escort.
TSeaSnakeRecord FindSeaSnake(TChessboard& root);

// The finder's black side at a node: judged with the white king moved to its
// haven where the kings stand close (White to move), then the key figure's
// piece, and no key figure whose target holds a white man or whose loss
// stalemates Black; without a key figure the attackers and other figures are
// emptied.  The node is as before on return.
TSeaSnakeRecord AnalyzeBlackSideAtNode(TChessboard& node, TSeaSnakeLists& lists);

// The root's structure (SH_SEASNAKE on, no restricted first moves) recorded
// as a reduced position when it is not yet, with the guard duties (found
// again when the structure was confirmed by the user) and a route map of the
// squares Black does not control.
void RecordSeaSnakeAtRoot(TChessboard& root);

// The diagonal region a key bishop can roam from its two squares (no square
// a white pawn takes, none next to the turn-back square that Black does not
// hold): the channel when it spans at most two files or two ranks, flagged
// when it has more than three squares.
void ComputeKeyBishopChannel(TChessboard& node, TSeaSnakeRecord& record);

// The quick tests that make a node worth the analysis.
bool IsSeaSnakeCandidate(TChessboard& node);
// White mates within two moves without the figure on the square: 1, 0, or
// -1 when Black is in check or the figure shields its king from a white
// slider; 0 at once when it shields the white king from a black slider.
int8_t IsKeyFigureIndispensable(TChessboard& node, int square);

// White can take on the square: in check by a man elsewhere only with the
// king; otherwise with the king standing next to it on a square Black does
// not attack once the king has left, or with a man that can move there.
bool CanWhiteTakeOnSquare(TChessboard& node, int square);
// Some black pawn runs to promotion and White cannot stop it on the way.
bool HasBlackPawnRunner(TChessboard& node);
bool IsBlackPawnRunner(TChessboard& node, int square);
// The black pawns beside a black bishop shut in by black men, into the
// solving state's m_lstPawnsBesideLockedBishop.
void CollectPawnsBesideLockedBishop(TChessboard& node);

// The white king's approach for a structure without bishop escort: the key
// figure's safe square when there is none yet, the approach square, the
// turn-back square and the king's route between them.  A failure sets the
// record's key figure to 255.
TSeaSnakeRoute& PlanKingApproach(TChessboard& node, TSeaSnakeRoute& route, TSeaSnakeRecord& record, const TSeaSnakeLists& lists,
                                 const TSquareList& stuckPawns, TResolvedSquares& kingPaths);
// A square the key figure on `key` can go to that no free white man attacks
// (or that two black men, or one other than the figure, would defend); 255.
uint8_t FindKeyFigureSafeSquare(TChessboard& node, int key, const TSeaSnakeLists& lists);
// Next to a black man that only White's one man reaches, beside a boxed-in
// black king: a free square Black does not attack; 255.
uint8_t FindKingAttackSquareNearBlackKing(TChessboard& node);
// A white king square from which a capture on the key figure's squares mates
// at once, the one nearest the white king; 255.
uint8_t FindKingAttackSquareByCapture(TChessboard& node, const TSeaSnakeRecord& record);
// White king squares from which the capture is followed by mate.
void ListWinningKingSquaresForCapture(TChessboard& node, TSquareList64& squares, const TMove& move);
// The first square of the list nearest to the square (its first byte when empty).
uint8_t NearestSquareInList(const TSquareList64& squares, int square);

