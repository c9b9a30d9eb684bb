#pragma once
#include <cstdint>

#include "board/Move.h"
#include "board/SeaSnakeRecords.h"
#include "board/SquareList.h"

class TChessboard;

// May the white king stand on a square of the sea-snake walk with Black to
// move, so that every Black move but a swing of the key figure loses at
// once?  The square test treats black pawns that attack the square as
// obstacles the king may take first; the escape test puts the king there and
// tries Black's moves against the quick mate tests.  The record is the
// structure's (its two squares are the pendulum squares 2 and 1).
//
// The members differ only in the tests they call, deeper members asking
// shallower mate tests:
//   square test   escape test   mate test (key figure not found / found)
//   0             0             1 / 2
//   1             1             2 / 3
//   2             2             3 / 4
//   3             3             0 / 0
//   4             4             0 / 1
// Mate tests 0 to 2 are full (captures and checks first; test 0 also counts
// a short register search as refuting), 3 and 4 short (4 with a two-move
// entry search).
enum TSeaSnakeMember : uint8_t { SEA_SNAKE_0, SEA_SNAKE_1, SEA_SNAKE_2, SEA_SNAKE_3, SEA_SNAKE_4 };

// 1 the king may stand on (file, rank); 0 it may not, or not before it has
// taken the pawns that attack the square (then *pPawnFlag is set).  The
// squares the king goes on to in the mating lines are added to `list`.
template <TSeaSnakeMember kMember>
uint8_t IsSeaSnakeKingSquare(TChessboard& node, int file, int rank, const TSeaSnakeRecord& data, TSquareList& list,
                             uint8_t* pPawnFlag);
// 1 no Black move escapes with the white king on (file, rank); 0 one does.
// In report mode (members 0 and 4) the answer goes to *pOutFlag as 1 and 0
// is returned.
template <TSeaSnakeMember kMember>
uint8_t SearchBlackKingEscape(TChessboard& node, int file, int rank, const TSeaSnakeRecord& data, TSquareList& list,
                              bool bReport, uint8_t* pOutFlag);
// White to move after the Black move `previous`: 1 White forces a quick mate.
// With a list, every winning white king destination is added.
template <TSeaSnakeMember kMember>
uint8_t QuickMateTestByDepth(TChessboard& node, const TMove& previous, TSquareList* pList, const TSeaSnakeRecord& data);

// Black to move: every Black move but the key figure's to an empty square is
// answered by a mate within two moves (a quiet pawn step that threatens
// nothing aside).
uint8_t DoesEveryBlackMoveAllowQuickMate(TChessboard& node, const TSeaSnakeRecord* pData);
// After a quiet black pawn step: the pawn threatens a white officer or its
// next step frees something.
uint8_t DoesBlackPawnAdvanceThreaten(TChessboard& node);
// Black pawns other than the one on the square with a move the pin rule
// admits (under SH_SEASNAKE a push onto a pendulum square does not count).
uint8_t CountMobileBlackPawns(TChessboard& node, int square, const TSeaSnakeRecord& data);
// The move made on the child: 0 refused; else 1 when it ends the line or
// leaves White (after a pass, or after taking a checking pawn) an officer move.
uint8_t TryMoveForSubsearch(TChessboard& node, const TMove& move);
