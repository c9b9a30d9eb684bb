// Neutral stand-ins for operations of this room not built yet.  Each keeps
// every result correct: nothing is pruned, reordered, proved or stored that
// an exact search would not give.

#include "board/Chessboard.h"
#include "search/heuristics/seasnake/AdditionalMovesSearch.h"
#include "search/heuristics/common/BlackKingPawnRoutes.h"
#include "search/heuristics/preselection/FirstPassCaptures.h"
#include "search/heuristics/preselection/FirstPassCornerPlan.h"
#include "search/heuristics/common/ForcedWinLines.h"
#include "search/heuristics/common/KeyWhiteFigure.h"
#include "search/heuristics/preselection/KingRoutePredicates.h"
#include "search/heuristics/forcedmatesteps/ForcedMateSteps.h"
#include "search/heuristics/common/MoveTrialQueries.h"
#include "search/heuristics/common/NodeHeuristics.h"
#include "search/heuristics/positiontest/PositionTest.h"
#include "search/heuristics/preselection/PreselectionFrame.h"
#include "search/heuristics/preselection/PreselectionRoute.h"
#include "search/heuristics/common/QuickerMateProbes.h"
#include "search/heuristics/preselection/RootMoveScoring.h"
#include "search/heuristics/root/RootPreparation.h"
#include "search/heuristics/preselection/SecondPass.h"
#include "search/heuristics/preselection/SecondPassPredicates.h"
#include "search/heuristics/preselection/SecondPassPawnRuns.h"
#include "search/heuristics/movetrial/SweepingRook.h"
#include "search/heuristics/seasnake/SeaSnakeEnclosure.h"
#include "search/heuristics/preselection/SecondPassSearches.h"
#include "search/heuristics/seasnake/SeaSnakeFinder.h"
#include "search/heuristics/seasnake/SeaSnakeKingMarch.h"
#include "search/heuristics/common/SelectionQueries.h"
#include "search/heuristics/common/TrialServices.h"
#include "search/heuristics/common/WhitePieceLoss.h"
#include "search/runtime/SearchContext.h"
#include "search/short/ShortSolverSupport.h"
#include "search/short/ShortSolvers.h"


uint8_t FindBlackPawnInWhiteHalf(const TChessboard&) { return 255; }
uint8_t ComputeMoveScoreLimit(TChessboard&) { return 0; }
uint8_t ScoreMoveForLimit(TChessboard&, int, int) { return 255; }
uint8_t CountWhiteMovesKeepingBlackKingOnEdge(TChessboard&, uint8_t count, TMove*) { return count; }

// The move trial's test of the two-rook corner ending: never the ending, so
// the first pass scores such moves like any other.
bool TestTwoRookCornerEnding(TChessboard&) { return false; }



bool CanWhitePieceGiveCheck(TChessboard&) { return false; }
// Every white piece counts as active, and a white queen always as a
// resource, so the edge rules tolerate more.
int CountActiveHeavyPieces(TChessboard& node) { return node.m_nWhiteQueens + node.m_nWhiteRooks; }
int CountActiveMinorPieces(TChessboard& node) { return node.m_nWhiteBishops + node.m_nWhiteKnights; }
bool HasWhiteQueenResource(TChessboard& node) { return node.m_nWhiteQueens != 0; }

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

// No interposition counts as refuted, so no pawn counts as safely won
// against the key figure for want of the test.
bool CanWhiteRefuteInterposition(TChessboard&, const TMove&) { return false; }

// The black-king move rule lets a promoted piece with a long way to go
// pass.  A pawn beside an advancing black pawn always sends the harmless-
// advance test to White's forcing step, and every check there counts as
// forcing, so no advance is judged harmful for want of them.
bool TestSideFileForPawn(TChessboard&, int, int) { return true; }
bool TestForcedContinuation(TChessboard&) { return true; }
bool CanPromotedPieceEscape(TChessboard& node) { return node.m_shPliesLeft >= 5; }

// No key-line piece is found, so no line figure counts as lost.

// No white pawn is taken to win its race, so a capture by a guarded figure
// is never excused on its strength.
bool HasWinningWhitePawn(TChessboard&, int) { return false; }

// No white pawn counts as standing alone below a square, so a rook's pawn
// capture is weighed as any other.
bool IsLoneWhitePawnBelowSquare(const TChessboard&, int, int) { return false; }

// The rook hunt's target line: no line, so the hunt goes on to the lone
// pawn attacker and the short forced win lines.
// The rook hunt's pawn: no pawn, so the hunt only asks the short forced win
// lines.

