#include "board/nodetests/BlackImmobility.h"

#include "board/nodetests/SmallPositionPredicates.h"

#include <cstring>

#include "board/movegen/BoardScratch.h"
#include "board/node/Chessboard.h"
#include "board/node/SquareList.h"

namespace {

// A neighbour square on the board holds a black man other than the king.
bool HoldsBlackMan(const TChessboard& b, int file, int rank)
{
    const TPieceCode code = b.m_squares[file + 8 * rank];
    return (code & COLOR_BLACK) && code != BLACK_KING;
}

// Every listed step from the man's square that stays on the board meets a
// black man other than the king.
template <size_t N>
bool AreStepsBlocked(const TChessboard& b, int square, const int (&steps)[N][2])
{
    const int file = square & 7, rank = square >> 3;
    for (const auto& step : steps) {
        const int f = file + step[0], r = rank + step[1];
        if (f >= 0 && f < 8 && r >= 0 && r < 8 && !HoldsBlackMan(b, f, r))
            return false;
    }
    return true;
}

constexpr int kDiagonal[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
constexpr int kOrthogonal[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
constexpr int kAround[8][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}};
constexpr int kKnight[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};

bool IsPieceBoxedIn(const TChessboard& b, int square)
{
    switch (b.m_squares[square]) {
    case BLACK_BISHOP: return AreStepsBlocked(b, square, kDiagonal);
    case BLACK_ROOK: return AreStepsBlocked(b, square, kOrthogonal);
    case BLACK_QUEEN: return AreStepsBlocked(b, square, kAround);
    case BLACK_KNIGHT: return AreStepsBlocked(b, square, kKnight);
    default: return true;
    }
}

bool HoldsWhiteMan(const TChessboard& b, int file, int rank)
{
    return file >= 0 && file < 8 && (b.m_squares[file + 8 * rank] & COLOR_WHITE);
}

template <class PawnTest>
bool AreAllBlackMenImmobile(const TChessboard& b, PawnTest&& isPawnStuck)
{
    for (int s = 0; s < 64; ++s) {
        const TPieceCode code = b.m_squares[s];
        if (!(code & COLOR_BLACK) || code == BLACK_KING)
            continue;
        if (code == BLACK_PAWN ? !isPawnStuck(s) : !IsPieceBoxedIn(b, s))
            return false;
    }
    return true;
}

} // namespace

bool IsBlackPawnPathBlocked(const TChessboard& node, int file, int rank)
{
    if (rank == 0)
        return false;
    const auto isWhiteMan = [&](int f, int r) {
        const TPieceCode code = node.m_squares[f + 8 * r];
        return IsWhitePiece(code) && code != WHITE_KING;
    };
    for (int r = rank - 1; r >= 0; --r) {
        // A white man the pawn could take on its way opens a way on unless
        // that way is blocked too.
        if (file > 0 && isWhiteMan(file - 1, r) && !IsBlackPawnPathBlocked(node, file - 1, r))
            return false;
        if (file < 7 && isWhiteMan(file + 1, r) && !IsBlackPawnPathBlocked(node, file + 1, r))
            return false;
        const TPieceCode on = node.m_squares[file + 8 * r];
        if ((IsBlackPiece(on) && on != BLACK_KING) || on == WHITE_KING)
            return true;
    }
    return false;
}

bool AreBlackPiecesImmobile(const TChessboard& node, TSquareList&)
{
    return AreAllBlackMenImmobile(node, [&](int s) {
        const int file = s & 7, rank = s >> 3;
        if (rank == 0)
            return true;
        const TPieceCode ahead = node.m_squares[s - 8];
        return ahead != EMPTY && ahead != BLACK_KING && !HoldsWhiteMan(node, file - 1, rank - 1) &&
               !HoldsWhiteMan(node, file + 1, rank - 1);
    });
}

bool AreBlackPiecesImmobileWithCaptureTest(const TChessboard& node, TSquareList&)
{
    return AreAllBlackMenImmobile(node, [&](int s) { return IsBlackPawnPathBlocked(node, s & 7, s >> 3); });
}

namespace {

// `tests`: bit 0 asks the plain immobility test, bit 1 the one that lets the
// officers capture; the queen is lifted and White's men are tested once for
// both.
bool IsBlackBlockedWithoutQueenBy(TChessboard& node, unsigned tests)
{
    const int blackOfficers = node.m_nBlackKnights + node.m_nBlackBishops + node.m_nBlackRooks + node.m_nBlackQueens;
    if (node.m_shPliesLeft < 8 || blackOfficers < 2 || node.m_nWhiteQueens != 1)
        return false;
    const void* pQueen = std::memchr(node.m_squares, WHITE_QUEEN, 64);
    if (!pQueen)
        return false;
    board_scratch::TLiftedMan lifted(node, static_cast<int>(static_cast<const TPieceCode*>(pQueen) - node.m_squares));
    // The white men's test first: it fails at the first free man, where the
    // immobility tests walk every black man.
    if (!AreWhitePiecesBlockedByBlackPawns(node))
        return false;
    TSquareList scratch;
    return ((tests & 1) && AreBlackPiecesImmobile(node, scratch)) || ((tests & 2) && AreBlackPiecesImmobileWithCaptureTest(node, scratch));
}

} // namespace

// Lifting White's only queen leaves Black's officers immobile (selector 1:
// by the test that lets them capture) and White's men blocked by the black
// pawns, with eight plies or more to go and two black officers or more.
bool IsBlackBlockedWithoutQueen(TChessboard& node, uint8_t selector)
{
    return IsBlackBlockedWithoutQueenBy(node, selector ? 2u : 1u);
}

bool IsBlackBlockedWithoutQueenByEitherTest(TChessboard& node)
{
    return IsBlackBlockedWithoutQueenBy(node, 3u);
}
