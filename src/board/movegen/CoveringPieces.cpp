#include "board/movegen/CoveringPieces.h"

#include "board/movegen/BoardScratch.h"
#include "board/movegen/AttackerScan.h"
#include "board/node/SquareList.h"

using namespace geometry;
using attacker_scan::IsPinnedFor;
using attacker_scan::Scan;
using attacker_scan::TPinned;

// The covering finders share the attacker walk: own king first, pawns (lower
// file first), knights, diagonals, lines.  A black man pinned off the
// target's line is reported with ATTACKER_PINNED; a white one is passed over.

bool TChessboard::FindBlackPieceCoveringSquare(int file, int rank, uint8_t* out) const
{
    return Scan<false, true, TPinned::Flag, false, true>(*this, file, rank, out) != 0;
}

uint8_t TChessboard::CollectBlackPiecesCoveringSquare(int file, int rank, uint8_t* out) const
{
    return static_cast<uint8_t>(Scan<false, true, TPinned::Flag, false, false>(*this, file, rank, out));
}

uint8_t TChessboard::CollectBlackPiecesCoveringSquareExceptKing(int file, int rank, uint8_t* out) const
{
    return static_cast<uint8_t>(Scan<false, false, TPinned::Flag, false, false>(*this, file, rank, out));
}

bool TChessboard::FindWhitePieceCoveringSquare(int file, int rank, uint8_t* out) const
{
    return Scan<true, true, TPinned::Skip, false, true>(*this, file, rank, out) != 0;
}

namespace {

// A black man of exactly this code takes on the target without leaving a pin.
bool CanBlackManTakeOn(const TChessboard& b, TPieceCode code, int file, int rank)
{
    const int t = file + 8 * rank;
    auto free = [&](int s) { return !IsPinnedFor<false>(b, s, t); };
    if (code == BLACK_KNIGHT) {
        const TKnightJumps& j = g_KnightJumps[t];
        for (int i = 0; i < j.m_nJumps; ++i) {
            const int s = t + j.m_offsets[i];
            if (b.m_squares[s] == code && free(s))
                return true;
        }
        return false;
    }
    const int first = code == BLACK_BISHOP ? DIR_FIRST_DIAGONAL : 0;
    const int last = code == BLACK_ROOK ? DIR_FIRST_DIAGONAL : DIR_COUNT;
    for (int d = first; d < last; ++d) {
        const int s = FirstPieceOnRay(b.m_squares, t, d);
        if (s >= 0 && b.m_squares[s] == code && free(s))
            return true;
    }
    return false;
}

} // namespace

bool TChessboard::CanBlackKnightCaptureOn(int file, int rank) const
{
    return m_nBlackKnights && CanBlackManTakeOn(*this, BLACK_KNIGHT, file, rank);
}

bool TChessboard::CanBlackBishopCaptureOn(int file, int rank) const
{
    return m_nBlackBishops && CanBlackManTakeOn(*this, BLACK_BISHOP, file, rank);
}

bool TChessboard::CanBlackRookCaptureOn(int file, int rank) const
{
    return m_nBlackRooks && CanBlackManTakeOn(*this, BLACK_ROOK, file, rank);
}

bool TChessboard::CanBlackQueenCaptureOn(int file, int rank) const
{
    return m_nBlackQueens && CanBlackManTakeOn(*this, BLACK_QUEEN, file, rank);
}

namespace {

template <bool kWhite>
void CollectAttackedSquares(const TChessboard& b, int s, TSquareList& list)
{
    const TPieceCode code = b.m_squares[s];
    const int f = s & 7, r = s >> 3;
    // A queen attacks up to 27 squares, more than the list holds: the list
    // stops full and its count is never overwritten.
    auto add = [&](int t) {
        if (list.m_nCount < TSquareList::CAPACITY && !list.Holds(static_cast<uint8_t>(t)))
            list.m_squares[list.m_nCount++] = static_cast<uint8_t>(t);
    };
    auto pinnedToward = [&](int t) { return IsPinnedFor<kWhite>(b, s, t); };
    auto walk = [&](int d) {
        for (int t = s, k = g_RayLength[s][d]; k > 0; --k) {
            t += kDirStep[d];
            add(t);
            if (b.m_squares[t])
                return;
        }
    };
    const int kind = code & KIND_MASK;
    if (kind == KIND_KING) {
        for (int df = -1; df <= 1; ++df)
            for (int dr = -1; dr <= 1; ++dr)
                if ((df || dr) && f + df >= 0 && f + df < 8 && r + dr >= 0 && r + dr < 8)
                    add(s + df + 8 * dr);
        return;
    }
    if (kind == KIND_KNIGHT) {
        const TKnightJumps& j = g_KnightJumps[s];
        if (pinnedToward(s + j.m_offsets[0]))
            return;
        for (int i = 0; i < j.m_nJumps; ++i)
            add(s + j.m_offsets[i]);
        return;
    }
    if (kind == KIND_PAWN) {
        const int dr = kWhite ? 1 : -1;
        if (r + dr < 0 || r + dr > 7)
            return;
        for (int df : {-1, 1})
            if (f + df >= 0 && f + df < 8 && !pinnedToward(s + df + 8 * dr))
                add(s + df + 8 * dr);
        return;
    }
    if (kind & KIND_ROOK) {
        // Each axis is asked once, with a neighbour on it as the target.
        if (!pinnedToward(f > 0 ? s - 1 : s + 1)) {
            walk(DIR_LEFT);
            walk(DIR_RIGHT);
        }
        if (!pinnedToward(r > 0 ? s - 8 : s + 8)) {
            walk(DIR_DOWN);
            walk(DIR_UP);
        }
    }
    if (kind & KIND_BISHOP) {
        for (int d : {DIR_DOWN_LEFT, DIR_UP_LEFT, DIR_DOWN_RIGHT, DIR_UP_RIGHT})
            if (g_RayLength[s][d] && !pinnedToward(s + kDirStep[d]))
                walk(d);
    }
}

} // namespace

void TChessboard::CollectSquaresAttackedByPiece(int square, TSquareList& list) const
{
    list.m_nCount = 0;
    const TPieceCode code = m_squares[square];
    if (code & COLOR_WHITE)
        CollectAttackedSquares<true>(*this, square, list);
    else if (code & COLOR_BLACK)
        CollectAttackedSquares<false>(*this, square, list);
}

bool DoesLinePieceAimAtBlackKingThroughOne(const TChessboard& node, int square)
{
    const int k = node.BlackKingSquare();
    const int d = g_Direction[square][k];
    if (d == DIR_NONE)
        return false;
    const TPieceCode need = static_cast<TPieceCode>(COLOR_WHITE | SliderBit(d));
    if ((node.m_squares[square] & need) != need)
        return false;
    const TPieceCode blocker = static_cast<TPieceCode>(COLOR_BLACK | SliderBit(d));
    int met = 0;
    for (int s = square + kDirStep[d]; s != k; s += kDirStep[d]) {
        const TPieceCode c = node.m_squares[s];
        if (!c)
            continue;
        // A black man that moves along the line takes the piece: no threat.
        if (++met > 1 || (c & blocker) == blocker)
            return false;
    }
    return met == 1;
}
