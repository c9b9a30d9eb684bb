#pragma once
#include <cstdint>

#include "board/SquareList.h"

class TChessboard;

// Whether a position is searched with SH_FINDFORCEDMATE first, and how: a
// packed setting, high byte the kind offset, low byte the relaxation code
// (0 or 1 none, 2 one when the high byte is 0, else their number); 0 means
// no forced-mate run.  White to move; a and b are White's and Black's
// material (Q 9, R 5, B and N 3, P 1), v the black king's flight squares
// counted with its square emptied.  The node is left as found.
uint16_t ChooseFFMSettings(TChessboard& node, int16_t a, int16_t b, uint8_t v);
// The first stage: 0, 1, 2, 3 or 0x302.
uint16_t ChooseFFMSettingsFirstStage(TChessboard& node, int16_t a, int16_t b, uint8_t v);
// The rating 0 to 4 of how often the forced-mate kind may be raised.
uint8_t RateFFMRelaxations(TChessboard& node, int16_t a, int16_t b, bool bRooksIneffective);

// Black's material plus 2 for each black pawn on the second rank free to promote.
int16_t AddBlackPromotionBonus(const TChessboard& node, int16_t b);
// White's material plus 8 for a promotion threat, less 7 for a queen judged lost.
int16_t GetWhiteMaterialWithPromotion(TChessboard& node, int16_t a);
uint8_t CountMobileWhitePawns(const TChessboard& node);
// The squares the black king could reach through uncovered, unblocked squares.
void CollectBlackKingRegion(TChessboard& node, uint8_t square, TSquareList64& region);
// Occupied squares within r of the black king, the king not counted.
uint8_t CountMenAroundBlackKing(const TChessboard& node, uint8_t radius);
bool IsWhiteRookOutOfPlay(TChessboard& node, uint8_t square);
bool IsWhiteRookIneffective(TChessboard& node, uint8_t square);
// The 64 squares colour-swapped and mirrored top to bottom (nothing else).
void SwapColorsAndMirror(TChessboard& node);

uint8_t CountWhiteForcesNearBlackKing(const TChessboard& node);
bool CanBlackRookReachKingLines(const TChessboard& node, uint8_t square);
bool TestCorneredKingRookDefence(TChessboard& node);
// The square from which the bishop, rook or queen on `square` first comes next to target; 255 none.
uint8_t FindApproachSquare(const TChessboard& node, uint8_t square, uint8_t target);
bool CanWhiteHinderFigure(TChessboard& node, uint8_t square, uint8_t target);
