#include "search/runtime/SearchContext.h"

#include <algorithm>
#include <new>

#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include "board/node/ChessException.h"
#include "board/node/SpecialHeuristics.h"
#include "platform/Ticks.h"
#include "search/runtime/SearchEntries.h"
#include "search/runtime/SearchProblem.h"

std::atomic<TSolveState*> g_pDisplayedState{nullptr};
std::mutex g_mtxDisplayedState;

std::atomic<int64_t> g_nRunningSearchThreads{0};
std::atomic<int64_t> g_nRunningRootSolves{0};

uint8_t TSearchMoveList::GetNextMoveIndex()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_nNextIndex < m_nCount)
        return m_nNextIndex++;
    return m_nCount;
}

void TPublishedPlies::Publish(std::vector<TShownPlyCopy> plies)
{
    std::vector<TShownPlyCopy> old;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        old.swap(m_Plies);
        m_Plies.swap(plies);
    }
}

bool TPublishedPlies::Find(uint16_t ply, TShownPlyCopy& out) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const TShownPlyCopy& copy : m_Plies)
        if (copy.m_wPly == ply) {
            out = copy;
            return true;
        }
    return false;
}

void PublishShownPlies(TSolveState& state, uint16_t fromPly)
{
    std::vector<TShownPlyCopy> plies;
    try {
        for (int p = fromPly; p < SEARCH_STACK_SLOTS; ++p) {
            const TMove* pList = state.m_PlyMoveList[p].Get();
            if (pList == nullptr)
                continue;
            TShownPlyCopy copy;
            copy.m_wPly = static_cast<uint16_t>(p);
            copy.m_nIndex = state.m_PlyMoveIndex[p].Get();
            copy.m_nIndexShown = state.m_PlyMoveIndexShown[p].Get();
            copy.m_Moves.assign(pList, pList + std::min<int>(state.m_PlyMoveCount[p].Get(), MAX_MOVES));
            plies.push_back(std::move(copy));
        }
    } catch (const std::bad_alloc&) {
        // Short of memory the display shows fewer plies; the search goes on.
        plies.clear();
    }
    state.m_PublishedPlies.Publish(std::move(plies));
}

TSolveState::TSolveState()
{
    ResetPerPlyTables();
    ResetSolvingStatistics(*this, false);
}

TSolveState::TSolveState(const TSolveState& other) : TSolveStateFields()
{
    Assign(other);
    // The copy keeps vectors of its own, so that it may outlive the source.
    if (m_pMoveStates && m_pMoveStates != m_pOwnedMoveStates.get())
        m_pMoveStates = (m_pOwnedMoveStates = std::make_unique<std::vector<int8_t>>(*m_pMoveStates)).get();
    if (m_pMoveWorkers && m_pMoveWorkers != m_pOwnedMoveWorkers.get())
        m_pMoveWorkers = (m_pOwnedMoveWorkers = std::make_unique<std::vector<uint8_t>>(*m_pMoveWorkers)).get();
    if (m_pMoveAttempts && m_pMoveAttempts != m_pOwnedMoveAttempts.get())
        m_pMoveAttempts = (m_pOwnedMoveAttempts = std::make_unique<std::vector<uint8_t>>(*m_pMoveAttempts)).get();
    for (auto& list : m_PlyMoveList)
        list.Set(nullptr);
}

void HandOverDisplayedSolveState(TSolveState* pOld, TSolveState* pNew)
{
    std::lock_guard<std::mutex> lock(g_mtxDisplayedState);
    TSolveState* expected = pOld;
    g_pDisplayedState.compare_exchange_strong(expected, pNew);
}

TSolveState::~TSolveState()
{
    if (g_pDisplayedState.load() == this) {
        std::lock_guard<std::mutex> lock(g_mtxDisplayedState);
        TSolveState* expected = this;
        g_pDisplayedState.compare_exchange_strong(expected, nullptr);
    }
    CloseLogFile();
}

TSolveState& TSolveState::Assign(const TSolveState& other)
{
    m_vFoundMoves.m_bUnique = other.m_vFoundMoves.m_bUnique;
    if (this == &other)
        return *this;
    m_vFoundMoves.m_Moves = other.m_vFoundMoves.m_Moves;

    std::map<uint16_t, TFirstMoveScheduler*> schedulers;
    {
        std::lock_guard<platform::TCriticalSection> lock(other.m_csSchedulers);
        schedulers = other.m_mapSchedulers;
    }
    {
        std::lock_guard<platform::TCriticalSection> lock(m_csSchedulers);
        m_mapSchedulers.swap(schedulers);
    }
    m_vKeyStructure = other.m_vKeyStructure;

    // A log this state opened stays its own when the source shares it and is
    // closed when the source brings another one.
    FILE* pOwnLog = m_bOwnsLogFile ? m_pLogFile : nullptr;
    static_cast<TSolveStateFields&>(*this) = other;
    m_bOwnsLogFile = pOwnLog != nullptr && pOwnLog == m_pLogFile;
    if (pOwnLog && !m_bOwnsLogFile) {
        std::fflush(pOwnLog);
        std::fclose(pOwnLog);
    }

    // Vectors the source owns die with it: take copies of those.  Vectors of
    // their installer are shared.
    if (m_pMoveStates && m_pMoveStates == other.m_pOwnedMoveStates.get())
        m_pMoveStates = (m_pOwnedMoveStates = std::make_unique<std::vector<int8_t>>(*m_pMoveStates)).get();
    if (m_pMoveWorkers && m_pMoveWorkers == other.m_pOwnedMoveWorkers.get())
        m_pMoveWorkers = (m_pOwnedMoveWorkers = std::make_unique<std::vector<uint8_t>>(*m_pMoveWorkers)).get();
    if (m_pMoveAttempts && m_pMoveAttempts == other.m_pOwnedMoveAttempts.get())
        m_pMoveAttempts = (m_pOwnedMoveAttempts = std::make_unique<std::vector<uint8_t>>(*m_pMoveAttempts)).get();
    DropOwnedVectorsNotInUse();
    return *this;
}

void TSolveState::DropOwnedVectorsNotInUse()
{
    if (m_pOwnedMoveStates && m_pOwnedMoveStates.get() != m_pMoveStates)
        m_pOwnedMoveStates.reset();
    if (m_pOwnedMoveWorkers && m_pOwnedMoveWorkers.get() != m_pMoveWorkers)
        m_pOwnedMoveWorkers.reset();
    if (m_pOwnedMoveAttempts && m_pOwnedMoveAttempts.get() != m_pMoveAttempts)
        m_pOwnedMoveAttempts.reset();
}

void TSolveState::ResetPerPlyTables()
{
    for (int i = 0; i < SEARCH_STACK_SLOTS; ++i) {
        m_PlyMoveIndex[i].Set(255);
        m_PlyMoveIndexShown[i].Set(255);
        m_PlyMoveCount[i].Set(0);
        m_PlyMoveList[i].Set(nullptr);
    }
    m_pMoveStates = nullptr;
    m_pMoveWorkers = nullptr;
    m_pMoveAttempts = nullptr;
    DropOwnedVectorsNotInUse();
}

void TSolveState::SetMoveVectors(std::vector<int8_t>* pStates, std::vector<uint8_t>* pWorkers,
                                 std::vector<uint8_t>* pAttempts)
{
    m_pMoveStates = pStates;
    m_pMoveWorkers = pWorkers;
    m_pMoveAttempts = pAttempts;
    DropOwnedVectorsNotInUse();
}

TFirstMoveScheduler* TSolveState::FindSchedulerAbove(uint16_t plies) const
{
    auto it = m_mapSchedulers.upper_bound(plies);
    return it == m_mapSchedulers.end() ? nullptr : it->second;
}

uint8_t TSolveState::GetVerifyHeuristics() const
{
    if (m_byVerifyHeuristics == 1 || m_bFFMInitialEdgePass != 0 || m_bFFMCycleTwice != 0)
        return 1;
    return m_byVerifyHeuristics != 0 ? 255 : 0;
}

void TSolveState::SetLogFile(FILE* file, int32_t nWorkerId)
{
    if (m_bOwnsLogFile && m_pLogFile && m_pLogFile != file) {
        std::fflush(m_pLogFile);
        std::fclose(m_pLogFile);
    }
    m_pLogFile = file;
    m_nLogWorkerId = nWorkerId;
    m_bOwnsLogFile = file != nullptr;
}

void TSolveState::CloseLogFile()
{
    if (m_bOwnsLogFile && m_pLogFile) {
        std::fflush(m_pLogFile);
        std::fclose(m_pLogFile);
    }
    m_pLogFile = nullptr;
    m_bOwnsLogFile = false;
}

void ResetSolvingStatistics(TSolveState& s, bool bKeepLinks)
{
    if (!bKeepLinks) {
        s.m_pOwnerBoard = nullptr;
        s.m_pRootBoard = nullptr;
    }
    s.m_wSelectionWord = 0xFFFF;
    s.m_nWorkerId = 0;
    s.m_nLevelThreads = 1;
    s.m_moveRootTried.m_from = s.m_moveRootTried.m_to = s.m_moveRootTried.m_flags = 0;
    s.m_bPromotionCapture = 0;
    s.m_nBlockPawnsPly = 0xFFFF;
    s.m_bMoveTrialSwitch = 1;
    s.m_guardedFigures.m_nCount = 0;
    s.m_guardedFigures.m_nKeySquares = 0;
    s.m_bNoFlaggedMovesReturn = 0;
    s.m_bDiagonalTest = 1;
    s.m_bStrictSurround = 0;
    s.m_bRelaxationFlag = 0;
    s.m_bNoLog = 0;
    s.m_bQuickerMateMode = 0;
    s.m_nAdditionalPlies = 0;
    s.m_bAdditionalPlies = 0;
    s.m_bTestMode = 0;
    s.m_bSkipSearch = 0;
    s.m_byPreselectionByte = 255;
    s.m_bRelaxationAllowed = 1;
    s.m_bPassWithoutHeuristicsAllowed = 1;
    s.m_bFinalPass = 1;
    s.m_nForkLevel = 0;
    s.m_pParentState = nullptr;
    s.m_pParentBoards = nullptr;
    s.m_bForkedOnRequest = 0;
    s.m_nAbortLevel.Set(0);
    s.m_nRelaxationStep = 0;
    s.m_SingleQueenTrials[0] = 255;
    s.m_SingleQueenTrials[1] = s.m_SingleQueenTrials[2] = s.m_SingleQueenTrials[3] = 0;
    s.m_iSingleQueenMateTarget = 0;
    s.m_bNoFurtherSingleQueenTrial = 255;
    s.m_byHeuristicsByte = 255;
    s.m_nFFMKind = 2;
    s.m_moveFFMFirst = TMove{};
    s.m_bFFMAddCaptures = 1;
    s.m_byVerifyHeuristics = 255;
    s.m_byFFMKindParam = 0;
    s.m_byFFMVerifyParam = 0;
    s.m_bFFMCycleTwice = 0;
    // The heuristics fallback is on unless the heuristics dialog turns it off.
    s.m_bEnableHeurFallback = 1;
    s.m_bEdgeHeuristicByAnalysis = 0;
    s.m_bGuardedCheck = 0;
    s.m_nMaskAtRelaxation = 0;
    s.m_nPreselectionNesting = 0;
    s.m_nOrderingNesting = 0;
    s.m_nLevelSearchNesting = 0;
    s.m_nMoveSource = 0;
    s.m_bLogEnabled = 1;
    s.CloseLogFile();
    s.m_bStopClaimed.Set(0);
    s.m_tReset = platform::GetTickCount();
    s.m_bLastWorker.Set(0);
}

std::unique_ptr<TSearchContext> TSearchContext::Allocate(TChessboard* pStartBoard)
{
    std::unique_ptr<TSearchContext> context(new TSearchContext(TZeroed::Yes));
    context->m_state.m_pRootBoard = pStartBoard;
    return context;
}

std::unique_ptr<TSearchContext> TSearchContext::Clone(const TSearchContext& source, TChessboard* pNewOwner)
{
    std::unique_ptr<TSearchContext> context(new TSearchContext(TZeroed::No));
    std::memcpy(static_cast<void*>(context->m_pBoards), source.m_pBoards, SEARCH_STACK_SLOTS * sizeof(TChessboard));
    for (int i = 0; i < SEARCH_STACK_SLOTS; ++i)
        context->m_pBoards[i].m_pContext = context.get();
    context->m_state.Assign(source.m_state);
    context->m_state.m_pOwnerBoard = pNewOwner;
    context->m_state.m_pRootBoard = pNewOwner;
    return context;
}

// The node stack's short searches, which the move makers' endgame steps ask
// for: a search context answers them with the short solvers.
bool TSearchContext::MatesInOne(TChessboard& node)
{
    return FindMateInOne(node);
}

bool TSearchContext::MatesInTwo(TChessboard& node)
{
    return FindMateInTwo(node);
}

void AttachNewSearchContext(TChessboard& board)
{
    std::unique_ptr<TSearchContext> context = TSearchContext::Allocate(&board);
    context->m_state.m_pOwnerBoard = &board;
    board.m_pContext = context.release();
}

void AttachClonedSearchContext(TChessboard& copy, const TChessboard& source)
{
    copy.m_pContext = TSearchContext::Clone(SearchContextOf(source), &copy).release();
    // Whatever the clone reads of the guarded-figure flag, the source's
    // count must show it may have been read.
    ++SolveStateOf(source).m_nGuardedFiguresEffReads;
}

void CountSearchedNode(TChessboard& node)
{
    if (!node.m_pProblem || (node.m_pContext && SolveStateOf(node).m_nUncountedLookUps != 0))
        return;
    node.m_pProblem->m_nProgressNodes.CountOne();
    if (node.m_passState != PASS_FINAL)
        node.m_pProblem->m_nHeuristicPassNodes.CountOne();
}

bool UsesDeepForcedMateKind(const TChessboard& node)
{
    return (node.m_specialHeuristics & SH_FINDFORCEDMATE) && node.m_pContext && SolveStateOf(node).m_nFFMKind >= 4;
}
