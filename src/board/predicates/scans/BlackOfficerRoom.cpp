#include "board/predicates/scans/BlackOfficerRoom.h"

#include "board/movegen/AttackerScan.h"
#include "board/node/Chessboard.h"
#include "board/predicates/reach/BlackPieceSteps.h"

namespace {

struct TStep {
    int df, dr;
};
constexpr TStep kOrthogonal[] = {{-1, 0}, {0, -1}, {0, 1}, {1, 0}};
constexpr TStep kDiagonal[] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
constexpr TStep kAll[] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 1}, {1, -1}, {1, 0}, {1, 1}};
constexpr TStep kKnight[] = {{-1, -2}, {1, -2}, {-2, -1}, {2, -1}, {-2, 1}, {2, 1}, {-1, 2}, {1, 2}};

// The man on `from` may step to (f, r): the square is on the board, holds no
// black man, and the step does not leave a pin against the black king.
bool MayStep(const TChessboard& b, int from, int f, int r)
{
    return OnBoard(f, r) && !(b.m_squares[f + 8 * r] & COLOR_BLACK) && !attacker_scan::IsPinnedFor<false>(b, from, f + 8 * r);
}

// Around the man on (file, rank) in every direction but `skip`, then around
// the first step (sf, sr) in every direction but the one back: an open square
// the man may go to.  Whether the first step itself is empty is not asked.
template <size_t N>
bool RoomBeyond(const TChessboard& b, const TStep (&steps)[N], int file, int rank, int sf, int sr)
{
    const int from = file + 8 * rank;
    const int df = sf - file, dr = sr - rank;
    for (const TStep& d : steps)
        if (!(d.df == df && d.dr == dr) && MayStep(b, from, file + d.df, rank + d.dr))
            return true;
    for (const TStep& d : steps)
        if (!(d.df == -df && d.dr == -dr) && MayStep(b, from, sf + d.df, sr + d.dr))
            return true;
    return false;
}

// Each open first step in turn; the second step decides.
template <size_t N>
bool Room(const TChessboard& b, const TStep (&steps)[N], int file, int rank,
          bool (*beyond)(const TChessboard&, int, int, int, int))
{
    const int from = file + 8 * rank;
    for (const TStep& d : steps)
        if (MayStep(b, from, file + d.df, rank + d.dr) && beyond(b, file, rank, file + d.df, rank + d.dr))
            return true;
    return false;
}

} // namespace

bool HasBlackRookRoomBeyond(const TChessboard& node, int file, int rank, int stepFile, int stepRank)
{
    return RoomBeyond(node, kOrthogonal, file, rank, stepFile, stepRank);
}

bool HasBlackBishopRoomBeyond(const TChessboard& node, int file, int rank, int stepFile, int stepRank)
{
    return RoomBeyond(node, kDiagonal, file, rank, stepFile, stepRank);
}

bool HasBlackRookRoom(const TChessboard& node, int file, int rank)
{
    return Room(node, kOrthogonal, file, rank, HasBlackRookRoomBeyond);
}

bool HasBlackBishopRoom(const TChessboard& node, int file, int rank)
{
    return Room(node, kDiagonal, file, rank, HasBlackBishopRoomBeyond);
}

// The first open neighbour decides: the queen's second step, checked around
// the queen too, already covers every other neighbour.
bool HasBlackQueenRoom(const TChessboard& node, int file, int rank)
{
    const int from = file + 8 * rank;
    for (const TStep& d : kAll)
        if (MayStep(node, from, file + d.df, rank + d.dr))
            return HasSecondBlackStep(node, file, rank, file + d.df, rank + d.dr);
    return false;
}

bool HasBlackKnightFreeJump(const TChessboard& node, int file, int rank)
{
    const int from = file + 8 * rank;
    for (const TStep& d : kKnight)
        if (MayStep(node, from, file + d.df, rank + d.dr))
            return true;
    return false;
}

bool HasBlackOfficerRoom(const TChessboard& node, int file, int rank)
{
    if (file < 0 || file > 7 || rank < 0 || rank > 7)
        return false;
    switch (node.m_squares[file + 8 * rank]) {
    case BLACK_BISHOP: return HasBlackBishopRoom(node, file, rank);
    case BLACK_ROOK: return HasBlackRookRoom(node, file, rank);
    case BLACK_QUEEN: return HasBlackQueenRoom(node, file, rank);
    case BLACK_KNIGHT: return HasBlackKnightFreeJump(node, file, rank);
    default: return false;
    }
}
