#pragma once

class TChessProblem;

// Hands the problem's working sort indications to the search: every entry
// that names a move (negations left out) by its move number, those made from
// a variant with that variant's line.  Replaces what the search held.
void HandSortIndicationsToSearch(TChessProblem& problem);
