#include "board/movegen/KingMoves.h"

#include "board/movegen/PieceMoves.h"
#include "board/node/BoardGeometry.h"
#include "board/node/Chessboard.h"
#include "board/node/LineFromRoot.h"
#include "board/node/MoveWriting.h"
#include "board/node/NodeStack.h"
#include "board/movegen/AttackTests.h"

using move_writing::Put;

using piece_moves::KingSteps;

const TChessboard* GetCastlingRootBoard(const TChessboard& node)
{
    if (node.m_pContext && node.m_pContext->Fields().m_pRootBoard)
        return node.m_pContext->Fields().m_pRootBoard;
    return &FindRootNode(node);
}

uint8_t LineMovesEndingOn(const TChessboard& node, uint8_t a, uint8_t b, uint8_t c)
{
    uint8_t found = 0;
    for (const TChessboard* p = &node; p->m_pParent; p = p->m_pParent) {
        uint8_t to = p->m_lastMove.m_to;
        found |= (to == a ? 1 : 0) | (to == b ? 2 : 0) | (to == c ? 4 : 0);
    }
    return found;
}

// Castling rights follow from the start position of the search and the moves
// of the line: a move that ended on the king's square or on a rook's corner
// shows that the piece left (or was taken there).
template <bool kWhite>
int TChessboard::GenerateCastling(TMove* out) const
{
    constexpr int king = kWhite ? 4 : 60;
    constexpr int hCorner = king + 3, aCorner = king - 4;
    constexpr TPieceCode rook = kWhite ? WHITE_ROOK : BLACK_ROOK;
    const TPieceCode* sq = m_squares;
    bool kingSide = sq[hCorner] == rook && sq[king + 1] == EMPTY && sq[king + 2] == EMPTY;
    bool queenSide = sq[aCorner] == rook && sq[king - 1] == EMPTY && sq[king - 2] == EMPTY && sq[king - 3] == EMPTY;
    if (!kingSide && !queenSide)
        return 0;
    if ((kWhite ? m_whiteKingChecker : m_blackKingChecker) >= 0)
        return 0;
    const TChessboard* root = GetCastlingRootBoard(*this);
    if (root->m_squares[king] != sq[king])
        return 0;
    kingSide = kingSide && root->m_squares[hCorner] == rook;
    queenSide = queenSide && root->m_squares[aCorner] == rook;
    if (!kingSide && !queenSide)
        return 0;
    uint8_t touched = LineMovesEndingOn(*this, king, hCorner, aCorner);
    if (touched & 1)
        return 0;
    kingSide = kingSide && !(touched & 2);
    queenSide = queenSide && !(touched & 4);
    auto attacked = [&](int s) { return kWhite ? IsSquareAttackedByBlack(*this, s & 7, s >> 3) : IsSquareAttackedByWhite(*this, s & 7, s >> 3); };
    int n = 0;
    if (kingSide && !attacked(king + 1) && !attacked(king + 2))
        Put(out + n++, king, king + 2);
    if (queenSide && !attacked(king - 1) && !attacked(king - 2))
        Put(out + n++, king, king - 2);
    return n;
}

uint8_t TChessboard::GenerateWhiteKingMoves(int f, int r, TMove* out) const
{
    int n = KingSteps(m_squares, f, r, COLOR_WHITE, false, out);
    if (f == 4 && r == 0)
        n += GenerateCastling<true>(out + n);
    return static_cast<uint8_t>(n);
}

uint8_t TChessboard::GenerateWhiteKingCaptures(int f, int r, TMove* out) const
{
    return static_cast<uint8_t>(KingSteps(m_squares, f, r, COLOR_WHITE, true, out));
}

uint8_t TChessboard::GenerateBlackKingMoves(int f, int r, TMove* out) const
{
    int n = KingSteps(m_squares, f, r, COLOR_BLACK, false, out);
    if (f == 4 && r == 7)
        n += GenerateCastling<false>(out + n);
    return static_cast<uint8_t>(n);
}

uint8_t GetSquareBetweenKings(const TChessboard& node)
{
    const int wk = node.WhiteKingSquare(), bk = node.BlackKingSquare();
    if (((wk ^ bk) & 7) == 0 && (wk > bk ? wk - bk : bk - wk) == 16)
        return static_cast<uint8_t>((wk + bk) / 2);
    if ((wk >> 3) == (bk >> 3) && (wk > bk ? wk - bk : bk - wk) == 2)
        return static_cast<uint8_t>((wk + bk) / 2);
    return 0;
}
