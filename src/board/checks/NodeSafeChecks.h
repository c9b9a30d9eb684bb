#pragma once
#include <cstdint>

#include "board/node/Chessboard.h"

// Safe checks: a check that Black cannot meet by taking the checking man.
// A man on s survives at once: the black king cannot take it (too far,
// or s covered once the king has left) and, unless Black must answer
// another check, no black man can take it.
bool IsSquareSafeFromBlack(TChessboard& node, int s);
// After White's checking move (Black to move): Black can take the man
// that moved, en passant included.
bool CanBlackTakeCheckingMan(TChessboard& node);
// The white pawn on s has just stepped two squares and a black pawn
// beside it may take it en passant without exposing its king.
bool CanBlackTakeEnPassantOn(TChessboard& node, int s);
// The line brings back a position two or more full moves up with the
// same side to move, whose plies are neither 0 nor above the horizon.
bool RepeatsEarlierPositionWithin(const TChessboard& node, uint16_t horizon);
// The probes make each checking move on the child slot; a move that
// repeats a position within the horizon (0: no such rule) is passed
// over.  With Black to move they ask after a Black pass (without the
// repetition rule); Black in check cannot pass: false.
bool CanWhitePieceGiveSafeCheck(TChessboard& node, int square, uint16_t horizon);
bool CanWhiteGiveSafeCheck(TChessboard& node, uint16_t horizon);
// The coarse form that makes no move: the legal checks of the man, each
// judged on the unchanged node with the man lifted, as if the man itself
// checked; no en passant, no repetition rule.
bool CanWhitePieceGiveSafeCheckStatic(TChessboard& node, int square);
// Adds the squares of White's officers that pass the static probe and
// are not listed yet; the new count.
uint8_t CollectSafeCheckingPieces(TChessboard& node, struct TSquareList& list);
// A white pawn of the seventh rank can promote (push, or capture of a
// black man; in check only by taking the checker) without the new piece
// being taken at once and without exposing the white king; a capture
// square Black holds once counts when a second white pawn retakes.  With
// bCapturesOnly the push is not tried.
bool CanSeventhRankPawnPromoteSafely(TChessboard& node, int pawnSquare, bool bCapturesOnly = false);
// Some white pawn can, taken in square order.
bool HasSafeWhitePromotion(TChessboard& node);
// No Black pass (pass bits 0) and no castling right of either side.
bool HasNoCastlingOrPassRights(const TChessboard& node);
// Neither that nor an open en-passant capture tells the position apart
// from its squares: what the precalculated tables, which know only the
// squares, answer holds for the node.
bool IsFreeOfCastlingAndEnPassant(const TChessboard& node);
// The entry of the square in the node's guarded-figure list, or 255.
uint8_t FindDontLetFigureUnblockSquare(const TChessboard& node, int square);
// The same while the node's mask holds SH_DONTLETFIGUREUNBLOCK; 255 without
// it, whatever the list still holds.
uint8_t FindGuardedFigureIndex(const TChessboard& node, int square);
// The black pawn on the square (any content without bRequirePawn) can
// never move: not into an empty square below that is not stuck itself,
// nor by taking a white man diagonally below.  Never on the first rank.
bool IsBlackPawnStuck(const TChessboard& node, int square, bool bRequirePawn);
