#include "board/node/QueenCheckTable.h"

#include "board/node/PieceCodes.h"

namespace {

constexpr int Abs(int v)
{
    return v < 0 ? -v : v;
}

constexpr bool SharesLine(int a, int b)
{
    int df = (b & 7) - (a & 7);
    int dr = (b >> 3) - (a >> 3);
    return df == 0 || dr == 0 || Abs(df) == Abs(dr);
}

// The lists are collected in a work buffer of 64 KiB and then copied into an
// array of the exact size.
struct TQueenCheckWork {
    std::array<uint16_t, 4096> m_index {};
    std::array<uint8_t, 65536> m_squares {};
    size_t m_nSize = 0;
};

constexpr TQueenCheckWork BuildQueenCheckTable()
{
    constexpr int Directions[8][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 1}, {1, -1}, {1, 0}, {1, 1}};
    TQueenCheckWork work;
    for (int p = 0; p < 64; ++p) {
        for (int k = 0; k < 64; ++k) {
            int df = (k & 7) - (p & 7);
            int dr = (k >> 3) - (p >> 3);
            if (Abs(df) <= 1 && Abs(dr) <= 1) {
                work.m_index[k * 64 + p] = QUEEN_CHECK_NO_LIST;
                continue;
            }
            size_t countOffset = work.m_nSize++;
            bool bLine = SharesLine(p, k);
            int sx = Sign(df), sy = Sign(dr);
            uint8_t count = 0;
            for (const auto& d : Directions) {
                // Along the line to the king the piece checks nowhere new, and
                // away from it neither.
                if (bLine && ((d[0] == sx && d[1] == sy) || (d[0] == -sx && d[1] == -sy)))
                    continue;
                bool bFirst = true;
                for (int f = (p & 7) + d[0], r = (p >> 3) + d[1]; f >= 0 && f < 8 && r >= 0 && r < 8;
                     f += d[0], r += d[1]) {
                    int x = f + 8 * r;
                    if (!SharesLine(x, k))
                        continue;
                    work.m_squares[work.m_nSize++] =
                        static_cast<uint8_t>(x | (bFirst ? QUEEN_CHECK_FIRST_IN_DIRECTION : 0));
                    bFirst = false;
                    ++count;
                }
            }
            work.m_squares[countOffset] = count;
            work.m_index[k * 64 + p] = static_cast<uint16_t>(countOffset | (bLine ? QUEEN_CHECK_SHARES_LINE : 0));
        }
    }
    return work;
}

constexpr TQueenCheckWork QueenCheckWork = BuildQueenCheckTable();
static_assert(QueenCheckWork.m_nSize == QUEEN_CHECK_SQUARES_SIZE);

constexpr std::array<uint8_t, QUEEN_CHECK_SQUARES_SIZE> CopyQueenCheckSquares()
{
    std::array<uint8_t, QUEEN_CHECK_SQUARES_SIZE> squares {};
    for (size_t i = 0; i < squares.size(); ++i)
        squares[i] = QueenCheckWork.m_squares[i];
    return squares;
}

} // namespace

constinit const std::array<uint16_t, 4096> QueenCheckIndex = QueenCheckWork.m_index;
constinit const std::array<uint8_t, QUEEN_CHECK_SQUARES_SIZE> QueenCheckSquares = CopyQueenCheckSquares();
