#pragma once
#include <cstdint>

class TChessboard;
struct TSquareList;

// After a White pass (made on the scratch ply when White is to move): the
// black queens, rooks, bishops and knights that have a reply neither
// allowing a mate in one nor leaving a man hanging (a reply after which
// White can no longer force mate counts too; after a pass in check the
// checker counts at once).  Under SH_DONTLETFIGUREUNBLOCK a guarded figure
// is examined only when its current square is in pKeySquares (the key
// structure's squares; none when null); otherwise it does not count.
uint8_t CountBlackOfficersWithSafeReply(TChessboard& b, const TSquareList* pKeySquares);
