#include "platform/KeyboardState.h"

#include "platform/HandlerSlot.h"

namespace platform {

namespace {
THandlerSlot<TControlShiftQuery> g_query;
} // namespace

void SetControlShiftQuery(TControlShiftQuery query)
{
    g_query.Set(std::move(query));
}

bool AreControlAndShiftHeld()
{
    const TControlShiftQuery query = g_query.Get();
    return query && query();
}

} // namespace platform
