#include "board/predicates/scans/BlackKingRegion.h"

#include <algorithm>

#include "board/movegen/BoardScratch.h"
#include "board/node/Chessboard.h"
#include "board/movegen/AttackTests.h"

void GetBlackKingRegion(TChessboard& node, TSquareList64& region)
{
    region.m_nCount = 0;
    const int king = node.BlackKingSquare();
    board_scratch::TLiftedMan lifted(node, king);
    if (node.m_blackKingChecker == NO_CHECK)
        region.m_squares[region.m_nCount++] = static_cast<uint8_t>(king);
    bool seen[64] = {};
    seen[king] = true;
    uint8_t layer[64], next[64];
    int nLayer = 1, nNext = 0;
    layer[0] = static_cast<uint8_t>(king);
    while (nLayer > 0) {
        nNext = 0;
        for (int i = 0; i < nLayer; ++i) {
            for (int df = -1; df <= 1; ++df) {
                for (int dr = -1; dr <= 1; ++dr) {
                    const int f = SquareFile(layer[i]) + df, r = SquareRank(layer[i]) + dr;
                    if (!OnBoard(f, r) || seen[MakeSquare(f, r)])
                        continue;
                    const int s = MakeSquare(f, r);
                    if (IsBlackPiece(node.m_squares[s]) || IsSquareAttackedByWhite(node, f, r))
                        continue;
                    seen[s] = true;
                    region.m_squares[region.m_nCount++] = static_cast<uint8_t>(s);
                    next[nNext++] = static_cast<uint8_t>(s);
                }
            }
        }
        std::copy(next, next + nNext, layer);
        nLayer = nNext;
    }
}
