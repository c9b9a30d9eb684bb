#pragma once
#include <cstdint>

#include "board/node/Chessboard.h"
#include "search/short/BlackDefenceTests.h"

// What several blocks of the position test share: the line's recent history,
// the officer balance, and the short-mate probes the blocks end with.  The
// node has White to move; its last move is Black's and its parent's last
// move is White's.  A missing ancestor makes a condition that needs it false.
namespace position_test {

// Distance of a file or rank index from the nearest edge: 0 1 2 3 3 2 1 0.
constexpr int EdgeOf(int index)
{
    return index < 4 ? index : 7 - index;
}

// White's queens and rooks.
inline int HeavyWhitePieces(const TChessboard& b)
{
    return b.m_nWhiteQueens + b.m_nWhiteRooks;
}

// b2, b7, g2 or g7: one diagonal step inside a corner.
constexpr bool IsCornerInnerSquare(int square)
{
    return EdgeOf(square & 7) == 1 && EdgeOf(square >> 3) == 1;
}

// The piece White's last move took (EMPTY when none, a pass, or no
// grandparent to say).
TPieceCode TakenByWhite(const TChessboard& node);
// The piece White's move before its last one took (EMPTY when none).
TPieceCode TakenByWhiteBefore(const TChessboard& node);
// The piece Black's last move took (EMPTY when none or a pass).
TPieceCode TakenByBlack(const TChessboard& node);
// White's last move took a black man that did not stand on that square
// already before White's previous move (a pawn that waited there is no win
// of material).
bool DidWhiteJustWinBlackMan(const TChessboard& node);
// Black's move before its last one took a white man (a pass takes nothing);
// with bOfficersOnly only a bishop, rook, queen or knight counts.
bool DidBlackTakeBeforeLastMove(const TChessboard& node, bool bOfficersOnly);
// Plies played below the search's root.
int PliesBelowRoot(const TChessboard& node);

// The officer balance (White's officers less Black's, with the pawns when
// asked) now less the balance of the search's start board; blackOfficerShift
// is added to Black's count now.
int OfficerBalanceGain(const TChessboard& node, bool bPawns, int blackOfficerShift = 0);

// The node copied whole into its child slot, its own parent kept, with the
// remaining plies cut to `plies`.
TChessboard& CopyWithPlies(TChessboard& node, uint16_t plies);

// The short-mate probes: true when White mates in the probe's shape within
// the plies left.
//   ProbeThreePlies:  a mate in one, else a check after which every legal
//                     reply is mated in one (on a 3-ply copy when more plies
//                     are left; the short solvers' probe, shared here).
//   ProbeFivePlies:   a mate in one or two, else the every-move probe of five
//                     plies with its forcing continuation (on a 5-ply copy
//                     when more plies are left).
//   ProbeNinePlies:   as ProbeFivePlies up to five plies, else the
//                     selective mate in four (on a 9-ply copy when more
//                     plies are left).
//   ProbeSelectedMate: White not in check: a mate in one, the selected mate in
//                     two, else the selected five-ply probe; in check as
//                     ProbeFivePlies.  bNoMateInOne: the caller found no
//                     mate in one on the node, which is not looked for again.
using ::ProbeThreePlies;
bool ProbeFivePlies(TChessboard& node);
bool ProbeNinePlies(TChessboard& node);
bool ProbeSelectedMate(TChessboard& node, bool bNoMateInOne = false);

// Moves the reply mark of a deferred check onto the reply, when there is one.
void MarkReply(TMove* pReply, uint8_t bit);

// The black king's flight squares, counted with the king lifted.
int CountFlightsKingLifted(TChessboard& node);

// Black king's neighbour squares on the board that hold no black man and
// that White does not attack, the king left on its square; stops at 2.
int CountBlackKingFlightsUpToTwo(const TChessboard& node);

// Black was in check before its move, did not take the checker, and no
// black man but the king guards the moved man: the block passes for it when
// the man does not stand next to its king, or when, with the checker lifted,
// no white man reaches it.
bool InterpositionPasses(TChessboard& node);

} // namespace position_test
