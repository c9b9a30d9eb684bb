#pragma once
#include <cstdint>

#include "board/node/Chessboard.h"
#include "board/node/Move.h"

class TChessboard;

// Reach tests of the first pass over one square or one move.

// The black man on the square can step onto a square next to its king that
// holds no black man.
bool CanBlackPieceGuardKing(const TChessboard& board, int file, int rank);
// From the square (on the first rank) a rook can climb its file to a rank
// beside the black king and there find a black officer next to the king.
bool IsRookFileEntryOpen(const TChessboard& board, int square);
// A queen on `from` could have reached `target`, a square on the black
// king's file or rank, by a diagonal through the king's lines instead.
bool HasDiagonalDetourToSquare(const TChessboard& board, int target, int from);
// The White move could already be made on the earlier board (two plies up).
bool WasMovePossibleTwoPliesAgo(const TChessboard& earlier, const TMove& move);

// Black's replies as the short tests walk them: out of check when in check,
// else every man's moves square by square, a1 first; bPass tells whether a
// pass follows them (Black may pass in one-colour play).  The count.
int ListBlackRepliesSquareBySquare(TChessboard& node, TMove* out, bool& bPass);
// Makes reply i of such a list on the node's child slot (i == count: the
// pass); the move maker's answer, pAfter the position after it.
TBlackMoveResult MakeListedReply(TChessboard& node, const TMove* replies, int count, int i, TChessboard*& pAfter);

// On the position after a White move (Black to move): every Black reply
// loses at once or to a mate in at most three.
bool DoAllBlackRepliesLose(TChessboard& child);
// On the position after a White move: with Black passing, White mates within
// four moves (the shorter mates asked first).  NoPass when Black may not
// pass there.
enum class TPassThreat : uint8_t { NoPass, NoThreat, Threat };
TPassThreat TestThreatAfterBlackPass(TChessboard& child);
bool HasThreatAfterBlackPass(TChessboard& child);

// After a white king move to the seventh or eighth rank (Black to move): a
// white pawn beside the king promotes where Black cannot stop it.
bool CanPawnBesideKingPromote(TChessboard& child);
// Black to move: the black man on the square has a move that does not fail
// at once (refused, a pointless check, the queen lost, a piece lost, a mate
// in one).
bool HasPieceSurvivingMove(TChessboard& board, int square);
// The black pawn on the square has such a move, White to move counting
// after a White pass, or out of check after every White evasion.
bool HasBlackPawnUsefulMove(TChessboard& board, int square);
// A black pawn next to the black king has such a move.
bool HasMobileBlackPawnNearKing(TChessboard& child);
