#include "board/predicates/reach/BlackPieceSteps.h"

#include "board/movegen/AttackerScan.h"
#include "board/node/Chessboard.h"

namespace {

using namespace geometry;

bool IsFreeStep(const TChessboard& b, int from, int file, int rank)
{
    if (file < 0 || file > 7 || rank < 0 || rank > 7)
        return false;
    const int to = MakeSquare(file, rank);
    return to != from && !IsBlackPiece(b.m_squares[to]) && !attacker_scan::IsPinnedFor<false>(b, from, to);
}

bool AnyStep(const TChessboard& b, int file, int rank, const int (&steps)[4][2])
{
    const int from = MakeSquare(file, rank);
    for (const auto& step : steps)
        if (IsFreeStep(b, from, file + step[0], rank + step[1]))
            return true;
    return false;
}

} // namespace

bool CanBlackPieceStepOrthogonally(const TChessboard& node, int file, int rank)
{
    static constexpr int kSteps[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    return AnyStep(node, file, rank, kSteps);
}

bool CanBlackPieceStepDiagonally(const TChessboard& node, int file, int rank)
{
    static constexpr int kSteps[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
    return AnyStep(node, file, rank, kSteps);
}

bool HasSecondBlackStep(const TChessboard& node, int aFile, int aRank, int bFile, int bRank)
{
    const int a = MakeSquare(aFile, aRank), b = MakeSquare(bFile, bRank);
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr)
            if ((df || dr) && MakeSquare(aFile + df, aRank + dr) != b && IsFreeStep(node, a, aFile + df, aRank + dr))
                return true;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr)
            if ((df || dr) && bFile + df >= 0 && bFile + df < 8 && bRank + dr >= 0 && bRank + dr < 8 &&
                MakeSquare(bFile + df, bRank + dr) != a && IsFreeStep(node, a, bFile + df, bRank + dr))
                return true;
    return false;
}
