#include "support/search/ShortMateKeys.h"

#include "search/runtime/SearchContext.h"
#include "search/short/ShortSolverSupport.h"
#include "search/short/ShortSolvers.h"

bool FindShortMate(TChessboard& node, int n)
{
    switch (n) {
    case 1: return FindMateInOne(node);
    case 2: return FindMateInTwo(node);
    case 3: return FindMateInThree(node);
    case 4: return FindMateInFour(node);
    default: return false;
    }
}

std::vector<TMove> ListShortMateKeys(TChessboard& root, int n)
{
    std::vector<TMove> keys;
    TMove moves[MOVE_LIST_SIZE];
    const int nMoves = GenerateWhiteMovesBySquare(root, moves);
    for (int i = 0; i < nMoves; ++i) {
        moves[i].m_score = 0;
        TChessboard& child = board_scratch::CopyToChildSlot(root);
        TMove move = moves[i];
        if (!child.MakeWhiteMove(move))
            continue;
        bool bMate;
        if (n == 1) {
            bMate = child.m_blackKingChecker >= 0 && !child.CanBlackEscapeCheck();
        } else {
            TMove replies[MOVE_LIST_SIZE];
            const int nReplies = GenerateBlackMovesBySquare(child, replies);
            bMate = short_solvers::AllRepliesAllow<false>(child, replies, nReplies,
                                                          [n](TChessboard& g) { return FindShortMate(g, n - 1); });
        }
        if (bMate)
            keys.push_back(moves[i]);
    }
    return keys;
}
