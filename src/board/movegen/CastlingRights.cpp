#include "board/movegen/ReversibleMoves.h"
#include "board/movegen/KingMoves.h"

#include <cstring>

// Castling rights are not stored in the node: they follow from the board the
// search started from and the moves of the line.  A move that ended on the
// king's square or on a rook's corner shows that the piece left it (or was
// taken there).
uint8_t TChessboard::CastlingRightsValue(bool bWhite, const TChessboard* pRoot) const
{
    const int king = bWhite ? 4 : 60;
    const int aCorner = king - 4, hCorner = king + 3;
    const TPieceCode kingCode = bWhite ? WHITE_KING : BLACK_KING;
    const TPieceCode rookCode = bWhite ? WHITE_ROOK : BLACK_ROOK;
    const TChessboard* root = pRoot ? pRoot : GetCastlingRootBoard(*this);
    if (m_squares[king] != kingCode || root->m_squares[king] != kingCode)
        return 0;
    if (m_squares[aCorner] != rookCode && m_squares[hCorner] != rookCode)
        return 0;
    const uint8_t touched =
        LineMovesEndingOn(*this, static_cast<uint8_t>(king), static_cast<uint8_t>(aCorner), static_cast<uint8_t>(hCorner));
    if (touched & 1)
        return 0;
    uint8_t value = 0;
    if (m_squares[aCorner] == rookCode && root->m_squares[aCorner] == rookCode && !(touched & 2))
        value += 2;
    if (m_squares[hCorner] == rookCode && root->m_squares[hCorner] == rookCode && !(touched & 4))
        value += 1;
    return value;
}

bool TChessboard::AreCastlingRightsSettled(bool bWhite) const
{
    const int king = bWhite ? 4 : 60;
    const TPieceCode rookCode = bWhite ? WHITE_ROOK : BLACK_ROOK;
    if (m_squares[king] != (bWhite ? WHITE_KING : BLACK_KING))
        return true;
    const int implied = (m_squares[king - 4] == rookCode ? 2 : 0) + (m_squares[king + 3] == rookCode ? 1 : 0);
    return implied == 0 || CastlingRightsValue(bWhite) == implied;
}

// Kept apart from the short walk in front of it: nearly every walk ends
// there, at a capture or a pawn move, and should not pay the set-up of the
// comparisons.
[[gnu::noinline]] const TChessboard* reversible_moves::FindRepeatedAbove(const TChessboard& node, const TChessboard* y, int start,
                                                                         int first, int last, bool* pbPassedLast)
{
    uint8_t blackRights = 255; // computed at the first comparison
    for (int up = start; up <= last; ++up) {
        const TChessboard* p = y->m_pParent;
        if (!p || reversible_moves::IsIrreversibleMove(*y, *p))
            return nullptr;
        y = p;
        if (up < first || ((up - first) & 1))
            continue;
        if (reversible_moves::RepeatsSquaresAndRights(node, *y, blackRights))
            return y;
    }
    if (pbPassedLast)
        *pbPassedLast = true;
    return nullptr;
}

const TChessboard* TChessboard::FindRepeatedAncestor(int nFirst, int nLast, bool* pbPassedLast) const
{
    if (pbPassedLast)
        *pbPassedLast = false;
    // A repetition needs a chain of reversible moves back to it: the plies
    // before the first candidate are only walked.
    const int walked = nFirst - 1 < nLast ? nFirst - 1 : nLast;
    const TChessboard* y = reversible_moves::ReversibleAncestor(*this, walked);
    if (!y)
        return nullptr;
    return reversible_moves::FindRepeatedAbove(*this, y, walked < 0 ? 1 : walked + 1, nFirst, nLast, pbPassedLast);
}
