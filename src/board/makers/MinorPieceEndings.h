#pragma once

class TChessboard;

// White to move, with no queen and no rook: true when the minor-piece rules
// of the Black move maker prove that White cannot force mate, judged as the
// table look-ahead judges them: at any depth, White's pawns left to the
// tables rather than to the square rule.  False decides nothing.  May mark
// the node's ending.
bool IsMinorPieceEndingLostByTables(TChessboard& node);

