#pragma once

class TChessProblem;

// Hands the problem's working sort indications to the search: every entry
// that names a move (negations left out) by its move number, those made from
// a variant with that variant's line, for the forced-mate search; every entry
// in full, with its placement pattern, for the preselection.  Replaces what
// the search held.
void HandSortIndicationsToSearch(TChessProblem& problem);
