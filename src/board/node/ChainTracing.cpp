#include "board/node/Chessboard.h"
#include "board/node/LineFromRoot.h"
#include "board/node/NodeProblemFacts.h"
#include "board/node/NodeStack.h"

uint8_t TChessboard::CountBlackPawnsOnSecondRank() const
{
    // Black pawns never stand on the first rank.
    int n = 0;
    for (int s = 0; s < 64; ++s) {
        if (m_squares[s] != BLACK_PAWN)
            continue;
        if (s > 15)
            break;
        ++n;
    }
    return static_cast<uint8_t>(n);
}

uint8_t TChessboard::CountBlackPawnsUpToRank(int nRank) const
{
    int n = 0;
    for (int r = 1; r <= nRank && r < 8; ++r)
        for (int f = 0; f < 8; ++f)
            n += m_squares[f + 8 * r] == BLACK_PAWN ? 1 : 0;
    return static_cast<uint8_t>(n);
}

uint8_t TChessboard::FindLastWhitePawnSquare() const
{
    if (!m_nWhitePawns)
        return NO_SQUARE;
    for (int s = 63; s >= 0; --s)
        if (m_squares[s] == WHITE_PAWN)
            return static_cast<uint8_t>(s);
    return NO_SQUARE;
}

bool TChessboard::TestBlackPawnsAgainstRookPawn(int square) const
{
    const int fa = square & 7, ra = square >> 3;
    int spare = static_cast<int8_t>(m_nWhitePawns + m_nWhiteKnights + m_nWhiteBishops + m_nWhiteRooks + m_nWhiteQueens - 2);
    if (spare < 0)
        spare = 0;
    const int target = fa == 0 ? 1 : 6;
    for (int p = 8; p < 56; ++p) {
        if (m_squares[p] != BLACK_PAWN)
            continue;
        const int rp = p >> 3;
        if (rp <= ra)
            continue;
        const int e = (p & 7) > fa ? (p & 7) - fa : fa - (p & 7);
        if (e > rp - ra)
            continue;
        const int e1 = e > 1 ? e - 1 : 1 - e;
        if (e1 > spare)
            continue;
        const int budget = spare - e1;
        for (int q = 8; q < 56; ++q) {
            if (q == p || m_squares[q] != BLACK_PAWN)
                continue;
            const int rq = q >> 3;
            if (rq < ra + 2)
                continue;
            const int g = (q & 7) > target ? (q & 7) - target : target - (q & 7);
            if (g <= rq - ra - 2 && g <= budget)
                return true;
        }
    }
    return false;
}

uint8_t TChessboard::GetBlackOfficerSurplus() const
{
    const int officers = m_nBlackKnights + m_nBlackBishops + m_nBlackRooks + m_nBlackQueens;
    const int recorded = m_pContext ? m_pContext->Fields().m_nBlockedFigures : 0;
    return static_cast<uint8_t>(officers - recorded);
}

const TChessboard& FindRootNode(const TChessboard& b)
{
    const TChessboard* p = &b;
    while (p->m_pParent)
        p = p->m_pParent;
    return *p;
}

uint8_t TChessboard::TraceSquareFromRoot(int square) const
{
    return TLineFromRoot(*this).Follow(square);
}

uint8_t TChessboard::TraceSquareThroughHistory(int square) const
{
    return TLineFromRoot(*this).Follow(square, 1);
}

uint8_t TChessboard::TraceSquareBackToRoot(int square) const
{
    int s = square;
    for (const TChessboard* p = this; p->m_pParent; p = p->m_pParent)
        if (p->m_lastMove.m_to == s)
            s = p->m_lastMove.m_from;
    return static_cast<uint8_t>(s);
}

bool TChessboard::IsPieceTracedToBlackPawn(uint8_t square) const
{
    // Black's moves only, from this node's last move back two plies at a
    // time: the piece began the line as a pawn when the square it came from
    // held a black pawn before that move.  A pass moves no man.  A root
    // answers from the moves above it only in precalculation mode, where a
    // position after the problem's start is analysed; any other root begins
    // the line itself, whatever set-up or earlier search hangs above it.
    if (!m_pParent || (m_shPliesLeft == m_shPliesAtRoot && !NodeProblemFacts(*this).m_bPrecalcMode))
        return false;
    int s = square;
    auto follow = [&s](const TMove& m, const TChessboard& before) {
        if (m.m_to != s || m.m_from == m.m_to)
            return false;
        s = m.m_from;
        return IsBlackPiece(before.m_squares[s]) && PieceKind(before.m_squares[s]) == KIND_PAWN;
    };
    if (follow(m_lastMove, *m_pParent))
        return true;
    for (const TChessboard* n = m_pParent;;) {
        const TChessboard* p = n->m_pParent;
        const TChessboard* g = p ? p->m_pParent : nullptr;
        if (!g)
            return false;
        if (follow(p->m_lastMove, *g))
            return true;
        n = g;
    }
}
