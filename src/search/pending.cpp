// Neutral stand-ins for search operations not built yet.  Each keeps every
// result correct: nothing is pruned, reordered, proved or stored that an
// exact search would not give.

#include <string>

#include "board/Chessboard.h"
#include "search/ExhaustiveMateSearch.h"
#include "search/MateSearch.h"
#include "search/MovesLogger.h"
#include "search/NodeTests.h"
#include "search/QuickerMates.h"
#include "search/SearchContext.h"
#include "search/SearchProblem.h"
#include "search/ShortSolvers.h"
#include "search/ProgressCallback.h"
#include "search/SolvePosition.h"
#include "board/NodeStack.h"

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

// The root solve until it is built: every White first move is tried in turn
// and proved by the plain exhaustive search over all Black replies.  Exact;
// no heuristics, passes, register or threads.
TSearchResult SolvePosition(TChessboard& board, int plies, TMoveVector* pSolutions, bool, bool, bool, bool, bool,
                            uint8_t)
{
    TSearchProblem* pProblem = board.m_pProblem;
    board.m_shPliesLeft = static_cast<int16_t>(plies);
    if (pProblem)
        pProblem->m_nCommand.store(CMD_RUN);
    TMove moves[MOVE_LIST_SIZE];
    uint8_t nMoves = 0, next = 0;
    TSearchResult result = SR_NO_MATE;
    for (bool bMore = true; bMore;) {
        const bool bInCheck = board.m_whiteKingChecker >= 0;
        bMore = board.GenerateWhiteMovesFrom(moves, nMoves, next);
        if (!bMore && !bInCheck)
            break;
        for (int i = 0; i < nMoves; ++i) {
            if (pProblem && pProblem->m_nCommand.load() == CMD_STOP)
                return result;
            TChessboard& child = CopyToChildSlot(board);
            if (!child.MakeWhiteMove(moves[i]))
                continue;
            const bool bMate = AllRepliesMatedWithin(child, static_cast<uint16_t>(plies - 1),
                                                     pProblem ? &pProblem->m_nCommand : nullptr);
            ReportProgress(board);
            if (!bMate)
                continue;
            result = SR_MATE;
            if (pSolutions)
                pSolutions->AddUnique(moves[i]);
            if (pProblem) {
                pProblem->OnSolutionFound(moves[i], board);
                if (pProblem->m_byMode & MODE_FIRST_SOLUTION)
                    return result;
            }
        }
        nMoves = 0;
    }
    return result;
}
