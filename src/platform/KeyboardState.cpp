#include "platform/KeyboardState.h"

#include <mutex>

namespace platform {

namespace {
std::mutex g_queryMutex;
TControlShiftQuery g_query;
} // namespace

void SetControlShiftQuery(TControlShiftQuery query)
{
    std::lock_guard lock(g_queryMutex);
    g_query = std::move(query);
}

bool AreControlAndShiftHeld()
{
    TControlShiftQuery query;
    {
        std::lock_guard lock(g_queryMutex);
        query = g_query;
    }
    return query && query();
}

} // namespace platform
