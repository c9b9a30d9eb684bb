#pragma once

class TChessboard;

// White to move: White can win the man Black has just moved (never its king,
// never a man that has just taken something).  In a double check the king
// must do it, which needs the square free of Black's cover; in a check by
// another man (the move uncovered it) White must first take that checker
// safely; otherwise White attacks the man and Black does not cover it, or
// covers it with the king alone against more than one white attacker.
bool CanWinLastMovedPiece(const TChessboard& node);
