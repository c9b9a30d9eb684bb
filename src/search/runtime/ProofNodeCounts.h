#pragma once
#include <cstdint>

#include "board/node/Chessboard.h"
#include "search/runtime/SearchProblem.h"

// The node counts of the best-defence analysis.  While the analysis runs, a
// position's proof is measured by the nodes with at most three plies left
// that White's search of it visited; a position met again in the register
// counts what its proof took when it was stored.

// The proof-node count at the entry of the White node of a level (plies
// left / 2) and at the start of its current White move, in this thread.
constexpr int PROOF_COUNT_LEVELS = 300;
uint64_t& ProofNodeCountAtEntry(int level);
uint64_t& ProofNodeCountAtMove(int level);

// The count of a node's proof is recorded by TSearchProblem::RecordSubtreeSize
// under the heuristics key of the store; the key of a store into the main
// table is (0, 0).

// A register answer for the node in the best-defence analysis: true when the
// count of the position's proof under the node's own heuristics key is known;
// it is then added to the node count and, with bProofCount, to the proof
// count.  False: the answer is not used and the node is searched.
bool CountRegisterHits(TSearchProblem& problem, const TChessboard& node, bool bProofCount);
