// The SH_DONTLETFIGUREUNBLOCK block of the position test: the black figures
// the heuristic guards (blocked, typically by their own king) must stay put;
// a line in which Black sets one free is worth following only when it costs
// Black the figure or White still mates quickly.

#include "search/heuristics/positiontest/PositionTest.h"

#include "board/movegen/BoardScratch.h"
#include "board/node/Chessboard.h"
#include "board/nodetests/EndgameMaterial.h"
#include "search/heuristics/positiontest/PositionTestSupport.h"
#include "search/runtime/SearchContext.h"
#include "board/movegen/AttackTests.h"
#include "board/movegen/LegalMoveFilters.h"

using endgame_material::BlackOfficers;
using endgame_material::WhiteOfficers;
using namespace position_test;

namespace {

// The figure came to its registered square during the search: some move
// below the root ended there.
bool CameDuringTheSearch(const TChessboard& node, int square)
{
    for (const TChessboard* b = node.m_pParent; b && b->m_pParent; b = b->m_pParent)
        if (b->m_lastMove.m_to == square && b->m_lastMove.m_from != square)
            return true;
    return false;
}

// The strict form: a guarded figure leaving its registered square stays
// only when it offers itself bare to White, or White mates by checks.
int8_t TestStrictForm(TChessboard& node)
{
    const TSolveState& st = SolveStateOf(node);
    const TMove& last = node.m_lastMove;
    const int to = last.m_to;
    const int count = st.m_guardedFigures.m_nCount < 8 ? st.m_guardedFigures.m_nCount : 8;
    for (int j = 0; j < count; ++j) {
        const int registered = st.m_guardedFigures.m_rootSquares[j];
        // A pass moves no figure, though the king may stand on a square a
        // figure left.
        if (registered >= 64 || last.m_from != registered || last.m_from == to || CameDuringTheSearch(node, registered))
            continue;
        if (FindMateByChecksSingleEscape(node, 7))
            return PT_PASSES;
        if (PieceKind(TakenByBlack(node)) >= KIND_BISHOP || IsSquareAttackedByBlack(node, to & 7, to >> 3))
            return PT_REJECTED;
        if (!IsSquareAttackedByWhite(node, to & 7, to >> 3))
            return PT_REJECTED;
    }
    return PT_CONTINUE;
}

} // namespace

int8_t TestGuardedFigureBlock(TChessboard& node, TMove* pReply, bool& bDoubtful)
{
    TSolveState& st = SolveStateOf(node);
    if (st.m_bSaveQueenRookOption && BlackOfficers(node) <= 1 && CountFlightsKingLifted(node) <= 1)
        return PT_CONTINUE;
    if (WhiteOfficers(node) == 0) {
        // Only a pawn far up the board can still make White the material.
        const int pawn = FindMostAdvancedWhitePawn(node);
        if (pawn == NO_SQUARE || pawn < 32)
            return PT_REJECTED;
        if (pawn < 40 && TryBlackMovesRecursive(node))
            return PT_REJECTED;
    }
    ++st.m_nGuardedFiguresEffReads;
    if (st.m_bGuardedFiguresEff)
        return TestRelaxedGuardedFigures(node, pReply, bDoubtful);
    return TestStrictForm(node);
}

bool TryBlackMovesRecursive(TChessboard& node)
{
    if (node.IsWhiteToMove())
        return TryBlackMovesRecursive(board_scratch::MakePassChild(node, node.WhiteKingSquare()));
    const TChessboard* parent = node.m_pParent;
    const TMove& last = node.m_lastMove;
    const int checker = last.m_from == last.m_to && parent ? parent->m_whiteKingChecker : NO_CHECK;
    TMove moves[64];
    for (int s = 0; s < 64; ++s) {
        const TPieceCode code = node.m_squares[s];
        if (!IsBlackPiece(code) || PieceKind(code) == KIND_PAWN)
            continue;
        if (s == checker || FilterLegalBlackMoves(node, moves, node.GenerateBlackMovesFromSquare(s, moves)) > 0)
            return true;
    }
    return false;
}
