// Promotion shortcuts: a pawn one or two steps from promotion that no king
// catches and no man meets decides the game, for either side.

#include "board/predicates/scans/PawnRaceTests.h"

#include <cstdlib>

#include "board/movegen/BoardScratch.h"
#include "board/node/BoardSolveFields.h"
#include "board/node/Chessboard.h"
#include "board/node/NodeStack.h"
#include "board/movegen/AttackTests.h"

namespace {

int Distance(int a, int b) { return SquareDistance(a, b); }

bool HasOfficers(uint8_t q, uint8_t r, uint8_t b, uint8_t n) { return q + r + b + n != 0; }

} // namespace

bool IsWhitePawnStepSafe(TChessboard& b)
{
    const int bk = b.BlackKingSquare();
    for (int s = 48; s < 56; ++s) {
        if (b.m_squares[s] != WHITE_PAWN)
            continue;
        const int f = s & 7;
        auto safe = [&](int t) {
            if (Distance(t, bk) <= 1)
                return false;
            board_scratch::TLiftedMan lifted(b, s);
            return !IsSquareAttackedByBlackExceptKing(b, t & 7, t >> 3);
        };
        if (b.m_squares[s + 8] == EMPTY && safe(s + 8))
            return true;
        if (f > 0 && IsBlackPiece(b.m_squares[s + 7]) && safe(s + 7))
            return true;
        if (f < 7 && IsBlackPiece(b.m_squares[s + 9]) && safe(s + 9))
            return true;
    }
    return false;
}

bool IsPromotingWhitePawnUnstoppable(const TChessboard& b, int s)
{
    if (s < 0 || s > 63)
        return false;
    const int f = s & 7, r = s >> 3;
    if (Distance(s, b.BlackKingSquare()) <= 2 && b.m_blackKingRank > r - 2)
        return false;
    if (!HasOfficers(b.m_nBlackQueens, b.m_nBlackRooks, b.m_nBlackBishops, b.m_nBlackKnights))
        return true;
    return !IsSquareAttackedByBlackExceptKing(b, f, 7) && !IsSquareAttackedByBlackExceptKing(b, f, 6);
}

bool AnyWhitePawnSatisfies(const TChessboard& b)
{
    for (int s = 48; s < 64; ++s)
        if (b.m_squares[s] == WHITE_PAWN && IsPromotingWhitePawnUnstoppable(b, s))
            return true;
    return false;
}

bool IsBlackPawnUnstoppable(const TChessboard& b, int s)
{
    if (s < 0 || s > 63)
        return false;
    const int f = s & 7, r = s >> 3;
    if (Distance(s, b.WhiteKingSquare()) <= 2 && b.m_whiteKingRank < r + 2)
        return false;
    if (!HasOfficers(b.m_nWhiteQueens, b.m_nWhiteRooks, b.m_nWhiteBishops, b.m_nWhiteKnights))
        return true;
    // A white man (not the king) that can take on the last two squares of
    // the pawn's file stops it there.
    uint8_t found;
    return !b.FindWhitePieceAttackingSquare(f, 0, &found) && !b.FindWhitePieceAttackingSquare(f, 1, &found);
}

uint8_t FindBlackPawnOnLowRanks(const TChessboard& b)
{
    for (int s = 0; s < 64; ++s) {
        if (b.m_squares[s] != BLACK_PAWN)
            continue;
        if (s >= 16)
            break;
        if (IsBlackPawnUnstoppable(b, s))
            return static_cast<uint8_t>(s);
    }
    return NO_SQUARE;
}

namespace {

bool IsFileOpenAhead(const TChessboard& b, int s)
{
    const int f = SquareFile(s);
    for (int r = SquareRank(s) + 1; r < 8; ++r) {
        const TPieceCode code = b.m_squares[MakeSquare(f, r)];
        if (code != EMPTY && code != WHITE_KING)
            return false;
        if (r == SquareRank(s) + 1)
            continue;
        for (int side : {-1, 1})
            if (f + side >= 0 && f + side < 8 && b.m_squares[MakeSquare(f + side, r)] == BLACK_PAWN)
                return false;
    }
    return true;
}

} // namespace

bool HasWatchedPieceFreePathAhead(const TChessboard& b, int square)
{
    if (!b.m_pContext)
        return false;
    const TSquareList& watched = b.m_pContext->Fields().m_watchedRootSquares;
    for (int i = 0; i < watched.m_nCount && i < TSquareList::CAPACITY; ++i) {
        const uint8_t s = b.TraceSquareFromRoot(watched.m_squares[i]);
        if (s >= 64 || std::abs(SquareFile(s) - SquareFile(square)) > 1)
            continue;
        if (IsFileOpenAhead(b, s))
            return true;
    }
    return false;
}
