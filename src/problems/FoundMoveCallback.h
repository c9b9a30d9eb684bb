#pragma once
#include <cstdint>

// A found first move (or a refutation): the move as a 32-bit value, its text
// (null to reset the list of found moves), the problem number, the problem's
// description or null, and a value the window does not read.
using TFoundMoveCallback = void (*)(uint32_t nMove, const char* pszMoveText, int32_t nProblem,
                                    const char* pszDescription, int64_t nExtra);
