#pragma once
#include <cstdint>
#include <memory>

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

// Forgets the table and a failed load and takes `loader` for the next
// attempt.  Only while no search runs: tests use it to put a table of their
// own in the file's place.
void ResetNoMoveTable(TNoMoveTableLoader loader);
