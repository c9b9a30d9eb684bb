#pragma once
#include "board/TableProbeHooks.h"

class TChessboard;
class TGlobalRegister;

// The move makers' probe of the loaded precalculated tables.
TTableProbe PrecalculatedTableProbe();

// The loaded table of the node's position type, or null, written to
// *ppRegister; returns ppRegister.
TGlobalRegister** LookupGlobalRegister(const TChessboard& node, TGlobalRegister** ppRegister);
