// White men bearing on the black king's zone and the black king's freedom.

#include "board/predicates/scans/KingZoneBearing.h"

#include <algorithm>
#include <cstdlib>

#include "board/node/BoardGeometry.h"
#include "board/movegen/BoardScratch.h"
#include "board/node/Chessboard.h"
#include "board/node/SquareList.h"
#include "board/predicates/scans/KingZoneCounts.h"
#include "board/nodetests/FlightSquares.h"
#include "board/movegen/AttackTests.h"

namespace {

// Walking from (f, r) by (sf, sr), a square meeting `near` comes before any man.
template <class Near>
bool Reaches(const TChessboard& b, int f, int r, int sf, int sr, Near&& near)
{
    for (f += sf, r += sr; OnBoard(f, r); f += sf, r += sr) {
        if (near(f, r))
            return true;
        if (b.m_squares[f + 8 * r])
            return false;
    }
    return false;
}

bool BishopBears(const TChessboard& b, int f, int r, int kf, int kr)
{
    const int df = std::abs(f - kf), dr = std::abs(r - kr);
    if (std::max(df, dr) <= 2)
        return true;
    if (std::abs(df - dr) > 2)
        return false;
    return Reaches(b, f, r, Sign(kf - f), Sign(kr - r), [&](int x, int y) { return std::max(std::abs(x - kf), std::abs(y - kr)) <= 1; });
}

// The squares strictly between the man and the end square of its line are empty.
bool ClearTo(const TChessboard& b, int f, int r, int tf, int tr)
{
    const int sf = Sign(tf - f), sr = Sign(tr - r);
    for (int x = f + sf, y = r + sr; x != tf || y != tr; x += sf, y += sr)
        if (b.m_squares[x + 8 * y])
            return false;
    return true;
}

// b lies on a rank, file or diagonal through a (a itself included).
bool OnLineWith(int a, int b)
{
    const int df = std::abs((a & 7) - (b & 7)), dr = std::abs((a >> 3) - (b >> 3));
    return df == 0 || dr == 0 || df == dr;
}

// The black knight on k has a step from which it checks the white king.
bool HasKnightCheck(const TChessboard& b, int k)
{
    TMove checks[8];
    return ListBlackKnightChecks(b, k & 7, k >> 3, checks) != 0;
}

} // namespace

bool DoesWhitePieceBearOnBlackKingZone(const TChessboard& b, int square)
{
    if (square < 0 || square > 63)
        return false;
    const int f = square & 7, r = square >> 3, kf = b.m_blackKingFile, kr = b.m_blackKingRank;
    const int df = std::abs(f - kf), dr = std::abs(r - kr);
    switch (b.m_squares[square] & KIND_MASK) {
    case KIND_BISHOP: return BishopBears(b, f, r, kf, kr);
    case KIND_ROOK:
        if (std::max(df, dr) <= 1)
            return true;
        if (df <= 1)
            return Reaches(b, f, r, 0, Sign(kr - r), [&](int, int y) { return std::abs(y - kr) <= 1; });
        if (dr <= 1)
            return Reaches(b, f, r, Sign(kf - f), 0, [&](int x, int) { return std::abs(x - kf) <= 1; });
        return false;
    case KIND_QUEEN:
        if (std::max(df, dr) <= 2)
            return true;
        if (df <= 1 && ClearTo(b, f, r, f, kr + Sign(r - kr)))
            return true;
        if (dr <= 1 && ClearTo(b, f, r, kf + Sign(f - kf), r))
            return true;
        return BishopBears(b, f, r, kf, kr);
    case KIND_KNIGHT: return std::max(df, dr) <= 3 && df + dr <= 5;
    default: return false;
    }
}

uint8_t CountWhiteQueensNearBlackKing(const TChessboard& b)
{
    if (b.m_bWhitePieceSquaresValid)
        return b.m_nWhiteQueens && DoesWhitePieceBearOnBlackKingZone(b, b.m_whiteQueenSquare) ? 1 : 0;
    uint8_t n = 0;
    for (int s = 0; s < 64; ++s)
        n += b.m_squares[s] == WHITE_QUEEN && DoesWhitePieceBearOnBlackKingZone(b, s);
    return n;
}

uint8_t CountWhiteMajorPiecesNearBlackKing(const TChessboard& b)
{
    uint8_t n = 0;
    for (int s = 0; s < 64; ++s)
        n += (b.m_squares[s] == WHITE_QUEEN || b.m_squares[s] == WHITE_ROOK) && DoesWhitePieceBearOnBlackKingZone(b, s);
    return n;
}

uint8_t CountWhiteMinorPiecesNearBlackKing(const TChessboard& b)
{
    uint8_t n = 0;
    for (int s = 0; s < 64; ++s)
        n += (b.m_squares[s] == WHITE_BISHOP || b.m_squares[s] == WHITE_KNIGHT) && DoesWhitePieceBearOnBlackKingZone(b, s);
    return n;
}

bool IsBlackKingConfinedInQueenEnding(TChessboard& b)
{
    const int minors = b.m_nWhiteBishops + b.m_nWhiteKnights + b.m_nWhiteRooks;
    const bool bQueenEnding = b.m_nWhiteQueens == 1 && b.m_nWhitePawns == 0 && minors <= b.m_nBlackRooks + b.m_nBlackQueens - 1;
    const bool bPawnEnding = b.m_nWhitePawns == 1 && b.m_nWhiteQueens + minors == 0;
    if (!bQueenEnding && !bPawnEnding)
        return true;
    if (b.m_nBlackQueens == 0 || b.m_nBlackPawns == 0)
        return true;
    const int flights = CountBlackKingFlightSquaresAround(b, b.m_blackKingFile, b.m_blackKingRank);
    const bool bInCheck = b.m_whiteKingChecker != NO_CHECK;
    if (flights >= 3)
        return false;
    if (flights == 2)
        return SquareDistance(b.WhiteKingSquare(), b.BlackKingSquare()) <= 3 && !bInCheck;
    if (flights == 1)
        return !bInCheck;
    return true;
}

bool CanBlackKingReachSafeSquareInMoves(TChessboard& b, int n, int file, int rank)
{
    if (n < 1)
        return false;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            const int f = file + df, r = rank + dr;
            if ((!df && !dr) || !OnBoard(f, r) || IsSquareAttackedByWhite(b, f, r))
                continue;
            if (n != 1 ? CanBlackKingReachSafeSquareInMoves(b, n - 1, f, r) : CountBlackKingFlightSquaresAround(b, f, r) > 3)
                return true;
        }
    return false;
}

bool HasKingOrPawnNearFileBelowRank(const TChessboard& b, int file, int n)
{
    for (int f = std::max(0, file - 1); f <= std::min(7, file + 1); ++f)
        for (int r = 0; r < std::min(n, 8); ++r) {
            const TPieceCode c = b.m_squares[f + 8 * r];
            if (c == WHITE_KING || c == WHITE_PAWN || c == BLACK_PAWN)
                return true;
        }
    return false;
}

uint8_t CountSquaresNearBlackKing(const TChessboard& b, const TSquareList& list)
{
    uint8_t n = 0;
    for (int i = 0; i < list.m_nCount && i < TSquareList::CAPACITY; ++i) {
        const int s = static_cast<int8_t>(list.m_squares[i]);
        n += s >= 8 && s <= 16 && SquareDistance(s - 8, b.BlackKingSquare()) <= 2;
    }
    return n;
}

bool HasUnattackedSquareNextToWhiteKing(TChessboard& b)
{
    const int kf = b.m_whiteKingFile, kr = b.m_whiteKingRank;
    for (int dr = -1; dr <= 1; ++dr)
        for (int df = -1; df <= 1; ++df) {
            const int f = kf + df, r = kr + dr;
            if ((df || dr) && OnBoard(f, r) && !IsWhitePiece(b.m_squares[f + 8 * r]) &&
                !b.IsSquareAttackedByBlackWithout(f, r, b.WhiteKingSquare()))
                return true;
        }
    return false;
}

bool CanBlackKnightReachWhiteKing(const TChessboard& b, int square)
{
    if (square < 0 || square > 63 || (b.m_squares[square] & KIND_MASK) == KIND_KNIGHT)
        return false;
    const int king = b.WhiteKingSquare();
    const int d = std::abs((square & 7) - (king & 7)) + std::abs((square >> 3) - (king >> 3));
    if (d % 2 != 0 || d > 6)
        return false;
    for (int k = 0; k < 64; ++k)
        if (b.m_squares[k] == BLACK_KNIGHT && geometry::IsKnightJump(k, square) && HasKnightCheck(b, k) &&
            !IsSquareAttackedByWhite(b, k & 7, k >> 3))
            return true;
    return false;
}

bool CanPawnBeBlockedNearWhiteKing(TChessboard& b, int square)
{
    if (b.m_whiteKingChecker == NO_CHECK || square < 0 || square > 15)
        return false;
    const int file = square & 7;
    int c;
    if (!IsWhitePiece(b.m_squares[file]))
        c = file;
    else if (file > 0 && IsWhitePiece(b.m_squares[file - 1]))
        c = file - 1;
    else if (file < 7 && IsWhitePiece(b.m_squares[file + 1]))
        c = file + 1;
    else
        return false;
    const int king = b.WhiteKingSquare();
    if (OnLineWith(king, c))
        return false;
    // The king would simply take the man on the square.
    if (SquareDistance(king, square) == 1 && !IsSquareAttackedByBlack(b, square & 7, square >> 3))
        return false;
    const int to = b.m_lastMove.m_to;
    if (to > 63 || !OnLineWith(c, to))
        return false;
    if (SquareDistance(to, c) <= 1) {
        board_scratch::TLiftedMan emptied(b, square);
        if (!IsSquareAttackedByBlack(b, c & 7, c >> 3))
            return false;
    }
    if (SquareDistance(king, c) > 2)
        return true;
    for (int s = 0; s < 64; ++s)
        if (SquareDistance(s, king) == 1 && SquareDistance(s, c) == 1 && !IsSquareAttackedByBlack(b, s & 7, s >> 3))
            return false;
    return true;
}
