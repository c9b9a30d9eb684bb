// Stand-ins for solving code not built yet.
#include "solving/ThreatSearch.h"

// No threat search yet: no threat is reported.
int FindThreats(TChessboard&, int16_t, TThreatMap&) { return 0; }
