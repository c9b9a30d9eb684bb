#pragma once

// Whether the white knight on p stands in a useful relation to the black
// pawn on q: the knight scores nothing against a pawn for which this fails.
bool TestKnightAgainstBlackPawn(int p, int q);
