#include "endgame/EngineWiring.h"

#include "board/TableProbeHooks.h"
#include "endgame/TableProbe.h"

void WireEngine()
{
    // The move makers mark nodes that a loaded precalculated table covers.
    InstallTableProbe(PrecalculatedTableProbe());
}
