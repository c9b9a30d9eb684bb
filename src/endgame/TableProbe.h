#pragma once

class TChessboard;
class TGlobalRegister;

// Makes the move makers probe the loaded precalculated tables.
void InstallPrecalculatedTableProbe();

// The loaded table of the node's position type, or null, written to
// *ppRegister; returns ppRegister.
TGlobalRegister** LookupGlobalRegister(const TChessboard& node, TGlobalRegister** ppRegister);
