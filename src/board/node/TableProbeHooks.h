#pragma once
#include <cstdint>

class TChessboard;

// What the move makers ask of the precalculated tables.  The endgame layer
// installs its answers; until then no table exists anywhere, so no node is
// ever marked as covered.
enum class TTableAvailability : uint8_t {
    None,     // no table for the node's position type
    InMemory, // a table whose data is held in memory
    FromDisk, // a table read from an open file or packed blocks on disk
};

struct TTableProbe {
    // The table of the node's position type, loaded on first use; at search
    // nodes (bAtNode) only where the node's depth and material make the load
    // pay.
    TTableAvailability (*m_pfnFindTable)(const TChessboard& node, bool bAtNode);
    // Some table of the node's position type is loaded and held whole in
    // memory (never loads).
    bool (*m_pfnIsTableInMemory)(const TChessboard& node);
};

// Installed at start-up by the engine's wiring (endgame/EngineWiring.h); a
// null entry answers "no table".
void InstallTableProbe(const TTableProbe& probe);
TTableProbe GetTableProbe();
