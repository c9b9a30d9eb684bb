// Short fixed-depth tests run on a node before or instead of a full search:
// a White move answered by quicker mates, king moves and the opposition, and
// the mate in two by a check or a threat.

#include "search/short/QuickMateMoves.h"

#include "board/movegen/BoardScratch.h"
#include "board/movegen/LegalReplies.h"
#include "board/predicates/combined/BlackCaptureTests.h"
#include "board/nodetests/EndgameMaterial.h"
#include "board/node/SpecialHeuristics.h"
#include "search/runtime/SearchEntries.h"
#include "search/short/NodeTests.h"
#include "search/short/ShortSolverSupport.h"
#include "search/short/ShortSolvers.h"
#include "board/movegen/LegalMoveFilters.h"

using namespace endgame_material;

bool TryWhiteMoveForQuickerMate(TChessboard& node, const TMove& move)
{
    TChessboard& child = board_scratch::CopyToChildSlot(node);
    TMove made = move;
    if (!child.MakeWhiteMove(made))
        return false;
    TMove replies[MOVE_LIST_SIZE];
    const uint8_t n = GenerateBlackMovesBySquare(child, replies);
    // On White's last ply only a mate at once counts; no reply is made.
    if (node.m_shPliesLeft < 3)
        return child.m_blackKingChecker >= 0 && FilterLegalBlackMoves(child, replies, n) == 0;
    return short_solvers::AllRepliesAllow<false>(child, replies, n, [](TChessboard& g) { return LookForQuickerMate<13>(g) != 0; });
}

bool TryKingMovesForQuickerMate(TChessboard& node)
{
    const uint32_t mask = node.m_specialHeuristics;
    node.m_specialHeuristics &= ~SH_SEASNAKE;
    TMove moves[MOVE_LIST_SIZE];
    const int n = node.GenerateWhiteKingMoves(node.m_whiteKingFile, node.m_whiteKingRank, moves);
    bool bFound = false;
    for (int i = 0; i < n && !bFound; ++i)
        bFound = moves[i].m_to >= 8 && TryWhiteMoveForQuickerMate(node, moves[i]);
    node.m_specialHeuristics = mask;
    return bFound;
}

bool TryOppositionKingMoves(TChessboard& node)
{
    const int wk = node.WhiteKingSquare(), bk = node.BlackKingSquare();
    if (SquareDistance(wk, bk) > 3)
        return false;
    TMove moves[MOVE_LIST_SIZE];
    const int n = node.GenerateWhiteMovesFromSquare(wk, moves);
    for (int i = 0; i < n; ++i) {
        const int t = moves[i].m_to;
        const int df = (t & 7) - (bk & 7), dr = (t >> 3) - (bk >> 3);
        const bool bOpposition = (dr == 0 && (df == 2 || df == -2)) || (df == 0 && (dr == 2 || dr == -2));
        if (bOpposition && TryWhiteMoveForQuickerMate(node, moves[i]))
            return true;
    }
    return false;
}

bool IsMateInTwoByCheckOrThreat(TChessboard& node)
{
    if (node.m_shPliesLeft <= 1 || !node.m_pContext)
        return false;
    TMove moves[MOVE_LIST_SIZE];
    const int n = GenerateWhiteMovesBySquare(node, moves);
    for (TLegalWhiteMoves walk(node, moves, n); walk.Next();) {
        TChessboard& child = walk.Child();
        if (child.m_blackKingChecker >= 0) {
            TMove replies[MOVE_LIST_SIZE];
            const int k = child.GenerateBlackMovesOutOfCheck(replies);
            if (short_solvers::AllRepliesAllow<false>(child, replies, k, [](TChessboard& g) { return FindMateInOne(g); }))
                return true;
            continue;
        }
        if (IsMateInOneAfterBlackPass(child) && !CanBlackCaptureLastMovedPiece(child))
            return true;
    }
    return false;
}
