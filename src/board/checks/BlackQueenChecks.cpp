#include "board/checks/BlackQueenChecks.h"

#include "board/movegen/AttackerScan.h"
#include "board/node/Chessboard.h"
#include "board/nodetests/SquareReach.h"

namespace {

using namespace geometry;

// From q the piece attacks the white king over empty squares.
bool AttacksWhiteKingFrom(const TChessboard& b, int q)
{
    const int king = b.WhiteKingSquare();
    return g_Direction[q][king] != DIR_NONE && IsLineClear(b.m_squares, q, king);
}

template <class Skip>
bool WalkForCheck(const TChessboard& b, int square, Skip&& skip)
{
    for (int d = 0; d < DIR_COUNT; ++d) {
        for (int n = g_RayLength[square][d], q = square; n > 0; --n) {
            q += kDirStep[d];
            const TPieceCode code = b.m_squares[q];
            if (IsBlackPiece(code))
                break;
            if (AttacksWhiteKingFrom(b, q) && !attacker_scan::IsPinnedFor<false>(b, square, q) && !skip(q))
                return true;
            if (code != EMPTY)
                break;
        }
    }
    return false;
}

} // namespace

bool HasBlackQueenCheckingMove(const TChessboard& node, int square)
{
    return WalkForCheck(node, square, [](int) { return false; });
}

bool HasBlackQueenSafeCheckingMove(TChessboard& node, int square)
{
    return WalkForCheck(node, square,
                        [&](int q) { return ScoreBlackKingMobility(node, SquareFile(q), SquareRank(q), square); });
}
