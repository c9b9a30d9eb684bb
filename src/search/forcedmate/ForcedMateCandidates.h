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

// Kind 3 ("threat #1"): out of check every legal evasion; otherwise the
// legal checks and the quiet moves after which White would mate in one if
// Black passed, in generation order.  The admission test plays three plies
// below the node, so the node needs that many child slots.
uint8_t GenerateFFMMovesKind3(TChessboard& node, TMove* list);

// Kind 4 ("#1+"): as kind 3, the threat a mate in one or a check after
// which every reply allows a mate in one.
uint8_t GenerateFFMMovesKind4(TChessboard& node, TMove* list);
// Kind 5 ("#2"): as kind 3, the threat a mate in two; in the first five
// plies of a problem of 23 plies or more the threat is a mate in three
// ("#2+"), since the long problems need the wider net near the root.
uint8_t GenerateFFMMovesKind5(TChessboard& node, TMove* list);
bool UsesMateInTwoPlusThreat(const TChessboard& node);

// Appends move when it is new and the list has room; the new count.
uint8_t AppendFFMCandidate(TMove* list, uint8_t count, const TMove& move);

// Kinds 6 to 9 ("#2+", "#3", "#4", "#5"): White's legal moves that give
// check, capture onto an open line to the black king (not with a pawn) or
// threaten mate by the kind's threat test, the captures of a lone
// black queen, the queen and checker captures with two white queens, the
// queen promotions while White is short of officers, and the indicated move.
uint8_t GenerateFFMMovesThreat(TChessboard& node, uint8_t kind, TMove* list);
// The kind whose candidates a node of kind 6 to 9 takes: two above its own
// when the node repeats an earlier position but for a captured pawn, one
// above when its previous White node does (six plies played at least), at
// most kind 9; only with 13 plies or more left.
uint8_t ChooseFFMThreatKind(const TChessboard& node, uint8_t kind);

// The kind-3 search's candidates at a node: a line that has only won a
// pawn by the black king and come back to an earlier position needs a wider
// net, the kind-5 list when the node itself is such a return with 13 plies
// or more left, the kind-4 list when the node two plies up is one (six plies
// or more played); otherwise the kind-3 list.
uint8_t GenerateFFMMovesKind3ForNode(TChessboard& node, TMove* list);

// Kinds 1 and 2: the checks, then the mate-in-one threats and the
// exceptions (White in check, a repeated position, two white queens, few
// white officers).  bFirstSet: the VerifyHeuristics-1 member, which filters
// the threats of a repeated position by the first threat-filter member;
// bRepeatedPosition: the node repeats a position within 8 moves.
uint8_t GenerateFFMMovesKind1Or2(TChessboard& node, uint8_t kind, bool bFirstSet, TMove* list, bool bRepeatedPosition);

// The candidates of a kind chosen at run time, by the generator of that
// kind and set without the widening rules of the searches' nodes: kinds 9 to
// 12 share the kind-9 generator, above 12 there are none.
template <bool kFirstSet>
uint8_t GenerateFFMMovesOfKind(TChessboard& node, uint8_t kind, TMove* list, bool bRepeatedPosition);

// The candidates of a compiled kind; kinds 0 to 9 are built.  kFirstSet:
// the VerifyHeuristics-1 generator set of kinds 1 and 2.
template <uint8_t kKind, bool kFirstSet = false>
uint8_t GenerateFFMCandidates(TChessboard& node, TMove* list)
{
    static_assert(kKind <= 9, "the candidates of this kind are not built");
    if constexpr (kKind == 1 || kKind == 2)
        return GenerateFFMMovesKind1Or2(node, kKind, kFirstSet, list, node.IsPositionRepeated(8));
    else if constexpr (kKind == 3)
        return GenerateFFMMovesKind3ForNode(node, list);
    else if constexpr (kKind == 4)
        return GenerateFFMMovesKind4(node, list);
    else if constexpr (kKind == 5)
        return GenerateFFMMovesKind5(node, list);
    else if constexpr (kKind >= 6)
        return GenerateFFMMovesThreat(node, ChooseFFMThreatKind(node, kKind), list);
    else
        return GenerateFFMMovesKind0(node, list);
}
