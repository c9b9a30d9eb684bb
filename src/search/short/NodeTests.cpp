#include "search/short/NodeTests.h"

#include "board/movegen/BoardScratch.h"
#include "board/nodetests/EndgameMaterial.h"
#include "board/predicates/figures/BlackFiguresImmobile.h"
#include "search/runtime/SearchContext.h"
#include "search/short/BlackQuietEscapes.h"
#include "search/short/ShortSolvers.h"
#include "board/movegen/LegalMoveFilters.h"

bool IsMateInOneAfterBlackPass(TChessboard& node)
{
    if (node.m_blackKingChecker != NO_CHECK || !node.m_pContext)
        return false;
    return FindMateInOne(board_scratch::MakePassChild(node, node.BlackKingSquare()));
}

bool IsShortMateAfterBlackPass(TChessboard& node)
{
    if (node.m_blackKingChecker != NO_CHECK || !node.m_pContext)
        return false;
    TChessboard& passed = board_scratch::MakePassChild(node, node.BlackKingSquare());
    return FindMateInOne(passed) || FindMateInFour(passed);
}

bool HasBlackSafeMoveAfterPass(TChessboard& node)
{
    if (node.IsWhiteToMove()) {
        if (!node.m_pContext)
            return false;
        TChessboard& passed = board_scratch::MakePassChild(node, node.WhiteKingSquare());
        passed.m_blackKingChecker = node.m_blackKingChecker;
        return HasBlackSafeMoveAfterPass(passed);
    }
    // After a White pass out of check Black may simply take the king.
    const int whiteChecker = node.m_pParent && node.m_lastMove.m_from == node.m_lastMove.m_to ? node.m_pParent->m_whiteKingChecker : NO_CHECK;
    const bool bAfterPassInCheck = whiteChecker >= 0;
    for (int s = 0; s < 64; ++s) {
        if (!(node.m_squares[s] & COLOR_BLACK))
            continue;
        if (bAfterPassInCheck) {
            if (s == whiteChecker)
                return true;
            TMove moves[64];
            const uint8_t n = node.GenerateBlackMovesFromSquare(s, moves);
            if (FilterLegalBlackMoves(node, moves, n))
                return true;
        } else if (HasBlackPieceQuietEscape(node, s, false)) {
            return true;
        }
    }
    return false;
}

bool TestAfterBlackPieceCapture(TChessboard& node)
{
    if (!node.m_pParent || !IsBlackOfficer(node.m_pParent->m_squares[node.m_lastMove.m_to]) || node.m_lastMove.m_from == node.m_lastMove.m_to)
        return false;
    if (endgame_material::BlackOfficers(node) == 0)
        return true;
    return AreBlackFiguresImmobile(node);
}

