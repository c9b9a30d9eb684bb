#include "board/predicates/reach/QueenLost.h"

#include "board/node/BoardGeometry.h"
#include "board/movegen/BoardScratch.h"
#include "board/node/Chessboard.h"
#include "board/nodetests/HeuristicQueries.h"
#include "board/movegen/AttackTests.h"
#include "board/movegen/LegalMoveFilters.h"

namespace {

int WhiteQueenSquare(const TChessboard& b)
{
    if (b.m_bWhitePieceSquaresValid)
        return b.m_whiteQueenSquare;
    if (b.m_nWhiteQueens > 1)
        return -1;
    for (int s = 0; s < 64; ++s)
        if (b.m_squares[s] == WHITE_QUEEN)
            return s;
    return -1;
}

// Out of check: some legal queen move reaches a square no black man
// attacks once the queen has left its own (beside the black king, one that
// White defends).
bool CanQueenEscape(TChessboard& b, int queen)
{
    TMove moves[MOVE_LIST_SIZE];
    uint8_t n = b.GenerateWhiteMovesFromSquare(queen, moves);
    n = FilterPinnedWhiteMoves(b, moves, n);
    board_scratch::TLiftedMan lifted(b, queen);
    const int bk = b.BlackKingSquare();
    for (int i = 0; i < n; ++i) {
        const int f = SquareFile(moves[i].m_to), r = SquareRank(moves[i].m_to);
        if (moves[i].m_to == bk)
            continue;
        uint8_t attacker;
        if (b.FindBlackPieceAttackingSquare(f, r, &attacker))
            continue;
        // Beside the black king the queen is safe only where White defends it.
        if (board_scratch::IsNextTo(bk, moves[i].m_to) && !IsSquareCoveredByWhite(b, f, r))
            continue;
        return true;
    }
    return false;
}

} // namespace

bool IsWhiteQueenLost(TChessboard& b, uint8_t* pOnlyTheChecker)
{
    if (pOnlyTheChecker)
        *pOnlyTheChecker = 0;
    if (b.m_nWhiteQueens == 0)
        return false;
    const int queen = WhiteQueenSquare(b);
    if (queen < 0 || b.m_squares[queen] != WHITE_QUEEN)
        return false;
    uint8_t attackers[64];
    const int n = b.ListBlackPiecesAttackingSquareExt(SquareFile(queen), SquareRank(queen), attackers);
    if (n == 0)
        return false;
    const int checker = b.m_whiteKingChecker;
    if (checker == DOUBLE_CHECK)
        return true;
    if (checker == NO_CHECK)
        return !CanQueenEscape(b, queen);

    // One man checks: the queen counts only when it stands on an open line
    // with the checker, which then decides by the count of takers.
    const int d = geometry::g_Direction[queen][checker];
    if (d == geometry::DIR_NONE || !geometry::IsLineClear(b.m_squares, queen, checker))
        return true;
    uint8_t list[64];
    const int blackTakers = b.ListBlackPiecesAttackingSquareExt(SquareFile(checker), SquareRank(checker), list);
    const int whiteTakers = GetWhitePiecesReachingSquare(b, SquareFile(checker), SquareRank(checker), list);
    if (blackTakers == 0)
        return false;
    bool bCheckerAttacksQueen = false;
    for (int i = 0; i < n; ++i)
        bCheckerAttacksQueen |= (attackers[i] & 63) == checker;
    if (n == 1 && bCheckerAttacksQueen) {
        if (whiteTakers > 1)
            return false;
        if (pOnlyTheChecker)
            *pOnlyTheChecker = 1;
        return true;
    }
    if (whiteTakers <= blackTakers)
        return true;
    return n != 1;
}
