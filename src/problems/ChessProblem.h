#pragma once
#include <atomic>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "board/node/Chessboard.h"
#include "board/node/Locks.h"
#include "board/node/Move.h"
#include "board/node/SquareList.h"
#include "platform/CriticalSection.h"
#include "problems/FoundMoveCallback.h"
#include "problems/SolveSettingsOverride.h"
#include "problems/SortIndications.h"
#include "problems/Variant.h"
#include "search/runtime/MoveVector.h"
#include "search/runtime/SearchProblem.h"

class TChessProblem;
class TChessboardRegister;
class TMultithreadedChessboard;
struct TWatchedPosition;
struct TSolveSettingsOverride;

// Problem types (m_nType).
enum : uint8_t {
    PROBLEM_DIRECT_MATE = 1,
    PROBLEM_SELFMATE = 2,
    PROBLEM_NO_STIPULATION = 4,
};

// The refusal of any stipulation but a direct mate.
inline constexpr const char* ONLY_MATE_PROBLEMS_TEXT = "Only mate problems (type=1) supported currently.";

// A position with a ply count, ordered by the 64 square bytes (as unsigned
// bytes in memory order), then the plies.
struct TPositionAtPlies {
    uint8_t m_squares[64] = {};
    uint16_t m_wPlies = 0;

    bool operator<(const TPositionAtPlies& other) const
    {
        const int n = std::memcmp(m_squares, other.m_squares, sizeof m_squares);
        return n != 0 ? n < 0 : m_wPlies < other.m_wPlies;
    }
};

// An entry of the per-first-move map: the position after the move (the node
// itself for a pass) and a list of squares.
struct TFirstMoveEntry {
    TChessboard m_board;
    TSquareList m_squares;
};
using TFirstMoveMap = std::map<TMove, TFirstMoveEntry, TMoveLess>;

// The plies of a mate in n (2n - 1) or a selfmate in n (2n + 1).  Throws
// ChessException for n below 1 or a length the search stack cannot hold.
uint16_t StipulationPlies(int32_t n, bool bSelfmate);


// The window's heuristics prompt: runs on a solving thread before a solve
// goes on with the heuristics chosen for `root`; false cancels the solve.
// The first moves the root preparation tried go with it.
using THeuristicsPrompt = bool (*)(TChessProblem& problem, TChessboard& root, uint8_t nMoves, const TMove* moves);

// The window's hook at the start of a solve, right after the problem's solve
// was prepared (its start node perhaps rebuilt), with the forced thread count.
using TSolveStartHook = void (*)(TChessProblem* problem, uint8_t byForcedThreads);

// Set when the main window is destroyed: the program is closing, and a
// problem destroyed then leaves its start node and search context to the
// end of the process rather than free them one by one.
extern std::atomic<bool> g_bProgramClosing;

// One problem of a collection and the shared state of every search on it.
// Every search node points to it.  Members written while workers run are
// atomics or are guarded as noted; the settings are written by the solving
// thread before any worker starts.
class TChessProblem : public TSearchProblem {
public:
    uint8_t m_nType = PROBLEM_DIRECT_MATE;
    TChessboard* m_pCurrentBoard = nullptr;
    // The first board the window made by a move entered by hand (a slot of
    // the start node's search context; null until one is made, and again
    // when the start node goes).  Not owned.
    TChessboard* m_pFirstHandMadeBoard = nullptr;
    uint8_t m_byBoardThreads = 1; // the thread count the start node was built for
    TMoveVector m_Answer;
    // An entry with both squares 64 or more is a failed entry (64 added to both).
    TMoveVector m_ExpectedSortWhiteMoves;
    uint8_t m_bMirroredPass = 0;
    uint8_t m_bMirroredRun = 0;
    // Index of the first expected first move the root order missed; -1 none.
    std::atomic<int32_t> m_nExpectedSortFailure{-1};
    uint8_t m_byThreadsOption = 255;
    uint8_t m_byLevelsOption = 255;
    int16_t m_shSchedulerLevels = -1;
    int32_t m_nGlobRegMB = -1;
    uint8_t m_byRequestedMode = 0;    // 1 first solution, 2 all solutions, 0 none
    // The solve now starting keeps the temporary register although the
    // option to clear it at the start is on.
    std::atomic<bool> m_bKeepRegisterOnStart{false};
    uint8_t m_byRequestedThreads = 0; // 0 none
    uint16_t m_wGuiCheckCount = 0;
    TSolveSettingsOverride* m_pSettingsOverride = nullptr; // not owned
    TMoveVector m_FoundSolutions;
    TChessboard* m_pKeyMoveNode = nullptr; // not owned
    TOpaqueOwner<TWatchedPosition> m_WatchedPosition;
    // Positions proved mates by move trials on any worker: under m_mtxProvenPositions.
    std::set<TPositionAtPlies> m_ProvenPositions;
    mutable std::mutex m_mtxProvenPositions;
    std::map<uint32_t, std::string> m_HeuristicOptions;
    std::set<std::string> m_Requires;
    std::set<std::string> m_AllSolutionsRequires;
    std::atomic<int16_t> m_shPendingTasks{0};
    std::atomic<uint8_t> m_bNoTimeLimit{0};
    // The heuristics dialog of this problem's solve is open: its time limit
    // does not run out meanwhile (the watchdog's thread reads it).
    std::atomic<uint8_t> m_bHeuristicsDialogOpen{0};
    uint8_t m_bBruteForceRun = 0;
    std::atomic<uint64_t> m_nDatabaseHits{0};
    std::map<std::string, TVariant> m_Variants;
    uint8_t m_bThreadProposalMade = 0;
    TOpaqueOwner<TChessboardRegister> m_Register;
    std::set<TPositionAtPlies> m_PositionsAfterReply;
    uint8_t m_PieceCounts[10] = {};
    uint16_t m_wDefencePlies = 0;
    uint8_t m_bWatchedSettingsUsed = 0;
    uint8_t m_bDeeperDepths = 0;
    uint8_t m_bSingleSolution = 1;
    uint8_t m_byUseMainVariantAsSortIndications = 0;
    std::set<TMove, TMoveLess> m_AllowedSecondMoves;
    // The tags change on the window's thread only, and under this lock, as
    // the user may edit them while the problem is solved: a solve's trial
    // copy of the problem reads them on its own thread under the lock.
    mutable std::mutex m_mtxTags;
    std::set<std::string> m_Tags;
    template <class F>
    void EditTags(F&& edit)
    {
        std::lock_guard<std::mutex> lock(m_mtxTags);
        edit(m_Tags);
    }
    std::unique_ptr<TFirstMoveMap> m_pFirstMoveMap;
    TSortIndications m_SortIndications;
    TSortIndications m_PredefinedSortIndications;
    TFoundMoveCallback m_pfnFoundMove = nullptr;
    TFoundMoveCallback m_pfnFoundRefutation = nullptr;
    // The window's heuristics prompt of this problem's solves (null: none is
    // asked); kept by a copy, so that a trial solve asks as its problem does.
    std::atomic<THeuristicsPrompt> m_pfnBusy{nullptr};
    // Null: nobody shows the prepared start node (no window).
    std::atomic<TSolveStartHook> m_pfnOnSolveStart{nullptr};
    // The all-solutions bit of the mode in force, kept beside the mode for
    // the window's jump, which reads it while the solving thread sets the
    // mode bits of each attempt and phase.
    std::atomic<bool> m_bAllSolutionsSession{false};
    // A problem the reader refused keeps its text as the file gave it (UTF-8),
    // written back unchanged on a save, and why it was refused ("reason\nwhen
    // loading file F"): it is refused again when it is solved.
    std::string m_sRefusedText;
    std::string m_sRefusal;
    bool IsRefused() const { return !m_sRefusal.empty(); }

    // A direct mate in two with an empty start node: plain on a machine with
    // one core, for every core otherwise; the settings come from the options.
    TChessProblem();
    // The copy for a trial root solve: a plain start node holding the
    // source's position with a clone of its search context, the source's
    // settings and thread counts, fresh registers and no variants.
    TChessProblem(const TChessProblem& other);
    TChessProblem& operator=(const TChessProblem&) = delete;
    ~TChessProblem();

    // Accessors.
    TChessboard* GetStartBoard() const { return m_pStartBoard; }
    const uint8_t* GetStartSquares() const override;
    TChessboard* GetCurrentBoard() const { return m_pCurrentBoard; }
    uint8_t GetBoardThreads() const { return m_byBoardThreads; }
    // The start node when it is made for several threads, else null.
    TMultithreadedChessboard* GetMultithreadedStartBoard() const;
    TSolveSettingsOverride* GetRunSettingsOverride() const { return m_pSettingsOverride; }
    // The heuristics prompt installed by the window (none: the choice stands).
    bool PromptForHeuristics(TChessboard& root, uint8_t nMoves, const TMove* moves) override;
    // A run of a brute-force phase that asks for the pass without heuristics only.
    bool RunsWithoutHeuristics() const override
    {
        return m_pSettingsOverride && m_pSettingsOverride->m_byWithoutHeuristics > 0;
    }
    // A run of a brute-force phase that goes on from the register its
    // previous run filled.
    bool KeepsRegisterAtStart() const override
    {
        return m_bKeepRegisterOnStart.load() || (m_pSettingsOverride && m_pSettingsOverride->m_byClearRegister == 0);
    }
    // The problem's own heuristic switches laid over the selection's choice.
    void ApplyHeuristicOptions(TChessboard& root) override;
    uint8_t GetType() const { return m_nType; }
    // The start node's thread count before its last change when it is made
    // for several threads, else 0.
    int32_t GetPreviousThreadCount() const override;

    // Stipulation.

    // Type 4 (no stipulation) sets both ply counts to 255.
    void SetType(uint8_t nType);
    // Direct mate in n: 2n - 1 plies.  Throws ChessException for n below 1 or
    // a length the search stack cannot hold.
    void SetStipulationMoves(int32_t n);
    // Selfmate in n: 2n + 1 plies; the same refusals.
    void SetSelfmateMoves(int32_t n);
    // Adds d moves, keeping the plies within 1 to 599; the start node follows.
    void AddStipulationMoves(int32_t d);
    void SaveSearchPlies() { m_wSearchPlies = m_wPlies; }
    // A solve runs in safe mode unless the user's quick mode is on and the
    // problem does not ask for safety itself.
    bool AsksForSafeMode() const;
    void ClearMarkedMoves() { m_MarkedMoves.clear(); }
    // The n of "#n" or "s#n": a selfmate has one ply more than a direct
    // mate of the same length.
    int32_t GetStipulationMoveCount() const;
    // "#n", "s#n" or empty; throws ChessException ONLY_MATE_PROBLEMS_TEXT
    // for any other type.
    std::string GetStipulationText() const;
    // Why the engine cannot solve the problem as it stands, or "": the
    // reader refused it, or it is no direct mate (the engine finds direct
    // mates only, and a selfmate solved as one would be answered as a direct
    // mate one move longer).
    std::string UnsupportedStipulationText() const;

    // When the register of analysed positions got a new root since its
    // files were last read, reads its solved-problems files now (a board of
    // the problem became current).  Not while the problem is being solved.
    void ReadSolvedProblemsFilesIfRootChanged();

    // Solving set-up (SolvingSetup.cpp).

    // Rebuilds the start node for the thread count in force: the file's
    // THREADS when given (below 128), else the requested count, else every
    // core.  The position is kept, nothing else of the node.
    void SetThreadCount(uint8_t byRequested);
    // The thread count a solve prepared now asks for: half the doubled
    // count of the settings override when it gives one, else the forced
    // count, else the requested one (SetThreadCount then applies THREADS).
    uint8_t RunThreadCount(uint8_t byForcedThreads) const;
    // The scheduler levels the problem runs with: a settings override's
    // count when it gives one, else the problem's own count when it has one,
    // else the setting as kept in memory.  With a start board the own count
    // or the setting is bounded by what the board's length leaves room for
    // (an override's count stands as given).  The levels are held in a byte:
    // a count is kept as its low byte; the scheduler bounds the levels to its
    // time tables where it uses them.
    uint8_t SchedulerLevelsInForce(const TChessboard* pLengthBoard = nullptr) const;
    // Opens a solve: mode, threads, levels and scheduler for this solve.
    // Returns the start node, which may be a new one.
    TChessboard* PrepareForSolving(uint8_t byForcedThreads);
    // Warns about more than nine queens and pawns of one colour; false when
    // the user declines to go on (only asked with a window).
    bool WarnTooManyQueens(bool bWithWindow);
    // The known lines of the start position join the working sort
    // indications (m_PredefinedSortIndications), after what they hold: a
    // comma list read as sort indications, the k-th text (from 0) when it is
    // a solution line as a variant named "{Variant<k>}" whose White moves are
    // entries, and each position move of the second table an entry labelled
    // with its position.  Nothing for an unknown position.  A text that
    // cannot be read is reported in a box; the entries before it stay.
    // Returns the number of variants added (PredefinedIndications.cpp).
    int ApplyPredefinedIndications();
    // Whole-position changes of the start position: colours exchanged with
    // the ranks mirrored, every piece one file or rank on (delta -1, +1, -8,
    // +8; what leaves the board is lost), or a quarter turn clockwise.  The
    // position is recounted and the register rooted there; a result that is
    // no legal problem position stays (PositionTransforms.cpp).
    void SwapColors();
    void ShiftPieces(int32_t delta);
    void Rotate();
    // The tick a solve starts at, kept as the last clean-up tick.
    uint32_t MarkStartTick();
    // Waits in steps of 100 ms, at most maxMs in all, while more than
    // `level` tasks are pending; true when none is pending at the end.
    bool WaitForPendingTasks(uint32_t maxMs, int16_t level);

    // Bookkeeping shared by the searching threads.

    // Records a position proved a mate in `plies`, once per key.
    void AddProvenPosition(const TChessboard& node, uint16_t plies) override;

    // Found solutions (FoundSolutions.cpp).

    // Records a found first move once, publishes it in the found-moves
    // buffer and posts a stop for every worker after the second, third or
    // fourth distinct key under StopOnDual, StopOn3Sol or StopOn4Sol.  All
    // problems share one lock for it.
    void AddFoundSolution(const TMove& move);
    // The root solve's hook: AddFoundSolution, then the found-move callback.
    void OnSolutionFound(const TMove& move, const TChessboard& root, TKeyAnnouncement how) override;
    // The found-move callback hears the first root move, without a text.
    void OnSolveEnd(const TMove& firstRootMove) override;
    // The refutations a defence search finds go to the refutation callback
    // as they are found, while there is one.
    bool TakesRefutations() const override { return m_pfnFoundRefutation != nullptr; }
    void OnRefutationFound(const TMove& reply, const char* pszText) override;
    void ResetFoundSolutions();
    void ClearFoundSolutions() override { ResetFoundSolutions(); }
    // The per-first-move map: an entry with the move's squares and promotion
    // kind; an entry for a pass.
    bool HasMoveEntry(const TMove& move) const override;
    bool HasPassMoveEntry() const override;
    // The position after the move (the node itself for a pass) and the
    // squares, under the move in the per-first-move map.
    void StoreFirstMoveEntry(TChessboard& node, const TMove& move, const TSquareList& squares) override;
    // Every proven position goes into the temporary register as a mate of
    // its plies (the node lends the rest of the record); while the register
    // is full, room is made first and a key that still does not fit is left
    // out.  The set is kept.
    void StoreProvenPositions(const TChessboard& node);
    // The selection's names for the per-first-move map's emptiness and for
    // storing the proven positions.
    bool HasFirstMoveEntries() const override { return m_pFirstMoveMap && !m_pFirstMoveMap->empty(); }
    void VisitFirstMoveEntries(const TFirstMoveVisitor& visit) const override
    {
        if (m_pFirstMoveMap)
            for (const auto& [move, entry] : *m_pFirstMoveMap)
                visit(move, entry.m_board, entry.m_squares);
    }
    void StoreSolvedNodesInRegister(const TChessboard& root) override { StoreProvenPositions(root); }
    // Keeps the root as the watched position with the settings its
    // preparation chose, unless a record of a higher level (a normal solve
    // above precalculation) or the same position at the same level is kept.
    void StoreWatchedPosition(const TChessboard& root) override;
    // Puts the kept settings back: the safe mode and short-mate depth always,
    // the mask, HeurParams and key lines only when the start position is the
    // watched one.  False without a record or for another position.
    bool RestoreWatchedSettings(TChessboard& node);
    // "ExpectedSortWhiteMoves failed: move k" for the first entry the root
    // preparation found out of order (the finding is cleared), else "".
    std::string CheckExpectedSortWhiteMoves();
    // Notes the first expected move the root order misses and stops the
    // solve; with the expected-order-only option the solve stops anyway.
    // The stored moves are never changed: a save or a second check in
    // between sees them as they were read.
    void CheckExpectedSortWhiteMoves(const TMove* moves, uint8_t count, TChessboard* pBoard) override;

private:
    void AddPredefinedIndications(int& nVariants);
    void AfterTransform();
    // Makes (with its search context) and frees the start node; a node for
    // several threads is a TMultithreadedChessboard and must be freed as one.
    void CreateStartBoard(uint8_t byThreads);
    void DestroyStartBoard();

    bool m_bMultithreadedStartBoard = false;
};


// The problem a node belongs to, as the problem layer sees it: every node's
// problem is a TChessProblem.
inline TChessProblem* ProblemOf(const TChessboard& node)
{
    return static_cast<TChessProblem*>(node.m_pProblem);
}

// A root's heuristic settings kept in a record and written back: a problem
// keeps those of its solved start position so, and the heuristics dialog
// the choice made during one solving.  Capturing marks the record (-1 in
// precalculation mode, else 1); applying sets the problem's safe mode and
// short-mate depth, and, only where the problem's start position is the
// record's, the node's mask, HeurParams and the key lines (true then).
void CaptureHeuristicsChoice(TWatchedPosition& record, const TChessProblem& problem, const TChessboard& root,
                             bool bPrecalcMode);
bool ApplyHeuristicsChoice(const TWatchedPosition& record, TChessProblem& problem, TChessboard& node);

// The choice of the heuristics dialog remembered for the rest of a solving:
// the next root that would ask takes it without the dialog, when its
// problem's start position is the one the choice was made for (nothing
// changes otherwise).  The solving threads forget it when they start.  Any
// thread; under one lock.
void RememberHeuristicsChoice(const TChessProblem& problem, const TChessboard& root);
bool ApplyRememberedHeuristicsChoice(TChessProblem& problem, TChessboard& root);
void ForgetHeuristicsChoice();
