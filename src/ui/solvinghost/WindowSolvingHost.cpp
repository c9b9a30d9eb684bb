#include "ui/solvinghost/WindowSolvingHost.h"

#include "platform/MessageBox.h"
#include "board/node/Chessboard.h"
#include "problems/ChessProblem.h"
#include "ui/solvinghost/ElapsedClocks.h"
#include "ui/services/GuiDispatcher.h"
#include "ui/solvinghost/ProgressDisplay.h"
#include "ui/solvinghost/SolvingSessions.h"

namespace ui {

namespace {

std::atomic<TWindowSolvingHost*> g_pWindowHost{nullptr};

} // namespace

TWindowSolvingHost::TWindowSolvingHost(TElapsedClocks& clocks, std::function<void()> refresh, TPlay play,
                                       TShowStart showStart)
    : m_Clocks(clocks)
    , m_Refresh(std::move(refresh))
    , m_Play(std::move(play))
    , m_ShowStart(std::move(showStart))
{
    g_pWindowHost.store(this);
}

TWindowSolvingHost::~TWindowSolvingHost()
{
    TWindowSolvingHost* self = this;
    g_pWindowHost.compare_exchange_strong(self, nullptr);
}

void TWindowSolvingHost::OnSolveStart(TChessProblem* problem, uint8_t)
{
    TWindowSolvingHost* host = g_pWindowHost.load();
    if (host != nullptr && problem != nullptr && host->m_ShowStart)
        host->m_ShowStart(problem, problem->GetStartBoard());
}

TChessboard* TWindowSolvingHost::PrepareStartNode(TChessProblem& problem, uint8_t byForcedThreads)
{
    TChessboard* pStart = nullptr;
    // The problem's hook shows the node in the same step, before anything
    // can draw the one a rebuild freed.
    const bool bOnGui = CallOnGui(
        [&pStart, &problem, byForcedThreads] { pStart = PrepareSolveStart(problem, byForcedThreads); });
    // Without an application no window draws anything any more.
    if (!bOnGui)
        pStart = problem.PrepareForSolving(byForcedThreads);
    Refresh();
    return pStart;
}

void TWindowSolvingHost::ResetProgressThreads(uint32_t nProblem)
{
    ProgressDisplay().ResetThreads(static_cast<int32_t>(nProblem));
}

void TWindowSolvingHost::SetBusyIndicator(uint8_t byState)
{
    if (m_BusyIcon)
        PostToGui([show = m_BusyIcon, byState] { show(byState); });
}

void TWindowSolvingHost::PlaySolvingMove(TChessProblem& problem, TChessboard* pFrom, const TMove& move, bool bDemonstrationStep)
{
    if (m_Play)
        PostToGui([play = m_Play, pProblem = &problem, pFrom, move, bDemonstrationStep] {
            play(pProblem, pFrom, move, bDemonstrationStep);
        });
}

// Queued like the move played after it, so that the window draws the node
// and makes the move's child with the plies set back.
void TWindowSolvingHost::SetPliesAtRoot(TChessboard& node, uint16_t plies)
{
    PostToGui([pNode = &node, plies] { pNode->m_shPliesAtRoot = plies; });
}

void TWindowSolvingHost::SetStatusText(const std::string& text)
{
    ProgressDisplay().SetStatusText(text);
}

void TWindowSolvingHost::ShowMessage(const std::string& caption, const std::string& text, TMessageIcon icon)
{
    const unsigned flags = icon == TMessageIcon::Information ? platform::MB_ICONINFORMATION : platform::MB_ICONWARNING;
    platform::ShowMessageBox(text, caption, flags);
}

bool TWindowSolvingHost::AskYesNo(const std::string& caption, const std::string& text)
{
    return platform::ShowMessageBox(text, caption, platform::MB_ICONQUESTION | platform::MB_YESNO) == platform::IDYES;
}

void TWindowSolvingHost::Refresh()
{
    if (m_Refresh)
        m_Refresh();
}

void TWindowSolvingHost::SetElapsedClock(uint32_t nProblem, bool bRunning)
{
    m_Clocks.SetElapsedTimer(static_cast<int32_t>(nProblem), bRunning);
}

void TWindowSolvingHost::ClearElapsedClock(uint32_t nProblem)
{
    m_Clocks.ClearElapsedTimeEntry(static_cast<int32_t>(nProblem));
}

bool TWindowSolvingHost::IsElapsedClockRunning(uint32_t nProblem) const
{
    return m_Clocks.IsRunning(static_cast<int32_t>(nProblem));
}

void TWindowSolvingHost::RunOnDisplay(const std::function<void()>& work)
{
    if (!CallOnGui(work))
        work();
}

void TWindowSolvingHost::RunUnderStatusLock(const std::function<void()>& work)
{
    ProgressDisplay().RunUnderStatusLock(work);
}

void TWindowSolvingHost::ShowProblemAtStart(TChessProblem& problem)
{
    if (m_Commands.showAtStart)
        CallOnGui([&] { m_Commands.showAtStart(&problem); });
}

void TWindowSolvingHost::StartShownSolve(TChessProblem& problem, bool bAllSolutions)
{
    if (m_Commands.solveShown)
        CallOnGui([&] { m_Commands.solveShown(&problem, bAllSolutions); });
    else
        TSolvingHost::StartShownSolve(problem, bAllSolutions);
}

void TWindowSolvingHost::WaitUntilShown()
{
    // What the solving threads posted before runs before this.
    CallOnGui([] {});
}

bool TWindowSolvingHost::ShownLastMove(TMove& move, TChessboard& before)
{
    bool bMoved = false;
    CallOnGui([&] {
        const TChessboard* pBoard = m_pBoard.load();
        if (pBoard == nullptr)
            return;
        move = pBoard->m_lastMove;
        bMoved = pBoard->m_pParent != nullptr;
        before = bMoved ? *pBoard->m_pParent : *pBoard;
    });
    return bMoved;
}

TFoundMoveCallback TWindowSolvingHost::RefutationSink() const
{
    return &FoundRefutationsCallback;
}

void TWindowSolvingHost::KeyFoundElsewhere(TChessProblem& problem, const TMove& key)
{
    if (m_Commands.keyFoundElsewhere)
        CallOnGui([&] { m_Commands.keyFoundElsewhere(&problem, key); });
}

void TWindowSolvingHost::MoveFoundElsewhere(TChessProblem& problem, TChessboard* pFrom, const TMove& move)
{
    if (m_Commands.moveFoundElsewhere)
        CallOnGui([&] { m_Commands.moveFoundElsewhere(&problem, pFrom, move); });
}

void TWindowSolvingHost::SetDisplayed(TChessProblem* pProblem, TChessboard* pBoard)
{
    m_pProblem.store(pProblem);
    m_pBoard.store(pBoard);
}

bool TWindowSolvingHost::IsHeuristicsPromptRequested() const
{
    return PromptHeuristicsOnce.load();
}

void TWindowSolvingHost::RequestHeuristicsPrompt()
{
    // The progress lines are built afresh at each report: no list of an
    // earlier search's moves is kept to be forgotten.
    PromptHeuristicsOnce.store(true);
}

} // namespace ui
