#pragma once

class TChessboard;

// Tests over Black's replies one ply deep (Black to move unless said).

// A move of the black man on the square escapes a mate in one (or leaves
// White unable to mate at all); with bCapturesOnly only its captures (and
// en passant) are tried.
bool HasBlackPieceEscapeFromMateInOne(TChessboard& node, int square, bool bCapturesOnly);
// The same walk with a further test of the position after a made move: a
// move escapes only when pHolds (if given) passes there and White has no
// mate in one.  A move after which White can no longer mate escapes always.
bool HasBlackPieceReplyEscaping(TChessboard& node, int square, bool bCapturesOnly, bool (*pHolds)(TChessboard& child));
// Every legal Black move is a rook or queen move that puts the man en
// prise: onto a square no other black man defends, and beside the black
// king only where two white men reach it.
bool AreAllBlackMovesHeavyPieceSacrifices(TChessboard& node);
// Every legal Black reply loses: a king move allows a mate in one, a rook
// or queen move loses the man on its new square; any other reply, or one
// after which White can no longer mate, does not.
bool AreAllBlackMovesRefutable(TChessboard& node);
// White to move: a capture of a black officer after which Black can take
// no other white officer (under one-colour play, the officers on the pass
// colour only).
bool CanWhiteWinBlackOfficer(TChessboard& node);
// Every Black reply but the king's steps towards the edge leaves Black an
// officer that White wins next, captures and cuts excepted.
bool AreAllBlackMovesAnsweredInPreselection(TChessboard& node);
