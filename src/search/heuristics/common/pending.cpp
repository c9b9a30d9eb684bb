// Neutral stand-ins for operations of this room not built yet.  Each keeps
// every result correct: nothing is pruned, reordered, proved or stored that
// an exact search would not give.

#include "board/node/Chessboard.h"
#include "search/heuristics/common/NodeHeuristics.h"
#include "search/heuristics/common/QuickerMateProbes.h"
#include "search/heuristics/common/SelectionQueries.h"
#include "search/heuristics/common/TrialServices.h"

uint8_t CountWhiteMovesKeepingBlackKingOnEdge(TChessboard&, uint8_t count, TMove*) { return count; }

// The pattern of the deep-node precheck is never blocked by a black man
// reaching the key squares.
bool CanBlackPieceReachKeySquares(TChessboard&) { return false; }

// The cut-off predicates answer so that no move is cut for them: a blocker
// is taken to stand between, every pawn step to be safe.
bool FindBlackPieceBetweenSquareAndBlackKing(TChessboard&, int) { return true; }

// The move trial's services: no extra depth, no reply scored, no marked
// position.
uint8_t CountWhiteCutOffPieces(TChessboard&) { return 0; }
int ScoreBlackReplyByHeuristics(TChessboard&, const TMove&) { return 0; }
bool IsMarkedPosition(TChessboard&) { return false; }
// Every black pawn's run down its file is taken as free, so no pawn that can
// no longer run turns a White move's material risk into a counter-chance.
bool IsBlackPawnRunFree(TChessboard&, int, int) { return true; }

// Analyses of the selection before solving not built yet: none finds
// anything, so the selection chooses no heuristic on their strength.
void SelectQuickModeHeuristics(TChessboard&, uint8_t) {}
// No rook counts as caught.
uint8_t CountBlackRookSafeSteps(TChessboard&, int) { return 0; }
// No square passes the reach test, so the edge case of the surrounded king's
// strictness never applies.
uint8_t CountBlackKingFlightsByReach(TChessboard&) { return 0; }
// Every White move is taken as refuted: no white figure counts as free.
bool TestBlackRefutations(TChessboard&) { return true; }

// Analyses of the confinement and late selection stages not built yet: each
// answers "nothing found", so no switch is set, kept or confirmed on its
// strength; the lists stay empty and nothing is guarded, stored or proved.
uint8_t CollectWhiteGuardsAroundBlackKing(TChessboard&, TSquareList& list) { return list.m_nCount; }
uint8_t AddActiveWhitePieces(TChessboard&, TSquareList& list) { return list.m_nCount; }
void AdjustFindForcedMateLimits(TChessboard&) {}
bool HasManyFixedBlackPawns(TChessboard&) { return false; }

bool CanWhitePieceGiveCheck(TChessboard&) { return false; }
