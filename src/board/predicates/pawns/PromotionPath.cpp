// Will a white pawn promote whatever Black does?  Static rules only.

#include "board/predicates/pawns/PromotionPath.h"

#include <algorithm>
#include <cstdlib>

#include "board/node/Chessboard.h"
#include "board/nodetests/EndgameMaterial.h"
#include "board/nodetests/MaterialDrawTests.h"
#include "board/predicates/figures/GuardedFigureCounts.h"
#include "board/makers/ReachPrimitives.h"
#include "board/movegen/AttackTests.h"

namespace {

using endgame_material::WhiteOfficers;

} // namespace

bool IsWhitePawnUnstoppable(TChessboard& node, int square)
{
    if (square < 0 || square > 63 || node.m_squares[square] != WHITE_PAWN)
        return false;
    const int pf = square & 7, pr = square >> 3, kf = node.m_blackKingFile, kr = node.m_blackKingRank;
    const int m = (node.m_shPliesLeft + 1) / 2;
    if (pr == 6) {
        if (node.m_squares[square + 8] == EMPTY && !IsSquareAttackedByBlack(node, pf, 7))
            return true;
        for (const int side : {-1, 1}) {
            const int f = pf + side;
            if (OnBoard(f, 7) && IsBlackPiece(node.m_squares[f + 56]) && !IsSquareAttackedByBlack(node, f, 7))
                return true;
        }
    }
    const int freeOfficers = CountUnguardedBlackOfficers(node);
    if (freeOfficers <= 0 && !HasBlackPawnAbove(node, pf, pr)) {
        // A rule that does not answer true leaves the decision to the next.
        const int x = (node.m_shPliesLeft + 1) / 2 * 2;
        if (kr < pr) {
            if (7 - pr <= m)
                return true;
        } else if (WhiteOfficers(node) > 0 && SquareDistance(node.WhiteKingSquare(), square) < x / 3) {
            const int u = kr == pr || std::abs(kf - pf) > 1 ? m : (node.m_shPliesLeft + 1) / 4;
            if (7 - pr <= u)
                return true;
        }
    }
    if (node.m_nBlackQueens || node.m_nBlackRooks || node.m_nBlackBishops || node.m_nBlackKnights >= 2)
        return false;
    const int r = std::max(0, 7 - std::min(m, 127) / 2);
    const int required = kr > pr && std::abs(kf - pf) <= 1 ? r + 1 : r;
    if (pr < required)
        return false;
    if (!HasBlackPawnAbove(node, pf, pr))
        return true;
    if (WhiteOfficers(node) <= 1 || node.m_nBlackKnights > 0 || pr < r + 2)
        return false;
    if (pf >= 2 && pf <= 5 && CountBlackPawnsOnFileAbove(node, pf, pr) <= 1)
        return true;
    const int heavy = node.m_nWhiteQueens + node.m_nWhiteRooks + node.m_nWhiteKnights;
    if (heavy >= 2)
        return true;
    if (heavy != 1 || node.m_nWhiteBishops == 0)
        return false;
    if (node.m_nWhiteBishops >= 2 && AreWhiteBishopsOnDifferentColors(node))
        return true;
    int bishop = node.m_bWhitePieceSquaresValid ? node.m_whiteBishopSquares[0] : -1;
    for (int s = 0; s < 64 && bishop < 0; ++s)
        if (node.m_squares[s] == WHITE_BISHOP)
            bishop = s;
    if (bishop < 0 || bishop > 63)
        return false;
    for (int s = 8 * pr; s < 64; ++s)
        if (node.m_squares[s] == BLACK_PAWN && std::abs((s & 7) - pf) <= 1 && SquareColor(s) != SquareColor(bishop))
            return false;
    return true;
}

bool TestWhitePawnPromotionPath(TChessboard& node, uint8_t* pClear)
{
    if (node.m_nWhitePawns == 0)
        return false;
    if (pClear)
        *pClear = 1;
    const int kf = node.m_blackKingFile, kr = node.m_blackKingRank;
    bool bAccepted = false;
    for (int s = 8; s < 56; ++s) {
        if (node.m_squares[s] != WHITE_PAWN || !IsWhitePawnUnstoppable(node, s))
            continue;
        if (!pClear)
            return true;
        bAccepted = true;
        const int pf = s & 7, pr = s >> 3, files = std::abs(kf - pf);
        bool bClear = files > 2 || kr < pr;
        if (!bClear && kr == pr && files == 2) {
            uint8_t men[MAX_ATTACKERS * 2 + 2];
            bClear = pr == 6 || GetWhitePiecesReachingSquare(node, (pf + kf) / 2, pr + 1, men) > 1;
        }
        if (bClear) {
            *pClear = 0;
            return true;
        }
    }
    return bAccepted;
}
