#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "board/node/Move.h"
#include "endgame/PrecalcProgress.h"

class TChessboard;
class TSolveState;
class TMultithreadedChessboard;
class TChessProblem;

// What the progress panel shows while a problem is solved.  Search threads
// report through the progress callback at any time; the display keeps at
// most one report per 500 ms of the problem shown, copies what the panel
// needs into a snapshot under its lock, and asks the GUI thread to repaint.
// Only the GUI thread paints, from a copy of the snapshot.
namespace ui {

// The moves the search had at one ply of the shown line, copied by the
// searching thread itself when the line was shown (the list lives in its
// frame).  Indexes are 255 where none is known.
struct TPlyMoves {
    std::vector<TMove> moves;    // at most 248
    uint16_t shCurrent = 255;     // the first move still being searched
    uint16_t shLastStarted = 255; // the last move started
    // The search's first ply with its per-first-move vectors, one byte a move:
    // bit 7 set while the move is open; non-zero once a mate was found after
    // it; its level.
    bool bFirstPly = false;
    std::vector<uint8_t> status, result, level;
};

// One move of the line the panel shows, from the search's first ply down.
struct TVariationItem {
    std::string sText;        // coordinate text with the piece and capture mark
    uint16_t shPly = 0;       // remaining plies of the position the move was chosen in
    uint16_t shDepth = 0;     // plies from the search's first move: 1 for that move
    int16_t shThread = 0;     // worker id of the search holding the node
    std::array<uint8_t, 64> squares = {}; // the position after the move
    // The moves at shPly the popup of the hovered move lists; null when the
    // reporting search held no list there.
    std::shared_ptr<const TPlyMoves> pPlyMoves;
};

// One move of the popup of a hovered ply: column and row of 49 x 14 pixel
// cells, 20 rows a column, in its colour (0xRRGGBB).
struct TPopupEntry {
    std::string sText; // "e2-e4 ", "e7-e8Q"
    int nColumn = 0;
    int nRow = 0;
    uint32_t nRgb = 0;
};

// A heuristic of the shown mask with its parameters, in its colour (0xRRGGBB).
struct THeuristicLabel {
    std::string sText;
    uint32_t nRgb = 0x0000FF;
};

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
    bool bSafeModeForced = false; // safe mode although the options ask for quick mode
    float fPercent = 0.0f;
    uint64_t nNodes = 0;
    std::vector<TVariationItem> variation; // moves from the search's first ply to the node
    std::vector<THeuristicLabel> heuristics; // names of the mask's heuristics
    std::string sThreads;                  // "8*4+2", empty without thread levels
    uint32_t nTempRegElements = 0;         // positions in the problem's temporary register
    bool bCleaning = false;                // a register is being emptied
    uint64_t nGlobalRegisterBytes = 0;     // memory of the loaded precalculated tables
};

struct TProgressSnapshot {
    std::string sHeadText;   // solutions found so far
    std::string sStatusText;
    bool bStatusTextMode = true; // only the status text is shown
    // Status texts set so far: each new one ends the panel's hover, also
    // when the lines come back before a paint has shown the text.
    uint32_t nStatusTexts = 0;
    std::vector<TVariationItem> variation;
    std::vector<THeuristicLabel> heuristics;
    uint32_t nMask = 0;
    uint8_t byPass = 0;
    uint8_t byPassStep = 0;
    bool bSafeModeForced = false; // safe mode although the options ask for quick mode
    float fPercent = 0.0f;
    uint64_t nNodes = 0;
    std::string sThreads;
    uint32_t nTempRegElements = 0;
    bool bCleaning = false;
    uint64_t nGlobalRegisterBytes = 0;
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

    // A progress report; true when it was displayed.  The costly parts of a
    // report (its line of moves, the heuristics' texts) are filled by
    // `complete` only when it is displayed, under the display's lock.
    bool Report(const TProgressReport& report, const std::function<void(TProgressReport&)>& complete = {});
    // The end of the thread whose key is given.
    void ThreadEnded(uint64_t threadKey);
    // A new solving session of the problem: its thread numbers go.
    void ResetThreads(int32_t nProblem);
    int16_t DisplayNumber(int32_t nProblem, uint64_t threadKey) const;

    // Shows a status text in place of the progress lines.
    void SetStatusText(std::string text);
    // Runs the work under the display's lock: a node the progress lines are
    // read from changes only while no report reads it.
    void RunUnderStatusLock(const std::function<void()>& work);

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

// The key a node's progress reports are numbered under: the start of its
// context's board stack, as the thread's end report names it. A first-move
// scheduler's copy reports under the key of the context it was forked from,
// through any copies of copies.
uint64_t ProgressThreadKey(const TChessboard& node);
// The worker id from which a context's threads are numbered 1, 2, ...: b,
// the context's driver's thread count, times (w + 1) per level below the
// second, w being b or the problem's smaller level thread cap (taken when
// the first level has two threads or more), at most 64.
int32_t ProgressNumberBase(int32_t b, int32_t nLevels, int32_t nFirstLevelThreads, int32_t nLevelCap);

// The highest thread number the progress display gives a solve of `nThreads`
// threads on the first level over `nLevels` levels: the levels below the
// first have `nThreads` threads each, two in a two-wide (brute-force) run
// (at most 32767).  A first level that runs with another count than the
// problem's (an accepted proposal, `nFirstLevelOverride`, 0 for none) takes
// one factor's place; the worker slots handed out apart from the level
// numbering (the highest in use, `nHighestSlot`, 0 for none) count on top.
int16_t HighestPeekThread(uint32_t nThreads, uint32_t nLevels, bool bTwoWide = false, uint32_t nFirstLevelOverride = 0,
                          int32_t nHighestSlot = 0);
// The thread to peek at after a click on the thread-peek control: up from -1
// (all threads) to 1, then on to nHighest and back to -1; down the other way.
int16_t NextPeekThread(int16_t shPeek, bool bUp, int16_t nHighest);

// The line of moves from the search's first ply to the node's parent, at most
// 24, 48, 144 or 288 moves by the search's plies (40, 80, 140 and above).
// Called on the node's own thread, it copies the move lists of the plies its
// context searches.
std::vector<TVariationItem> BuildVariationForDisplay(const TChessboard& node);
// The state's entry at a ply: the current and last started move indexes,
// the move count and the list (null when the ply has none).  True when the
// ply is the search's first (599, or no list one ply up) and the state holds
// its per-first-move vectors.  Only the state's own thread may read the list.
bool GetPlyDisplayData(const TSolveState& state, uint16_t ply, uint16_t& shCurrent, uint16_t& shLastStarted,
                       uint8_t& nCount, const TMove*& pList);
// A copy of the state's moves at a ply, or null when it holds no list there.
std::shared_ptr<const TPlyMoves> CopyPlyMoves(const TSolveState& state, uint16_t ply);
// The copy of a ply that another thread's state published for the threads
// below it, or null.
std::shared_ptr<const TPlyMoves> CopyPublishedPly(const TSolveState& state, uint16_t ply);
// A copy of the first moves a multithreaded root shares out with their
// per-move vectors, taken under the root's lock by the reporting thread; null
// while the root publishes none (before and after its workers run).
std::shared_ptr<const TPlyMoves> CopyPublishedFirstMoves(const TMultithreadedChessboard& root);
// Gives the line's first move from the root's position (plies left shRootPly)
// the root's first-move list: a worker searches the root's moves from its own
// copy of the root, whose context lists no moves there.
void AttachFirstMoves(std::vector<TVariationItem>& items, const std::shared_ptr<const TPlyMoves>& pFirstMoves,
                      uint16_t shRootPly);
// The moves of the popup in list order, skipping those that are no move
// (a pass, a square off the board, an unknown kind), coloured: at the first
// ply by the first-move vectors (open moves searched now green, the others
// at the lowest open level black), elsewhere by the indexes (done grey, in
// progress orange or green, not started black).
std::vector<TPopupEntry> PlyMovesPopupEntries(const TPlyMoves& data);

// The names of the mask's heuristics with the node's parameters, in
// ascending order of bit, coloured by the forced-mate settings.
std::vector<THeuristicLabel> HeuristicLabels(const TChessboard& node, uint32_t nMask);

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
std::string FormatPassLine(uint8_t byPass, uint8_t byStep, uint32_t nMask, bool bSafeModeForced);
// The grey line after the pass line: "TR=" and the temporary register's
// estimated memory, " cleaning" while a register is emptied, " GR=" and the
// precalculated tables' memory when some are loaded, " Thrds=" and the
// thread text when there is one.
std::string FormatMemoryLine(uint32_t nTempRegElements, bool bCleaning, uint64_t nGlobalRegisterBytes,
                             const std::string& sThreads);
// "950MB", "1.5GB": whole megabytes below 1000, else gigabytes.
std::string FormatMemorySize(uint64_t nBytes);

// The status line while a table is generated: the memory of the temporary
// registers and of the loaded tables, then the level's mate length and share
// done ("Searching for #3 (b) (of at least #10) : 42.00%").
std::string PrecalcProgressText(const TPrecalcProgress& progress, uint32_t nTempRegElements,
                                uint64_t nGlobalRegisterBytes);
// Threads still running, "*v" for each further level (v the level cap, the
// thread count when the cap is 0 or not below it), "+n" scheduler workers.
std::string FormatThreadsText(int32_t nThreads, int32_t nFinished, int32_t nLevels, int32_t nLevelCap,
                              int32_t nSchedulerWorkers);
// The thread text of a problem's solve, with the scheduler workers running
// now; empty when the solve runs no levels, or is a best-defence search or an
// analysis after the start.
std::string ProblemThreadsText(const TChessProblem& problem);

} // namespace ui
