#pragma once
#include <cstdint>

#include "search/forcedmate/ForcedMateSearch.h"
#include "search/forcedmate/ForcedMateVariants.h"

class TChessboard;

// Kinds 7 to 9 widen their candidates by quiet threats, which suits a
// position rich in black defence.  Once White has just taken the black
// queen the position is of another type: the stricter kind-2 candidates
// (checks and the exceptions) often mate at once, so such a node first
// tries them when the heuristics fallback is on.

// Whether the node (White to move) tries the kind-2 search first: White's
// last move took the black queen (the grandparent held it on the target of
// the parent's move), that queen was no promoted black pawn (not traced
// when only two plies were played), and the heuristics fallback is on.
bool MayTryKind2First(const TChessboard& node);

// The kind-2 search of the node's family, register look-up and depth
// group, without log or queen cap, with the node's own move budget: 1 when
// it proves the mate (the node then returns at once, storing and logging
// nothing of its own).  0 for the other kinds and when the gate is shut.
template <TFFMInstanceParams kVariant>
int8_t TryKind2First(TChessboard& node, uint16_t nMoves)
{
    if constexpr (kVariant.m_kind >= TFFMKind::MateInThree && kVariant.m_kind <= TFFMKind::MateInFive) {
        static constexpr TFFMInstanceParams kKind2 = [] {
            TFFMInstanceParams v = kVariant.WithKind(TFFMKind::ChecksExceptions);
            v.m_log = TFFMLog::Off;
            v.m_queenCap = TFFMQueenCap::Off;
            return v;
        }();
        if (MayTryKind2First(node)) {
            g_nFFMKind2PreTries.fetch_add(1, std::memory_order_relaxed);
            return FindForcedMate<kKind2>(node, nMoves) == 1 ? 1 : 0;
        }
    }
    return 0;
}
