#include "search/main/RootDriver.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "board/predicates/reach/CapturePredicates.h"
#include "registers/TemporaryRegister.h"
#include "search/heuristics/preselection/Preselection.h"
#include "search/heuristics/selection/HeuristicRelaxation.h"
#include "search/short/WhiteMoveScoring.h"
#include "search/main/RootPreparation.h"
#include "search/forcedmate/ForcedMateSearch.h"
#include "search/main/RootMoveTests.h"
#include "search/runtime/SearchProblem.h"

void BeginRootSolve(TChessboard& root)
{
    if (root.m_shPliesLeft != root.m_shPliesAtRoot)
        return;
    TSolveState& state = SolveStateOf(root);
    if (!root.m_pProblem->m_bPrecalcMode.load())
        ResetSolvingStatistics(state, true);
    // A root pointer already set names the board the castling rights are read
    // from (a position given with restricted rights); replacing it by the
    // root would hand Black castlings the position forbids.
    if (!state.m_pRootBoard)
        state.m_pRootBoard = &root;
}

namespace {

bool IsPrecalculating(const TChessboard& root)
{
    return root.m_pProblem && root.m_pProblem->m_bPrecalcMode.load();
}

} // namespace

uint8_t NarrowRootMoves(TChessboard& root, TMove* moves, uint8_t count, TMove* proved, uint8_t& nProved)
{
    if (IsPrecalculating(root)) {
        // A table being precalculated chose its heuristics already: the
        // preselection alone narrows and orders the list, its mates in front.
        uint8_t nMates = 0, nMarked = 0;
        const uint8_t kept = PreselectWhiteMoves(root, count, moves, &nMates, &nMarked, 0, nullptr);
        nProved = nMates;
        std::copy(moves, moves + nMates, proved);
        return kept;
    }
    if (root.m_shPliesLeft <= 5)
        return ScoreAndSortWhiteMoves(root, moves, count);
    return PrepareRootMoves(root, count, moves, proved, nProved);
}

void CountRootPasses(TChessboard& root, bool bKeepHeuristicPass)
{
    TSearchProblem& problem = *root.m_pProblem;
    if (!IsPrecalculating(root)) {
        const auto [nSteps, nTimed] = CountSpecialHeuristicsRelaxations(root);
        problem.m_nExpectedPasses.store((nSteps > nTimed ? nSteps - nTimed : 0) + (SolveStateOf(root).m_bFinalPass ? 1 : 0) +
                                        (root.m_specialHeuristics ? 1 : 0));
    }
    if (root.m_specialHeuristics == 0 && !bKeepHeuristicPass)
        root.m_passState = PASS_FINAL;
}

bool RecordRootKey(TSearchProblem& problem, TChessboard& root, const TMove& key, TMoveVector& solutions)
{
    solutions.AddUnique(key);
    if (problem.m_byMode & MODE_FIRST_SOLUTION)
        return true;
    if (problem.m_bStopRelaxHeuristicsOnFirstSolution)
        problem.SetSolutionFound();
    problem.OnSolutionFound(key, root, TKeyAnnouncement::WithDescription);
    return problem.StopsAfterSolutions(solutions.Size());
}

bool RecordPreparedKeys(TSearchProblem& problem, TChessboard& root, const TMove* proved, uint8_t nProved,
                        TMoveVector& solutions)
{
    for (uint8_t i = 0; i < nProved; ++i)
        solutions.AddUnique(proved[i]);
    if ((problem.m_byMode & MODE_FIRST_SOLUTION) || problem.StopsAfterSolutions(solutions.Size()))
        return true;
    for (const TMove& move : solutions)
        problem.OnSolutionFound(move, root, TKeyAnnouncement::WithoutDescription);
    return false;
}

void UseHeuristicsKey(TSearchProblem& problem, const TChessboard& node)
{
    if (node.m_specialHeuristics && problem.m_TempRegister)
        problem.m_TempRegister->AddDoubtfulUse(node.m_specialHeuristics, node.m_heurParams);
}

void DropHeuristicsKey(TSearchProblem& problem, const TChessboard& node)
{
    if (node.m_specialHeuristics && problem.m_TempRegister)
        problem.m_TempRegister->RemoveDoubtful(node.m_specialHeuristics, node.m_heurParams);
}

TRootRelaxation RelaxRootHeuristics(TChessboard& node, bool bLastPassLeftFlagUnread)
{
    const TRelaxationMark before = MarkBeforeRelaxation(node);
    const uint8_t relaxed = TryRelaxSpecialHeuristics(node);
    node.m_passState = relaxed != 0 ? PASS_HEURISTICS : PASS_FINAL;
    TRootRelaxation step;
    step.m_bRelaxed = relaxed != 0;
    step.m_bTimeDependent = (relaxed & RELAXED_TIME_DEPENDENT) != 0;
    step.m_bPassAsIs = step.m_bRelaxed && RelaxationLeavesPassAsIs(before, node, bLastPassLeftFlagUnread);
    return step;
}

void CountTimeDependentPass(TSearchProblem& problem, const TChessboard& node, bool bSharedFirstMoves)
{
    if (bSharedFirstMoves)
        problem.AddHeuristicsCombination(node.m_specialHeuristics, node.m_heurParams);
    else
        problem.m_nExpectedPasses.fetch_add(1);
}

bool TryFirstMoveByForcedMate(TChessboard& node, const TMove& move, int k, bool bLog)
{
    TSolveState& state = SolveStateOf(node);
    const int16_t plies = node.m_shPliesLeft;
    state.m_moveFFMFirst = move;
    state.m_moveRootTried = move;
    state.m_PlyMoveIndex[plies].store(static_cast<uint8_t>(k));
    state.m_PlyMoveIndexShown[plies].store(static_cast<uint8_t>(k));
    const uint32_t mask = node.m_specialHeuristics, params = node.m_heurParams;
    SwitchEdgeToAssertForQueenBishop(node);
    const int8_t proved = RunFirstFindForcedMate(node, move, bLog);
    node.m_specialHeuristics = mask;
    node.m_heurParams = params;
    return proved != 0;
}

bool WaitWhilePaused(TSearchProblem& problem, int16_t nWorkerId)
{
    while (problem.m_nCommand.load() == CMD_PAUSE && problem.CommandAppliesTo(nWorkerId)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (problem.StopAppliesTo(nWorkerId))
            return false;
    }
    return true;
}
