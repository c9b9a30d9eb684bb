// The SH_KEYWHITEFIGURE block of the position test: the white rook or bishop
// that holds the black king's line through one black blocker is not to be
// lost, and a second black man put on that line must not hold it.

#include "search/heuristics/positiontest/PositionTest.h"

#include "board/node/Chessboard.h"
#include "board/node/NodeStack.h"
#include "board/node/SpecialHeuristics.h"
#include "search/heuristics/common/KeyFigureFilter.h"
#include "search/heuristics/common/SquareGeometry.h"
#include "search/heuristics/common/WhiteMovesVariant.h"
#include "search/runtime/SearchContext.h"
#include "search/short/ShortSolvers.h"
#include "board/movegen/AttackTests.h"

namespace {

int8_t MateInOneDecides(TChessboard& node)
{
    return FindMateInOne(node) ? PT_PASSES : PT_REJECTED;
}

// No key figure was located at the root: the figure the grandparent held on
// the line was taken right after it moved.
int8_t TestLostLineFigure(TChessboard& node)
{
    const TChessboard* parent = node.m_pParent;
    if (!parent || !parent->m_pParent || parent->m_lastMove.IsPass())
        return PT_CONTINUE;
    const int m = node.m_lastMove.m_to;
    if (parent->m_lastMove.m_to != m || !IsWhitePiece(parent->m_squares[m]))
        return PT_CONTINUE;
    TChessboard& grand = *parent->m_pParent;
    const int key = (grand.m_specialHeuristics & SH_KEYWHITEFIGURE) ? FindKeyLinePiece(grand).m_square : NO_SQUARE;
    if (key >= 64 || parent->m_lastMove.m_from != key)
        return PT_CONTINUE;
    if (node.m_squares[m] != BLACK_PAWN && IsSquareAttackedByWhite(node, m & 7, m >> 3))
        return PT_CONTINUE;
    return MateInOneDecides(node);
}

} // namespace

bool DoesKeyFigureExchangeFail(TChessboard& node, int k, int q, int d)
{
    if (!IsWhitePiece(node.m_squares[k]))
        return true;
    TMove take = PackMove(static_cast<uint8_t>(k), static_cast<uint8_t>(q));
    if (node.m_squares[k] == WHITE_PAWN && (q >> 3) == 7)
        take.m_flags = KIND_QUEEN;
    if (!node.IsMoveValid(take))
        return true;
    TChessboard& child = CopyToChildSlot(node);
    if (!child.MakeWhiteMove(take))
        return true;
    TMove back = PackMove(static_cast<uint8_t>(d), static_cast<uint8_t>(q));
    if (child.m_squares[d] == BLACK_PAWN && (q >> 3) == 0)
        back.m_flags = KIND_QUEEN;
    TChessboard& after = CopyToChildSlot(child);
    switch (after.MakeBlackMove(back, false)) {
    case BLACK_MOVE_REFUTES:
        return true;
    case BLACK_MOVE_REFUSED:
        return false;
    default:
        return !FindMateInOne(after);
    }
}

int8_t TestKeyFigureBlock(TChessboard& node, TMove*, bool&)
{
    const TKeyFigureRecord& record = SolveStateOf(node).m_keyFigure;
    const int k = record.m_sqKey, t = record.m_sqBlocker;
    if (k >= 64 || t >= 64)
        return TestLostLineFigure(node);
    const int m = node.m_lastMove.m_to;
    if (m == k)
        return MateInOneDecides(node);
    const int bk = node.BlackKingSquare();
    if (m == t || !IsSquareBetween(m, k, bk) || node.m_squares[t] == node.m_squares[m])
        return PT_CONTINUE;
    // A second black man on the line: it matters only when White cannot
    // simply take it with the key figure.
    uint8_t defenders[32];
    const int n = node.ListBlackPiecesAbleToCapture(m & 7, m >> 3, defenders);
    if (n == 0 || (n == 1 && (node.m_shPliesLeft <= 1 || !DoesKeyFigureExchangeFail(node, k, m, defenders[0] & 63))))
        return PT_CONTINUE;
    if (IsBlackPiece(node.m_squares[t]) && !IsSquareAttackedByBlack(node, t & 7, t >> 3))
        return PT_CONTINUE;
    if (SearchWhiteMovesVariant(node))
        return PT_PASSES;
    // White's checks, each leaving Black one way out, within five plies.
    return FindCheckingMateSequence(node) ? PT_PASSES : PT_REJECTED;
}
