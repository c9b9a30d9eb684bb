// Neutral stand-ins for operations of this room not built yet.  Each keeps
// every result correct: nothing is pruned, reordered, proved or stored that
// an exact search would not give.

#include "board/Chessboard.h"
#include "search/heuristics/AdditionalMovesSearch.h"
#include "search/heuristics/ForcedMateSteps.h"
#include "search/heuristics/MoveTrialQueries.h"
#include "search/heuristics/NodeHeuristics.h"
#include "search/heuristics/PositionTest.h"
#include "search/heuristics/PreselectionFrame.h"
#include "search/heuristics/PreselectionRoute.h"
#include "search/heuristics/QuickerMateProbes.h"
#include "search/heuristics/RootPreparation.h"
#include "search/heuristics/SelectionQueries.h"
#include "search/heuristics/TrialServices.h"
#include "search/runtime/SearchContext.h"
#include "search/short/ShortSolverSupport.h"
#include "search/short/ShortSolvers.h"


// The analysis pass of preselection: every move is kept, in the order given.
uint8_t RunSecondPass(TChessboard&, TPreselectionFrame& frame) { return frame.nMoves; }

bool MatchesIndicationEntry(const TChessboard&) { return false; }
bool TestLinesThroughNeighbours(TChessboard&, int) { return false; }
bool TestLinesThroughNeighboursDeep(TChessboard&, int) { return false; }
bool IsKingNeighbourhoodTrapped(TChessboard&, int) { return false; }
bool AreKingNeighboursTestedTrue(TChessboard&, int) { return false; }
uint8_t AddSafeQueenPromotion(TChessboard&, TMove*, int) { return 0; }
uint8_t FindBlackPawnInWhiteHalf(const TChessboard&) { return 255; }
uint8_t ComputeMoveScoreLimit(TChessboard&) { return 0; }
uint8_t ScoreMoveForLimit(TChessboard&, int, int) { return 255; }
uint8_t CountWhiteMovesKeepingBlackKingOnEdge(TChessboard&, uint8_t count, TMove*) { return count; }

// The suggested order of the triangle queen moves is kept.
bool IsTriangleQueenMoveSound(TChessboard&, const TMove&) { return true; }

// The heuristic generators propose nothing (the indication and
// key-figure generators), or every move (the heuristic generation).
uint8_t GenerateWhiteMovesWithHeuristics(TChessboard& node, TMove* out, bool& bMate)
{
    bMate = false;
    return GenerateWhiteMovesBySquare(node, out);
}
uint8_t CollectIndicationMoves(TChessboard&, TMove*) { return 0; }
uint8_t GenerateKeyFigureMoves(TChessboard&, TMove*) { return 0; }
bool TestExtraBishopSquares(TChessboard&) { return false; }
bool CanWhitePieceGiveCheck(TChessboard&) { return false; }
int8_t PositionTestBlockPending(TChessboard&, TMove*, bool&) { return PT_CONTINUE; }
// No reduced position is known to the tables, so nothing is cut for it.
bool IsReducedPositionNoMateInTables(TChessboard&) { return false; }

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
bool SearchWhiteMovesVariant(TChessboard& node) { return FindMateInOne(node); }
bool TestBlackKingCaptureOnEdge(TChessboard&, int, int) { return false; }
bool IsGuardedBlockadeKept(TChessboard&) { return false; }
uint8_t CountBishopLineTests(TChessboard&) { return 0; }
int ScoreBlackReplyByHeuristics(TChessboard&, const TMove&) { return 0; }
bool TestBlackPieceMobility(TChessboard&, int, bool, bool) { return true; }
bool IsWhitePieceTrapped(TChessboard&, int) { return false; }
bool IsBlackMinorPieceAnchored(TChessboard&) { return false; }
bool IsMarkedPosition(TChessboard&) { return false; }

// Move-trial services of the relaxation's tests: no sub-search succeeds and
// no white man is counted mobile after a pass.
bool TrySubsearchAtNode(TChessboard&, int, int) { return false; }
uint8_t CountWhiteMobileFiguresAfterBlackPass(TChessboard&, uint8_t, uint8_t) { return 0; }

// Analyses of the selection before solving not built yet: none finds
// anything, so the selection chooses no heuristic on their strength.
uint8_t TestReductionToGlobalRegister(TChessboard&) { return 0; }
void MarkWrongBishopForRookPawns(TChessboard&) {}
TSeaSnakeRecord FindSeaSnake(TChessboard&) { return {}; }
uint16_t SelectEndgameHeuristics(TChessboard&, bool, bool, THeuristicTrialCache&) { return 0; }
void SelectQuickModeHeuristics(TChessboard&, uint8_t) {}
void SelectConfinementStage(TChessboard&, uint16_t&) {}
// No rook counts as caught, and the save-rook choice does not act on the
// recursive test.
uint8_t CountBlackRookSafeSteps(TChessboard&, int) { return 0; }
bool TryBlackMovesRecursive(TChessboard&) { return true; }
// No square passes the reach test, so the edge case of the surrounded king's
// strictness never applies.
uint8_t CountBlackKingFlightsByReach(TChessboard&) { return 0; }
// Every White move is taken as refuted: no white figure counts as free.
bool TestBlackRefutations(TChessboard&) { return true; }
void SelectLateStage(TChessboard&, uint16_t&) {}

// Every black man is taken to have a reply, no knight to be caught, no reply
// to be forced, and no knight is taken out of a guarded list.
bool HasPieceReplyNotMatedInOne(TChessboard&, int) { return true; }
bool IsBlackKnightWithoutSafeJump(TChessboard&) { return false; }
uint8_t FindSingleSavingReply(TChessboard&, TMove*) { return 0; }
uint8_t FindSingleDefence(TChessboard&, TMove*) { return 0; }
uint8_t RemoveFarthestBlackKnight(TChessboard&, uint8_t*, uint8_t count) { return count; }

// The mate search with additional moves keeps every White move and reply,
// prunes no position and treats no moved man as hanging.
bool DoesLastMovedPieceHang(TChessboard&) { return false; }
// The knights' routes are taken as open, so the one-colour bishop case of
// the root solve never applies.
bool AreWhiteKnightRoutesToBlackKingBlocked(TChessboard&) { return false; }

// The sea snake is kept: no threat on its guard squares is seen.
bool HasPendingThreatOnGuardSquares(TChessboard&) { return false; }

// No sort indication is read for the forced-mate candidates (the problem's
// indications are not yet handed down to the search).
bool FindSortIndicationMove(const TChessboard&, TMove&) { return false; }
