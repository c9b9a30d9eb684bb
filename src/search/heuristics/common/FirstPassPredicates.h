#pragma once
#include <cstdint>

#include "board/node/Move.h"

class TChessboard;

// Small tests of the first preselection pass over one node or one list.

// A black pawn stands on the file above the rank, up to the seventh.
bool IsBlackPawnAboveOnFile(const TChessboard& node, int file, int rank);
// Every square below the square on its file is empty and not attacked by White.
bool IsPawnRunBelowSquareFree(const TChessboard& node, int square);
// The edge the black king stands on or one line from: 0 first rank, 1
// a-file, 2 eighth rank, 3 h-file; -1 in or next to a corner, or inside.
int GetBlackKingEdgeSide(const TChessboard& node);
// Along the king's edge the square is more than one (IsVeryFar: two) lines
// away from the king: 1 or 0; -1 when the king has no edge side.
int8_t IsFarAlongKingEdge(const TChessboard& node, int square);
int8_t IsVeryFarAlongKingEdge(const TChessboard& node, int square);
// A black pawn of the file can neither advance nor capture.
bool HasBlockedBlackPawnOnFile(const TChessboard& node, int file);
// The rank of the first pawn below (file, rank), 0 when none; bPassed
// becomes true when another man stands in between.
int FindPawnBelowOnFile(const TChessboard& node, int file, int rank, bool& bPassed);
// The square of the black officer that Black moved last within the search
// (looking back up to nine Black moves), when it still stands there; -1.
int FindLastMovedBlackOfficer(const TChessboard& node);
// The black man on the square came there from a pawn's promotion in the
// last seven Black moves.
bool IsPromotedBlackPiece(const TChessboard& node, int square);
// The square is one of the node's unblock squares of SH_DONTLETFIGUREUNBLOCK
// and the tag of its entry is in force.
bool IsTaggedUnblockSquare(const TChessboard& node, int square);
// An unblock square whose tag is in force stands next to the square (or on
// it), and Black does not attack it.
bool IsFreeUnblockSquareNear(TChessboard& node, int square);
// Some tag of the unblock squares is in force.
bool HasActiveUnblockTags(const TChessboard& node);
// The same over the last 34 Black moves: the position test's question
// whether a promoted black piece has just moved.
bool DoesPieceStemFromBlackPawn(const TChessboard& node, int square);
// The first two white rooks share a file or a rank.
bool AreWhiteRooksSideBySide(const TChessboard& board);
// Squares from (file + df, rank + dr) on in steps of (df, dr) that no black
// pawn covers, or only pawns nothing of Black's defends.
int CountPawnSafeSquaresOnRay(const TChessboard& board, int file, int rank, int df, int dr);
// How many moves from the front share the first move's score.
int GetLeadingEqualScoreRun(const TMove* moves, int count);
