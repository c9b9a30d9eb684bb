#pragma once
#include <cstdint>

#include "board/node/Chessboard.h"
#include "board/node/Move.h"
#include "search/heuristics/forcedmatesteps/ForcedMateEscalation.h"
#include "search/heuristics/forcedmatesteps/MateThreatSteps.h"
#include "search/heuristics/forcedmatesteps/ThreatFilters.h"
#include "search/runtime/SearchEntries.h"
#include "board/nodetests/RepetitionTest.h"

class TChessboard;

// The White candidates of the forced-mate kinds.  A step appends to list the
// moves not among its first `start` entries, in generation order, stops at
// the engine's list capacity (MAX_MOVES) and returns the new count; list
// holds room for 256 moves, since the generators a step calls write without
// a bound of their own.

// Kind 0: White's legal checking moves; with two or more white queens also
// the legal captures of a black queen or of the man checking the white king;
// then the move the problem's sort indications give, if any.
uint8_t GenerateFFMMovesKind0(TChessboard& node, TMove* list);

// Kinds 3 to 9, from "threat #1" to "#5": White's pawn advances when the
// black king has at most two flight squares, White's answers to a check that
// check or prepare a promotion, the moves the kind's threat filter admits
// (every check among them), the rear moves of batteries aimed at the black
// king, the captures of a lone black queen, the kind's pawn steps after White
// won a queen, the queen and checker captures with two white queens, the
// neighbour captures of kinds 5 to 9 when the settings ask for them, the
// promotions while White is short of force, and the indicated move.
// bFirstSet: the VerifyHeuristics-1 member, whose filter also admits a move
// that leaves Black a single reply.  The admission tests play up to a few
// plies below the node, on its child slots.
// With pOnly the searching steps judge that move alone (see
// IsFFMCandidateOfKind).
uint8_t GenerateFFMMovesForThreatKind(TChessboard& node, uint8_t kind, bool bFirstSet, TMove* list,
                                      const TMove* pOnly = nullptr);
// The threat level of a kind's filter at the node: kind 5 takes "#2+" in the
// first five plies of a problem of 23 plies or more, since the long problems
// need the wider net near the root; kinds 6 to 9 their own.
TThreatLevel ThreatLevelOfKindAt(const TChessboard& node, uint8_t kind);
bool UsesMateInTwoPlusThreat(const TChessboard& node);

// Kinds 1 and 2: the checks, then the mate-in-one threats and the
// exceptions (White in check, a repeated position, two white queens, few
// white officers).  bFirstSet: the VerifyHeuristics-1 member, which filters
// the threats of a repeated position by the first threat-filter member;
// bRepeatedPosition: the node repeats a position within 8 moves.
uint8_t GenerateFFMMovesKind1Or2(TChessboard& node, uint8_t kind, bool bFirstSet, TMove* list, bool bRepeatedPosition,
                                 const TMove* pOnly = nullptr);

// Whether the move is among the candidates GenerateFFMMovesByKind gives the
// node for the kind (above 12: none), judged without building the list the
// threat filters would: their tests run for this move alone.
bool IsFFMCandidateOfKind(TChessboard& node, uint8_t kind, bool bFirstSet, const TMove& move, bool bRepeatedPosition);

// The candidates of a compiled kind; kinds 0 to 9 are built.  kFirstSet:
// the VerifyHeuristics-1 generator set.  A threat kind
// widens its net after a line that came back (ChooseFFMThreatKind).
// bRepeatedPosition: the node repeats a position within 8 moves (read by
// kinds 1 and 2 and by the wider kinds they take).
template <uint8_t kKind, bool kFirstSet = false>
uint8_t GenerateFFMCandidates(TChessboard& node, TMove* list, bool bRepeatedPosition)
{
    static_assert(kKind <= 9, "the candidates of this kind are not built");
    if constexpr (kKind <= 2) {
        // A line back at an earlier position needs more than the kind's own
        // ideas: the wider kinds' candidates (checks only still filters them).
        const uint8_t widened = ChooseFFMThreatKind(node, kKind);
        if (widened != kKind)
            return GenerateFFMMovesByKind<kFirstSet>(node, widened, list, bRepeatedPosition);
    }
    if constexpr (kKind == 1 || kKind == 2)
        return GenerateFFMMovesKind1Or2(node, kKind, kFirstSet, list, bRepeatedPosition);
    else if constexpr (kKind >= 3)
        return GenerateFFMMovesForThreatKind(node, ChooseFFMThreatKind(node, kKind), kFirstSet, list);
    else
        return GenerateFFMMovesKind0(node, list);
}
