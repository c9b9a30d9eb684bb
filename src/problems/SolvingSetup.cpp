#include "problems/ChessProblem.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/MessageBox.h"
#include "platform/Ticks.h"
#include "problems/SolveSettingsOverride.h"
#include "problems/StartNode.h"
#include "problems/StartingPositions.h"
#include "search/heuristics/seasnake/ReducedPositions.h"
#include "search/runtime/SearchContext.h"
#include "settings/LangText.h"
#include "settings/Options.h"
#include "settings/ProcessorCounts.h"

namespace {

uint8_t CoreCountByte()
{
    return static_cast<uint8_t>(std::min<uint32_t>(GetProcessorCoreCount(false, true), 255));
}

} // namespace

void TChessProblem::SetThreadCount(uint8_t byRequested)
{
    uint8_t n = m_byThreadsOption;
    if (n >= 128)
        n = byRequested;
    uint8_t d = n != 0 ? n : CoreCountByte();
    // The run's bound holds whatever the problem, its settings or a proposal ask.
    if (m_byThreadBound != 0)
        d = std::min(d, m_byThreadBound);

    if (d == m_byThreads && d == m_byBoardThreads && m_pStartBoard
        && (d == 1 ? !m_bMultithreadedStartBoard
                   : m_bMultithreadedStartBoard && static_cast<TMultithreadedChessboard*>(m_pStartBoard)->m_shThreads == d))
        return;

    m_byThreads = d;
    TPieceCode squares[64] = {};
    const bool bHadNode = m_pStartBoard != nullptr;
    if (bHadNode)
        std::copy(std::begin(m_pStartBoard->m_squares), std::end(m_pStartBoard->m_squares), squares);
    const uint8_t bySavedMode = bHadNode ? m_byMode : 0;
    DestroyStartBoard();

    m_byBoardThreads = d;
    CreateStartBoard(d);
    m_pStartBoard->m_shPliesAtRoot = m_pStartBoard->m_shPliesLeft = m_wPlies;
    std::copy(std::begin(squares), std::end(squares), m_pStartBoard->m_squares);
    m_byMode = d > 1 ? static_cast<uint8_t>(bySavedMode | MODE_MULTITHREADED) : bySavedMode;
}

uint8_t TChessProblem::RunThreadCount(uint8_t byForcedThreads) const
{
    const TSolveSettingsOverride* pOverride = m_pSettingsOverride;
    if (pOverride && pOverride->m_nDoubledThreads > 0) {
        const int64_t w = pOverride->m_nDoubledThreads == TSolveSettingsOverride::AllCoresDoubled
                              ? static_cast<int64_t>(GetProcessorCoreCount(false, true))
                              : pOverride->m_nDoubledThreads;
        return static_cast<uint8_t>(std::min<int64_t>(255, w / 2));
    }
    return byForcedThreads != 0 ? byForcedThreads : m_byRequestedThreads;
}

uint8_t TChessProblem::SchedulerLevelsInForce(const TChessboard* pLengthBoard) const
{
    const TSolveSettingsOverride* pOverride = m_pSettingsOverride;
    if (pOverride && pOverride->m_bySchedulerLevels >= 0)
        return static_cast<uint8_t>(pOverride->m_bySchedulerLevels);
    const int16_t levels = m_shSchedulerLevels >= 0
                               ? m_shSchedulerLevels
                               : static_cast<int16_t>(SchedulerLevels.load(std::memory_order_relaxed));
    return pLengthBoard ? SchedulerLevelsForLength(*pLengthBoard, levels) : static_cast<uint8_t>(levels & 0xFF);
}

TChessboard* TChessProblem::PrepareForSolving(uint8_t byForcedThreads)
{
    ResetSeaSnakeData(*this);
    m_setRestrictedMoves.clear();
    if (m_pFirstMoveMap)
        m_pFirstMoveMap->clear();
    // A repeated solve starts from the same preferences as the first.
    m_bForcedMatePreferred.store(0);
    m_bRepetitionTest.store(0);

    const TSolveSettingsOverride* pOverride = m_pSettingsOverride;
    m_bySchedulerLevels = SchedulerLevelsInForce();
    if (pOverride && pOverride->m_bySchedulerLevels >= 0)
        m_bCustomScheduler = m_bySchedulerLevels != 0 ? 1 : 0;
    else if (m_bySchedulerLevels == 0)
        m_bCustomScheduler = 0;

    uint8_t byMode;
    if (m_byMode & MODE_KEEP_ONCE)
        byMode = static_cast<uint8_t>(m_byMode & ~MODE_KEEP_ONCE);
    else if (m_byRequestedMode != 0)
        byMode = m_byRequestedMode;
    else
        byMode = (m_byRequestedThreads > 1 || GetProcessorCoreCount(false, true) > 1)
                     ? static_cast<uint8_t>(MODE_MULTITHREADED | MODE_FIRST_SOLUTION)
                     : static_cast<uint8_t>(MODE_FIRST_SOLUTION);
    // The option turns a first-solution mode into the all-solutions one; a
    // mode taken over or asked for in any other form stays as it is.
    if (m_nOptions & OPT_ALLSOLUTIONS) {
        if (byMode == (MODE_MULTITHREADED | MODE_FIRST_SOLUTION))
            byMode = MODE_MULTITHREADED | MODE_ALL_SOLUTIONS;
        else if (byMode == MODE_FIRST_SOLUTION)
            byMode = MODE_ALL_SOLUTIONS;
    }
    m_byMode = byMode;
    m_bAllSolutionsSession.store((byMode & MODE_ALL_SOLUTIONS) != 0);

    if (!(pOverride && pOverride->m_nDoubledThreads > 0) && byForcedThreads != 0)
        m_byMode |= MODE_MULTITHREADED;
    SetThreadCount(RunThreadCount(byForcedThreads));

    if (m_byMode & MODE_MULTITHREADED) {
        if (pOverride && pOverride->m_byLevels >= 0)
            m_byLevels = static_cast<uint8_t>(pOverride->m_byLevels);
        else if (m_byLevelsOption < 128)
            m_byLevels = m_byLevelsOption;
        else
            m_byLevels = MultithreadingLevels.load(std::memory_order_relaxed);
    }
    // A first pass of the last solve must not widen the quicker-mate
    // look-ups of this one before its own preselection has run.
    if (m_pStartBoard && m_pStartBoard->m_pContext)
        SolveStateOf(*m_pStartBoard).m_bPreselectionPatternFound = 0;

    return m_pStartBoard;
}

uint32_t TChessProblem::MarkStartTick()
{
    const uint32_t tick = platform::GetTickCount();
    m_nLastCleanupTick.store(tick);
    return tick;
}

bool TChessProblem::WaitForPendingTasks(uint32_t maxMs, int16_t level)
{
    for (uint32_t waited = 0; m_shPendingTasks.load() > level && waited < maxMs; waited += 100)
        platform::SleepMs(100);
    return m_shPendingTasks.load() == 0;
}

bool TChessProblem::WarnTooManyQueens(bool bWithWindow)
{
    const TChessboard& b = *m_pStartBoard;
    if (b.m_nWhitePawns + b.m_nWhiteQueens <= 9 && b.m_nBlackPawns + b.m_nBlackQueens <= 9)
        return true;
    const std::string text = GetLangText(
        "Uwaga: Na szachownicy znajduje się więcej niż 9 hetmanów i pionków tego samego koloru. Program jest "
        "przystosowany do analizy pozycji, w których możliwych jest nie więcej niż 218 posunięć; w przeciwnym razie "
        "jego zachowanie może być nieprzewidywalne.",
        "Note: There are more than 9 queens and pawns of the same color. Program is able to properly handle only legal "
        "positions (in which no more than 218 moves are possible); otherwise its behaviour may be unpredictable.",
        "Примітка: існує більше 9 ферзів і пішаків одного кольору. Програма здатна правильно обробляти тільки "
        "легальні позиції (в яких можливо не більше 218 ходів); інакше його поведінка може бути непередбачуваною.");
    if (bWithWindow) {
        const std::string question = text
                                     + GetLangText("\nCzy mimo to chcesz kontynuować?", "\nDo you want to continue anyway?",
                                                   "\nВи все одно хочете продовжити?");
        const int answer = platform::ShowMessageBox(question, CaptionQuestionText(),
                                                    platform::MB_YESNO | platform::MB_ICONQUESTION);
        return answer != platform::IDNO;
    }
    std::fputs(("\n" + text + "\n").c_str(), stdout);
    return true;
}
