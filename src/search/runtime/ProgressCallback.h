#pragma once
#include <atomic>
#include <cstdint>

class TChessboard;

// The process-wide progress callback: (node, 0) reports the progress of the
// search at that node; (null, key) tells that the worker whose board stack
// starts at key has ended.  Null when progress is not shown.  It may be called
// from any thread at once.
using TProgressCallback = void (*)(TChessboard* node, uint64_t threadKey);

extern std::atomic<TProgressCallback> g_pProgressCallback;

void SetProgressCallback(TProgressCallback callback);

// Calls the callback, when one is set, with (node, 0) and stamps the node's
// solving state with the time of the report.
void ReportProgress(TChessboard& node);

// Calls the callback, when one is set, with (null, key) for the node's search
// context: the line that context showed has ended.
void ReportSearchLineEnded(const TChessboard& node);
