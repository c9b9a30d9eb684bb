#pragma once

class TChessboard;

// SH_SINGLEQUEENMATE: White's attack rests on one queen (or the pawn about to
// become it); every other black man is immobile and every other white man,
// the king included, stands blockaded by protected black pawns.

// The pattern holds at the node; bWithCaptureTest judges Black's men by the
// stricter immobility test that looks at their captures.  Only the node's
// child slot is written; lifted men are put back.
bool IsSingleQueenMatePosition(TChessboard& node, bool bWithCaptureTest);

// Switches SH_SINGLEQUEENMATE on where the pattern holds and records its kind
// and target squares in the solving state; true when the switch is on at the
// end (also when it was on already).  Black in check: never.
bool TryEnableSingleQueenMate(TChessboard& node);
// The main window's twin for the displayed board: the same, with the second
// pattern test made without the depth condition of the searches.
bool TryEnableSingleQueenMateForDisplay(TChessboard& node);
