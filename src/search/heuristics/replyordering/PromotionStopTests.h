#pragma once

class TChessboard;

// Whether a side can put a man on a square, and whether a white pawn on the
// seventh rank has a promotion Black cannot stop.  The reply orderings ask
// these of the node and of the child.  The board is changed only
// temporarily, and restored on every path.
namespace promotion_stop {

// The white man on p may move to t: it is not pinned against the white
// king, or the move keeps it on the pin line.
bool KeepsPinLine(TChessboard& board, int p, int t);

// Black can move a man onto the square (the king only where White does not
// cover it; in check only the king, unless the square holds the checker);
// an en-passant capture of a pawn that just made its double step counts.
bool CanBlackReachSquare(TChessboard& board, int square);
// The mirror for White: its king, its men that may leave their pins, and
// an en-passant capture of a black pawn that just made its double step.
bool CanWhiteReachSquare(TChessboard& board, int square);

// The white pawn on `square` (seventh rank) can promote by a push or a
// capture that Black cannot answer on the promotion square; a capture that
// Black can retake still counts when a second white pawn can take back and
// Black attacks the square at most once.  Pins against the white king are
// respected.
bool CanWhitePawnPromoteFreely(TChessboard& board, int square);
// The same for promotions that check the black king, with no retake exception.
bool CanWhitePawnPromoteWithCheck(TChessboard& board, int square);

// The first white pawn of the seventh rank that passes the test, else -1.
int FindFreelyPromotingPawn(TChessboard& board);
int FindPawnPromotingWithCheck(TChessboard& board);

// The same after a check: a pawn is tested as if White were not in check
// (push and captures) unless the black king stands near it (at most two
// files away, on the sixth rank or beyond) and White does not cover the
// promotion square once the pawn has left; then only the capture of a
// checker on the promotion rank counts.
int FindPawnPromotingAfterCheck(TChessboard& board);

// The reply (to `replyTo`) stopped the node's promoting pawn on m: no pawn
// promotes freely now, White cannot take the single black guard of the
// promotion square with check, and White has no check-answer after which
// a pawn still promotes (the pawn still there, its push free and legal).
bool IsPromotingPawnStopped(TChessboard& child, int m, int replyTo);

} // namespace promotion_stop
