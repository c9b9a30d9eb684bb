#include "search/heuristics/common/SquareGeometry.h"

#include <algorithm>
#include <cstdlib>

#include "board/node/Chessboard.h"
#include "board/movegen/AttackTests.h"

namespace {

bool StrictlyBetween(int x, int a, int b) { return (a < x && x < b) || (b < x && x < a); }

} // namespace

bool IsSquareBetween(int a, int b, int c)
{
    const int fa = SquareFile(a), ra = SquareRank(a), fb = SquareFile(b), rb = SquareRank(b), fc = SquareFile(c),
              rc = SquareRank(c);
    if (b == c)
        return false;
    if (rb == rc)
        return ra == rb && StrictlyBetween(fa, fb, fc);
    if (fb == fc)
        return fa == fb && StrictlyBetween(ra, rb, rc);
    if (std::abs(fb - fc) == std::abs(rb - rc))
        return std::abs(fa - fb) == std::abs(ra - rb) && std::abs(fa - fc) == std::abs(ra - rc) &&
               StrictlyBetween(fa, fb, fc);
    return false;
}

void GetCommonNeighbourSquares(int a, int b, TSquareList& list)
{
    list.m_nCount = 0;
    const int fa = SquareFile(a), ra = SquareRank(a), fb = SquareFile(b), rb = SquareRank(b);
    const int df = std::abs(fa - fb), dr = std::abs(ra - rb), mf = (fa + fb) / 2, mr = (ra + rb) / 2;
    const auto add = [&](int f, int r) { list.m_squares[list.m_nCount++] = static_cast<uint8_t>(MakeSquare(f, r)); };
    if (df == 2 && dr == 2) {
        add(mf, mr);
    } else if (df == 2 && dr == 1) {
        add(mf, ra);
        add(mf, rb);
    } else if (df == 1 && dr == 2) {
        add(fa, mr);
        add(fb, mr);
    } else if (df == 2 && dr == 0) {
        if (ra < 7)
            add(mf, ra + 1);
        add(mf, ra);
        if (ra > 0)
            add(mf, ra - 1);
    } else if (df == 0 && dr == 2) {
        if (fa > 0)
            add(fa - 1, mr);
        add(fa, mr);
        if (fa < 7)
            add(fa + 1, mr);
    }
}

bool AreSquaresNearOrBridged(const TChessboard& board, const uint8_t* squares, int count, int s)
{
    for (int i = 0; i < count; ++i) {
        const int d = SquareDistance(squares[i], s);
        if (d <= 1)
            return true;
        if (d != 2 || i == count - 1)
            continue;
        TSquareList common;
        GetCommonNeighbourSquares(squares[i], s, common);
        for (int j = 0; j < common.m_nCount; ++j) {
            const int q = common.m_squares[j];
            if (!IsWhitePiece(board.m_squares[q]) && !IsSquareAttackedByBlack(board, SquareFile(q), SquareRank(q)))
                return true;
        }
    }
    return false;
}

bool TestCommonNeighbourSquares(const TChessboard& board, int a, int b)
{
    TSquareList common;
    GetCommonNeighbourSquares(a, b, common);
    uint8_t attackers[MAX_ATTACKERS * 2];
    for (int j = 0; j < common.m_nCount; ++j) {
        const int q = common.m_squares[j];
        if (board.ListWhitePiecesAttackingSquareExt(SquareFile(q), SquareRank(q), attackers) == 0)
            return false;
    }
    return true;
}

bool HasWhiteBatteryOnKingRay(const TChessboard& board, int df, int dr)
{
    const uint8_t mask = df && dr ? 0x44 : 0x48;
    int n = 0;
    for (int f = board.m_blackKingFile + df, r = board.m_blackKingRank + dr; f >= 0 && f < 8 && r >= 0 && r < 8;
         f += df, r += dr)
        n += (board.m_squares[MakeSquare(f, r)] & mask) == mask ? 1 : 0;
    return n > 1;
}

uint8_t FindFirstWhiteOfficer(const TChessboard& board)
{
    for (int s = 0; s < 64; ++s)
        if (IsWhitePiece(board.m_squares[s]) && board.m_squares[s] >= WHITE_BISHOP)
            return static_cast<uint8_t>(s);
    return 255;
}

uint8_t RemoveMovesNearSquare(TMove* moves, uint8_t count, int from, int s)
{
    const auto near = [&](const TMove& m) { return m.m_from == from && SquareDistance(m.m_to, s) <= 1; };
    return static_cast<uint8_t>(std::remove_if(moves, moves + count, near) - moves);
}
