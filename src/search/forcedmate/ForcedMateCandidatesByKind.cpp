// The run-time choice of a forced-mate kind's candidates: the searches that
// widen their net at a repeating node, and the sub-searches below the
// forced-mate room, name the kind only when the node is reached.

#include <algorithm>

#include "board/Chessboard.h"
#include "search/forcedmate/ForcedMateCandidates.h"
#include "search/runtime/SearchEntries.h"

namespace {

// Room for a generator's output (see ForcedMateCandidates.h).
constexpr int kGeneratorRoom = 256;

// The generator of one kind of the set; kinds 10 to 12 take kind 9's, the
// widest there is.
template <bool kFirstSet>
uint8_t GenerateOwnKind(TChessboard& node, uint8_t kind, TMove* list, bool bRepeatedPosition)
{
    switch (kind) {
    case 0: return GenerateFFMMovesKind0(node, list);
    case 1:
    case 2: return GenerateFFMMovesKind1Or2(node, kind, kFirstSet, list, bRepeatedPosition);
    default: return GenerateFFMMovesForThreatKind(node, std::min<uint8_t>(kind, 9), kFirstSet, list);
    }
}

} // namespace

template <bool kFirstSet>
uint8_t GenerateFFMMovesByKind(TChessboard& node, uint8_t kind, TMove* list, bool bRepeatedPosition)
{
    if (kind > 12)
        return 0;
    // The generators may write past the engine's capacity before they cut
    // their count to it; the caller's list need only hold that capacity.
    TMove moves[kGeneratorRoom];
    const uint8_t count = std::min<uint8_t>(GenerateOwnKind<kFirstSet>(node, kind, moves, bRepeatedPosition), MAX_MOVES);
    std::copy(moves, moves + count, list);
    return count;
}

template uint8_t GenerateFFMMovesByKind<true>(TChessboard&, uint8_t, TMove*, bool);
template uint8_t GenerateFFMMovesByKind<false>(TChessboard&, uint8_t, TMove*, bool);
