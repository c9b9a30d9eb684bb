// Neutral stand-ins for search operations not built yet.  Each keeps every
// result correct: nothing is pruned, reordered, proved or stored that an
// exact search would not give.

#include <string>

#include "board/Chessboard.h"
#include "search/ExhaustiveMateSearch.h"
#include "search/ForcedMateCandidates.h"
#include "search/MainSearchServices.h"
#include "search/MateSearch.h"
#include "search/MovesLogger.h"
#include "search/NodeTests.h"
#include "search/PositionTest.h"
#include "search/Preselection.h"
#include "search/QuickerMates.h"
#include "search/Relaxation.h"
#include "search/ReplyOrdering.h"
#include "search/RootMoveTests.h"
#include "search/RootPreparation.h"
#include "search/SearchContext.h"
#include "search/SearchProblem.h"
#include "search/ShortSolverSupport.h"
#include "search/ShortSolvers.h"

uint8_t CountMoveSequences(TChessboard&, TMove*) { return 0; }
bool TryEnableSingleQueenMate(TChessboard&) { return false; }
int OrderMovesQuick(TChessboard&, uint8_t count, TMove*) { return count; }
int OrderMovesByHeuristics(TChessboard& node, uint8_t count, TMove* moves) { return node.FilterLegalBlackMoves(moves, count); }
// Nothing preselected or proved: the list stays as it is.
uint8_t PreselectWhiteMoves(TChessboard&, uint8_t count, TMove*, uint8_t* pMate, uint8_t*, uint8_t, void*) { return *pMate = 0, count; }
// White's checks, which every forced-mate kind admits: a sub-search over them
// finds fewer mates than over the kind's own candidates, never a false one.
uint8_t GenerateFFMMovesByKind(TChessboard& node, uint8_t, TMove* out, bool) { return node.GenerateWhiteCheckingMoves(out); }

template <int kBound>
uint8_t LookForQuickerMate(TChessboard& node) { return MatesWithinPlies(node, kBound) ? 1 : 0; }
template uint8_t LookForQuickerMate<3>(TChessboard&);
template uint8_t LookForQuickerMate<5>(TChessboard&);
template uint8_t LookForQuickerMate<9>(TChessboard&);
template uint8_t LookForQuickerMate<13>(TChessboard&);
template uint8_t LookForQuickerMate<15>(TChessboard&);
template uint8_t LookForQuickerMate<7>(TChessboard&);
template uint8_t LookForQuickerMate<11>(TChessboard&);
template uint8_t LookForQuickerMate<17>(TChessboard&);

bool PrecheckDeepNode(TChessboard&, uint8_t) { return false; }
bool MatchesIndicationEntry(const TChessboard&) { return false; }
bool TestLinesThroughNeighbours(TChessboard&, int) { return false; }
bool TestLinesThroughNeighboursDeep(TChessboard&, int) { return false; }
bool IsKingNeighbourhoodTrapped(TChessboard&, int) { return false; }
bool AreKingNeighboursTestedTrue(TChessboard&, int) { return false; }
uint8_t AddSafeQueenPromotion(TChessboard&, TMove*, int) { return 0; }
bool TryWhiteMoveForQuickerMate(TChessboard&, const TMove&) { return false; }
bool TryKingOppositionForQuickerMate(TChessboard&) { return false; }
uint8_t ProbeNextPly(TChessboard&, uint8_t) { return 0; }
uint8_t FindBlackPawnInWhiteHalf(const TChessboard&) { return 255; }
uint8_t ComputeMoveScoreLimit(TChessboard&) { return 0; }
uint8_t ScoreMoveForLimit(TChessboard&, int, int) { return 255; }
uint8_t SelectQuickerMateCandidates(TChessboard&, uint8_t, TMove*) { return 0; }
uint8_t AddCapturesOnSquare(TChessboard&, int, uint8_t count, TMove*) { return count; }
bool AreBlackSecondRankPawnsBlocked(TChessboard&) { return false; }
bool TestFFMNode(TChessboard&) { return false; }

// Every legal move of the man is taken to hold, so no zugzwang is claimed
// while the man can move at all.
bool HasSafeBlackMoveFromSquare(TChessboard& node, int square, uint8_t)
{
    TMove moves[64];
    return node.FilterLegalBlackMoves(moves, node.GenerateBlackMovesFromSquare(square, moves)) > 0;
}

// The mask as a number until the switches have their descriptions.
std::string GetHeuristicsDescription(const TChessboard& node, int) { return node.m_specialHeuristics ? std::to_string(node.m_specialHeuristics) : "none"; }

uint8_t CountWhiteMovesKeepingBlackKingOnEdge(TChessboard&, uint8_t count, TMove*) { return count; }
// The heuristic generators propose nothing (the triangle, indication and
// key-figure generators), or every move (the heuristic generation).
uint8_t GenerateZugzwangTriangleMoves(TChessboard&, TMove*) { return 0; }
uint8_t GenerateWhiteMovesWithHeuristics(TChessboard& node, TMove* out, bool& bMate)
{
    bMate = false;
    return short_solvers::GenerateWhiteMoves(node, out);
}
uint8_t CollectIndicationMoves(TChessboard&, TMove*) { return 0; }
uint8_t GenerateKeyFigureMoves(TChessboard&, TMove*) { return 0; }
bool QualifiesForEdgeRetry(TChessboard&) { return false; }
TSearchResult RetryLevelSearch(TChessboard&) { return SR_NO_MATE; }
bool TestExtraBishopSquares(TChessboard&) { return false; }
bool ConfirmRegisterAnswer(TSearchProblem&, TChessboard&) { return false; }
bool HasNoCastlingOrEnPassantRights(const TChessboard&) { return false; }
bool CanWhitePieceGiveCheck(TChessboard&) { return false; }
bool IsMateInTwoByCheckOrThreat(TChessboard&) { return false; }
uint8_t BuildPromotionKindList(TPieceCode, uint8_t*) { return 0; }
bool CopyToNextPly(TChessboard&) { return false; }
int8_t CheckMateInTwoByRegisters(TChessboard&, uint16_t) { return 0; }
int TryRelaxSpecialHeuristics(TChessboard&) { return 0; }
void CountSpecialHeuristicsRelaxations(TChessboard&, int& nSteps, int& nAccepted, int) { nSteps = nAccepted = 0; }
void SwitchFindForcedMateToExtEdge(TChessboard&) {}
void SwitchEdgeToSurroundForQueenBishop(TChessboard&) {}
uint8_t PrepareRootMoves(TChessboard&, uint8_t count, TMove*, TMove*, uint8_t& nProved) { nProved = 0; return count; }
bool RejectFirstMoveByPendingHeuristicTests(TChessboard&, TChessboard&) { return false; }
bool ApplyOneColourBishopReduction(TChessboard&) { return false; }
bool CanWhiteWinByCaptureOnLastSquare(TChessboard&) { return false; }
int8_t PositionTestBlockPending(TChessboard&, TMove*, bool&) { return PT_CONTINUE; }
int8_t PositionEndTestsPending(TChessboard&, int32_t*) { return PT_CONTINUE; }
