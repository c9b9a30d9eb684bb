#include "search/heuristics/preselectionpredicates/NeighbourTestPieces.h"

#include "board/node/Chessboard.h"
#include "board/predicates/figures/ShutInPieces.h"
#include "board/predicates/figures/TrappedWhitePieces.h"

uint8_t ListWhitePiecesPassingNeighbourTests(TChessboard& node, uint8_t* out)
{
    uint8_t count = 0;
    for (int s = 0; s < 64; ++s) {
        bool bPasses;
        switch (node.m_squares[s]) {
        case WHITE_BISHOP: bPasses = TestLinesThroughNeighboursDeep(node, s); break;
        case WHITE_ROOK: bPasses = IsWhiteRookTrapped(node, s); break;
        case WHITE_QUEEN: bPasses = TestLinesThroughNeighbours(node, s); break;
        case WHITE_KNIGHT: bPasses = IsWhiteKnightTrapped(node, s); break;
        default: continue;
        }
        if (!bPasses)
            continue;
        if (out)
            out[count] = static_cast<uint8_t>(s);
        ++count;
    }
    return count;
}
