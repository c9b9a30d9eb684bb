#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "board/nodetests/MaterialQuickVerdict.h"
#include "endgame/GlobalRegisterManager.h"
#include "endgame/PrecalcProgress.h"

// Generation of a type's table level by level.  Level L = 2n - 1 (White to
// move) settles the positions White mates in n moves: some White move reaches
// a Black-to-move position marked lost at an earlier even level, or through
// a capture or promotion a position of another type that its finished table
// shows lost in time.  Level L = 2n (Black to move) marks a position lost
// when it has a reply and every reply leads to a White-to-move position mated
// within n moves, or when Black is mated.  The positions of the index carry
// no castling or en passant rights: neither side castles, and the one en
// passant capture a double step allows is examined as an extra defence.
//
// Entries of the table being built: one byte a position (low 7 bits 0x7F not
// decided yet, 0 no mate or no position, n mate in n; bit 7 Black to move is
// lost), or in 2-bit mode two bits (bit 0 White mates, the length going to
// the details file; bit 1 Black is lost).  Level 255 of byte mode closes the
// table: every undecided entry becomes 0 and bit 7 goes.

// The finished tables of the types a table's captures and promotions lead
// to, held for the whole run (uses of the manager's registers).
class TSubTypeTables {
public:
    // Takes the tables of every type within three captures or promotions of
    // the type's letters (types without a table are left out).
    explicit TSubTypeTables(const std::string& letters);
    // The table of a type number, or null.
    TGlobalRegister* Find(uint64_t typeNumber) const;
    // The longest mate (moves) of the tables one capture or promotion away.
    int LongestSubTypeMate() const;

private:
    std::string m_letters;
    std::map<uint64_t, TGlobalRegisterUse> m_tables;
};

// One level's outcome.
struct TLevelResult {
    int8_t m_nResult = 1; // 1 every index walked, 0 an error (generation error list), -1 stopped
    uint64_t m_nNewMates = 0;
    bool m_bAllExaminedWereMates = true;
};

// The progress reports of a run's levels.
struct TLevelProgress {
    const TPrecalcProgressReport* pReport = nullptr;
    TPrecalcProgressPace* pPace = nullptr; // shared by the run's levels
    int nSubTypeMate = 0;                  // the longest mate of the sub-types (moves)
};

// Runs level L on T threads; worker t walks the indexes t, t + T, ... of the
// built register's entries.  pCommand: 0 run, 1 and 2 pause, 3 stop.
// visit: called once per index walked (tests), may be empty.  Worker 0 runs
// on the calling thread and makes the progress reports there.
TLevelResult RunGenerationLevel(TGlobalRegister& built, const TSubTypeTables& subs, uint16_t L, unsigned nThreads,
                                const std::atomic<uint8_t>* pCommand,
                                const std::function<void(uint64_t index)>& visit = {},
                                const TLevelProgress& progress = {});

// The types a type's captures and promotions lead to that need a table
// (White keeps a man that can mate), smallest first, so that each one's own
// sub-types come before it; the type itself excluded.
std::vector<std::string> SubTypesOf(const std::string& letters);
// What the material alone settles of a White-to-move position of a table: 0
// (no mate) only where it proves it, else 255 and the tables decide.  A table
// keeps exact lengths, so the verdict's judgements (two knights against a
// rook "mate within two or not at all") are not taken.
int TableMaterialResult(const TMaterialCounts& counts);
