#include "board/predicates/figures/EscapeDirections.h"

#include "board/movegen/BoardScratch.h"
#include "board/node/Chessboard.h"
#include "board/nodetests/HeuristicQueries.h"
#include "board/predicates/reach/ReachingLists.h"
#include "board/movegen/AttackTests.h"

using board_scratch::PieceValueOf;
using board_scratch::TSquareOverride;

TPieceCode GetCheapestWhiteAttackerOfSquare(const TChessboard& b, int file, int rank)
{
    uint8_t men[64];
    const int n = ListWhitePiecesReachingSquareExt(const_cast<TChessboard&>(b), file, rank, men);
    int best = 99;
    TPieceCode code = 0;
    for (int i = 0; i < n; ++i) {
        if (men[i] >= 64)
            continue;
        const int value = PieceValueOf(b.m_squares[men[i]]);
        if (value < best) {
            best = value;
            code = b.m_squares[men[i]];
        }
    }
    return code;
}

namespace {

// A white man worth taking at once: for the rook its equals and the knight,
// for the queen only a queen.
template <bool kQueen>
bool IsWorthTaking(TPieceCode code)
{
    return kQueen ? code == WHITE_QUEEN : code == WHITE_ROOK || code == WHITE_QUEEN || code == WHITE_KNIGHT;
}

// Black may stand on the square: White does not cover it, or Black defends
// it and White's cheapest taker is worth no less than the man itself.
template <bool kQueen>
bool IsSafeForBlackMan(const TChessboard& b, int f, int r)
{
    if (!IsSquareCoveredByWhite(b, f, r))
        return true;
    if (!IsSquareAttackedByBlackExceptKing(b, f, r))
        return false;
    const TPieceCode cheapest = GetCheapestWhiteAttackerOfSquare(b, f, r);
    return kQueen ? cheapest == WHITE_QUEEN : cheapest == WHITE_ROOK || cheapest == WHITE_QUEEN;
}

// Whether the way through (f, r), the square next to `lifted` in direction
// (df, dr), leads the man somewhere: a white man worth taking, or a safe
// square beyond.  The escape count stops the queen at any lesser white man;
// the safe-move count lets her take one standing on a safe square.
template <bool kQueen, bool kQueenTakesSafeMan>
bool DoesDirectionCount(TChessboard& b, int lifted, int f, int r, int df, int dr)
{
    const TPieceCode onA = b.m_squares[MakeSquare(f, r)];
    if (IsBlackPiece(onA))
        return false;
    if (IsWorthTaking<kQueen>(onA))
        return true;
    if (onA != EMPTY) {
        if (b.CanWhitePawnCaptureOn(f, r))
            return false;
        TSquareOverride liftedMan(b, lifted, EMPTY);
        uint8_t takers[32];
        if (IsSquareCoveredByWhite(b, f, r) && b.ListBlackPiecesAbleToCapture(f, r, takers) == 0)
            return false;
    }
    for (f += df, r += dr; f >= 0 && f < 8 && r >= 0 && r < 8; f += df, r += dr) {
        const TPieceCode code = b.m_squares[MakeSquare(f, r)];
        if (IsBlackPiece(code))
            return false;
        if (IsWorthTaking<kQueen>(code))
            return true;
        if (kQueen && !kQueenTakesSafeMan && code != EMPTY)
            return false;
        TSquareOverride liftedMan(b, lifted, EMPTY);
        if (IsSafeForBlackMan<kQueen>(b, f, r))
            return true;
        if (code != EMPTY)
            return false;
    }
    return false;
}

// Calls `counts(df, dr, f, r)` for the rook's (queen's) directions from s
// whose next square is on the board; returns how many said yes.
template <bool kQueen, class F>
uint8_t CountDirections(int s, F&& counts)
{
    int count = 0;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            if ((df == 0 && dr == 0) || (!kQueen && df != 0 && dr != 0))
                continue;
            const int f = SquareFile(s) + df, r = SquareRank(s) + dr;
            if (f >= 0 && f < 8 && r >= 0 && r < 8)
                count += counts(df, dr, f, r);
        }
    return static_cast<uint8_t>(count);
}

template <bool kQueen>
uint8_t CountEscapeDirections(TChessboard& b, int s, uint16_t excluded)
{
    const int ex = static_cast<int8_t>(excluded & 0xFF), ey = static_cast<int8_t>(excluded >> 8);
    return CountDirections<kQueen>(s, [&](int df, int dr, int f, int r) {
        if ((df == ex && dr == ey) || (kQueen && df == -ex && dr == -ey))
            return false;
        return DoesDirectionCount<kQueen, false>(b, s, f, r, df, dr);
    });
}

uint16_t PackDirection(int df, int dr)
{
    return static_cast<uint16_t>(static_cast<uint8_t>(df) | static_cast<uint8_t>(dr) << 8);
}

template <bool kQueen>
uint8_t CountSafeMoves(TChessboard& b, int s)
{
    TSquareOverride liftedMan(b, s, EMPTY);
    return CountDirections<kQueen>(s, [&](int df, int dr, int f, int r) {
        // A safe first square counts when the man can go on from there.
        const int n = MakeSquare(f, r);
        if (!IsBlackPiece(b.m_squares[n]) && IsSafeForBlackMan<kQueen>(b, f, r) &&
            (kQueen ? CountBlackQueenEscapeDirections(b, n, PackDirection(-df, -dr))
                    : CountBlackRookEscapeDirections(b, n, PackDirection(-df, -dr))) != 0)
            return true;
        return DoesDirectionCount<kQueen, true>(b, s, f, r, df, dr);
    });
}

} // namespace

uint8_t CountBlackRookEscapeDirections(TChessboard& b, int square, uint16_t excluded)
{
    return CountEscapeDirections<false>(b, square, excluded);
}

uint8_t CountBlackQueenEscapeDirections(TChessboard& b, int square, uint16_t excluded)
{
    return CountEscapeDirections<true>(b, square, excluded);
}

uint8_t CountBlackRookSafeMoves(TChessboard& b, int square)
{
    return CountSafeMoves<false>(b, square);
}

uint8_t CountBlackQueenSafeMoves(TChessboard& b, int square)
{
    return CountSafeMoves<true>(b, square);
}
