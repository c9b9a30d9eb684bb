#include "ui/solvinghost/ProgressDisplay.h"

#include "board/node/Chessboard.h"
#include "board/texts/MoveText.h"
#include "board/node/PieceCodes.h"
#include "board/node/SpecialHeuristics.h"
#include "endgame/GlobalRegisterManager.h"
#include "platform/Ticks.h"
#include "problems/ChessProblem.h"
#include "problems/StartNode.h"
#include "problems/TextUtilities.h"
#include "registers/TemporaryRegister.h"
#include "search/main/FirstMoveScheduler.h"
#include "search/main/FirstMoveTable.h"
#include "search/runtime/HeuristicTexts.h"
#include "search/runtime/SearchContext.h"
#include "settings/Options.h"
#include "ui/services/UiText.h"

#include <algorithm>
#include <cstdio>
#include <new>

namespace ui {
namespace {
constexpr uint64_t REFRESH_MS = 500;
// Moved back this far, the refresh time lets the next report through at once.
constexpr uint64_t REFRESH_RESET_MS = 3600;
} // namespace

TProgressDisplay::TProgressDisplay()
    : tick([] { return platform::GetTickCount64(); })
{
    m_nLastRefresh = tick() - REFRESH_RESET_MS;
}

void TProgressDisplay::SetCurrentProblem(int32_t nProblem)
{
    std::lock_guard lock(m_mtxStatus);
    m_nCurrentProblem = nProblem;
    m_nLastRefresh = tick() - REFRESH_RESET_MS;
}

int32_t TProgressDisplay::CurrentProblem() const
{
    std::lock_guard lock(m_mtxStatus);
    return m_nCurrentProblem;
}

void TProgressDisplay::SetPeekThread(int16_t shThread)
{
    std::lock_guard lock(m_mtxStatus);
    // The worker found for the thread peeked before belongs to that thread:
    // a pause of "the shown thread" must not reach it after the peek moved.
    if (shThread != m_shPeekThread)
        m_shPeekedWorkerId = -1;
    m_shPeekThread = shThread;
    m_nLastRefresh = tick() - REFRESH_RESET_MS;
}

int16_t TProgressDisplay::PeekThread() const
{
    std::lock_guard lock(m_mtxStatus);
    return m_shPeekThread;
}

int16_t TProgressDisplay::PeekedWorkerId() const
{
    std::lock_guard lock(m_mtxStatus);
    return m_shPeekedWorkerId;
}

bool TProgressDisplay::Report(const TProgressReport& report, const std::function<void(TProgressReport&)>& complete)
{
    bool bFirst = false;
    {
        std::lock_guard status(m_mtxStatus);
        std::lock_guard map(m_mtxMap);
        const int32_t c = m_nCurrentProblem;
        if (report.nProblem != c)
            return false;
        const uint64_t t = tick();
        // The common case returns here, touching no map.
        if (m_shPeekThread == -1 && t - m_nLastRefresh < REFRESH_MS)
            return false;
        auto& numbers = m_ThreadNumbers[c];
        const int32_t nNumber = report.shWorkerId - report.nBase + 1;
        if (!report.bRoot) {
            const auto it = numbers.try_emplace(report.threadKey, 0).first;
            if (it->second == 0) {
                bFirst = numbers.size() == 1;
                if (report.byLevels > 1)
                    it->second = report.shWorkerId >= report.nBase ? static_cast<int16_t>(nNumber) : 0;
                else
                    it->second = static_cast<int16_t>(numbers.size());
            } else if (report.byLevels > 1 && it->second != nNumber) {
                numbers.erase(it);
                bFirst = numbers.size() == 1;
                if (report.shWorkerId >= report.nBase)
                    numbers[report.threadKey] = static_cast<int16_t>(nNumber);
            }
        }
        if (m_shPeekThread != -1) {
            if (numbers.try_emplace(report.threadKey, 0).first->second != m_shPeekThread)
                return false;
            m_shPeekedWorkerId = report.shWorkerId;
        }
        if (t < m_nLastRefresh + REFRESH_MS)
            return false;
        if (!report.bRoot)
            m_nLastRefresh = tick();
        TProgressReport completed;
        const TProgressReport* pShown = &report;
        if (complete) {
            completed = report;
            complete(completed);
            pShown = &completed;
        }
        const TProgressReport& r = *pShown;
        m_Snapshot.sHeadText = m_FoundMovesText[c];
        m_Snapshot.bStatusTextMode = false;
        m_Snapshot.variation = r.variation;
        m_Snapshot.heuristics = r.heuristics;
        m_Snapshot.nMask = r.nMask;
        m_Snapshot.byPass = r.byPass;
        m_Snapshot.byPassStep = r.byPassStep;
        m_Snapshot.bSafeModeForced = r.bSafeModeForced;
        m_Snapshot.fPercent = r.fPercent;
        m_Snapshot.nNodes = r.nNodes;
        m_Snapshot.sThreads = r.sThreads;
        m_Snapshot.nTempRegElements = r.nTempRegElements;
        m_Snapshot.bCleaning = r.bCleaning;
        m_Snapshot.nGlobalRegisterBytes = r.nGlobalRegisterBytes;
        ++m_Snapshot.nDisplays;
        m_Snapshot.nShownTick = t;
    }
    if (repaint)
        repaint(bFirst);
    return true;
}

void TProgressDisplay::ThreadEnded(uint64_t threadKey)
{
    std::lock_guard status(m_mtxStatus);
    std::lock_guard map(m_mtxMap);
    auto it = m_ThreadNumbers.find(m_nCurrentProblem);
    if (it != m_ThreadNumbers.end())
        it->second.erase(threadKey);
}

void TProgressDisplay::ResetThreads(int32_t nProblem)
{
    std::lock_guard status(m_mtxStatus);
    std::lock_guard map(m_mtxMap);
    m_ThreadNumbers.erase(nProblem);
    m_shPeekThread = -1;
    m_shPeekedWorkerId = -1;
}

int16_t TProgressDisplay::DisplayNumber(int32_t nProblem, uint64_t threadKey) const
{
    std::lock_guard map(m_mtxMap);
    auto it = m_ThreadNumbers.find(nProblem);
    if (it == m_ThreadNumbers.end())
        return 0;
    auto k = it->second.find(threadKey);
    return k == it->second.end() ? 0 : k->second;
}

void TProgressDisplay::SetStatusText(std::string text)
{
    {
        std::lock_guard status(m_mtxStatus);
        m_Snapshot.sStatusText = std::move(text);
        m_Snapshot.bStatusTextMode = true;
        ++m_Snapshot.nStatusTexts;
        m_Snapshot.variation.clear();
        m_Snapshot.heuristics.clear();
    }
    // The caller repaints when it is done: a thread's last text and the end
    // of its session come in one paint.
}

void TProgressDisplay::RunUnderStatusLock(const std::function<void()>& work)
{
    std::lock_guard status(m_mtxStatus);
    work();
}

void TProgressDisplay::FoundMove(uint32_t nMove, const char* pszMoveText, int32_t nProblem, bool bRefutation)
{
    std::lock_guard map(m_mtxMap);
    if (pszMoveText == nullptr) {
        m_FoundMovesText[nProblem].clear();
        m_FoundMoves[nProblem].clear();
        return;
    }
    // From square, to square and the promotion bits tell two moves apart.
    if (!m_FoundMoves[nProblem].insert(nMove & 0x1FFFFFu).second)
        return;
    std::string& text = m_FoundMovesText[nProblem];
    if (!text.empty())
        text += ", ";
    else if (bRefutation)
        text = Lang("Znalezione dotąd odparcia: ", "Refutations found so far: ", "Знайдені спростування: ");
    else
        text = Lang("Znalezione dotąd rozwiązania: ", "Solutions found so far: ", "Знайдені розв'язки: ");
    text += pszMoveText;
}

TProgressSnapshot TProgressDisplay::Snapshot() const
{
    std::lock_guard status(m_mtxStatus);
    return m_Snapshot;
}

TProgressDisplay& ProgressDisplay()
{
    static TProgressDisplay display;
    return display;
}

uint64_t ProgressThreadKey(const TChessboard& node)
{
    if (node.m_pContext == nullptr)
        return 0;
    const TSearchContext& context = SearchContextOf(node);
    const TSolveState* pState = &context.m_state;
    if (pState->m_nForkLevel == 0)
        return reinterpret_cast<uintptr_t>(context.m_pBoards);
    while (pState->m_pParentState != nullptr && pState->m_pParentState->m_nForkLevel != 0)
        pState = pState->m_pParentState;
    return reinterpret_cast<uintptr_t>(pState->m_pParentBoards);
}

int32_t ProgressNumberBase(int32_t b, int32_t nLevels, int32_t nFirstLevelThreads, int32_t nLevelCap)
{
    b = std::max<int32_t>(1, b);
    int32_t w = b;
    if (nFirstLevelThreads >= 2 && nLevelCap > 1 && nLevelCap < b)
        w = nLevelCap;
    w = std::min<int32_t>(w, 64);
    int32_t base = b;
    for (int level = 3; level <= nLevels; ++level)
        base *= w + 1;
    return base;
}

int16_t HighestPeekThread(uint32_t nThreads, uint32_t nLevels, bool bTwoWide, uint32_t nFirstLevelOverride,
                          int32_t nHighestSlot)
{
    const uint32_t n = std::max<uint32_t>(nThreads, 1);
    const uint32_t f = bTwoWide ? 2 : n;
    uint64_t highest = n;
    for (uint32_t level = 1; level < nLevels && highest <= 32767; ++level)
        highest *= f;
    highest = std::min<uint64_t>(highest, 32767);
    if (nLevels > 1 && n > 1 && nFirstLevelOverride != 0)
        highest = std::min<uint64_t>(highest / f * nFirstLevelOverride, 32767);
    if (nHighestSlot >= TSearchProblem::kFirstPoolThreadSlot)
        highest += static_cast<uint64_t>(nHighestSlot - TSearchProblem::kFirstPoolThreadSlot + 1);
    return static_cast<int16_t>(std::min<uint64_t>(highest, 32767));
}

int16_t NextPeekThread(int16_t shPeek, bool bUp, int16_t nHighest)
{
    if (bUp)
        return shPeek == -1 ? 1 : shPeek < nHighest ? static_cast<int16_t>(shPeek + 1) : -1;
    return shPeek == -1 ? nHighest : shPeek == 1 ? -1 : static_cast<int16_t>(shPeek - 1);
}

void ProgressCallback(TChessboard* node, uint64_t threadKey)
{
    TProgressDisplay& display = ProgressDisplay();
    if (node == nullptr) {
        display.ThreadEnded(threadKey);
        return;
    }
    const TChessProblem* problem = ProblemOf(*node);
    if (problem == nullptr || static_cast<int32_t>(problem->GetNumber()) != display.CurrentProblem())
        return;
    TProgressReport r;
    r.nProblem = static_cast<int32_t>(problem->GetNumber());
    r.threadKey = ProgressThreadKey(*node);
    r.bRoot = node->m_shPliesAtRoot == node->m_shPliesLeft;
    r.byLevels = problem->m_byLevels;
    if (node->m_pContext != nullptr) {
        const TSolveState& context = SolveStateOf(*node);
        r.shWorkerId = context.m_nWorkerId;
        r.byPassStep = context.m_nRelaxationStep;
        r.nBase = ProgressNumberBase(context.m_nLevelThreads, r.byLevels, problem->m_byThreads,
                                     problem->GetPreviousThreadCount());
    }
    r.nMask = GetDisplayedHeuristicsMask(*node);
    r.byPass = node->m_passState;
    r.bSafeModeForced = problem->m_bSafeMode != 0 && QuickMode.load();
    r.fPercent = problem->m_fProgress.load();
    // The main search counts its nodes of at most three plies here (a
    // quicker-mate probe takes its own back).
    r.nNodes = problem->m_nProgressNodes.load();
    r.sThreads = ProblemThreadsText(*problem);
    if (problem->m_TempRegister)
        r.nTempRegElements = problem->m_TempRegister->GetElementsCount();
    r.bCleaning = g_bEmptyingRegister.load() != 0;
    const bool bShownMask = r.nMask != 0;
    display.Report(r, [node, problem, bShownMask](TProgressReport& full) {
        try {
            full.variation = BuildVariationForDisplay(*node);
            if (const TMultithreadedChessboard* pRoot = problem->GetMultithreadedStartBoard())
                AttachFirstMoves(full.variation, CopyPublishedFirstMoves(*pRoot),
                                 static_cast<uint16_t>(pRoot->m_shPliesAtRoot));
            full.nGlobalRegisterBytes = TGlobalRegisterManager::Instance().GetRegistersMemoryUsage();
            if (bShownMask)
                full.heuristics = HeuristicLabels(*node, full.nMask);
        } catch (const std::bad_alloc&) {
            // Short of memory the panel shows what was built.
        }
    });
}

std::vector<TVariationItem> BuildVariationForDisplay(const TChessboard& node)
{
    std::vector<TVariationItem> items;
    const TChessboard* parent = node.m_pParent;
    if (parent == nullptr)
        return items;
    // The search stops at the plies of the board its context was made for.
    int32_t b = node.m_shPliesAtRoot;
    if (node.m_pContext != nullptr && SolveStateOf(node).m_pOwnerBoard != nullptr)
        b = SolveStateOf(node).m_pOwnerBoard->m_shPliesAtRoot;
    if (b < parent->m_shPliesLeft)
        b = parent->m_shPliesAtRoot;
    const int32_t plies = node.m_shPliesAtRoot;
    const size_t factor = plies <= 40 ? 1 : plies <= 80 ? 2 : plies <= 140 ? 6 : 12;
    const size_t nCap = 24 * factor;
    // Short of memory the line ends where it got to: the moves from the
    // search's first one that were built stay.
    std::vector<const TChessboard*> line; // the nodes reached by the moves, deepest first
    std::vector<const TChessboard*> chosenAt; // the position each shown move was chosen in
    try {
        for (const TChessboard* c = parent; c != nullptr && c->m_pParent != nullptr
                                            && static_cast<int32_t>(line.size()) <= c->m_shPliesAtRoot
                                            && c->m_shPliesLeft != b;
             c = c->m_pParent)
            line.push_back(c);
        for (auto it = line.rbegin(); it != line.rend() && items.size() < nCap; ++it) {
            const TChessboard& c = **it;
            const TChessboard& before = *c.m_pParent;
            const TMove& m = c.m_lastMove;
            TVariationItem item;
            TPieceCode piece = static_cast<TPieceCode>(c.m_squares[m.m_to & 63] & 0x3F);
            // A Black pass under one-colour play leaves the square empty.
            if (piece == EMPTY && (c.m_specialHeuristics & SH_ONECOLORPLAYPOSSIBLE) && c.OneColorPlayMode() != 0)
                piece = KIND_PAWN;
            const bool bEnPassant = PieceKind(piece) == KIND_PAWN && (m.m_from & 7) != (m.m_to & 7)
                                    && before.m_squares[m.m_to & 63] == EMPTY;
            const bool bCapture = (before.m_squares[m.m_to & 63] != EMPTY && m.m_from != m.m_to) || bEnPassant;
            char text[8] = {};
            MoveToString(m, text, piece, bCapture);
            item.sText = text;
            item.shPly = static_cast<uint16_t>(before.m_shPliesLeft);
            item.shDepth = static_cast<uint16_t>(b - c.m_shPliesLeft);
            item.shThread = c.m_pContext != nullptr ? SolveStateOf(c).m_nWorkerId : 0;
            for (size_t sq = 0; sq < 64; ++sq)
                item.squares[sq] = c.m_squares[sq];
            chosenAt.push_back(&before);
            items.push_back(std::move(item));
        }
        // The lists of this thread's own context are read in place; another
        // context's belong to frames of another thread, which may be changing
        // them, and are shown from the copy that thread published.
        if (node.m_pContext != nullptr)
            for (size_t i = 0; i < items.size(); ++i) {
                if (chosenAt[i]->m_pContext == node.m_pContext)
                    items[i].pPlyMoves = CopyPlyMoves(SolveStateOf(node), items[i].shPly);
                else if (chosenAt[i]->m_pContext != nullptr)
                    items[i].pPlyMoves = CopyPublishedPly(SolveStateOf(*chosenAt[i]), items[i].shPly);
            }
    } catch (const std::bad_alloc&) {
    }
    return items;
}

bool GetPlyDisplayData(const TSolveState& state, uint16_t ply, uint16_t& shCurrent, uint16_t& shLastStarted,
                       uint8_t& nCount, const TMove*& pList)
{
    shCurrent = shLastStarted = 255;
    nCount = 0;
    pList = nullptr;
    if (ply >= SEARCH_STACK_SLOTS)
        return false;
    // With several moves in progress (a first-move scheduler) the shown
    // index is the first of them and the other the last one started.
    shCurrent = state.m_PlyMoveIndexShown[ply].Get();
    shLastStarted = state.m_PlyMoveIndex[ply].Get();
    nCount = state.m_PlyMoveCount[ply].Get();
    pList = state.m_PlyMoveList[ply].Get();
    const bool bTop = ply + 1 >= SEARCH_STACK_SLOTS || state.m_PlyMoveList[ply + 1].Get() == nullptr;
    return bTop && state.m_pMoveStates && state.m_pMoveWorkers && state.m_pMoveAttempts;
}

std::shared_ptr<const TPlyMoves> CopyPlyMoves(const TSolveState& state, uint16_t ply)
{
    uint16_t shCurrent, shLastStarted;
    uint8_t nCount;
    const TMove* pList;
    const bool bFirst = GetPlyDisplayData(state, ply, shCurrent, shLastStarted, nCount, pList);
    if (pList == nullptr)
        return nullptr;
    auto data = std::make_shared<TPlyMoves>();
    data->moves.assign(pList, pList + std::min<int>(nCount, MAX_MOVES));
    data->shCurrent = shCurrent;
    data->shLastStarted = shLastStarted;
    if (bFirst) {
        data->bFirstPly = true;
        for (const int8_t s : *state.m_pMoveStates) {
            data->status.push_back(static_cast<uint8_t>(s)); // open states are negative
            data->result.push_back(s == FIRST_MOVE_MATE ? 1 : 0);
        }
        data->level = *state.m_pMoveAttempts;
    }
    return data;
}

std::shared_ptr<const TPlyMoves> CopyPublishedPly(const TSolveState& state, uint16_t ply)
{
    TShownPlyCopy copy;
    if (!state.m_PublishedPlies.Find(ply, copy))
        return nullptr;
    auto data = std::make_shared<TPlyMoves>();
    data->moves = std::move(copy.m_Moves);
    data->shCurrent = copy.m_nIndexShown;
    data->shLastStarted = copy.m_nIndex;
    return data;
}

std::shared_ptr<const TPlyMoves> CopyPublishedFirstMoves(const TMultithreadedChessboard& root)
{
    auto data = std::make_shared<TPlyMoves>();
    {
        TCriticalSectionGuard guard(&root.m_cs);
        const size_t n = root.m_FirstMoves.m_Moves.size();
        if (!root.m_bFirstMovesPublished || root.m_MoveStates.size() != n || root.m_MoveWorkers.size() != n
            || root.m_MoveAttempts.size() != n)
            return nullptr;
        data->moves = root.m_FirstMoves.m_Moves;
        data->status.assign(root.m_MoveStates.begin(), root.m_MoveStates.end()); // open states are negative
        for (const int8_t s : root.m_MoveStates)
            data->result.push_back(s == FIRST_MOVE_MATE ? 1 : 0);
        data->level = root.m_MoveAttempts;
    }
    data->bFirstPly = true;
    return data;
}

void AttachFirstMoves(std::vector<TVariationItem>& items, const std::shared_ptr<const TPlyMoves>& pFirstMoves,
                      uint16_t shRootPly)
{
    if (pFirstMoves == nullptr)
        return;
    for (TVariationItem& item : items)
        if (item.shDepth == 1 && item.shPly == shRootPly)
            item.pPlyMoves = pFirstMoves;
}

std::vector<TPopupEntry> PlyMovesPopupEntries(const TPlyMoves& data)
{
    std::vector<TPopupEntry> entries;
    const size_t n = std::min<size_t>(data.moves.size(), MAX_MOVES);
    const size_t limit = data.shLastStarted < n ? data.shLastStarted : 0;
    const bool bFirst = data.bFirstPly && data.status.size() >= n && data.result.size() >= n && data.level.size() >= n;
    uint8_t lowest = 255; // the lowest level of an open first move
    if (bFirst)
        for (size_t i = 0; i < n; ++i)
            if (data.status[i] & 0x80)
                lowest = std::min(lowest, data.level[i]);
    for (size_t i = 0; i < n; ++i) {
        const TMove& m = data.moves[i];
        const uint8_t kind = m.m_flags & 0x1F;
        char letter;
        switch (kind) {
        case 0:
        case 2: letter = ' '; break;
        case 1: letter = 'K'; break;
        case 4: letter = 'B'; break;
        case 8: letter = 'R'; break;
        case 12: letter = 'Q'; break;
        case 16: letter = 'N'; break;
        default: continue;
        }
        if (m.m_from >= 64 || m.m_to >= 64 || m.m_from == m.m_to)
            continue;
        const size_t j = entries.size();
        TPopupEntry entry;
        char text[16];
        std::snprintf(text, sizeof text, "%c%d-%c%d%c", 'a' + SquareFile(m.m_from), SquareRank(m.m_from) + 1,
                      'a' + SquareFile(m.m_to), SquareRank(m.m_to) + 1, letter);
        entry.sText = text;
        entry.nColumn = static_cast<int>(j / 20);
        entry.nRow = static_cast<int>(j % 20);
        if (bFirst)
            entry.nRgb = !(data.status[i] & 0x80) ? 0x800000
                         : data.result[i] != 0     ? 0x008000
                         : data.level[i] == lowest ? 0x000000
                                                   : 0x808080;
        else
            entry.nRgb = j < data.shCurrent                    ? 0x808080  // done
                         : j > limit                           ? 0x000000  // not started
                         : data.shCurrent < data.shLastStarted ? 0xFF8000  // in progress with others
                                                               : 0x008000; // the move being searched
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::vector<THeuristicLabel> HeuristicLabels(const TChessboard& node, uint32_t nMask)
{
    std::vector<THeuristicLabel> labels;
    const TBoardSolveFields* pSettings = node.m_pContext != nullptr ? &SolveStateOf(node) : nullptr;
    const bool bFfm = (nMask & SH_FINDFORCEDMATE) != 0;
    const int f = pSettings ? pSettings->m_byVerifyHeuristics : 255;
    const bool e = pSettings && pSettings->m_bFFMInitialEdgePass != 0;
    const bool c = pSettings && pSettings->m_bFFMCycleTwice != 0;
    for (int i = 0; i < 32; ++i) {
        const uint32_t bit = 1u << i;
        if (!(nMask & bit))
            continue;
        std::string text = GetSpecialHeuristicName(bit);
        std::string parameters = GetSpecialHeuristicsText(bit, &node);
        // The root shortcut's proof search names the depth it tries.
        if (bit == SH_CAPTUREKNIGHT && pSettings != nullptr && pSettings->m_wRootSearchDepth != 0) {
            if (!parameters.empty())
                parameters += ", ";
            parameters += std::to_string(pSettings->m_wRootSearchDepth);
        }
        if (!parameters.empty())
            text += "(" + parameters + ")";
        if (text == "SH_KEEPKINGONTHEEDGE(strict)" || text == "SH_KEEPKINGONTHEEDGE(STRICT)")
            text = "SH_DONTLETKINGMOVE";
        else if (text == "SH_KEEPKINGONTHEEDGE(ALMOST_STRICT)")
            text = "SH_DONTLETKINGMOVE(excptns)";
        uint32_t rgb = 0x0000FF;
        if (bFfm && e)
            rgb = (bit == SH_FINDFORCEDMATE || bit == SH_KEEPKINGWITHINEXTEDGE) ? 0xFF4500 : 0x0000FF;
        else if (bFfm && f == 0 && bit != SH_FINDFORCEDMATE)
            rgb = 0xC8C8C8;
        else if (bFfm && f == 255 && !c && bit != SH_FINDFORCEDMATE)
            rgb = 0xC8C8FF;
        labels.push_back({std::move(text), rgb});
    }
    return labels;
}

void FoundMovesCallback(uint32_t nMove, const char* pszMoveText, int32_t nProblem, const char*, int64_t)
{
    ProgressDisplay().FoundMove(nMove, pszMoveText, nProblem, false);
}

void FoundRefutationsCallback(uint32_t nMove, const char* pszMoveText, int32_t nProblem, const char*, int64_t)
{
    ProgressDisplay().FoundMove(nMove, pszMoveText, nProblem, true);
}

std::string FormatPassLine(uint8_t byPass, uint8_t byStep, uint32_t nMask, bool bSafeModeForced)
{
    std::string line = "Pass " + std::to_string(byPass);
    // Relaxation steps of the first passes read 1, 1b, 1c ...
    if (byPass < 2 && byStep != 0)
        line += static_cast<char>('a' + byStep);
    if (nMask != 0)
        line += " SH(" + FormatDisplayedHeuristicsMask(nMask) + ")";
    line += " ";
    // Quick mode is on in the options but off for this search: say so, as
    // the search then runs slower than the user may expect.
    if (bSafeModeForced)
        line += "Safe mode ON ";
    return line;
}

std::string FormatMemoryLine(uint32_t nTempRegElements, bool bCleaning, uint64_t nGlobalRegisterBytes,
                             const std::string& sThreads)
{
    // 96 bytes an element, and the tables' load factor of 73%.
    const auto nTempBytes = static_cast<uint64_t>(static_cast<double>(nTempRegElements) * 96.0 * 1.36986301369863);
    std::string line = "TR=" + FormatMemorySize(nTempBytes);
    if (bCleaning)
        line += " cleaning";
    if (nGlobalRegisterBytes != 0)
        line += " GR=" + FormatMemorySize(nGlobalRegisterBytes);
    if (!sThreads.empty())
        line += " Thrds=" + sThreads;
    return line;
}

std::string FormatMemorySize(uint64_t nBytes)
{
    const uint32_t nMB = static_cast<uint32_t>(nBytes >> 20);
    char text[32];
    if (nMB < 1000)
        std::snprintf(text, sizeof text, "%dMB", static_cast<int>(nMB));
    else
        std::snprintf(text, sizeof text, "%0.1fGB", static_cast<double>(static_cast<float>(nMB) / 1024.0f));
    return text;
}

std::string PrecalcProgressText(const TPrecalcProgress& progress, uint32_t nTempRegElements,
                                uint64_t nGlobalRegisterBytes)
{
    const char* side = progress.m_bBlackToMove ? " (b)" : "";
    char text[128];
    if (progress.m_nAtLeast < 0)
        std::snprintf(text, sizeof text, "Searching for #%d%s: %0.2f%%", progress.m_nMate, side, progress.m_dPercent);
    else
        std::snprintf(text, sizeof text, "Searching for #%d%s (of at least #%d) : %0.2f%%", progress.m_nMate, side,
                      progress.m_nAtLeast, progress.m_dPercent);
    return FormatMemoryLine(nTempRegElements, false, nGlobalRegisterBytes, "") + " " + text;
}

std::string ProblemThreadsText(const TChessProblem& problem)
{
    // A best-defence search and an analysis after the start run threads of
    // their own sizing: the problem's counts would not describe them.
    if (problem.m_byLevels == 0 || problem.m_bDefenceAnalysis.load() != 0 || problem.m_bPrecalcMode.load() != 0)
        return "";
    // After a forced change of the first-level count the levels below keep
    // the count it replaced.
    return FormatThreadsText(problem.m_byThreads, problem.m_byFinishedThreads.load(), problem.m_byLevels,
                             problem.GetPreviousThreadCount(), static_cast<int32_t>(g_nSchedulerTasks.load()));
}

std::string FormatThreadsText(int32_t nThreads, int32_t nFinished, int32_t nLevels, int32_t nLevelCap,
                              int32_t nSchedulerWorkers)
{
    std::string levels;
    if (nLevels > 1) {
        const int32_t v = (nLevelCap == 0 || nLevelCap >= nThreads) ? nThreads : nLevelCap;
        for (int32_t i = 1; i < nLevels; ++i) {
            levels += '*';
            levels += std::to_string(v);
        }
    }
    std::string text = std::to_string(nThreads - nFinished) + levels;
    if (nSchedulerWorkers != 0) {
        text += '+';
        text += std::to_string(nSchedulerWorkers);
    }
    return text;
}

} // namespace ui
