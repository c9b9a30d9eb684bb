#pragma once
#include <cstdint>

#include "board/node/Move.h"
#include "search/short/SingleDefence.h"

class TChessboard;

// Probes of Black's replies by the short mate solvers.  Each makes Black's
// replies in the node's child slot and leaves the node as it was; the slots
// below the node are scratch.

// (How many replies escape a short mate is FindSingleBlackDefence of the
// short solvers.)  The same count, a reply also refuted by a short mating
// attack of checks.
TSingleDefence FindSingleBlackDefenceWithChecks(TChessboard& node, TMove* pReply);
// (Every reply mated within two moves is AllBlackRepliesAllowMateInTwo of
// the short solvers.)
// The black man on the square has a move after which White cannot mate at
// once (with White to move: after a White pass, or whatever White's way out
// of check).
bool HasPieceReplyNotMatedInOne(TChessboard& node, int square);
// Black to move: the man on the square has a move after which it is not lost
// and White has no mate in one.
bool HasSafeMoveOfBlackPiece(TChessboard& node, int square);
// Some black man other than the king (pawns included) has a safe move; with
// White to move, after a White pass.
bool HasBlackPieceWithSafeMove(TChessboard& node);
// Black's officers with a legal move after which White cannot mate at once
// (after a White pass with White to move); their number, at most 127.
uint8_t CountMobileBlackPieces(TChessboard& node);
bool HasMobileBlackPiece(TChessboard& node);

// Black to move after a White trial move: some reply escapes
// (HasBlackEscapingReply), judged with SH_FINDFORCEDMATE off; the mask and
// the parameter word come back exactly.
bool CanBlackHoldAfterWhiteMove(TChessboard& node);
