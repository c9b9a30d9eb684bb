#pragma once

struct TSolveThreadParams;

// One worker of a multithreaded solve: it takes the open first move that was
// tried least often, brings its own heuristics to that move's pass level,
// searches it once for all Black replies and records the outcome in the
// shared table, until no move is left for it or a stop reaches it.  Sets
// m_nResult to 1 when it proved a mate, else 2.
void RunSolvingWorker(TSolveThreadParams& params);
