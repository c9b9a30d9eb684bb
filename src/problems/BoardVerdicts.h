#pragma once
#include <cstdint>

#include "board/node/Chessboard.h"
#include "board/node/Move.h"

// Small verdicts on one node that the analyses, the solution texts and the
// board window share.  They change nothing but the node itself where said,
// and the next slot of its search context, which is scratch for the callers.

// Verdicts of EvaluateAfterMove.
enum : uint8_t {
    VERDICT_NONE = 0,         // the side to move is not checkmated
    VERDICT_MATE = 1,         // checkmate, no grade asked for (or grade 0)
    VERDICT_MODEL_MATE = 2,   // Black checkmated, pure mate
    VERDICT_IDEAL_MATE = 3,   // Black checkmated, pure mate with every white piece at work
};

// True when the move (from, to, promotion kind) is a legal move of the side
// to move and has been played on the context's slot of the node's remaining
// plies (parent = the node).  A node without remaining plies has no slot for
// a child and plays nothing.  Played-back lines (MOVE_RULES_DISPLAY) leave
// the solving flags of the nodes alone; everything else makes the move as a
// checked move that a search may go on from.
bool ListLegalMovesFromSquare(TChessboard& board, const TMove& move, TMoveRules rules = MOVE_RULES_CHECKED);

// The child ListLegalMovesFromSquare played the move on.
TChessboard& NextNodeSlot(TChessboard& board);

// Whether the side to move is checkmated, graded for Black when bGrade.
uint8_t EvaluateAfterMove(TChessboard& board, bool bGrade);

// Plays White's move on a whole copy of the node in its child slot and grades
// the result as EvaluateAfterMove does for Black (0 when the move cannot be
// made or does not mate).  A node with one ply left makes the move by the
// display rules, where the last move may leave no further search behind it.
uint8_t TryMoveOnNextNode(TChessboard& board, const TMove& move);
// The move itself, made the same way: the child (in `scratch` when the node
// has no context or no plies left), or null when the move is refused.
TChessboard* MakeWhiteMoveOnNextNode(TChessboard& board, TChessboard& scratch, const TMove& move);

// Black is checkmated: 0 not pure, 1 pure (model), 2 pure with every white
// piece at work (ideal).  The node is not changed.
uint8_t GetMateQuality(const TChessboard& board);

// The side to move: 0 not in check, 1 check, 2 double check.
uint8_t GetCheckKind(const TChessboard& board);

// White to move (a node with its search context): White mates in one, or
// promotes to a queen that Black cannot take.
bool HasMateInOneOrSafeQueenPromotion(TChessboard& board);

// The node's squares alone do not say everything a register keyed by them
// needs: an en-passant capture is possible, or the castling status differs
// from what the squares suggest.
bool IsRegisterKeyAmbiguous(const TChessboard& board);
