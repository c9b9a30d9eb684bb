#pragma once

class TChessboard;

// Pawn-ending and lone-queen tests preselection asks once a node, before it
// chooses its route.

// Black with pawns only against at most two white officers (no rook or
// queen among two): -1 when a free white pawn in time and a running black
// pawn race each other with the black king free, 1 when Black has a running
// pawn White cannot simply win, 0 otherwise.
int ClassifyPawnRace(TChessboard& node);
// White can take Black's last officer with a capture after which the race
// verdict is 1.
bool CanCaptureLastBlackOfficer(TChessboard& node);
// A lone white queen against a bishop beside the black king on the rook's
// file: the queen's file distance keeps every black pawn from running.
bool TestQueenAgainstBishopPawns(TChessboard& node);
