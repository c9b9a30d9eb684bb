#pragma once

#include "board/Move.h"

class TChessboard;

// The reporting orderings of the best-defence analysis tell the problem
// which of Black's replies refute White's move.

// A refuting reply: in the pass without heuristics or under an empty mask,
// its mark in the problem's defence list is cleared (the reply is listed
// when it was not) and, when the problem takes refutations, its text is
// handed on.  Under heuristics a refutation proves nothing and is not
// reported.
void ReportRefutation(const TChessboard& node, const TMove& reply);
// The same in any pass: the caller has judged the reply a refutation.
void AnnounceRefutation(const TChessboard& node, const TMove& reply);
// A reply the temporary register already knows to hold: it goes in front of
// the problem's defence list, whatever the pass.
void PutRefutationFirst(const TChessboard& node, const TMove& reply);
