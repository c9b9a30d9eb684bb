#pragma once
#include <atomic>
#include <functional>

#include "solving/SolvingHost.h"

namespace ui {

class TElapsedClocks;

// What the solving threads see of the window.  Every call may come from a
// solving thread: texts go into the progress display's snapshot, boxes and
// questions are shown on the GUI thread, refreshes are queued there.
class TWindowSolvingHost final : public TSolvingHost {
public:
    // play: runs on the GUI thread with a move an analysis chose.
    using TPlay = std::function<void(TChessProblem*, TChessboard*, TMove, bool)>;
    // showStart: runs on the GUI thread with a problem's start node just
    // prepared for its solve (perhaps a new node).
    using TShowStart = std::function<void(TChessProblem*, TChessboard*)>;
    TWindowSolvingHost(TElapsedClocks& clocks, std::function<void()> refresh, TPlay play = {}, TShowStart showStart = {});
    ~TWindowSolvingHost() override;
    TWindowSolvingHost(const TWindowSolvingHost&) = delete;
    TWindowSolvingHost& operator=(const TWindowSolvingHost&) = delete;
    // The solve-start hook the window gives the problems it solves: the
    // window host alive shows the prepared start node (GUI thread).
    static void OnSolveStart(TChessProblem* problem, uint8_t byForcedThreads);

    void SetStatusText(const std::string& text) override;
    void ShowMessage(const std::string& caption, const std::string& text, TMessageIcon icon) override;
    bool AskYesNo(const std::string& caption, const std::string& text) override;
    TChessProblem* DisplayedProblem() override { return m_pProblem.load(); }
    TChessboard* DisplayedBoard() override { return m_pBoard.load(); }
    // The window shows the problem's boards again once its solve has ended.
    void SelectBoard(TChessboard*) override { Refresh(); }
    // On the GUI thread, which then shows the node: the window never draws
    // a node a rebuild has freed.
    TChessboard* PrepareStartNode(TChessProblem& problem, uint8_t byForcedThreads) override;
    void ResetProgressThreads(uint32_t nProblem) override;
    // The window's busy icons follow the solving threads (on the GUI thread).
    void SetBusyIndicator(uint8_t byState) override;
    void SetBusyIcon(std::function<void(uint8_t)> show) { m_BusyIcon = std::move(show); }
    void Refresh() override;
    void PlaySolvingMove(TChessProblem& problem, TChessboard* pFrom, const TMove& move, bool bDemonstrationStep) override;
    void SetPliesAtRoot(TChessboard& node, uint16_t plies) override;
    void SetElapsedClock(uint32_t nProblem, bool bRunning) override;
    bool IsElapsedClockRunning(uint32_t nProblem) const override;
    void ClearElapsedClock(uint32_t nProblem) override;
    bool HasWindow() const override { return true; }
    TFoundMoveCallback RefutationSink() const override;
    bool IsHeuristicsPromptRequested() const override;
    void RequestHeuristicsPrompt() override;

    // A regression test drives the window's own commands, on its thread.
    struct TCommands {
        std::function<void(TChessProblem*)> showAtStart;
        std::function<void(TChessProblem*, bool bAllSolutions)> solveShown;
        std::function<void(TChessProblem*, TMove)> keyFoundElsewhere;
        std::function<void(TChessProblem*, TChessboard*, TMove)> moveFoundElsewhere;
    };
    void SetCommands(TCommands commands) { m_Commands = std::move(commands); }
    void RunOnDisplay(const std::function<void()>& work) override;
    void RunUnderStatusLock(const std::function<void()>& work) override;
    void ShowProblemAtStart(TChessProblem& problem) override;
    void StartShownSolve(TChessProblem& problem, bool bAllSolutions) override;
    void WaitUntilShown() override;
    bool ShownLastMove(TMove& move, TChessboard& before) override;
    void KeyFoundElsewhere(TChessProblem& problem, const TMove& key) override;
    void MoveFoundElsewhere(TChessProblem& problem, TChessboard* pFrom, const TMove& move) override;

    // The window tells what it shows (GUI thread).
    void SetDisplayed(TChessProblem* pProblem, TChessboard* pBoard);

private:
    TElapsedClocks& m_Clocks;
    std::function<void()> m_Refresh;
    TPlay m_Play;
    TShowStart m_ShowStart;
    std::function<void(uint8_t)> m_BusyIcon;
    TCommands m_Commands;
    std::atomic<TChessProblem*> m_pProblem{nullptr};
    std::atomic<TChessboard*> m_pBoard{nullptr};
};

} // namespace ui
