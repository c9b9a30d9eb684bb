#include "solving/SolvingHost.h"

#include <atomic>
#include <cstdio>

#include "board/node/Chessboard.h"
#include "problems/ChessProblem.h"
#include "solving/SolvingCommands.h"

namespace {

TSolvingHost g_ConsoleHost;
std::atomic<TSolvingHost*> g_pHost{nullptr};

} // namespace

void TSolvingHost::ShowMessage(const std::string& caption, const std::string& text, TMessageIcon)
{
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
}

TChessboard* PrepareSolveStart(TChessProblem& problem, uint8_t byForcedThreads)
{
    TChessboard* pStart = problem.PrepareForSolving(byForcedThreads);
    if (const TSolveStartHook hook = problem.m_pfnOnSolveStart.load())
        hook(&problem, byForcedThreads);
    // The start node is the problem's current one, shown where a window is.
    g_bMainSolveStarting.store(false, std::memory_order_release);
    return pStart;
}

TChessboard* TSolvingHost::PrepareStartNode(TChessProblem& problem, uint8_t byForcedThreads)
{
    TChessboard* pStart = PrepareSolveStart(problem, byForcedThreads);
    SelectBoard(pStart);
    return pStart;
}

void TSolvingHost::SetPliesAtRoot(TChessboard& node, uint16_t plies) { node.m_shPliesAtRoot = plies; }

void TSolvingHost::StartShownSolve(TChessProblem& problem, bool bAllSolutions)
{
    StartSolving(problem, nullptr, bAllSolutions, SOLVING_NORMAL);
}

TSolvingHost& SolvingHost()
{
    TSolvingHost* pHost = g_pHost.load();
    return pHost ? *pHost : g_ConsoleHost;
}

void InstallSolvingHost(TSolvingHost* pHost) { g_pHost.store(pHost); }
