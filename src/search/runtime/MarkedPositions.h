#pragma once
#include <cstdint>

class TSearchProblem;

// The positions a problem's root preparation marks: the positions after
// White's second move and Black's only defence to it that more than one
// first move leads to.  The root preparation writes them on the solving
// thread before the searches start; the move trials of every search thread
// read them.  All four are safe to call from any thread.
namespace marked_positions {

void Clear(const TSearchProblem* problem);
void Add(const TSearchProblem* problem, const uint8_t* squares);
bool HasAny(const TSearchProblem* problem);
bool Holds(const TSearchProblem* problem, const uint8_t* squares);

} // namespace marked_positions
