#include "search/short/SafeChecks.h"

#include "board/node/Chessboard.h"
#include "search/runtime/Repetition.h"
#include "board/checks/NodeSafeChecks.h"

bool CanWhitePieceGiveSafeCheck(TChessboard& node, int square)
{
    return CanWhitePieceGiveSafeCheck(node, square, RepetitionHorizon(node));
}

bool CanWhiteGiveSafeCheck(TChessboard& node)
{
    return CanWhiteGiveSafeCheck(node, RepetitionHorizon(node));
}
