#pragma once
#include <cstdint>

#include "board/node/Move.h"
#include "board/node/PieceCodes.h"
#include "board/node/SquareList.h"

class TChessboard;

// Small tests of the analysis pass over the node or the position after a
// White move.  None leaves a change behind.

// Black's first bishop, else knight, else rook, else queen (lowest square
// first); -1 when Black has none.
int FindBlackOfficer(const TChessboard& node);

// After a White capture (Black to move): every legal Black reply leaves
// Black no better off: none refutes the line or takes a white officer, and
// each is an officer move White can punish.  Mate counts as helpless,
// stalemate does not.
bool IsBlackHelplessAfterCapture(TChessboard& child);

// After a White capture: it removed the last black man or guard on the way
// of a white pawn to promotion.
bool DoesCaptureFreeWhitePawn(TChessboard& child);

// Black men on the squares around the square.
int CountBlackPiecesAroundSquare(const TChessboard& board, int square);
// The black pawns within two files and two ranks of the square.
int CountBlackPawnsNearSquare(const TChessboard& board, int square);

// The black pawn on P stands on a line with its king and a white line piece
// pins it there.
bool IsPawnPinnedToBlackKing(const TChessboard& board, int P);

// After a White move (Black to move), a black pawn on (file, rank): pushed,
// it would be taken by one of the white men on `capturers` (n of them), and
// every such capture leaves the black king without a flight square while
// Black has nothing else to move.  The board is left as it was.
bool IsStalemateTrapOnPushSquare(TChessboard& child, int file, int rank, const uint8_t* capturers, int n);
// Black to move: after every legal reply White wins back within `plies` (odd)
// what the reply took or promoted, and two more; a reply that looks like it
// holds gets a second, two plies longer look when its man is worth taking
// and stands against a white piece (or checks).  The king's steps to the
// edge do not count as defences for edge >= 2.  Mated: true; stalemated or
// a reply the move maker refutes: false.
bool DoesWhiteRegainAfterEveryReply(TChessboard& board, uint8_t plies, int8_t edge);
// Black to move: within `plies` (odd) Black brings a man onto the square
// whatever White does; a white man that leaves the square is followed to
// its new one.
bool CanBlackForceReachSquare(TChessboard& board, int square, int plies);
// Black to move in check: the checker cannot be taken, every legal reply is
// a king move, and every king move that does not go nearer the edge is
// mated within min(plies left, 7) plies.
bool DoesCheckForceKingToEdge(TChessboard& board);
// A white pawn other than the one on `square`, from that pawn's rank up,
// steps to a square Black does not attack, or takes a black man on one.
bool HasOtherMobileWhitePawn(const TChessboard& board, int square);

// The white king's steps to the black king over the squares it may use
// (in one-colour play only squares of its colour, safe from black pawns and
// keeping the black king boxed), less the two of the last approach; 255
// when it cannot get there or is already close.
uint8_t GetWhiteKingApproachDistance(TChessboard& board);
// The change of an approach distance (255 none): +6 when only the earlier
// one is known, -6 when only the later one, else the difference.
int ApproachDelta(uint8_t a, uint8_t b);
// The black king has a step White does not cover (the king lifted): onto a
// white man, or to an empty square farther from the edge than its own
// edge distance.
bool CanBlackKingStepAwayFromEdge(TChessboard& board);
// The black king reaches `square` in one or two steps: at most one square
// away, or two with a common neighbour White does not cover (the king
// lifted).  Not the king-zone test of the same name that takes a file and a
// rank.
bool IsSquareInBlackKingReach(TChessboard& board, int square);
// How near White's reach the listed squares are: 2 as soon as one on the
// edge passes the white king's neighbourhood test, 1 when only inner ones
// pass, else 0.
int RateListedSquaresNearWhiteKing(const TChessboard& board, const TSquareList& list);

// A square next to the black king, inside the border ring (Central: inside
// the second ring), that White does not attack.
bool HasBlackKingUnattackedInnerNeighbour(const TChessboard& board);
bool HasBlackKingUnattackedCentralNeighbour(const TChessboard& board);

// After White takes a black pawn with `move`: White then wins Black's lone
// officer as well.
bool CanWinLoneBlackOfficerAfterPawnCapture(TChessboard& node, const TMove& move);

// The lowest black pawn on ranks 2 to 4 that no white pawn below it on its
// file or beside can meet and that the white king is too far to catch; 255
// when none (or when a white queen blocks the lowest candidate).
uint8_t FindUncatchableBlackPawn(const TChessboard& board);

// A black man checking the white king (a pawn first, then the line pieces
// by direction, then the knights); 255 when none.
uint8_t FindWhiteKingChecker(const TChessboard& board);
// The man checking the white king and its square: the node's single
// checker, or in a double check the last move's target (the scan at a node
// without a parent); code 0 and square 255 without check.
TPieceCode GetWhiteKingChecker(const TChessboard& board, uint8_t& square);
// The same for the black king: a white man checking it (255 none), and the
// square of its checker: the node's checker byte (-1 without check), in a
// double check the last move's target or, at a node without a parent, the
// scan's answer.
uint8_t FindCheckingPiece(const TChessboard& board);
int GetCheckingPieceSquare(const TChessboard& board);
// White's man on `attacker` takes the black pawn on `pawn`: every other
// black pawn of the second rank that could then reach the first (a push, or
// a capture of a white man) is met there by White's cover or a check.  The
// board is left as it was.
bool IsPawnCaptureSafeFromPromotion(TChessboard& board, int attacker, int pawn);
// How weak Black's pawns (those of the list when one is given, else all)
// stand against White's men; the total number of White's attackers on
// them.
struct TBlackPawnWeakness {
    int attacked = 0;         // pawns White attacks
    int winnable = 0;         // ... and can win
    int nearestLoose = 8;     // white king's distance to the nearest loose one
    int nearestUnprotected = 8; // ... to the nearest one no black pawn guards
    int attackedLow = 0;      // the same counts on ranks 1 to 3
    int winnableLow = 0;
    int undefendable = 0;     // low winnable pawns no black man can come to help
};
int AnalyseBlackPawnWeakness(TChessboard& board, TBlackPawnWeakness& out, const TSquareList* list);

// How well the white knight on k stops the black pawn on p (255 none) and
// those of the two lists: 0 when a black man can take it at once or some
// pawn lies out of its reach, else 2.  The reach of one pawn has no finer
// grade than "in reach" (2) or not (0).
int RateKnightAgainstPawn(int knight, int pawn);
int RateKnightAgainstBlackPawns(const TChessboard& board, int k, int p, const TSquareList& a, const TSquareList& c);

// The distance code of two squares: 16 times the king distance plus the
// file and rank distances.
int DistanceCode(int a, int b);
// The smallest (largest) distance code from the square to one of the list;
// 127 (-1) for an empty list.
int MinDistanceCodeToSquares(int square, const TSquareList& list);
int MaxDistanceCodeToSquares(int square, const TSquareList& list);
// Black pawns no black pawn protects (a pinned one does not) and not next
// to their king, into the list: the white king's smallest distance code to
// one (127 none), and the black king's code to that pawn in blackKingCode.
int FindNearestLooseBlackPawn(const TChessboard& board, TSquareList& list, int& blackKingCode);
// White pawns no other white pawn protects, into the list: the white king's
// largest distance code to one (255 none).
int FindFarthestLooseWhitePawn(const TChessboard& board, TSquareList& list);
// A white pawn on the seventh rank with its promotion square free queens
// out of the black king's reach: the king two or more squares from that
// square (not beside the pawn unless the pawn is guarded), or next to it
// with the pawn guarded and the new queen covered by two white men, or by
// one that is itself guarded.
bool IsWhitePawnPromotionUnstoppable(const TChessboard& board);

// With the man on v lifted, White covers a square of files f1..f2 and ranks
// 0..r2 (IsSquareCoveredByWhite).  The board is left as it was.
bool IsSquareCoveredInBox(TChessboard& board, int f1, int f2, int r2, int v);
// White holds a square of files f1..f2 and ranks 0..r2 that no black man but
// the king attacks (DoesWhiteHoldSquareInArea) with the man on s lifted.
bool DoesWhiteControlSquareInBoxWithout(TChessboard& board, int f1, int f2, int r2, int s);
// A white officer Black can win (queens, then rooks, then bishops and
// knights, each lowest square first): one a black man can take, the black
// king only where White does not protect it, a black man of its own kind
// (or a queen) only where it is not defended; 255 when none.
uint8_t FindHangingWhiteOfficer(TChessboard& board);
// The white bishop on S has a diagonal step onto an inner square (off the
// edge lines) free of white men that its pin against the white king allows.
bool HasInnerDiagonalStep(const TChessboard& board, int S);
// Some white pawn of the node cannot be stopped from promoting (the board
// the test may use for its trials, child, is left as it was).
bool HasWhitePawnWithFreePromotionSquare(TChessboard& node, TChessboard& child);
// Every square of s's file below it is empty (true on the first rank).
bool IsFileBelowEmpty(const TChessboard& board, int s);
// With the man on s lifted, White covers a square of s's file below it.
bool IsFileBelowCoveredByWhite(TChessboard& board, int s);
// A white officer Black can win: next to the black king with White not
// covering it, or (outside check, or as the checker) reached by a black
// man.
bool IsWhiteOfficerEnPrise(TChessboard& board);
// The white line piece on S pins a black man to the black king: the first
// man on the way to the king is a black one that cannot move along that
// line (a knight, a bishop on a straight line, a rook on a diagonal), with
// nothing behind it before the king.
bool PinsBlackPieceToKing(const TChessboard& board, int S);

// After a promotion (the child): the new man guards the node's hanging
// officer on q (worth value) from behind Black's last officer, its only
// taker, and Black cannot take the new man back safely.
bool DoesPromotionCoverHangingOfficer(TChessboard& child, const TMove& move, int q, int value);

// Under SH_DONTLETFIGUREUNBLOCK: a guarded figure stands on the square, in
// the node's list and the search's alike.
bool IsDontLetFigureUnblockSquare(const TChessboard& board, int s);
