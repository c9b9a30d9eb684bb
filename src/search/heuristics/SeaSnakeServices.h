#pragma once
#include <cstdint>

#include "board/Move.h"

class TChessboard;

// Services of the sea-snake move generation that have no code of their own
// yet (heuristics/pending.cpp).  Each answers so that the generator keeps
// every move it would otherwise choose among and proves nothing.

// White's answers to the key figure's return: every White move.
uint8_t SelectMovesAgainstTakeBack(TChessboard& node, TMove* out);
// The same after a capture on the march: every White move.
uint8_t SelectMovesAgainstTakeBack2(TChessboard& node, TMove* out);
// A short mate recorded in the solving state's mate move: none.
bool FindShortMateWithMove(TChessboard& node);
// The white king may take the key figure: always (the move search tests
// legality).
bool IsKingCaptureSafe(TChessboard& node, const TMove& capture);
// After White's recapture, White mates in two whatever the key figure does:
// never proved.
bool IsMateInTwoExceptKeyPieceMoves(TChessboard& node);
// After Black's reply to a recapture White still mates: never proved.
bool HasWhiteMateAfterReply(TChessboard& node);
// The king's next route step: no block, every pawn move kept, no square.
struct TKingRouteHint {
    uint8_t m_value = 0;
    bool m_bKeepPawnMoves = true;
    uint8_t m_square = 255;
};
TKingRouteHint AnalyzeKingRouteStep(TChessboard& node, int keySquare);
// The square can carry a line check for the march's local map: never, so
// without a route entry no square is marked for the king.
bool IsLineCheckPossibleRecursive2(TChessboard& node, int square);
// After White's answer to a check (taking the checker, or another answer):
// Black avoids the mate; always 1, so no answer proves it.
uint8_t CanBlackAvoidMateAfterCheckerCapture(TChessboard& node);
uint8_t CanBlackAvoidMateAfterCheckAnswer(TChessboard& node);
