#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "board/node/Move.h"
#include "registers/SolvedProblemsFiles.h"
#include "registers/TemporaryRegister.h"

// The solved-problems file of a start position: the 48-byte record, then the
// all-solutions list (four bytes a move), little-endian as the program
// writes it everywhere.
constexpr uint32_t SOLVED_RECORD_VERSION = 993;

// A single-solution store: the key (none when no mate was found), the plies
// and the solving time.  The same key again changes nothing.  Returns whether
// the file was written (or nothing needed writing).
bool StoreSingleSolution(TChessboardRegister& reg, const TMove* pKey, int16_t plies, uint32_t ms);
// An all-solutions store.
bool StoreAllSolutions(TChessboardRegister& reg, const std::vector<TMove>& moves, int16_t plies, uint32_t ms);
