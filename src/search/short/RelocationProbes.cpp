#include "search/short/RelocationProbes.h"

#include "board/movegen/BoardScratch.h"
#include "board/node/Chessboard.h"
#include "board/node/NodeStack.h"
#include "board/predicates/reach/CapturePredicates.h"
#include "search/runtime/SearchProblem.h"
#include "search/short/ShortSolvers.h"
#include "board/makers/HeurParams.h"

namespace {

// White to move: a mate in one with one ply left, else in two (on a copy
// capped to three plies when more are left).
bool MatesShortly(TChessboard& node)
{
    if (node.m_shPliesLeft == 1)
        return FindMateInOne(node);
    if (node.m_shPliesLeft <= 3)
        return FindMateInTwo(node);
    TChessboard& copy = node.m_pContext->Slot(node.m_shPliesLeft - 1);
    copy = node;
    copy.m_pParent = node.m_pParent;
    copy.m_shPliesLeft = 3;
    return FindMateInTwo(copy);
}

// The position after a black pass, in the next slot.
TChessboard& BlackPassCopy(TChessboard& node)
{
    const int king = MakeSquare(node.m_blackKingFile, node.m_blackKingRank);
    return board_scratch::MakePassChild(node, king);
}

bool ProbeRelocated(TChessboard& node, int from, int to)
{
    if (from != to) {
        const TPieceCode moved = node.m_squares[from];
        board_scratch::RemoveMan(node, from);
        board_scratch::RemoveMan(node, to);
        node.SetSquare(static_cast<uint8_t>(to), moved);
        if (!node.RecountPieces(true) || node.m_blackKingChecker >= 0)
            return false;
        node.m_heurParams = ComputeHeurParams(node);
    }
    const bool bWhiteToMove = (node.m_shPliesLeft & 1) != 0;
    if (!bWhiteToMove && node.m_blackKingChecker >= 0)
        return false;
    if (node.m_whiteKingChecker == to && TestWhiteKingNeighbourhoodForSquare(node, to))
        return FindMateInThree(bWhiteToMove ? node : BlackPassCopy(node));
    return MatesShortly(bWhiteToMove ? node : BlackPassCopy(node));
}

} // namespace

bool IsShortMateAfterRelocation(TChessboard& node, int fa, int ra, int fb, int rb)
{
    if (!node.m_pContext)
        return false;
    const TChessboard saved = node;
    const bool bMate = ProbeRelocated(node, MakeSquare(fa, ra), MakeSquare(fb, rb));
    node = saved;
    return bMate;
}

bool IsMoveInProblemMoveSet(const TChessboard& node, const TMove& move)
{
    if (!node.m_pProblem || node.m_pProblem->m_setRestrictedMoves.empty())
        return true;
    return node.m_pProblem->m_setRestrictedMoves.count(move) > 0;
}
