#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "board/node/Move.h"
#include "problems/FoundMoveCallback.h"

class TChessProblem;
class TChessboard;

// Icons of the host's messages.
enum class TMessageIcon : uint8_t { Information, Warning, Error };

// What the solving sessions need of the program around them: the window
// installs a host that shows texts and boxes on its own thread and keeps its
// display; without one, the console host below is in force.  Every call may
// come from a solving thread; a host serialises what it shares.
class TSolvingHost {
public:
    virtual ~TSolvingHost() = default;
    // The status line under the board.
    virtual void SetStatusText(const std::string& text) { (void)text; }
    // Runs the work under the lock of the status line and progress lines,
    // which their reports take while they read the nodes of a search: a node
    // changed by the work is never read half made.  The work takes no other
    // lock and calls nothing of the host.  Without a window nothing reads
    // the nodes.
    virtual void RunUnderStatusLock(const std::function<void()>& work) { work(); }
    // A message the user reads; a console host writes it to standard error.
    virtual void ShowMessage(const std::string& caption, const std::string& text, TMessageIcon icon);
    // A yes/no question; a console host answers yes.
    virtual bool AskYesNo(const std::string& caption, const std::string& text)
    {
        (void)caption;
        (void)text;
        return true;
    }
    // The one-shot request that the next solve asks the user for its
    // heuristics; a console host has none.
    virtual bool IsHeuristicsPromptRequested() const { return false; }
    // Sets that request again before a further search of one analysis; the
    // progress display forgets the first moves of the search before.
    virtual void RequestHeuristicsPrompt() {}
    // The problem the window shows, null without a window.
    virtual TChessProblem* DisplayedProblem() { return nullptr; }
    // The board the window shows, null without a window.
    virtual TChessboard* DisplayedBoard() { return nullptr; }
    // The node becomes the displayed board of its problem.
    virtual void SelectBoard(TChessboard* pNode) { (void)pNode; }
    // Prepares the problem's solve (TChessProblem::PrepareForSolving), which
    // may rebuild its start node and free the old one with every node under
    // it, and makes the start node the problem's shown board.  A window
    // does both on its own thread, so that it never draws a freed node.
    virtual TChessboard* PrepareStartNode(TChessProblem& problem, uint8_t byForcedThreads);
    // An analysis of the board `pFrom` of the problem chose `move` (a key, a
    // defence or a played move): the window plays it there, as a move of
    // the user's, when the problem still shows that board; the console has
    // no board to play it on.  The running main-variant demonstration goes
    // on from the move only when bDemonstrationStep is set: the solve was
    // itself a step of it.
    virtual void PlaySolvingMove(TChessProblem& problem, TChessboard* pFrom, const TMove& move, bool bDemonstrationStep)
    {
        (void)problem;
        (void)pFrom;
        (void)move;
        (void)bDemonstrationStep;
    }
    // The solve of a problem the window no longer shows found its key: the
    // problem's board becomes the one after the key (the window shows it
    // when the user comes back), the key joining its line of moves.
    virtual void KeyFoundElsewhere(TChessProblem& problem, const TMove& key)
    {
        (void)problem;
        (void)key;
    }
    // An analysis of the board `pFrom` of a problem the window no longer
    // shows chose `move`: the problem's board becomes the one after it, when
    // it still is `pFrom` (the window shows it when the user comes back),
    // the move joining its line of moves.
    virtual void MoveFoundElsewhere(TChessProblem& problem, TChessboard* pFrom, const TMove& move)
    {
        (void)problem;
        (void)pFrom;
        (void)move;
    }
    // The node's plies at the root become `plies` once an analysis of it
    // has ended: a window changes its boards on its own thread only.
    virtual void SetPliesAtRoot(TChessboard& node, uint16_t plies);
    // Repaint and toolbar refresh after a change of the solving state.
    virtual void Refresh() {}
    // The busy indicator: 0 idle, 1 solving, 2 resumed, 255 paused.
    virtual void SetBusyIndicator(uint8_t byState) { (void)byState; }
    // The elapsed-time clock of a problem runs or stops.
    virtual void SetElapsedClock(uint32_t nProblem, bool bRunning)
    {
        (void)nProblem;
        (void)bRunning;
    }
    // The problem's elapsed-time display starts again from 0.
    virtual void ClearElapsedClock(uint32_t nProblem) { (void)nProblem; }
    // Whether the problem's elapsed-time clock runs.
    virtual bool IsElapsedClockRunning(uint32_t nProblem) const
    {
        (void)nProblem;
        return false;
    }
    // ---- What a regression test drives, as the user would ----------------
    // Runs the work where the display cannot draw the problem meanwhile (a
    // window: on its own thread); the console runs it at once.
    virtual void RunOnDisplay(const std::function<void()>& work) { work(); }
    // The problem becomes the shown one, its moves taken back to its start
    // and the progress lines emptied; no question is asked.  Nothing
    // without a window.
    virtual void ShowProblemAtStart(TChessProblem& problem) { (void)problem; }
    // The solve of what is shown: the problem's start, or the position its
    // moves reached there (the analysis of White's mates or of Black's best
    // defence).  The console solves the problem from its start.
    virtual void StartShownSolve(TChessProblem& problem, bool bAllSolutions);
    // Returns once what the solving threads handed over (a key or a reply
    // played on the board) has been shown.
    virtual void WaitUntilShown() {}
    // The last move of the shown board and the board before it; false when
    // the shown board has no board before it (the problem's start, or no
    // window): then `before` is the shown board itself and `move` its last
    // move, as far as a window shows one.
    virtual bool ShownLastMove(TMove& move, TChessboard& before)
    {
        (void)move;
        (void)before;
        return false;
    }

    // Whether the host is a window (messages are boxes, questions are asked).
    // The progress display forgets the problem's thread numbers and shows
    // every thread again.
    virtual void ResetProgressThreads(uint32_t nProblem) { (void)nProblem; }
    virtual bool HasWindow() const { return false; }
    // Where the best-defence thread hands each refutation as its search
    // finds it (the window lists them as found so far); none without a
    // window.
    virtual TFoundMoveCallback RefutationSink() const { return nullptr; }
};

// The host in force: the installed one, or the console host.
TSolvingHost& SolvingHost();

// TChessProblem::PrepareForSolving, then the problem's solve-start hook
// (the window shows the start node there); the start node.
TChessboard* PrepareSolveStart(TChessProblem& problem, uint8_t byForcedThreads);
// Installs a host for the program's lifetime (null: the console host again).
void InstallSolvingHost(TSolvingHost* pHost);
