#pragma once
#include "board/node/TableProbeHooks.h"

class TChessboard;
class TGlobalRegister;
class TGlobalRegisterUse;

// The move makers' probe of the loaded precalculated tables.
TTableProbe PrecalculatedTableProbe();

// The precalculated table of the node's position type (loaded when the node
// may load it), or none, held in `use`; returns `use`.
TGlobalRegisterUse& LookupGlobalRegister(const TChessboard& node, TGlobalRegisterUse& use);
