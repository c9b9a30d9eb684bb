#include "board/predicates/scans/KingSurroundCounts.h"

#include <bit>
#include <cstdint>

#include "board/movegen/BoardScratch.h"
#include "board/node/BoardGeometry.h"
#include "board/node/Chessboard.h"
#include "board/predicates/scans/BlackPawnMoves.h"
#include "board/movegen/AttackTests.h"
#include "board/movegen/KingNeighbours.h"

namespace {

// Calls visit(s) for each square within distance k of the black king (the
// king's own square included).  The box of one is the king's step set and
// its own square, already clipped to the board; the search asks it of many
// nodes.
template <class F>
void ForBox(const TChessboard& b, int k, F&& visit)
{
    const int kf = b.m_blackKingFile, kr = b.m_blackKingRank;
    if (k == 1 && kf >= 0 && kf < 8 && kr >= 0 && kr < 8) {
        const int king = b.BlackKingSquare();
        for (uint64_t box = king_neighbours::kKingStepSets[king] | uint64_t{1} << king; box; box &= box - 1)
            visit(std::countr_zero(box));
        return;
    }
    geometry::AnySquareInBox(kf - k, kf + k, kr - k, kr + k, [&](int s) {
        visit(s);
        return false;
    });
}

template <class P>
int CountInBox(const TChessboard& b, int k, P&& counts)
{
    int n = 0;
    ForBox(b, k, [&](int s) { n += counts(b.m_squares[s]) ? 1 : 0; });
    return n;
}

bool IsBlackMan(TPieceCode code) { return (code & COLOR_BLACK) && code != BLACK_KING && (code & KIND_MASK); }

} // namespace

int CountBlackOfficersNextToKing(const TChessboard& node)
{
    return CountInBox(node, 1, [](TPieceCode c) { return IsBlackOfficer(c); });
}

int CountBlackPiecesNextToKing(const TChessboard& node)
{
    return CountInBox(node, 1, [](TPieceCode c) { return IsBlackMan(c); });
}

bool AreBlackOfficersImmobile(const TChessboard& node)
{
    static constexpr int kKnight[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
    static constexpr int kStep[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
    for (int s = 0; s < 64; ++s) {
        const TPieceCode code = node.m_squares[s];
        if (!IsBlackOfficer(code))
            continue;
        const int kind = code & KIND_MASK;
        const bool bKnight = kind == KIND_KNIGHT;
        const int first = kind == KIND_BISHOP ? 4 : 0;
        const int last = kind == KIND_ROOK ? 4 : 8;
        for (int i = bKnight ? 0 : first; i < (bKnight ? 8 : last); ++i) {
            const int f = (s & 7) + (bKnight ? kKnight[i][0] : kStep[i][0]);
            const int r = (s >> 3) + (bKnight ? kKnight[i][1] : kStep[i][1]);
            if (!OnBoard(f, r))
                continue;
            // The king's own square counts as free: it may step aside.
            if (!IsBlackMan(node.m_squares[f + 8 * r]))
                return false;
        }
    }
    return true;
}

bool IsBlackQueenWithoutSafeLineSquare(TChessboard& node, int q)
{
    static constexpr int kStep[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
    for (const auto& d : kStep) {
        for (int f = (q & 7) + d[0], r = (q >> 3) + d[1]; f >= 0 && f < 8 && r >= 0 && r < 8; f += d[0], r += d[1]) {
            const TPieceCode code = node.m_squares[f + 8 * r];
            if (code & COLOR_BLACK)
                break;
            if (!node.CanWhitePawnCaptureOn(f, r)) {
                if (!IsSquareAttackedByWhite(node, f, r))
                    return false;
                board_scratch::TSquareOverride lifted(node, q, EMPTY);
                if (IsSquareAttackedByBlack(node, f, r))
                    return false;
            }
            if (code & COLOR_WHITE)
                break;
        }
    }
    return true;
}
