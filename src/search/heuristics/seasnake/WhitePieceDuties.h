#pragma once
#include <cstdint>
#include <map>

#include "board/SeaSnakeRecords.h"
#include "board/SquareList.h"

class TChessboard;

// A white piece's duties: black figure square -> the squares the piece alone
// guards against it.
using TGuardDuties = std::map<uint8_t, TSquareList>;
// White piece square -> its duties.
using TGuardDutyMap = std::map<uint8_t, TGuardDuties>;

// In a sea-snake structure every white piece that could move must have a
// duty against one of the other black figures, except one bishop escorting
// the white king past a pinned black rook.  Pieces in guards or attackers
// have their duty already.  Writes the duty map and, for an escort, the
// route steps and the record's guard rook and escort bishop; stuck white
// pawns are appended to stuckPawns.
bool CheckWhitePieceDuties(TChessboard& node, TSeaSnakeRecord& record, const TSquareList& guards, const TSquareList& attackers,
                           TSquareList& stuckPawns, const TSquareList& otherFigures, TGuardDutyMap& dutyMap,
                           TSeaSnakeEscortRoute& escort);

// The black rook, pinned on a diagonal by a safe white bishop or queen, that
// keeps the white king from the key figure; 0 when none (a rook on a1 is
// never reported).
uint8_t FindBlackRookGuardingKeyFigure(TChessboard& node, const TSeaSnakeRecord& record);
// The rook keeps the white king from the key square (other: the figure's
// other square, 0 for none).
bool DoesRookBarWhiteKing(TChessboard& node, int rook, int key, int other);
// The white king's route to the key figure with the bishop squares that keep
// the rook pinned at each step.
bool BuildBishopEscortRoute(TChessboard& node, int bishop, int rook, const TSeaSnakeRecord& record,
                            TSeaSnakeEscortRoute& escort);
// The squares the white piece alone guards against each other figure.
bool CollectGuardDuties(TChessboard& node, int square, const TSquareList& otherFigures, TGuardDuties& duties);
// A white pawn that can capture or is passed; bGuardsKingSquare tells that it
// alone guards a square next to the black king.
bool IsWhitePawnFree(TChessboard& node, int square, uint8_t& bGuardsKingSquare);
// All 64 lists empty.
void InitSquareListTable(TSquareList* table);
