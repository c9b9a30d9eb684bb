// Neutral stand-ins for solving operations not built yet.  Each keeps every
// result correct.
