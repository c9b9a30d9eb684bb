#pragma once
#include <cstdint>

class TChessProblem;
class TSolveState;

// The special-heuristics mask a solve of the problem would start with: the
// root of a copy of the problem is prepared as a solve prepares it and its
// mask read.  The problem itself is not touched, but a stop of its solve
// reaches the copy at once, so that the probe ends with it.  0 (no
// heuristics) for a position that cannot be solved or any other failure.
// A target state that has no key white figure yet takes the one the probe's
// root found along with the mask that names it.
uint32_t ProbeHeuristics(TChessProblem& problem, TSolveState* pTarget = nullptr);
