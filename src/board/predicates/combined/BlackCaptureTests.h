#pragma once

class TChessboard;

// Whether Black can take White's men, now or after a move, and whether
// White's promotions survive every Black reply.  The node is left as found;
// tests that make moves use its child slots.

// Black could take a man standing on the square now: the king where White
// does not cover it, another black man, or en passant the pawn that has just
// double-stepped there (Black to move).  In check from elsewhere only the king.
bool CanBlackCaptureOn(TChessboard& node, int square);
// Black can take the man White has just moved (not a king or pawn, and not
// one that has just taken an officer, or a pawn beside the black king),
// unless White has plenty of force.
bool CanBlackCaptureLastMovedPiece(TChessboard& node);
// Black can take some white bishop, rook, queen or knight (other than the one
// on `except`).
bool CanBlackCaptureWhitePiece(TChessboard& node);
bool CanBlackCaptureWhitePieceExcept(TChessboard& node, int except);
// The same after the white man on `from` is put on `to` (a pawn reaching the
// last rank as a queen, which itself is not counted).
bool CanBlackCaptureAfterWhiteMove(TChessboard& node, int from, int to);
// After every legal White move Black can still take a man on the square.
bool CanBlackAlwaysCaptureOn(TChessboard& node, int square);
// Black to move: after every legal reply a white seventh-rank pawn has a
// safe promotion; with no legal reply, Black must be mated.
bool CanWhiteAlwaysPromote(TChessboard& node);
// Black has a reply that saves the black man on (file, rank): a refuting
// reply, the man moving off with an officer taken or to where White cannot
// take it, or another reply after which White cannot take it.
bool CanBlackSavePieceOn(TChessboard& node, int file, int rank);
// The white man on the square alone stops a black pawn on the second rank
// from promoting: it attacks a promotion square that, without it, no white
// man covers and no black man can reach, and the pawn's other promotion
// squares are attacked by White and reached by no black man.
bool IsSoleGuardOfBlackPromotion(TChessboard& node, int square);
