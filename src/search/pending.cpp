// Neutral stand-ins for search operations not built yet.  Each keeps every
// result correct: nothing is pruned, reordered, proved or stored that an
// exact search would not give.

#include <string>

#include "board/Chessboard.h"
#include "search/ExhaustiveMateSearch.h"
#include "search/MateSearch.h"
#include "search/MovesLogger.h"
#include "search/NodeTests.h"
#include "search/PositionTest.h"
#include "search/QuickerMates.h"
#include "search/Relaxation.h"
#include "search/RootMoveTests.h"
#include "search/RootPreparation.h"
#include "search/SearchContext.h"
#include "search/SearchProblem.h"
#include "search/ShortSolvers.h"

uint8_t CountMoveSequences(TChessboard&, TMove*) { return 0; }
bool TryEnableSingleQueenMate(TChessboard&) { return false; }
int OrderMovesQuick(TChessboard&, uint8_t count, TMove*) { return count; }

template <int kBound>
uint8_t LookForQuickerMate(TChessboard& node) { return MatesWithinPlies(node, kBound) ? 1 : 0; }
template uint8_t LookForQuickerMate<3>(TChessboard&);
template uint8_t LookForQuickerMate<5>(TChessboard&);
template uint8_t LookForQuickerMate<9>(TChessboard&);
template uint8_t LookForQuickerMate<13>(TChessboard&);
template uint8_t LookForQuickerMate<15>(TChessboard&);

int8_t FindMate(TChessboard& node, char)
{
    if (node.m_pProblem)
        node.m_pProblem->m_nProgressNodes.fetch_add(1);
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

// Every reply searched by FindMate, nothing looked up or cut.
template <int kLevelKind, bool bLog>
int8_t FindMateForAllReplies(TChessboard& node)
{
    TMove replies[MOVE_LIST_SIZE];
    const int nReplies = node.GenerateBlackMoves(replies);
    if (node.m_shPliesLeft == 0 || nReplies == 0)
        return nReplies == 0 && node.m_blackKingChecker >= 0 ? 1 : 0;
    for (int i = 0; i < nReplies; ++i) {
        TChessboard& child = CopyToChildSlot(node);
        const uint8_t answer = child.MakeBlackMove(replies[i], true);
        if (answer == 255 || (answer == 1 && FindMate(child, 1) != 1))
            return 0;
    }
    return 1;
}
template int8_t FindMateForAllReplies<0, false>(TChessboard&);
template int8_t FindMateForAllReplies<0, true>(TChessboard&);

int TryRelaxSpecialHeuristics(TChessboard&) { return 0; }
void CountSpecialHeuristicsRelaxations(TChessboard&, int& nSteps, int& nAccepted, int) { nSteps = nAccepted = 0; }
void SwitchFindForcedMateToExtEdge(TChessboard&) {}
void SwitchEdgeToSurroundForQueenBishop(TChessboard&) {}
uint8_t PrepareRootMoves(TChessboard&, uint8_t count, TMove*, TMove*, uint8_t& nProved) { nProved = 0; return count; }
uint8_t CountWhiteMovesKeepingBlackKingOnEdge(TChessboard&, uint8_t count, TMove*) { return count; }
bool RejectFirstMoveByPendingHeuristicTests(TChessboard&, TChessboard&) { return false; }
bool ApplyOneColourBishopReduction(TChessboard&) { return false; }
bool CanWhiteWinByCaptureOnLastSquare(TChessboard&) { return false; }
int8_t PositionTestBlockPending(TChessboard&, TMove*, bool&) { return PT_CONTINUE; }
int8_t PositionEndTestsPending(TChessboard&, int32_t*) { return PT_CONTINUE; }
