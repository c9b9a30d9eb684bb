#include "search/runtime/ProgressCallback.h"

#include "platform/Ticks.h"
#include "search/runtime/SearchContext.h"

std::atomic<TProgressCallback> g_pProgressCallback{nullptr};

void SetProgressCallback(TProgressCallback callback)
{
    g_pProgressCallback.store(callback);
}

void ReportProgress(TChessboard& node)
{
    TProgressCallback callback = g_pProgressCallback.load();
    if (!callback)
        return;
    callback(&node, 0);
    if (node.m_pContext)
        SolveStateOf(node).m_tLastProgress = platform::GetTickCount64();
}

void ReportSearchLineEnded(const TChessboard& node)
{
    TProgressCallback callback = g_pProgressCallback.load();
    if (callback && node.m_pContext)
        callback(nullptr, reinterpret_cast<uint64_t>(SearchContextOf(node).m_pBoards));
}
