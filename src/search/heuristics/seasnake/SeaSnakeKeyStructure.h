#pragma once
#include <cstdint>

#include "board/node/Move.h"

class TChessboard;

// Which White first move leads to a sea-snake structure: the finder runs on
// the position after each first move (after a check or a mate threat, on the
// position after Black's single saving reply).  The best structure met is
// adopted into the solving state and its first moves into the problem's
// restricted move set.  Runs on the solving thread before any worker.

// The board has White to move; moves are its n White moves.  True when a
// structure was adopted.  A stop for all threads ends the loop with what
// was adopted.
bool AnalyzeKeyStructure(TChessboard& board, uint8_t n, const TMove* moves);
// One move deeper: first moves with a single saving reply, analysed after
// that reply; a hit makes the found second moves the main search's moves
// and leaves the first move alone in the restricted set.
bool AnalyzeKeyStructureAfterDefence(TChessboard& board);
// White's moves after which Black has exactly one saving reply, that reply
// leaving one black man unrefuted.
uint8_t ListSingleDefenceKeyMoves(TChessboard& board, TMove* out);

// Black to move: exactly one reply is neither refuted by a short mate nor
// leaves its man to be won; it goes to *pReply.
bool HasSingleDefence(TChessboard& node, TMove* pReply);
// 1 exactly one reply escapes the short mates, the mate in four and the
// mate by checks (*pReply); 2 none does and Black is in check or some reply
// was made; 0 otherwise.  The plain form, without the mate in four and the
// mate by checks, is FindSingleBlackDefence.
uint8_t FindSingleDefenceDeep(TChessboard& node, TMove* pReply);
// Black's men but pawns (the king counts) with a move that escapes a mate
// in one: 0, 1 or 2 for two or more (after a White pass with White to move).
uint8_t CountUnrefutedBlackPieces(TChessboard& node);
// Black has a reply that refutes at once or checks White without answer.
bool HasBlackMatingReply(TChessboard& node);
