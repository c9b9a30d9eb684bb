#include "search/short/SafeChecks.h"

#include "board/node/Chessboard.h"
#include "search/runtime/Repetition.h"

bool CanWhitePieceGiveSafeCheck(TChessboard& node, int square)
{
    return node.CanWhitePieceGiveSafeCheck(square, RepetitionHorizon(node));
}

bool CanWhiteGiveSafeCheck(TChessboard& node)
{
    return node.CanWhiteGiveSafeCheck(RepetitionHorizon(node));
}
