#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

class TChessboard;

// What the progress panel shows while a problem is solved.  Search threads
// report through the progress callback at any time; the display keeps at
// most one report per 500 ms of the problem shown, copies what the panel
// needs into a snapshot under its lock, and asks the GUI thread to repaint.
// Only the GUI thread paints, from a copy of the snapshot.
namespace ui {

// One report, read from the node on the reporting thread.
struct TProgressReport {
    int32_t nProblem = 0;
    uint64_t threadKey = 0;
    int16_t shWorkerId = 0;
    bool bRoot = false;         // the node is the search root
    uint8_t byLevels = 1;       // multithreading levels of the problem
    int32_t nBase = 1;          // first worker id of the reporting level
    uint32_t nMask = 0;         // special-heuristics mask shown
    uint8_t byPass = 0;
    uint8_t byPassStep = 0;
    float fPercent = 0.0f;
    uint64_t nNodes = 0;
    std::vector<std::string> variation; // moves from the root to the node
    std::string sThreads;               // "8*4+2", empty without thread levels
};

struct TProgressSnapshot {
    std::string sHeadText;   // solutions found so far
    std::string sStatusText;
    bool bStatusTextMode = true; // only the status text is shown
    std::vector<std::string> variation;
    uint32_t nMask = 0;
    uint8_t byPass = 0;
    uint8_t byPassStep = 0;
    float fPercent = 0.0f;
    uint64_t nNodes = 0;
    std::string sThreads;
    uint32_t nDisplays = 0; // reports displayed so far
    uint64_t nShownTick = 0; // clock of the last display
};

class TProgressDisplay {
public:
    // The clock in milliseconds (steady); tests set their own.
    std::function<uint64_t()> tick;
    // Asks the GUI thread to repaint: the whole window (true) or the panel.
    std::function<void(bool bWholeWindow)> repaint;

    TProgressDisplay();

    void SetCurrentProblem(int32_t nProblem);
    int32_t CurrentProblem() const;
    // -1 shows every thread; the next matching report is shown at once.
    void SetPeekThread(int16_t shThread);
    int16_t PeekThread() const;
    int16_t PeekedWorkerId() const;

    // A progress report; true when it was displayed.
    bool Report(const TProgressReport& report);
    // The end of the thread whose key is given.
    void ThreadEnded(uint64_t threadKey);
    // A new solving session of the problem: its thread numbers go.
    void ResetThreads(int32_t nProblem);
    int16_t DisplayNumber(int32_t nProblem, uint64_t threadKey) const;

    // Shows a status text in place of the progress lines.
    void SetStatusText(std::string text);

    // Found moves: "Solutions found so far: " and the moves, each once; a
    // null text resets the list of the problem.
    void FoundMove(uint32_t nMove, const char* pszMoveText, int32_t nProblem, bool bRefutation);

    TProgressSnapshot Snapshot() const;

private:
    mutable std::mutex m_mtxStatus; // the snapshot and the refresh time; taken first
    mutable std::mutex m_mtxMap;    // thread numbers and found moves
    TProgressSnapshot m_Snapshot;
    uint64_t m_nLastRefresh = 0;
    int32_t m_nCurrentProblem = -1;
    int16_t m_shPeekThread = -1;
    int16_t m_shPeekedWorkerId = -1;
    std::map<int32_t, std::map<uint64_t, int16_t>> m_ThreadNumbers;
    std::map<int32_t, std::string> m_FoundMovesText;
    std::map<int32_t, std::set<uint32_t>> m_FoundMoves;
};

TProgressDisplay& ProgressDisplay();

// The engine's progress callback: reads the report from the node and hands
// it to ProgressDisplay(); (null, key) ends the thread's row.
void ProgressCallback(TChessboard* node, uint64_t threadKey);
// The found-move callbacks of a problem being solved: solutions of White's
// searches, refutations of the black-defence search.
void FoundMovesCallback(uint32_t nMove, const char* pszMoveText, int32_t nProblem, const char* pszDescription,
                        int64_t nExtra);
void FoundRefutationsCallback(uint32_t nMove, const char* pszMoveText, int32_t nProblem, const char* pszDescription,
                              int64_t nExtra);

// "Pass 1c SH(204h) " style line of the panel.
std::string FormatPassLine(uint8_t byPass, uint8_t byStep, uint32_t nMask);
// "950MB", "1.5GB": whole megabytes below 1000, else gigabytes.
std::string FormatMemorySize(uint64_t nBytes);
// Threads still running, "*v" for each further level (v the level cap, the
// thread count when the cap is 0 or not below it), "+n" scheduler workers.
std::string FormatThreadsText(int32_t nThreads, int32_t nFinished, int32_t nLevels, int32_t nLevelCap,
                              int32_t nSchedulerWorkers);

} // namespace ui
