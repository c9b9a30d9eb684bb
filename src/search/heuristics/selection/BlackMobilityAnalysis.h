#pragma once
#include <cstdint>

#include "search/heuristics/selection/SelectionRecords.h"

class TChessboard;

// Before a solve: is Black short of waiting moves?  When it is (answer 1) the
// problem's repetition switch is set, so that the move trials recognise
// positions Black shuttles back into.  With bPawnTempoOnly (or under the sea
// snake) only Black's pawn tempi are weighed.  Behind in material with one
// mobile black man, that man may join the guarded figures; when the caller
// hands its trial cache and the trial rejects the new entry, the king is kept
// on the edge (strictly) instead of surrounded or within the extended edge.
uint8_t AnalyzeBlackMobility(TChessboard& root, uint8_t bPawnTempoOnly, THeuristicTrialCache* pTrials);

// White has a mate in two: a move after which every legal Black reply allows
// a mate in one (a mate at once counts).
bool HasMateInTwo(TChessboard& root);

// A black bishop on the square cannot get out: every diagonal path from it
// ends on squares a white pawn can capture onto, and no white officer stands
// within its reach.
bool IsBlackBishopTrappedByPawns(TChessboard& root, int square);

// Unless the mask guards figures, mates with the single queen or reduces to
// the endgame tables: White with one man besides the king (officer or pawn)
// switches on the trials' repetition test (answer 1), else 0.  The
// selection asks it last, only while safe mode is still off.
uint8_t MarkSingleWhiteManProblem(TChessboard& root);
