#pragma once
#include <cstdint>

#include "board/Chessboard.h"
#include "board/Move.h"

// Tests of Black's defences against a quick mate, on a node with Black to
// move.  1: Black has a defence (a move that escapes, or one that cuts the
// line); 0: none found.

// Black's piece moves (pawns never count): some legal one is not answered by
// a mate in one.  With White to move, White passes first (its check kept).
uint8_t CanBlackAvoidMateInOneAfterPass(TChessboard& node);
// The same against a mate within min(plies left, 3) plies.
uint8_t CanBlackAvoidMateInTwo(TChessboard& node);
// Some Black move other than the reversal of the previous Black move escapes
// the short mate tests (up to 5 plies); a move that only refills the square
// the previous move came from is tested more deeply.
uint8_t CanBlackDefendAgainstQuickMate(TChessboard& node, const TMove& previous);
// The same with at most 3 plies, where every escape that does not check the
// white king counts at once.
uint8_t CanBlackDefendAgainstQuickMate1(TChessboard& node, const TMove& previous);
// The same 3-ply form without the rule for escapes that do not check.
uint8_t CollectBlackPieceMoves(TChessboard& node, const TMove& previous);

// Black to move: keeps in place (order kept) the replies that can be made
// and after which White has no mate within min(plies left, 5) plies; a reply
// that cuts the line is dropped too.  Returns the number kept.
uint8_t RemoveRepliesRefutedByShortMate(TChessboard& node, TMove* replies, uint8_t n);
// White to move: a White check mates at once, or leaves Black a single reply
// that escapes a short mate and that reply is the move from a to b.
bool IsReplyForcedByCheck(TChessboard& node, int from, int to);

// Black to move, not in check: after a Black pass White mates within
// min(plies left, 7) plies.
bool IsMateInFourAfterBlackPass(TChessboard& node);

// The register probe of nodes with up to 5 plies: 1 when White mates.
uint8_t ProbeNodeWithRegisterB(TChessboard& node);
