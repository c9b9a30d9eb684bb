#include "search/forcedmate/ForcedMateCandidates.h"

#include <algorithm>

#include "board/Chessboard.h"
#include "board/NodeStack.h"
#include "board/SideMoves.h"
#include "search/short/NodeTests.h"

uint8_t GenerateFFMMovesKind3(TChessboard& node, TMove* list)
{
    const bool bInCheck = node.m_whiteKingChecker != NO_CHECK;
    uint8_t n = GenerateWhiteMovesBySquare(node, list);
    n = std::min<uint8_t>(n, MAX_MOVES);
    if (n > 0)
        n = node.FilterLegalWhiteMoves(list, n);
    // Out of check every evasion stays: the few there are decide the line.
    if (bInCheck)
        return n;
    uint8_t kept = 0;
    for (int i = 0; i < n; ++i) {
        TChessboard& child = CopyToChildSlot(node);
        TMove move = list[i];
        if (!child.MakeWhiteMove(move))
            continue;
        if (child.m_blackKingChecker != NO_CHECK || IsMateInOneAfterBlackPass(child))
            list[kept++] = list[i];
    }
    return kept;
}
