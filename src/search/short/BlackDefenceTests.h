#pragma once
#include <cstdint>

#include "board/node/Chessboard.h"
#include "board/node/Move.h"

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

// The short forcing-mate probes (White to move), answered from the main
// table of the temporary register when it knows the node, which they fill
// with the mates they prove.  A: a check after which every reply is mated in
// one (3 plies).  Selected: the same first moves and, with the kings at most
// three apart, the white king's steps two from the black king and captures of
// black officers beside it; a reply not mated in one may be answered by a
// check that leaves at most two replies, each mated in one (5 plies).  B:
// every White move, with that continuation: 1 when White mates.
bool ProbeNodeWithRegisterA(TChessboard& node);
// White to move: a mate in one with one ply left, else probe A on the node,
// or on a copy in its child slot (its own parent kept) cut to three plies.
bool ProbeThreePlies(TChessboard& node);
// Mates in two (White to move, the register first) with chosen first moves:
// checks, the white king's steps two from the black king and captures of
// black officers guarding its zone (Selective); or only checks that leave
// Black at most one legal reply, neither a capture nor a king step other
// than into a corner (ByForcingCheck; a check that mates is not stored).
bool FindSelectiveMateInTwo(TChessboard& node);
// Mate in three (White to move, the register first): every first move; a
// reply that escapes the mate in one must be met by a check, a capture that
// opens a line to the black king or aims a line piece at it through one man,
// or a queen promotion Black cannot take, after which every legal reply is
// mated in one.  The mate is stored; a failure is not.
bool FindSelectiveMateInThree(TChessboard& node);
// Mate in four by the same scheme (the register read up to 9 plies): after
// an escaping check that White can take, every move out of it is a second
// move; three or more replies to a quiet second move may also be answered
// by a mate in two when they check White with a man White can take; and one
// such escaping check per first move may wait, to be met by a capture on its
// square after which every reply allows a mate in two.
bool FindSelectiveMateInFour(TChessboard& node);
bool FindMateInTwoByForcingCheck(TChessboard& node);
// White to move after a Black reply: a check after which Black has at most
// two legal replies, each mated in one (a refused one is no answer).
bool HasForcingContinuation(TChessboard& position);
bool ProbeNodeWithRegisterSelected(TChessboard& node);
uint8_t ProbeNodeWithRegisterB(TChessboard& node);
