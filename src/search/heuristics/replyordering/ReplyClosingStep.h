#pragma once

#include "board/node/Move.h"

class TChessboard;

namespace reply_ordering {

// What the closing step of the main search's ordering found.
enum class TClosingVerdict {
    Kept,       // every trial mated: the ordering keeps its count
    Refuted,    // a reply after which White finds no quick mate refutes White's move
    NoMate,     // a trial proved that White cannot mate after a reply at all (White
                // stalemated, or every line ends where White's men cannot mate)
    JumpedOver, // a trial was cut short by a jump aimed above it: the node is not settled
    Unsettled,  // a trial was left unsettled otherwise (a repetition reaching above
                // it, a stop): so is the node, needing the depth of its ply
};

// In the passes with heuristics, deep in the tree: Black's kept replies (the
// sorted list's first `kept`) are made again and White's quick mates after
// them tried, first at the bound the trial chooses for each reply but the
// first, then two plies beyond the last bound for the forcing replies.  A
// reply White cannot mate quickly is taken to refute White's move; *pRefuting
// is its index.  Nothing is reordered; the replies' score bytes are kept.
// A trial reads the engine's answer of the depth-range search: 1 when White
// mates (a mate in one included), 0 when it found none; a trial that proves
// no mate is no guess, and a trial left unsettled settles nothing.
//
// The reporting members keep every reply instead (onRefuted, when given, is
// told of each refuting reply in turn): only a trial cut short by a jump
// still ends the step, and the last refuting reply is *pRefuting.
using TRefutedTrial = void (*)(TChessboard& node, const TMove& reply);
TClosingVerdict RunClosingTrials(TChessboard& node, const TMove* moves, int kept, int* pRefuting,
                                 bool bKeepReplies = false, TRefutedTrial onRefuted = nullptr);

} // namespace reply_ordering
