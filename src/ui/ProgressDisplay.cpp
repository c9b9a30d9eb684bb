#include "ui/ProgressDisplay.h"

#include "board/Chessboard.h"
#include "board/MoveText.h"
#include "platform/Ticks.h"
#include "problems/ChessProblem.h"
#include "search/SearchContext.h"
#include "ui/UiText.h"

#include <algorithm>
#include <cstdio>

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

bool TProgressDisplay::Report(const TProgressReport& r)
{
    bool bFirst = false;
    {
        std::lock_guard status(m_mtxStatus);
        std::lock_guard map(m_mtxMap);
        const int32_t c = m_nCurrentProblem;
        if (r.nProblem != c)
            return false;
        const uint64_t t = tick();
        // The common case returns here, touching no map.
        if (m_shPeekThread == -1 && t - m_nLastRefresh < REFRESH_MS)
            return false;
        auto& numbers = m_ThreadNumbers[c];
        const int32_t nNumber = r.shWorkerId - r.nBase + 1;
        if (!r.bRoot) {
            auto [it, bNew] = numbers.try_emplace(r.threadKey, 0);
            if (it->second == 0) {
                bFirst = numbers.size() == 1;
                if (r.byLevels > 1)
                    it->second = r.shWorkerId >= r.nBase ? static_cast<int16_t>(nNumber) : 0;
                else
                    it->second = static_cast<int16_t>(numbers.size());
            } else if (r.byLevels > 1 && it->second != nNumber) {
                numbers.erase(it);
                bFirst = numbers.size() == 1;
                if (r.shWorkerId >= r.nBase)
                    numbers[r.threadKey] = static_cast<int16_t>(nNumber);
            }
            (void)bNew;
        }
        if (m_shPeekThread != -1) {
            auto [it, bNew] = numbers.try_emplace(r.threadKey, 0);
            (void)bNew;
            if (it->second != m_shPeekThread)
                return false;
            m_shPeekedWorkerId = r.shWorkerId;
        }
        if (t < m_nLastRefresh + REFRESH_MS)
            return false;
        if (!r.bRoot)
            m_nLastRefresh = tick();
        m_Snapshot.sHeadText = m_FoundMovesText[c];
        m_Snapshot.bStatusTextMode = false;
        m_Snapshot.variation = r.variation;
        m_Snapshot.nMask = r.nMask;
        m_Snapshot.byPass = r.byPass;
        m_Snapshot.byPassStep = r.byPassStep;
        m_Snapshot.fPercent = r.fPercent;
        m_Snapshot.nNodes = r.nNodes;
        m_Snapshot.sThreads = r.sThreads;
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
    {
        std::lock_guard status(m_mtxStatus);
        std::lock_guard map(m_mtxMap);
        m_ThreadNumbers.erase(nProblem);
        m_shPeekThread = -1;
    }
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
        m_Snapshot.variation.clear();
    }
    if (repaint)
        repaint(false);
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
    r.threadKey = reinterpret_cast<uintptr_t>(node->m_pContext);
    r.bRoot = node->m_shPliesAtRoot == node->m_shPliesLeft;
    r.byLevels = problem->m_byLevels;
    if (node->m_pContext != nullptr) {
        const TSolveState& context = SolveStateOf(*node);
        r.shWorkerId = context.m_nWorkerId;
        const int32_t b = std::max<int32_t>(1, context.m_nLevelThreads);
        const int32_t w = std::min<int32_t>(b, 64);
        int32_t base = b;
        for (int level = 3; level <= r.byLevels; ++level)
            base *= w + 1;
        r.nBase = base;
    }
    r.nMask = node->m_specialHeuristics;
    r.byPass = node->m_passState;
    r.fPercent = problem->m_fProgress.load();
    r.nNodes = problem->m_nNodes.load();
    if (problem->m_byLevels > 1 && problem->m_bDefenceAnalysis.load() == 0)
        r.sThreads = FormatThreadsText(problem->m_byThreads, problem->m_byFinishedThreads.load(), problem->m_byLevels,
                                       0, 0);
    // The line from the search's first ply down to the node.
    std::vector<std::string> moves;
    for (const TChessboard* n = node; n != nullptr && n->m_pParent != nullptr && moves.size() < 48; n = n->m_pParent) {
        moves.push_back(MoveToCoordinates(n->m_lastMove));
        if (n->m_shPliesLeft + 1 >= n->m_shPliesAtRoot)
            break;
    }
    std::reverse(moves.begin(), moves.end());
    r.variation = std::move(moves);
    display.Report(r);
}

void FoundMovesCallback(uint32_t nMove, const char* pszMoveText, int32_t nProblem, const char*, int64_t)
{
    ProgressDisplay().FoundMove(nMove, pszMoveText, nProblem, false);
}

void FoundRefutationsCallback(uint32_t nMove, const char* pszMoveText, int32_t nProblem, const char*, int64_t)
{
    ProgressDisplay().FoundMove(nMove, pszMoveText, nProblem, true);
}

std::string FormatPassLine(uint8_t byPass, uint8_t byStep, uint32_t nMask)
{
    std::string line = "Pass " + std::to_string(byPass);
    // Relaxation steps of the first passes read 1, 1b, 1c ...
    if (byPass < 2 && byStep != 0)
        line += static_cast<char>('a' + byStep);
    if (nMask != 0) {
        char hex[32];
        std::snprintf(hex, sizeof hex, " SH(%xh)", nMask);
        line += hex;
    }
    return line + " ";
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
