#pragma once
#include <cstdint>

#include "board/Chessboard.h"
#include "board/Move.h"
#include "search/heuristics/ForcedMateCandidates.h"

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

// Kinds 6 to 9 ("#2+", "#3", "#4", "#5"), in this order: pawn advances to
// the seventh rank when the black king has at most two flight squares, the
// ways out of a check, the moves the threat filter of the kind's level
// admits (bFirst: its VerifyHeuristics-1 member), battery moves, the
// captures of a lone black queen, the pawn threats right after White took
// the black queen, the queen and checker captures with two white queens,
// the captures near the black king when the settings ask for them, the
// pawn promotions while White is short of force, and the indicated move.
uint8_t GenerateFFMMovesThreat(TChessboard& node, uint8_t kind, TMove* list, bool bFirst = false);
// The candidates of a threat kind from 3 to 9, by that kind's generator.
uint8_t GenerateFFMMovesOfThreatKind(TChessboard& node, uint8_t kind, TMove* list, bool bFirst = false);

// The move the problem's sort indications give for the node, when new.
uint8_t AddFFMSortIndicationMove(TChessboard& node, uint8_t start, TMove* list);

// Kinds 1 and 2: the checks, then the mate-in-one threats and the
// exceptions (White in check, a repeated position, two white queens, few
// white officers).  bFirstSet: the VerifyHeuristics-1 member, which filters
// the threats of a repeated position by the first threat-filter member;
// bRepeatedPosition: the node repeats a position within 8 moves.
uint8_t GenerateFFMMovesKind1Or2(TChessboard& node, uint8_t kind, bool bFirstSet, TMove* list, bool bRepeatedPosition);

// The candidates of a compiled kind; kinds 0 to 9 are built.  kFirstSet:
// the VerifyHeuristics-1 generator set of kinds 1 and 2.  A threat kind
// widens its net after a line that came back (ChooseFFMThreatKind).
template <uint8_t kKind, bool kFirstSet = false>
uint8_t GenerateFFMCandidates(TChessboard& node, TMove* list)
{
    static_assert(kKind <= 9, "the candidates of this kind are not built");
    if constexpr (kKind == 1 || kKind == 2)
        return GenerateFFMMovesKind1Or2(node, kKind, kFirstSet, list, node.IsPositionRepeated(8));
    else if constexpr (kKind >= 3)
        return GenerateFFMMovesOfThreatKind(node, ChooseFFMThreatKind(node, kKind), list, kFirstSet);
    else
        return GenerateFFMMovesKind0(node, list);
}
