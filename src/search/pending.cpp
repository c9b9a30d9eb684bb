// Neutral stand-ins for search operations not built yet.  Each keeps every
// result correct: nothing is pruned, reordered, proved or stored that an
// exact search would not give.

#include <string>

#include "board/Chessboard.h"
#include "search/AdditionalMovesSearch.h"
#include "search/BlackDefenceTests.h"
#include "search/ExhaustiveMateSearch.h"
#include "search/ForcedMateCandidates.h"
#include "search/ForcedMateSearch.h"
#include "search/ForcedMateSteps.h"
#include "search/MateSearch.h"
#include "search/MoveTrialQueries.h"
#include "search/MovesLogger.h"
#include "search/NodeTests.h"
#include "search/Preselection.h"
#include "search/QueenAgainstRook.h"
#include "search/QuickerMates.h"
#include "search/ReplyOrdering.h"
#include "search/SearchContext.h"
#include "search/SearchProblem.h"
#include "search/SelectionQueries.h"
#include "search/ShortSolvers.h"
#include "search/ShortWinTests.h"
#include "search/TrialServices.h"

uint8_t CountMoveSequences(TChessboard&, TMove*) { return 0; }
bool TryEnableSingleQueenMate(TChessboard&) { return false; }
int OrderMovesQuick(TChessboard&, uint8_t count, TMove*) { return count; }
int OrderMovesByHeuristics(TChessboard&, uint8_t count, TMove*) { return count; }
// Nothing preselected or proved: the list stays as it is.
uint8_t PreselectWhiteMoves(TChessboard&, uint8_t count, TMove*, uint8_t* pMate, uint8_t*, uint8_t, void*) { return *pMate = 0, count; }
// White's checks, which every forced-mate kind admits: a sub-search over them
// finds fewer mates than over the kind's own candidates, never a false one.
uint8_t GenerateFFMMovesByKind(TChessboard& node, uint8_t, TMove* out, bool) { return node.GenerateWhiteCheckingMoves(out); }

int8_t FindMate(TChessboard& node, char)
{
    CountSearchedNode(node);
    return MatesWithinPlies(node, node.m_shPliesLeft) ? 1 : 0;
}

uint8_t FindMateToDepth(TChessboard& node, uint16_t depth)
{
    if (node.m_pContext)
        SolveStateOf(node).m_nBoundedSearchDepth = depth;
    return MatesWithinPlies(node, depth) ? 1 : 0;
}

bool PrecheckDeepNode(TChessboard&, uint8_t) { return false; }
bool MatchesIndicationEntry(const TChessboard&) { return false; }
bool TestLinesThroughNeighbours(TChessboard&, int) { return false; }
bool TestLinesThroughNeighboursDeep(TChessboard&, int) { return false; }
bool IsKingNeighbourhoodTrapped(TChessboard&, int) { return false; }
bool AreKingNeighboursTestedTrue(TChessboard&, int) { return false; }
uint8_t AddSafeQueenPromotion(TChessboard&, TMove*, int) { return 0; }
uint8_t ProbeNextPly(TChessboard&, uint8_t) { return 0; }
uint8_t FindBlackPawnInWhiteHalf(const TChessboard&) { return 255; }
uint8_t ComputeMoveScoreLimit(TChessboard&) { return 0; }
uint8_t ScoreMoveForLimit(TChessboard&, int, int) { return 255; }
// A move whose mate threat failed is kept whenever the cheap conditions of
// the rule hold.
uint8_t GenerateWhiteMoves4(TChessboard&, int) { return 1; }
uint8_t ScanWhiteQueenLines(TChessboard&) { return 255; }
uint8_t HasBlackNoSafeMoveB(TChessboard& node) { return node.CountBlackKingFlightSquares() != 0 ? 1 : 0; }
bool AreBlackSecondRankPawnsBlocked(TChessboard&) { return false; }
bool TestFFMNode(TChessboard&) { return false; }

// Every legal move of the man is taken to hold, so no zugzwang is claimed
// while the man can move at all.
bool HasSafeBlackMoveFromSquare(TChessboard& node, int square, uint8_t)
{
    TMove moves[64];
    return node.FilterLegalBlackMoves(moves, node.GenerateBlackMovesFromSquare(square, moves)) > 0;
}


// The move trial's services: nothing doubtful, no threat, no pattern, no
// extra depth, no marked position.
int8_t TestPositionByHeuristics(TChessboard&, uint8_t) { return 0; }
uint8_t CollectWhiteKingZone(TChessboard&) { return 0; }
uint8_t GetSingleQueenCheckSquare(TChessboard&) { return 0; }
void AnalyzeWhitePieceMove(TChessboard&, TMoveTrial&, TChessboard&) {}
uint8_t CountWhiteCutOffPieces(TChessboard&) { return 0; }
uint8_t TestBlackRepliesOnPlySlot(TChessboard&) { return 2; }
bool IsLastMovedPieceHanging(TChessboard&) { return false; }
bool SearchWhiteMovesVariant(TChessboard& node) { return FindMateInOne(node); }
bool SolveShortWithRegister(TChessboard& node) { return FindMateInTwo(node); }
bool TestBlackKingCaptureOnEdge(TChessboard&, int, int) { return false; }
bool IsGuardedBlockadeKept(TChessboard&) { return false; }
uint8_t CountBishopLineTests(TChessboard&) { return 0; }
int ScoreBlackReplyByHeuristics(TChessboard&, const TMove&) { return 0; }
bool CanBlackAnswerOnSquare(TChessboard&, int, int) { return true; }
bool TestBlackPieceMobility(TChessboard&, int, bool, bool) { return true; }
bool IsWhitePieceTrapped(TChessboard&, int) { return false; }
bool IsBlackMinorPieceAnchored(TChessboard&) { return false; }
bool CanWhitePawnPromoteOnNextMove(TChessboard&) { return false; }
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
uint16_t CountWhitePawnsOnSeventh(const TChessboard&) { return 0; }
TSeaSnakeRecord FindSeaSnake(TChessboard&) { return {}; }
uint32_t FindSingleQueenMateSquares(TChessboard&) { return 255; }
bool HasSquareFarFromWhiteKing(TChessboard&, uint32_t) { return false; }
uint16_t SelectEndgameHeuristics(TChessboard&, bool, bool, THeuristicTrialCache&) { return 0; }
bool IsBlackQueenCheckRepetitionLikely(TChessboard&) { return false; }
void SelectQuickModeHeuristics(TChessboard&, uint8_t) {}
void ApplyPredefinedAdditionalHeuristics(TChessboard&) {}
uint8_t HasFewBlackMenNextToBlackKing(TChessboard&) { return 0; }
uint8_t ClassifyWhiteMaterial(TChessboard&) { return 0; }
void RefreshGuardedFigures(TChessboard&) {}
void SelectForcedMateAndMaterialStage(TChessboard&, uint16_t&) {}
void SelectConfinementStage(TChessboard&, uint16_t&) {}
void SelectLateStage(TChessboard&, uint16_t&) {}
// Every black man is taken to have a reply, no knight to be caught, no reply
// to be forced, and no knight is taken out of a guarded list.
bool HasPieceReplyNotMatedInOne(TChessboard&, int) { return true; }
bool IsBlackKnightWithoutSafeJump(TChessboard&) { return false; }
uint8_t FindSingleSavingReply(TChessboard&, TMove*) { return 0; }
uint8_t FindSingleDefence(TChessboard&, TMove*) { return 0; }
uint8_t RemoveFarthestBlackKnight(TChessboard&, uint8_t*, uint8_t count) { return count; }
// No route is found, so no escort is built.
uint8_t FindKingPath(TChessboard&, int, int, const uint8_t*, uint8_t*) { return 0; }

// The register probe answers by the exact short search until the register
// probes of the position test are built.
uint8_t ProbeNodeWithRegisterB(TChessboard& node) { return FindMateInThree(node) ? 1 : 0; }

// The mate search with additional moves keeps every White move and reply,
// prunes no position, treats no moved man as hanging, and proves mates in
// three by the exact search.
uint8_t CountWhiteMovesKeepingBlackKingOnEdge(TChessboard&, TMove*, uint8_t count) { return count; }
bool TestPositionByHeuristics(TChessboard&) { return false; }
bool DoesLastMovedPieceHang(TChessboard&) { return false; }
bool FindMateInThreeWithRegister(TChessboard& node) { return FindMateInThree(node); }

// White's moves keep their generation order against the rook defence.
uint8_t ScoreWhiteMovesAgainstRookDefence(TChessboard&, TMove*, uint8_t count) { return count; }

// The forced-mate framework's candidate steps: no threat is found, nothing
// is added, and no sort indication is read (the problem's indications are
// not yet handed down to the search).
uint8_t FindQuietMateThreatMove(TChessboard&, uint8_t start, TMove*) { return start; }
uint8_t FindPawnMateThreatMove(TChessboard&, uint8_t start, TMove*) { return start; }
uint8_t FindBishopMateThreatMove(TChessboard&, uint8_t start, TMove*) { return start; }
uint8_t AddFFMCaptureMoves(TChessboard&, uint8_t start, TMove*) { return start; }
uint8_t FindFFMThreatMove(TChessboard&, uint8_t, bool, uint8_t start, TMove*) { return start; }
uint8_t FindQueenOrCheckerCapture(TChessboard&, uint8_t start, TMove*) { return start; }
uint8_t AddLoneBlackQueenCaptures(TChessboard&, uint8_t start, TMove*) { return start; }
uint8_t AddThreatMovesKind3(TChessboard&, uint8_t start, TMove*) { return start; }
uint8_t AddPawnThreatMoves(TChessboard&, uint8_t, uint8_t start, TMove*) { return start; }
uint8_t FFMKindCommonStep(TChessboard&, uint8_t start, TMove*) { return start; }
bool FindSortIndicationMove(const TChessboard&, TMove&) { return false; }

// The position test's forced-mate sub-search finds no mate.
template <>
int8_t FindForcedMate<3, 0, false, true, false, 3>(TChessboard&, uint16_t) { return 0; }

// The last level of the short win tests proves only the mate in one.
bool QuickMateByAnyWhitePiece(TChessboard& node) { return FindMateInOne(node); }
