#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <set>
#include <string>

#include "endgame/PrecalcProgress.h"

class TChessboard;
class TGlobalRegister;

// The table of a custom type (fixed men on their squares, a few free men)
// filled level by level on one thread: level n settles the positions White
// mates in n moves, each searched one White move and all Black replies deep
// and looked up after them (the positions of the type in the table being
// filled, those of other types in their tables).  No man on a fixed square
// moves; a fixed square is entered only where a blocked black pawn stands.
// The table is one byte a position: 0xFF not known, 0 no mate, n mate in n.
// Each level is saved (the last one kept in ".BAK") and the manager forgets
// the type, so that its next request reads the saved file; a full table gets
// its check record and its LZ4 copy (only a quicker load: without it the
// loads read the table itself).

struct TFillRun {
    std::set<uint8_t> m_blockedPawns;            // the squares White may capture on
    std::atomic<uint8_t>* m_pCommand = nullptr;  // 0 run, 1 and 2 pause, 3 stop
    // The window asks the question below and shows a failure in a box of
    // its own, or by its status line alone (error stays empty either way); a
    // headless run takes m_nResume and gets the failure back in error.
    bool m_bAsk = false;
    // "The file already exists and contains up to #n": IDYES goes on with
    // the next level, IDNO repeats it, IDCANCEL stops.
    int m_nResume = 6;
    std::function<void(uint16_t level, uint64_t mates)> m_levelDone;
    // Where the running level stands, at most once a second: the share of
    // the first free man's squares walked, the second man's refining it.
    TPrecalcProgressReport m_tick;
    // The plies of the level whose positions are searched now (2n - 1 for
    // level n), once a level, before its first search: the problem's ply
    // counts while the run lasts.
    std::function<void(uint16_t plies)> m_levelPlies;
};

// start is the board the type was taken from.  1 done, 0 failed (error says
// why unless the window was told), -1 stopped.
int8_t FillDataLevelByLevel(TGlobalRegister& reg, const TChessboard& start, const TFillRun& run, std::string& error);

// The longest mate of the types a custom type turns into when some of its
// ranged black pawns or fixed men leave the board.
uint16_t GetMaxMateOfSubTypesCustom(const TChessboard& board, const TGlobalRegister& reg);

// The filling's answer to a black pawn's double step to `to` (squares: White
// to move just after it; n: White's moves of the line from the one before
// the step on): White takes en passant and still mates in time.  Exposed for
// the tests of that answer.
bool EnPassantAnswerWins(const TGlobalRegister& reg, const std::set<uint8_t>& blocked, const uint8_t* squares, int to, int n);
