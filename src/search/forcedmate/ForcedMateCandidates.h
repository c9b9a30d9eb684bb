#pragma once
#include <cstdint>

#include "board/Chessboard.h"
#include "board/Move.h"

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

// Legal non-checking captures of a black queen or of the white king's checker.
uint8_t AddCapturesOfQueenOrChecker(TChessboard& node, uint8_t start, TMove* list);

// The move the problem's sort indications give for the node, when new.
uint8_t AddFFMSortIndicationMove(TChessboard& node, uint8_t start, TMove* list);

// Kinds 1 and 2: the checks, then the mate-in-one threats and the
// exceptions (White in check, a repeated position, two white queens, few
// white officers).  bFirstSet: the VerifyHeuristics-1 member, which filters
// the threats of a repeated position by the first threat-filter member;
// bRepeatedPosition: the node repeats a position within 8 moves.
uint8_t GenerateFFMMovesKind1Or2(TChessboard& node, uint8_t kind, bool bFirstSet, TMove* list, bool bRepeatedPosition);

// The candidates of a compiled kind and generator set.
template <uint8_t kKind, bool kFirstSet>
uint8_t GenerateFFMCandidates(TChessboard& node, TMove* list)
{
    static_assert(kKind <= 2, "the candidates of this kind are not built");
    if constexpr (kKind == 0)
        return GenerateFFMMovesKind0(node, list);
    else
        return GenerateFFMMovesKind1Or2(node, kKind, kFirstSet, list, node.IsPositionRepeated(8));
}
