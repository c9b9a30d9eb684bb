#pragma once

class TChessboard;
struct TSquareList;
struct TSquareList64;

// The questions the safe-shift tests ask of a shifted position.

// The white man on (file, rank) is loose: more than one black attacker
// outside the excluded and the auxiliary lists, or no white man but the king
// to guard it other than excluded ones.  The guard found is noted.
bool IsWhitePieceLoose(TChessboard& node, int file, int rank, const TSquareList& excluded, TSquareList& guards,
                       const TSquareList64& aux);
