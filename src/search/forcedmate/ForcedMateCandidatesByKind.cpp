// The run-time choice of a forced-mate kind's candidates: the searches that
// widen their net at a repeating node, and the sub-searches below the
// forced-mate room, name the kind only when the node is reached.

#include "search/forcedmate/ForcedMateCandidates.h"

#include <algorithm>

#include "board/node/Chessboard.h"
#include "search/runtime/SearchEntries.h"

namespace {

// Room for a generator's output (see ForcedMateCandidates.h).
constexpr int kGeneratorRoom = 256;

// The generator of one kind of the set; kinds 10 to 12 take kind 9's, the
// widest there is.
template <bool kFirstSet>
uint8_t GenerateOwnKind(TChessboard& node, uint8_t kind, TMove* list, bool bRepeatedPosition, const TMove* pOnly = nullptr)
{
    switch (kind) {
    case 0: return GenerateFFMMovesKind0(node, list);
    case 1:
    case 2: return GenerateFFMMovesKind1Or2(node, kind, kFirstSet, list, bRepeatedPosition, pOnly);
    default: return GenerateFFMMovesForThreatKind(node, std::min<uint8_t>(kind, 9), kFirstSet, list, pOnly);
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

bool IsFFMCandidateOfKind(TChessboard& node, uint8_t kind, bool bFirstSet, const TMove& move, bool bRepeatedPosition)
{
    if (kind > 12)
        return false;
    // Every step appends what it admits whatever the others admitted (it
    // only skips the moves already listed), so the move is a candidate
    // exactly when some step admits it.
    TMove moves[kGeneratorRoom];
    const uint8_t count = bFirstSet ? GenerateOwnKind<true>(node, kind, moves, bRepeatedPosition, &move)
                                    : GenerateOwnKind<false>(node, kind, moves, bRepeatedPosition, &move);
    return std::find(moves, moves + std::min<uint8_t>(count, MAX_MOVES), move) != moves + std::min<uint8_t>(count, MAX_MOVES);
}
