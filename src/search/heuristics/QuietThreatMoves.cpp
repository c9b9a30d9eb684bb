#include "search/heuristics/QuietThreatMoves.h"

#include "board/Chessboard.h"
#include "board/NodeStack.h"
#include "search/short/NodeTests.h"

uint8_t CountQuietThreatMoves(TChessboard& root, uint8_t count, const TMove* moves)
{
    if (!root.m_pContext)
        return 0;
    uint8_t threats = 0;
    for (int i = 0; i < count; ++i) {
        TChessboard& child = CopyToChildSlot(root);
        TMove m = moves[i];
        if (!child.MakeWhiteMove(m) || child.m_blackKingChecker >= 0 || child.IsLastMovedPieceEnPrise())
            continue;
        if (IsMateInOneAfterBlackPass(child) || CopyToNextPly(child))
            ++threats;
    }
    return threats;
}
