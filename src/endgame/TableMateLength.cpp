#include "endgame/TableMateLength.h"

#include <atomic>

namespace {

std::atomic<TTableMateLengthWorkerMaker> g_maker{nullptr};

} // namespace

void InstallTableMateLength(TTableMateLengthWorkerMaker maker)
{
    g_maker.store(maker);
}

TTableMateLengthWorkerMaker GetTableMateLength()
{
    return g_maker.load();
}
