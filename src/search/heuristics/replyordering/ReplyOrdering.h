#pragma once
#include <cstdint>

#include "board/node/Move.h"

class TChessboard;

// Black's replies at the node after White's move, made once each on the
// child slot, scored, sorted and cut to the replies the caller searches.
// Result: the number kept at the head of the list (1 with a reply that ends
// White's chances alone in front), or a negative code when White's move
// fails here: -1 doubtful, -2 no mate, -3 not settled (the needed depth of
// the node's ply says how deep).
//
// One body serves every ordering; a member is fixed at compile time by the
// searches that call it.
enum class TOrderingFamily : uint8_t {
    Quick,        // the quick ordering with the position test
    ShortSolvers, // the quick ordering of the exact short solvers: no position test
    Heuristic,    // the heuristic ordering of the deep searches
};
enum class TOrderingVariant : uint8_t {
    Reference,          // the forced-mate searches of VerifyHeuristics 255 and 0
    VerifyHeuristics1,  // the main search and the forced-mate searches of VerifyHeuristics 1
};

struct TOrderingMember {
    TOrderingFamily family;
    TOrderingVariant variant;
    bool bLog;     // writes the moves log at the replies that end the node
    bool bReports; // reports refuting replies to the problem and keeps them
};

namespace ordering_members {
constexpr TOrderingMember kQuick{TOrderingFamily::Quick, TOrderingVariant::VerifyHeuristics1, false, false};
constexpr TOrderingMember kQuickLog{TOrderingFamily::Quick, TOrderingVariant::VerifyHeuristics1, true, false};
constexpr TOrderingMember kShortSolvers{TOrderingFamily::ShortSolvers, TOrderingVariant::Reference, false, false};
constexpr TOrderingMember kReference{TOrderingFamily::Heuristic, TOrderingVariant::Reference, false, false};
constexpr TOrderingMember kReferenceLog{TOrderingFamily::Heuristic, TOrderingVariant::Reference, true, false};
constexpr TOrderingMember kVerifyHeuristics1{TOrderingFamily::Heuristic, TOrderingVariant::VerifyHeuristics1, false, false};
constexpr TOrderingMember kVerifyHeuristics1Log{TOrderingFamily::Heuristic, TOrderingVariant::VerifyHeuristics1, true, false};
constexpr TOrderingMember kReports{TOrderingFamily::Heuristic, TOrderingVariant::VerifyHeuristics1, false, true};
constexpr TOrderingMember kReportsLog{TOrderingFamily::Heuristic, TOrderingVariant::VerifyHeuristics1, true, true};
} // namespace ordering_members

// Sorts the heuristic ordering's replies, the lowest score first: with a
// lone white knight under SH_KEEPKINGONTHEEDGE by the C library's sort, which
// leaves equal scores in its own order.
void SortRepliesByScore(const TChessboard& node, TMove* moves, int count);

// Defined for the members above.
template <TOrderingMember M>
int OrderReplies(TChessboard& node, int count, TMove* moves);

// The main search's member (and the forced-mate searches of VerifyHeuristics 1).
// Declared in runtime/SearchEntries.h too.
int OrderMovesByHeuristics(TChessboard& node, uint8_t count, TMove* moves);
// The reference member, for the position test's sub-search, a room below
// (declared in runtime/SearchEntries.h).
int OrderMovesByReferenceHeuristics(TChessboard& node, uint8_t count, TMove* moves);
