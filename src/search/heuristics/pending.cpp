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
// Every white piece counts as active, and a white queen always as a
// resource, so the edge rules tolerate more.
int CountActiveHeavyPieces(TChessboard& node) { return node.m_nWhiteQueens + node.m_nWhiteRooks; }
int CountActiveMinorPieces(TChessboard& node) { return node.m_nWhiteBishops + node.m_nWhiteKnights; }
bool HasWhiteQueenResource(TChessboard& node) { return node.m_nWhiteQueens != 0; }
// No reduced position is known to the tables, so nothing is cut for it.
bool IsReducedPositionNoMateInTables(TChessboard&) { return false; }

// The pattern of the deep-node precheck is never blocked by a black man
// reaching the key squares; the pin record names no queen square, so the
// precheck ends before its final search.
bool CanBlackPieceReachKeySquares(TChessboard&) { return false; }
void FindRookPinAgainstBlackKing(TChessboard&, uint8_t, TZugzwangTriangleRecord& record)
{
    record = TZugzwangTriangleRecord{};
    record.m_whiteQueenSquares[0] = record.m_whiteQueenSquares[3] = 255;
}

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

// Move-trial services of the relaxation's tests: no sub-search succeeds, no
// white man is counted mobile after a pass, every white pawn may still
// promote (so no switch is kept alive for want of a promotion).
bool TrySubsearchAtNode(TChessboard&, int, int) { return false; }
uint8_t CountWhiteMobileFiguresAfterBlackPass(TChessboard&, uint8_t, uint8_t) { return 0; }
bool CanWhitePawnPromote(TChessboard&, int) { return true; }

// Analyses of the selection before solving not built yet: none finds
// anything, so the selection chooses no heuristic on their strength.
uint8_t TestReductionToGlobalRegister(TChessboard&) { return 0; }
void MarkWrongBishopForRookPawns(TChessboard&) {}
TSeaSnakeRecord FindSeaSnake(TChessboard&) { return {}; }
uint16_t SelectEndgameHeuristics(TChessboard&, bool, bool, THeuristicTrialCache&) { return 0; }
bool IsBlackQueenCheckRepetitionLikely(TChessboard&) { return false; }
void SelectQuickModeHeuristics(TChessboard&, uint8_t) {}
void RefreshGuardedFigures(TChessboard&) {}
void SelectConfinementStage(TChessboard&, uint16_t&) {}
// No rook counts as caught.
uint8_t CountBlackRookSafeSteps(TChessboard&, int) { return 0; }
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

// The black-king move rule lets a straight pawn advance and a promoted
// piece with a long way to go pass.
bool IsBlackPawnAdvanceHarmless(TChessboard& node)
{
    const TMove& last = node.m_lastMove;
    return node.m_squares[last.m_to] == BLACK_PAWN && last.m_from != last.m_to && ((last.m_from ^ last.m_to) & 7) == 0;
}
bool CanPromotedPieceEscape(TChessboard& node) { return node.m_shPliesLeft >= 5; }

// The relaxed form of the guarded-figure block lets every guarded figure go.
int8_t TestRelaxedGuardedFigures(TChessboard&, TMove*, bool&) { return PT_CONTINUE; }
