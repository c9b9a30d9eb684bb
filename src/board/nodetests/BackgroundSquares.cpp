
#include "board/nodetests/BackgroundSquares.h"

#include "board/node/Chessboard.h"
#include "board/nodetests/SmallPositionPredicates.h"
#include "board/node/SquareList.h"

namespace {

void Append(TSquareList64& list, int square)
{
    if (!list.Holds(square) && list.m_nCount < 64)
        list.m_squares[list.m_nCount++] = static_cast<uint8_t>(square);
}

} // namespace

bool IsSquareCoveredByBlackFigure(const TChessboard& b, int square)
{
    uint8_t covering[64];
    const int n = b.CollectBlackPiecesCoveringSquare(square & 7, square >> 3, covering);
    for (int i = 0; i < n; ++i)
        if (b.m_squares[covering[i] & 63] >= BLACK_BISHOP)
            return true;
    return false;
}

void CollectStaticBackgroundSquares(const TChessboard& b, TSquareList64& background, TSquareList64& loose)
{
    background.m_nCount = loose.m_nCount = 0;
    for (int i = 0; i < 64; ++i) {
        const TPieceCode code = b.m_squares[i];
        if (code == EMPTY || code == WHITE_QUEEN || code == BLACK_KING)
            continue;
        if (code != BLACK_PAWN) {
            Append(background, i);
            continue;
        }
        bool bHeldBelow = true;
        for (int s = i - 8; s >= 8 && bHeldBelow; s -= 8)
            bHeldBelow = background.Holds(s);
        if ((i >> 3) >= 2 && !bHeldBelow)
            continue;
        Append(background, i);
        if (IsDefendedByBlackOfficerChain(b, i & 7, i >> 3))
            continue;
        if (i + 8 < 64 && b.m_squares[i + 8] == BLACK_PAWN && IsSquareCoveredByBlackFigure(b, i + 8))
            continue;
        Append(loose, i);
    }
}

void CollectUnblockedSquares(const TChessboard& node, TSquareList64& held, TSquareList64& captures)
{
    CollectStaticBackgroundSquares(node, held, captures);
}
