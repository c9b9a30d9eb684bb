#include "search/runtime/MovesLogger.h"

#include <cstdio>
#include <exception>
#include <mutex>

#include "board/Chessboard.h"
#include "board/MoveText.h"
#include "board/SpecialHeuristics.h"
#include "board/SquareNames.h"
#include "platform/LogFile.h"
#include "registers/ChessboardId.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchProblem.h"
#include "search/runtime/SearchResults.h"

namespace MovesLogger {

platform::TCriticalSection g_csMovesLog{4000};

std::string FileName(int nProblem, int nWorkerId)
{
    char name[96];
    std::snprintf(name, sizeof name, "./MovesLogger_problem%d_thread%d.log", nProblem, nWorkerId);
    return name;
}

void Open(TSolveState& state)
{
    if (state.m_pLogFile && state.m_nLogWorkerId == state.m_nWorkerId)
        return;
    const bool bOtherBefore = state.m_pLogFile != nullptr;
    int nProblem = 0;
    if (state.m_pOwnerBoard && state.m_pOwnerBoard->m_pProblem)
        nProblem = static_cast<int>(state.m_pOwnerBoard->m_pProblem->GetNumber());
    // A handle the state does not own belongs to its parent and stays open.
    if (!state.OwnsLogFile())
        state.m_pLogFile = nullptr;
    FILE* file = platform::OpenLogFile(FileName(nProblem, state.m_nWorkerId), true);
    state.SetLogFile(file, state.m_nWorkerId);
    if (!file)
        return;
    std::fputs("----------------------------------------------------\n", file);
    if (bOtherBefore)
        std::fputs("NextMultithreadingLevel analysis...\n", file);
}

} // namespace MovesLogger

namespace {

bool IsLogging(const TChessboard& node)
{
    if (!node.m_pContext)
        return false;
    const TSolveState& s = SolveStateOf(node);
    return s.m_bLogEnabled && !s.m_bQuickerMateMode && !s.m_bNoLog;
}

void WriteTabs(FILE* file, int n)
{
    for (int i = 0; i < n; ++i)
        std::fputc('\t', file);
}

// The position id of the log lines; an unknown piece code gives "?".
std::string PositionId(const TChessboard& node)
{
    try {
        TChessboardId id;
        id.FromSquares(node.m_squares);
        return id.ToAlphanum6();
    } catch (const std::exception&) {
        return "?";
    }
}

} // namespace

void LogMoveTried(TChessboard& node, const TMove& move, bool bAfterMove)
{
    if (!IsLogging(node))
        return;
    TSolveState& state = SolveStateOf(node);
    std::lock_guard<platform::TCriticalSection> lock(MovesLogger::g_csMovesLog);
    const uint16_t played = static_cast<uint16_t>(node.m_shPliesAtRoot - node.m_shPliesLeft);
    const uint16_t d = static_cast<uint16_t>(played - (bAfterMove ? 1 : 0));
    if (d > 600)
        return;
    if (!state.m_pLogFile || state.m_nLogWorkerId != state.m_nWorkerId)
        MovesLogger::Open(state);
    FILE* file = state.m_pLogFile;
    if (!file)
        return;
    WriteTabs(file, d + 1);
    char number[24];
    std::snprintf(number, sizeof number, d % 2 == 0 ? "%d." : "%d ... ", d / 2 + 1);
    if (!bAfterMove) {
        std::fprintf(file, "%s%s-%s\n", number, SquareName(move.m_from).c_str(), SquareName(move.m_to).c_str());
        return;
    }
    const TMove& last = node.m_lastMove;
    TPieceCode piece = node.m_pParent ? node.m_pParent->m_squares[last.m_from] : node.m_squares[last.m_to];
    bool bCapture = false;
    if (node.m_pParent && last.m_from != last.m_to && last.m_from < 64 && last.m_to < 64) {
        const bool enPassant =
            (piece & KIND_MASK) == KIND_PAWN && ((last.m_from ^ last.m_to) & 7) != 0 && node.m_pParent->m_squares[last.m_to] == EMPTY;
        bCapture = node.m_pParent->m_squares[last.m_to] != EMPTY || enPassant;
    }
    char text[8];
    MoveToString(last, text, piece, bCapture);
    const std::string id = PositionId(node);
    if (d != 0) {
        std::fprintf(file, "%s%s %s\n", number, text, id.c_str());
        return;
    }
    char pass[512];
    if (node.m_passState == PASS_HEURISTICS) {
        const std::string description = GetHeuristicsDescription(node, true);
        std::snprintf(pass, sizeof pass, "1%c Heur=%d HeurParams=%d %s", 'a' + state.m_nRelaxationStep,
                      static_cast<int>(node.m_specialHeuristics), static_cast<int>(node.m_heurParams), description.c_str());
    } else {
        std::snprintf(pass, sizeof pass, "%d", node.m_passState);
    }
    std::fprintf(file, "%s%s %s Pass %s\n", number, text, id.c_str(), pass);
}

void LogMessage(TChessboard& node, const char* pszText)
{
    if (!IsLogging(node))
        return;
    const TSolveState& state = SolveStateOf(node);
    std::lock_guard<platform::TCriticalSection> lock(MovesLogger::g_csMovesLog);
    const uint16_t played = static_cast<uint16_t>(node.m_shPliesAtRoot - node.m_shPliesLeft);
    if (static_cast<uint16_t>(played - 1) > 600 || !state.m_pLogFile)
        return;
    if (played > 0)
        WriteTabs(state.m_pLogFile, played);
    std::fprintf(state.m_pLogFile, "%s\n", pszText);
}

void LogMoveResult(TChessboard& node, int8_t nResult)
{
    if (!IsLogging(node))
        return;
    const TSolveState& state = SolveStateOf(node);
    std::lock_guard<platform::TCriticalSection> lock(MovesLogger::g_csMovesLog);
    const uint16_t played = static_cast<uint16_t>(node.m_shPliesAtRoot - node.m_shPliesLeft);
    const uint16_t e = static_cast<uint16_t>(played - 1);
    FILE* file = state.m_pLogFile;
    if (e > 600 || !file)
        return;
    WriteTabs(file, played);
    const char* format;
    switch (nResult) {
    case SR_NO_MATE: format = "%d%sno mate"; break;
    case SR_MATE: format = "%d%smate"; break;
    case SR_FFM_DEPTH_END: format = "%d%send of FindForcedMate depth"; break;
    case SR_DEPTH_PROBLEM: format = "%d%sposition repetition"; break;
    case SR_DOUBTFUL: format = "%d%sdoubtful"; break;
    default: format = "%d%sresult error"; break;
    }
    char text[64];
    std::snprintf(text, sizeof text, format, e / 2 + 1, e % 2 == 0 ? "." : " ...");
    if (nResult != SR_DOUBTFUL) {
        std::fprintf(file, "%s\n", text);
        return;
    }
    const int32_t reason = state.m_nDoubtReason;
    if (reason == 0 || reason == -1)
        std::fprintf(file, "%s (%d (temp.reg.))\n", text, reason);
    else if (reason >= -32 && reason <= -2)
        std::fprintf(file, "%s/impossible (%d)\n", text, reason);
    else
        std::fprintf(file, "%s (%s)\n", text, GetSpecialHeuristicName(static_cast<uint32_t>(reason)));
}
