#pragma once
#include <functional>

namespace platform {

// Whether Ctrl and Shift are both held down at this moment.  The window
// installs the query; without one (headless runs, tests) no key is held.
using TControlShiftQuery = std::function<bool()>;

void SetControlShiftQuery(TControlShiftQuery query);
bool AreControlAndShiftHeld();

} // namespace platform
