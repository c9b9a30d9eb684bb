#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "endgame/TableData.h"

// Generates the table of a position type by levels: level n finds every
// position (White to move) that White mates in n moves, from the Black
// positions found lost within n - 1 moves.  Captures lead into the tables of
// smaller types, which must exist (White left without men never mates).
// Promotions, en passant and castling do not occur: types with pawns are
// refused.
struct TTableGeneration {
    // The finished table of a smaller type, or null when there is none.
    std::function<const TTableData*(const std::string& letters)> m_subTable;
    // Called after each level with the level and the mates found in it.
    std::function<void(int level, uint64_t mates)> m_progress;
    // Set from another thread to stop; the run then fails.
    const std::atomic<bool>* m_pStop = nullptr;
    unsigned m_nThreads = 0; // 0: one per logical processor
};

// The table, or null with the reason in error (a missing smaller table,
// a stop, a type that cannot be generated).
std::unique_ptr<TTableData> GenerateTable(const std::string& letters, const TTableGeneration& run, std::string& error);

// The letters of the smaller types a type's captures lead to, in the order
// they have to be generated (smallest first), the type itself excluded.
std::vector<std::string> SubTypesOf(const std::string& letters);

// What a check of a table found: the faults of its first round (with the
// value found for the first of them), how many values were replaced, and
// how many faults were left after the last round.
struct TTableVerification {
    size_t m_nFaults = 0;
    size_t m_nFixed = 0;
    size_t m_nLeft = 0;
    std::vector<std::pair<uint64_t, uint8_t>> m_firstFaults;
    std::string m_error; // the check could not be made: nothing is known
};

// Checks every stored length of a table one move deep against the table
// itself and the smaller tables; with bFix wrong values are replaced in the
// table (the caller saves it).  A failed check fixes nothing.
TTableVerification VerifyTable(TTableData& table, const TTableGeneration& run, bool bFix);
