#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

class TChessboard;
class TGlobalRegister;

// The no-move table: one precalculated table read once per process from
// "CustomPrecalc/P_no_move.precalc.lz4" and asked by LoadNoMovePrecalc
// (declared with the second pass that reads it).  The table is of the
// position type of the first position that asks for it; a position of
// another type gets no answer from it.

// Makes the table for the position's type, or null when there is none.
using TNoMoveTableLoader = std::unique_ptr<TGlobalRegister> (*)(const TChessboard& position);

// The loader of the file (the default).
std::unique_ptr<TGlobalRegister> LoadNoMoveTableFile(const TChessboard& position);

// The table and its one-time load.  Readers take the published pointer
// without the lock (acquire); the load runs once under the lock with the
// loader, and a failed one is never tried again.  The tests put a loader of
// their own in the file's place while no search runs.
struct TNoMoveTableState {
    std::mutex m_Mutex;
    std::atomic<const TGlobalRegister*> m_pTable{nullptr};
    std::atomic<bool> m_bFailed{false};
    std::unique_ptr<TGlobalRegister> m_pOwned;
    TNoMoveTableLoader m_pfnLoader = LoadNoMoveTableFile;
};
TNoMoveTableState& NoMoveTableState();
