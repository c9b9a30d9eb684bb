#pragma once
#include <cstdint>

#include "board/node/Chessboard.h"
#include "board/node/Move.h"
#include "board/node/SpecialHeuristics.h"

// Tests the root solve makes on the node after a White first move (Black to
// move), and the register probes they use.

// The quick pass: every Black reply is mated within three moves or proved
// mated by the temporary register.  1 solution, 0 not proved; -1 when a stop
// for this thread arrived (the root solve then ends).
int8_t QuickTestFirstMove(TChessboard& child);

// The pre-tests of passes 1 and 2 (and of the quick pass of a mate in one):
// the reason why the first move contradicts the active special heuristics
// and stays undecided in this pass (the switch's value, 2 for the sweeping
// rook, FIRST_MOVE_OUTSIDE_MOVE_SET), 0 when it is searched.  May switch
// heuristics off in the child, and in precalculation mode take the black
// bishop off for one-colour play.
constexpr int32_t FIRST_MOVE_OUTSIDE_MOVE_SET = -1; // counted, not logged
int32_t RejectFirstMoveByHeuristics(TChessboard& child, TChessboard& root);
// Its sea-snake part, which the workers also apply in the pass without
// heuristics: the child plays on without the key figure and the forced-mate
// run, and only from the moves the problem allows.  True when the move is
// outside them.
bool IsOutsideSeaSnakeMoveSet(TChessboard& child, const TMove& move);

// One-colour play: Black's bishop is taken off the board when White can keep
// to the other colour (SH_ONECOLORPLAYPOSSIBLE), and Black may pass instead.
// Never at a root outside precalculation mode.  True when applied.  The
// switch is tested inline: every Black reply of the pass with heuristics
// asks, and few nodes have it.
bool ApplyOneColourBishopReductionWithSwitch(TChessboard& node);
inline bool ApplyOneColourBishopReduction(TChessboard& node)
{
    return (node.m_specialHeuristics & SH_ONECOLORPLAYPOSSIBLE) && ApplyOneColourBishopReductionWithSwitch(node);
}

// White to move: a move after which Black is mated or every reply is proved
// mated by the register, written to *pMove; false when there is none or the
// node cannot be looked up.  (A proving move from or to a1 counts too.)
bool FindRegisterBackedWhiteMove(TChessboard& node, TMove* pMove);
// Black to move: 1 every reply proved mated within depth (0: the node's plies
// minus 1), 0 some reply not mated or stalemate, -1 some reply undecided.
int8_t ProbeRegistersAtBlackNode(TChessboard& node, uint16_t depth);
