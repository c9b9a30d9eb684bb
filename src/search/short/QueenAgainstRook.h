#pragma once
#include <cstdint>

#include "board/node/Chessboard.h"
#include "board/node/Move.h"

// The queen against the rook defence: White (to move) wins within n moves,
// by mate or by taking the black rook with a queen Black cannot take back.
// Only checks, mate threats and captures of the rook are searched.  False at
// once while a command other than run is addressed to this worker.
bool CanQueenWinAgainstRook(TChessboard& node, uint16_t n);
// The first n (1 to max) for which CanQueenWinAgainstRook holds, 0 for none;
// the winning first move goes to *pOut and stays in the solving state
// (m_foundMove); *pOut is left as it was for a win at n = 1, which needs no
// move of its own, and when there is none.
uint16_t FindShortestWinningDepth(TChessboard& node, TMove* pOut, uint16_t max);
// Black to move: every reply leads to a node where White wins within n - 1
// moves; with n at most 2 no reply may be a plain refutation
// (IsGoodBlackDefence).  Stalemate: false; mate: true.
bool DoAllRepliesLoseAgainstQueen(TChessboard& node, uint16_t n);
// Black to move: after every reply White can take the black man followed
// from `square` (on its new square when the reply moved it).  A reply that
// cuts the line: false; no reply: true exactly when Black is in check.
bool CanWhiteWinPieceAfterEveryReply(TChessboard& node, int square);
// White can take the black man on the square: the king when the square is
// next to it and unguarded once the king has left its square, or another
// white man, pins and checks respected.
bool CanWhiteTakeBlackManOn(const TChessboard& node, int square);
// After White's move (Black to move): the queen-against-rook technique has
// won: Black is mated, or in check without flights boxed by losing
// interpositions, or in the corner with every reply refuted, or the attacked
// black rook falls after every reply; without rook (and no queen Black can
// take) a Black without a gainful promotion has lost.
bool IsQueenWinningAgainstRook(TChessboard& node);
// Black to move, not in check: after a Black pass White mates in one (with
// White to move: White mates in one now).
bool CreateChildNode(TChessboard& node);
// The white queen has just reached the target square (the solving state's
// queen target, passed here: the state keeps no such field) and every Black
// reply is answered: a pawn move elsewhere (a promotion only where White
// takes the new man), a mate within the child's plies (at most three), or
// the lone black rook falls.
bool AreRepliesAnsweredAtQueenTarget(TChessboard& node, int target);
// Queen against a lone rook, kings two apart, no Black counter-check and the
// queen safe: won when a black pawn can step to attack the target and White
// threatens no mate in one after a Black pass.
bool IsQueenTargetPositionWon(TChessboard& node, int target);
