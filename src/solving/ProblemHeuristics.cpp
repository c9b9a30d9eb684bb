#include "solving/ProblemHeuristics.h"

#include "board/node/Chessboard.h"
#include "board/movegen/SideMoves.h"
#include "board/node/SolvingControl.h"
#include "board/node/SpecialHeuristics.h"
#include "endgame/GlobalRegisterManager.h"
#include "problems/ChessProblem.h"
#include "platform/Ticks.h"
#include "registers/ProblemRegisters.h"
#include "registers/TemporaryRegister.h"
#include "search/heuristics/selection/HeuristicRelaxation.h"
#include "search/main/RootPreparation.h"
#include "search/runtime/SearchContext.h"
#include "solving/ScopedRestore.h"

namespace {

// What the prepared start position says of its heuristics.
TProblemHeuristics ReadHeuristics(const TChessProblem& problem, const TChessboard& start)
{
    TProblemHeuristics h;
    h.m_nMask = start.m_specialHeuristics;
    h.m_bSafeModeForced = problem.m_bSafeMode != 0;
    if (start.m_pContext != nullptr) {
        const TSolveState& state = SolveStateOf(start);
        h.m_byForcedMateMode = state.m_byVerifyHeuristics;
        if ((h.m_nMask & SH_KEEPKINGONTHEEDGE) && state.m_bKeepKingOnTheEdgeStrict)
            h.m_byKingMoveMode = static_cast<uint8_t>(1 + (state.m_bKeepKingAlmostStrict ? 1 : 0));
    }
    return h;
}

} // namespace

TProblemHeuristics ComputeProblemHeuristics(TChessProblem& problem, bool bFreeMemory)
{
    TChessboard* pStart = problem.GetStartBoard();
    if (pStart == nullptr || pStart->m_blackKingChecker != NO_CHECK)
        return {};
    TChessboard& start = *problem.GetStartBoard();
    problem.ResetToRun();
    if (problem.m_TempRegister)
        // Resized with what it holds: only a register the caller lets go is
        // emptied, below.
        problem.m_TempRegister->SetHashTableSize(TemporaryRegisterHashSize(start.m_shPliesAtRoot), true);
    problem.m_pCurrentBoard = &start;
    // As a solve of the problem would set it.
    problem.m_bSafeMode = problem.AsksForSafeMode() ? 1 : 0;
    TMove moves[MOVE_LIST_SIZE], proved[MOVE_LIST_SIZE];
    uint8_t count = start.m_whiteKingChecker != NO_CHECK ? start.GenerateWhiteMovesOutOfCheck(moves)
                                                         : GenerateWhiteMovesBySquare(start, moves);
    start.m_passState = 1;
    if (start.m_shPliesLeft > 3) {
        // Prepared as a solve would be, the problem's own heuristics prompt
        // included (a search by heuristics never runs beside a solve, so no
        // other solve's prompt holds the dialog meanwhile).
        uint8_t nProved = 0;
        // Only the heuristics are wanted: the preparation leaves the root's
        // table flag to its preselection.
        TRestoreOnExit<uint8_t> preparation(SolveStateOf(start).m_bProblemSearchPreparation, 1);
        count = PrepareRootMoves(start, count, moves, proved, nProved);
    }
    const TProblemHeuristics h = ReadHeuristics(problem, start);
    if (bFreeMemory) {
        if (problem.m_TempRegister)
            problem.m_TempRegister->Clear(0, false);
        TGlobalRegisterManager::Instance().ReleaseAll(false);
    }
    return h;
}

TRelaxedHeuristics GetRelaxedProblemHeuristics(TChessProblem& problem)
{
    TChessboard* pStart = problem.GetStartBoard();
    if (pStart == nullptr || pStart->m_pContext == nullptr)
        return {};
    // A step of its own: tick entries of earlier runs do not count for it.
    problem.m_nRelaxEpochTick.store(platform::GetTickCount64());
    const uint8_t r = TryRelaxSpecialHeuristics(*pStart);
    if (r == 0)
        return {};
    TRelaxedHeuristics out;
    out.m_Heuristics = ReadHeuristics(problem, *pStart);
    out.m_bTimeDependent = (r & RELAXED_TIME_DEPENDENT) != 0;
    return out;
}
