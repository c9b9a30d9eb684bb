#include "endgame/EngineWiring.h"

#include "board/TableProbeHooks.h"
#include "endgame/TableProbe.h"
#include "settings/MemoryStatus.h"

void WireEngine()
{
    // The machine's memory, read once: the memory limits of the options
    // dialog and of the precalculated tables are shares of it.
    ReadMemoryStatusAtStartup();
    // The move makers mark nodes that a loaded precalculated table covers.
    InstallTableProbe(PrecalculatedTableProbe());
}
