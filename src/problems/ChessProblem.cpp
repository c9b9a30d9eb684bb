#include "problems/ChessProblem.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "board/node/ChessException.h"
#include "platform/Ticks.h"
#include "problems/StartNode.h"
#include "registers/ProblemRegisters.h"
#include "registers/TemporaryRegister.h"
#include "search/heuristics/preselection/HeuristicDirectives.h"
#include "search/heuristics/seasnake/ReducedPositions.h"
#include "search/runtime/SearchContext.h"
#include "settings/Options.h"
#include "settings/ProcessorCounts.h"

uint16_t StipulationPlies(int32_t n, bool bSelfmate)
{
    if (n < 1)
        throw ChessException("A stipulation needs at least one move.");
    const int64_t plies = 2 * static_cast<int64_t>(n) + (bSelfmate ? 1 : -1);
    CheckRootPlies(static_cast<uint32_t>(std::min<int64_t>(plies, UINT32_MAX)));
    return static_cast<uint16_t>(plies);
}

void TChessProblem::CreateStartBoard(uint8_t byThreads)
{
    if (byThreads > 1) {
        const uint32_t nCores = GetProcessorCoreCount(false, true);
        auto pNode = std::make_unique<TMultithreadedChessboard>(byThreads, static_cast<int32_t>(nCores));
        m_pStartBoard = pNode.release();
        m_bMultithreadedStartBoard = true;
    } else {
        auto pNode = std::make_unique<TChessboard>();
        InitEmptyStartNode(*pNode);
        AttachNewSearchContext(*pNode);
        m_pStartBoard = pNode.release();
        m_bMultithreadedStartBoard = false;
    }
    m_pStartBoard->m_pProblem = this;
    m_pCurrentBoard = m_pStartBoard;
}

bool TChessProblem::AsksForSafeMode() const { return !QuickMode.load() || (m_nOptions & OPT_SAFEMODE) != 0; }

void TChessProblem::ReadSolvedProblemsFilesIfRootChanged()
{
    if (!m_Register || m_Register->m_bTemporary || !m_bRegisterRootChanged.exchange(0))
        return;
    m_Register->ReadFile();
    m_Register->ReadIndexFile();
}

void TChessProblem::DestroyStartBoard()
{
    if (!m_pStartBoard)
        return;
    m_pStartBoard->ReleaseSearchContext();
    if (m_bMultithreadedStartBoard)
        delete static_cast<TMultithreadedChessboard*>(m_pStartBoard);
    else
        delete m_pStartBoard;
    m_pStartBoard = nullptr;
    m_pCurrentBoard = nullptr;
    m_pFirstHandMadeBoard = nullptr;
    m_bMultithreadedStartBoard = false;
}

namespace {

// A new problem solves on every core, and with more than one in the
// multithreaded mode.
uint8_t CoreThreadCount()
{
    const uint32_t nCores = GetProcessorCoreCount(false, true);
    return nCores > 1 ? static_cast<uint8_t>(std::min<uint32_t>(nCores, 255)) : 1;
}

uint8_t NewProblemMode(uint8_t byThreads)
{
    return byThreads > 1 ? MODE_FIRST_SOLUTION | MODE_MULTITHREADED : MODE_FIRST_SOLUTION;
}

} // namespace

TChessProblem::TChessProblem() : m_pFirstMoveMap(std::make_unique<TFirstMoveMap>())
{
    // The registers hold no table until a solve sizes and fills them; the
    // collection keeps a problem as its text until it is used, so an idle
    // file costs none of this.
    m_TempRegister = CreateProblemTemporaryRegister(*this);
    m_Register = CreateProblemRegister(*this);
    m_wSearchPlies = m_wPlies;

    const uint8_t byThreads = CoreThreadCount();
    CreateStartBoard(byThreads);
    m_byThreads = m_byBoardThreads = byThreads;
    m_byMode = NewProblemMode(byThreads);
    m_pStartBoard->m_shPliesAtRoot = m_pStartBoard->m_shPliesLeft = 5;

    m_byLevels = MultithreadingLevels.load(std::memory_order_relaxed);
    m_bSafeMode = QuickMode.load(std::memory_order_relaxed) ? 0 : 1;
    m_bySchedulerLevels = SchedulerLevelsInForce();
    m_bCustomScheduler = (CustomScheduler.load(std::memory_order_relaxed) && m_shSchedulerLevels != 0) ? 1 : 0;
    m_byUseMainVariantAsSortIndications = UseMainVariantAsSortIndications.load(std::memory_order_relaxed);
    m_nLastCleanupTick.store(platform::GetTickCount());
}

TChessProblem::TChessProblem(const TChessProblem& other)
{
    m_TempRegister = CreateProblemTemporaryRegister(*this);
    // A register of analysed positions of its own, not the source's.
    m_Register = CreateProblemRegister(*this);
    m_nLastCleanupTick.store(platform::GetTickCount());
    // The mode is not taken over: the copy has a new problem's.
    m_byMode = NewProblemMode(CoreThreadCount());

    m_nType = other.m_nType;
    m_nNumber = other.m_nNumber;
    m_wPlies = other.m_wPlies;
    m_wSearchPlies = other.m_wSearchPlies;
    m_bSolveRunning.store(other.m_bSolveRunning.load());
    m_byThreads = other.m_byThreads;
    m_byLevels = other.m_byLevels;
    m_byBoardThreads = other.m_byBoardThreads;
    m_byRequestedThreads = other.m_byRequestedThreads;
    m_byThreadBound = other.m_byThreadBound;
    m_byFinishedThreads.store(other.m_byFinishedThreads.load());
    m_bMirroredPass = other.m_bMirroredPass;
    m_bMirroredRun = other.m_bMirroredRun;
    m_ExpectedSortWhiteMoves.Assign(other.m_ExpectedSortWhiteMoves);
    m_Answer.Assign(other.m_Answer);
    m_nOptions = other.m_nOptions;
    m_byThreadsOption = other.m_byThreadsOption;
    m_byLevelsOption = other.m_byLevelsOption;
    m_shLichessLevels = other.m_shLichessLevels;
    m_nGlobRegMB = other.m_nGlobRegMB;
    m_byUseMainVariantAsSortIndications = other.m_byUseMainVariantAsSortIndications;
    m_bStopRelaxHeuristicsOnFirstSolution = other.m_bStopRelaxHeuristicsOnFirstSolution;
    // The levels in force, not the file's value.
    m_shSchedulerLevels = other.m_bySchedulerLevels;

    // A plain node whatever the source holds: only its node part is copied.
    {
        auto pNode = std::make_unique<TChessboard>(static_cast<const TChessboard&>(*other.m_pStartBoard));
        pNode->m_pContext = nullptr;
        AttachClonedSearchContext(*pNode, *other.m_pStartBoard);
        pNode->m_pProblem = this;
        pNode->m_pParent = nullptr;
        m_pStartBoard = pNode.release();
        m_bMultithreadedStartBoard = false;
        m_pCurrentBoard = m_pStartBoard;
    }

    m_FoundSolutions.Assign(other.m_FoundSolutions);
    m_byKeyLineFile = other.m_byKeyLineFile;
    m_wKeyDiagonal = other.m_wKeyDiagonal;
    m_nThreadPriority = other.m_nThreadPriority;
    m_nRequiredHeuristics = other.m_nRequiredHeuristics;
    m_bRelaxationStopped.store(other.m_bRelaxationStopped.load());
    m_bPreselectionMark.store(other.m_bPreselectionMark.load());
    m_bSuppressProgress.store(other.m_bSuppressProgress.load());
    m_wDefencePlies = other.m_wDefencePlies;
    std::copy(std::begin(other.m_PieceCounts), std::end(other.m_PieceCounts), std::begin(m_PieceCounts));
    m_bSafeMode.store(other.m_bSafeMode.load());
    m_bySchedulerLevels = other.m_bySchedulerLevels.load();
    m_bCustomScheduler = other.m_bCustomScheduler;
    m_bDefenceAnalysis.store(other.m_bDefenceAnalysis.load());
    m_bPrecalcMode.store(other.m_bPrecalcMode.load());
    m_WatchedPosition = other.m_WatchedPosition.Clone();
    m_nSolveStartTick = other.m_nSolveStartTick;
    m_nPassStartTick.store(other.m_nPassStartTick.load());
    m_nRelaxEpochTick.store(other.m_nRelaxEpochTick.load());
    for (int i = 0; i < RELAXATION_TICK_ENTRIES; ++i)
        m_RelaxationTicks[i].store(other.m_RelaxationTicks[i].load());
    m_nFirstMovesTried.store(other.m_nFirstMovesTried.load());
    m_nExpectedPasses.store(other.m_nExpectedPasses.load());
    m_byFirstMoves = other.m_byFirstMoves;
    m_fProgress.store(other.m_fProgress.load());
    m_wGuiCheckCount = other.m_wGuiCheckCount;

    // The trial solve meets the sea snake's reduced positions and guard
    // duties, and sorts by the indications, as the source's own solve.
    CopySeaSnakeData(*this, other);
    m_SearchSortIndications = other.m_SearchSortIndications;
    m_setRestrictedMoves = other.m_setRestrictedMoves;
    {
        std::lock_guard<std::mutex> lock(other.m_mtxTags);
        m_Tags = other.m_Tags;
    }
    {
        TCriticalSectionGuard guard(&other.m_cs);
        m_ReplyValues = other.m_ReplyValues;
        m_TriedHeuristicsKeys = other.m_TriedHeuristicsKeys;
    }
    {
        std::lock_guard<std::mutex> lock(other.m_mtxProvenPositions);
        m_ProvenPositions = other.m_ProvenPositions;
    }
    m_HeuristicOptions = other.m_HeuristicOptions;
    m_Requires = other.m_Requires;
    m_AllSolutionsRequires = other.m_AllSolutionsRequires;
    m_SortIndications.Assign(other.m_SortIndications);
    m_PredefinedSortIndications.Assign(other.m_PredefinedSortIndications);
    if (other.m_pFirstMoveMap)
        m_pFirstMoveMap = std::make_unique<TFirstMoveMap>(*other.m_pFirstMoveMap);

    // Source and copy share the found-moves buffer.
    m_pFoundMovesBuffer = other.m_pFoundMovesBuffer;

    m_pfnFoundMove = other.m_pfnFoundMove;
    m_pfnBusy.store(other.m_pfnBusy.load());
    m_pfnOnSolveStart.store(other.m_pfnOnSolveStart.load());
    m_bAllSolutionsSession.store(other.m_bAllSolutionsSession.load());

    // The control block: the command in force travels with the copy, which
    // is not solving yet.
    m_nCommand.store(other.m_nCommand.load());
    m_shSelector.store(other.m_shSelector.load());
    m_wJumpLevel = other.m_wJumpLevel;
    m_bStopRequested.store(other.m_bStopRequested.load());
    m_bLineSkipped.store(other.m_bLineSkipped.load());
    m_bThreadProposalMade = other.m_bThreadProposalMade;
    m_bSolveIdle.store(1);

    m_pKeyMoveNode = nullptr;
    m_nProgressNodes.store(0);
    m_nProofNodeCount.store(0);

    SetTemporaryRegisterHashTableSize(m_TempRegister.get(), TemporaryRegisterHashSize(m_pStartBoard->m_shPliesAtRoot), true);
}

std::atomic<bool> g_bProgramClosing{false};

namespace {

// The start nodes a closing program leaves stay reachable to its end: a
// solving thread still winding down may read them.
void KeepToTheEnd(TChessboard* node)
{
    static std::mutex lock;
    static auto* kept = new std::vector<TChessboard*>;
    const std::lock_guard<std::mutex> hold(lock);
    kept->push_back(node);
}

} // namespace

TChessProblem::~TChessProblem()
{
    if (g_bProgramClosing.load()) {
        if (m_pStartBoard != nullptr)
            KeepToTheEnd(m_pStartBoard);
        m_pStartBoard = nullptr;
        m_pCurrentBoard = nullptr;
        return;
    }
    DestroyStartBoard();
}

TMultithreadedChessboard* TChessProblem::GetMultithreadedStartBoard() const
{
    return m_bMultithreadedStartBoard ? static_cast<TMultithreadedChessboard*>(m_pStartBoard) : nullptr;
}

int32_t TChessProblem::GetPreviousThreadCount() const
{
    if (m_byBoardThreads > 1 && m_pStartBoard && m_bMultithreadedStartBoard)
        return static_cast<const TMultithreadedChessboard*>(m_pStartBoard)->m_nPreviousThreads;
    return 0;
}

const uint8_t* TChessProblem::GetStartSquares() const
{
    return m_pStartBoard ? m_pStartBoard->m_squares : nullptr;
}

void TChessProblem::ApplyHeuristicOptions(TChessboard& root)
{
    ::ApplyHeuristicOptions(root, m_HeuristicOptions, m_bMirroredPass || m_bMirroredRun);
}

void TChessProblem::SetType(uint8_t nType)
{
    m_nType = nType;
    if (nType == PROBLEM_NO_STIPULATION)
        m_wPlies = m_wSearchPlies = 255;
}

void TChessProblem::SetStipulationMoves(int32_t n)
{
    m_wPlies = m_wSearchPlies = StipulationPlies(n, false);
}

void TChessProblem::SetSelfmateMoves(int32_t n)
{
    m_wPlies = m_wSearchPlies = StipulationPlies(n, true);
}

void TChessProblem::AddStipulationMoves(int32_t d)
{
    int64_t v = 2 * static_cast<int64_t>(d) + m_wPlies;
    if (v >= SEARCH_STACK_SLOTS)
        v = MAX_ROOT_PLIES;
    else if (v <= 0)
        v = 1;
    m_wPlies = m_wSearchPlies = static_cast<uint16_t>(v);
    if (m_pStartBoard)
        m_pStartBoard->m_shPliesAtRoot = m_pStartBoard->m_shPliesLeft = static_cast<uint16_t>(v);
}

int32_t TChessProblem::GetStipulationMoveCount() const
{
    return m_nType == PROBLEM_SELFMATE ? m_wPlies / 2 : (m_wPlies + 1) / 2;
}

std::string TChessProblem::GetStipulationText() const
{
    std::string text;
    switch (m_nType) {
    case PROBLEM_DIRECT_MATE: text.append("#").append(std::to_string(GetStipulationMoveCount())); break;
    case PROBLEM_SELFMATE: text.append("s#").append(std::to_string(GetStipulationMoveCount())); break;
    case PROBLEM_NO_STIPULATION: break;
    default: throw ChessException(ONLY_MATE_PROBLEMS_TEXT);
    }
    return text;
}

std::string TChessProblem::UnsupportedStipulationText() const
{
    if (IsRefused())
        return m_sRefusal;
    return m_nType == PROBLEM_DIRECT_MATE || m_nType == PROBLEM_NO_STIPULATION ? std::string() : ONLY_MATE_PROBLEMS_TEXT;
}

void TChessProblem::AddProvenPosition(const TChessboard& node, uint16_t plies)
{
    TPositionAtPlies key;
    std::copy(std::begin(node.m_squares), std::end(node.m_squares), key.m_squares);
    key.m_wPlies = plies;
    std::lock_guard<std::mutex> lock(m_mtxProvenPositions);
    m_ProvenPositions.insert(key);
}

bool TChessProblem::PromptForHeuristics(TChessboard& root, uint8_t nMoves, const TMove* moves)
{
    const THeuristicsPrompt prompt = m_pfnBusy.load();
    return prompt == nullptr || prompt(*this, root, nMoves, moves);
}
