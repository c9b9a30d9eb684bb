// Neutral stand-ins for operations of this room not built yet.  Each keeps
// every result correct: nothing is pruned, reordered, proved or stored that
// an exact search would not give.

#include "board/Chessboard.h"
#include "search/heuristics/AdditionalMovesSearch.h"
#include "search/heuristics/BlackKingPawnRoutes.h"
#include "search/heuristics/FirstPassCaptures.h"
#include "search/heuristics/FirstPassCornerPlan.h"
#include "search/heuristics/ForcedWinLines.h"
#include "search/heuristics/KeyWhiteFigure.h"
#include "search/heuristics/KingRoutePredicates.h"
#include "search/heuristics/ForcedMateSteps.h"
#include "search/heuristics/MoveTrialQueries.h"
#include "search/heuristics/NodeHeuristics.h"
#include "search/heuristics/PositionTest.h"
#include "search/heuristics/PreselectionFrame.h"
#include "search/heuristics/PreselectionRoute.h"
#include "search/heuristics/QuickerMateProbes.h"
#include "search/heuristics/RootMoveScoring.h"
#include "search/heuristics/RootPreparation.h"
#include "search/heuristics/SecondPass.h"
#include "search/heuristics/SecondPassPredicates.h"
#include "search/heuristics/SecondPassPawnRuns.h"
#include "search/heuristics/SweepingRook.h"
#include "search/heuristics/SeaSnakeEnclosure.h"
#include "search/heuristics/SecondPassSearches.h"
#include "search/heuristics/SeaSnakeFinder.h"
#include "search/heuristics/SeaSnakeKingMarch.h"
#include "search/heuristics/SelectionQueries.h"
#include "search/heuristics/TrialServices.h"
#include "search/heuristics/WhitePieceLoss.h"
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
// is taken to stand between, every move to attack the king, every pawn step
// to be safe.
bool FindBlackPieceBetweenSquareAndBlackKing(TChessboard&, int) { return true; }
bool DoesMoveAttackBlackKing(TChessboard&, const TMove&) { return true; }


// The move trial's services: nothing doubtful, no threat, no pattern, no
// extra depth, no marked position.
uint8_t GetSingleQueenCheckSquare(TChessboard&) { return 0; }
void AnalyzeWhitePieceMove(TChessboard&, TMoveTrial&, TChessboard&) {}
uint8_t CountWhiteCutOffPieces(TChessboard&) { return 0; }
bool TestBlackKingCaptureOnEdge(TChessboard&, int, int) { return false; }
bool IsGuardedBlockadeKept(TChessboard&) { return false; }
int ScoreBlackReplyByHeuristics(TChessboard&, const TMove&) { return 0; }
bool TestBlackPieceMobility(TChessboard&, int, bool, bool) { return true; }
bool IsWhitePieceTrapped(TChessboard&, int) { return false; }
// No saving move of a white man is claimed, so a man Black can take counts
// as lost unless it has a profitable capture.
bool TestWhitePieceMovesFromSquare(TChessboard&, int) { return false; }
bool IsBlackMinorPieceAnchored(TChessboard&) { return false; }
bool IsMarkedPosition(TChessboard&) { return false; }
// No mate by checks is found, so no reply counts as refuted by one.
// Every White move is taken to fall into a class, so no king counts as
// boxed in by an unclassified move.
uint8_t ClassifyCheckingPiece(TChessboard&, int) { return 1; }

// Move-trial services of the relaxation's tests: no sub-search succeeds,
// every white pawn may still promote (so no switch is kept alive for want
// of a promotion).
// Move-trial services of the relaxation's tests: no sub-search succeeds and
// no white man is counted mobile after a pass.
bool TrySubsearchAtNode(TChessboard&, int, int) { return false; }

// Analyses of the selection before solving not built yet: none finds
// anything, so the selection chooses no heuristic on their strength.
uint8_t TestReductionToGlobalRegister(TChessboard&) { return 0; }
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
bool TryMovesForStalemate(TChessboard&) { return false; }
uint8_t CollectWhiteGuardsAroundBlackKing(TChessboard&, TSquareList& list) { return list.m_nCount; }
uint8_t AddActiveWhitePieces(TChessboard&, TSquareList& list) { return list.m_nCount; }
// Counts a threat for every list: the root keeps its answer-count order.
uint8_t CountSafeQuietMovesThreateningMate(TChessboard&, uint8_t, const TMove*) { return 1; }
// The king-path tree is not built yet: the list stays empty, so no square
// is closed to the white king's route for it.
void CollectBlackKingPathSquares(TChessboard& node) { SolveStateOf(node).m_kingPathSquares.m_nCount = 0; }
void AdjustFindForcedMateLimits(TChessboard&) {}
bool HasManyFixedBlackPawns(TChessboard&) { return false; }


// The mate search with additional moves keeps every White move and reply,
// prunes no position and treats no moved man as hanging.
bool DoesLastMovedPieceHang(TChessboard&) { return false; }
// The knights' routes are taken as open, so the one-colour bishop case of
// the root solve never applies.
bool AreWhiteKnightRoutesToBlackKingBlocked(TChessboard&) { return false; }

// No interposition counts as refuted, so no pawn counts as safely won
// against the key figure for want of the test.
bool CanWhiteRefuteInterposition(TChessboard&, const TMove&) { return false; }

// The sea snake is kept: no threat on its guard squares is seen.
bool HasPendingThreatOnGuardSquares(TChessboard&) { return false; }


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

// The short forced-mate search proves nothing, so no guarded figure is
// rescued on its word.
uint8_t ShortSubSearchForTest(TChessboard&, uint16_t) { return 0; }

// White is taken to control the box below a black pawn and not to hold its
// promotion square, so no pawn push counts as open and no promotion as
// doubly answered for want of the two tests.
bool DoesWhiteControlSquareInBox(TChessboard&, int, int, int) { return true; }
int EvaluateWhitePieceSafety(TChessboard&, int, int) { return 0; }

// The sweeping rook's services: no pawn is found above a square and the
// fallback has no candidate move, so no sweep plan is built on them; every
// route counts as safe and no quiet sweep passes.  Black is taken to guard
// any square (its list of guarding moves is not built), so no plan rests on
// a square left unguarded.  No white pawn counts as standing alone below a
// square, so a rook's pawn capture is weighed as any other.
uint8_t FindSweepablePawnAbove(TChessboard&, int) { return 0; }
uint8_t ListRookSweepMoves(TChessboard&, int, TMove*) { return 0; }
bool IsRookRouteSafe(TChessboard&, int, int) { return true; }
bool IsLoneWhitePawnBelowSquare(const TChessboard&, int, int) { return false; }
bool TestQuietSweepMove(TChessboard&) { return false; }
bool CanBlackGuardSquareAvoidingMate(TChessboard&, int) { return true; }

// The rook hunt's pawn: no pawn, so the hunt only asks the short forced win
// lines.
uint8_t GetLoneBlackPawnAttacker(TChessboard&, int) { return 0; }

// The forcing test proves nothing, so no promotion line succeeds by it.
bool ShortForcingTest(TChessboard&, int, int, int) { return false; }
// Black's pawns are taken to advance safely, so a lone rook's return to its
// first-rank square is never put back for holding them.
bool CanBlackPawnAdvanceSafely(TChessboard&) { return true; }
// White's last move is taken never to attack Black's queen, so no capture
// of a white minor piece is excused for it.
bool DoesLastMoveAttackBlackQueen(TChessboard&) { return false; }
