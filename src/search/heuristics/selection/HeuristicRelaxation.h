#pragma once
#include <atomic>
#include <cstdint>
#include <utility>

class TChessboard;
struct TSquareList;

// One relaxation step of the special heuristics between two passes of the
// root solve: drops, weakens or replaces one switch of the node's mask, or
// moves one parameter one stage towards less restriction.  0 nothing was
// relaxed (the mask is then 0, except on a Black-to-move node without a
// parent); 1 relaxed; 0xFF a time-dependent forced-mate step (callers test
// the top bit: it counts as one more pass).  HeurParams follows the mask.
uint8_t TryRelaxSpecialHeuristics(TChessboard& node);

// What a relaxation step may change that a pass's searches read.
struct TRelaxationMark {
    uint32_t m_nMask = 0;
    uint32_t m_nHeurParams = 0;
    uint8_t m_bGuardedFiguresEff = 0;
    bool operator==(const TRelaxationMark&) const = default;
};
TRelaxationMark MarkBeforeRelaxation(const TChessboard& node);

// True when the step since the mark only made the relaxed form of a
// guarded-figure list effective that no search of the next pass can use:
// the switch is out of the mask, the forced-mate search (which may set it
// again) is off, and the searches may not apply it by themselves, or
// bLastPassLeftFlagUnread: they could, but the last pass under the same
// mask never read the flag (so the next one would not either).  The next
// pass would then repeat the last one move for move.
bool RelaxationLeavesPassAsIs(const TRelaxationMark& before, const TChessboard& node, bool bLastPassLeftFlagUnread = false);

// Before the passes: with the preliminary forced-mate pass asked for, the
// first pass runs with the ext edge in place of the edge and the assertion;
// the first relaxation step restores the saved mask.
bool SwitchFindForcedMateToExtEdge(TChessboard& node);

// A dry run of the relaxation steps from the node: (steps, time-dependent
// steps).  With bStopWithoutEdge it stops after a step that leaves neither
// the edge switch nor the assertion.  The node, the solving state, the
// problem's safe mode and its tick entries are as before.
std::pair<uint64_t, uint64_t> CountSpecialHeuristicsRelaxations(TChessboard& node, bool bStopWithoutEdge = false);

// The millisecond clock of the time rule; null (the default) is the
// monotonic system clock.  The tests set their own.
using TRelaxationClock = uint64_t (*)();
extern std::atomic<TRelaxationClock> g_relaxationClock;

// The relaxation log line before (bBefore) or after a step, appended to
// "./TryRelaxSpecialHeuristics.log" when the option asks for it.
void WriteTryRelaxSpecialHeuristicsLog(const TChessboard& node, bool bBefore);

// End-game predicates of the relaxation that search the node's next plies.
// White to move: some White move threatens mate in one.
bool HasWhiteMateThreat(TChessboard& node);
// White's men with a legal move (White to move); the two bytes are passed on.
uint8_t CountWhiteMobileFigures(TChessboard& node, uint8_t a, uint8_t b);
// With a queen and a minor piece among the guarded figures, only the other
// figures stay guarded; true when the list was shortened.
bool RemoveMinorPiecesFromGuardedFigures(TChessboard& node);
