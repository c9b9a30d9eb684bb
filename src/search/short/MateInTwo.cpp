#include "search/short/ShortSolvers.h"

#include "board/movegen/LegalReplies.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchEntries.h"
#include "search/short/ShortSolverSupport.h"

namespace {

// White's moves, each followed by all of Black's replies, which must allow
// the answer `mates`.  With kLearn the last refutation of the ply is tried
// first and a new one is noted.
template <bool kLearn, class F>
bool FindMatingMove(TChessboard& node, F&& mates)
{
    TMove moves[MOVE_LIST_SIZE];
    const int n = GenerateWhiteMovesBySquare(node, moves);
    for (TLegalWhiteMoves walk(node, moves, n); walk.Next();) {
        TChessboard& child = walk.Child();
        TMove replies[MOVE_LIST_SIZE];
        const int nReplies = GenerateBlackMovesBySquare(child, replies);
        if constexpr (kLearn)
            short_solvers::PutKnownRefutationFirst(child, replies, nReplies);
        if (short_solvers::AllRepliesAllow<kLearn>(child, replies, nReplies, mates))
            return true;
    }
    return false;
}

} // namespace

bool FindMateInTwo(TChessboard& node)
{
    if (!node.IsWhiteToMove())
        return false;
    if (node.m_shPliesLeft < 3)
        return FindMateInOne(node);
    const uint8_t known = short_solvers::LookUpResult(node, 3);
    if (known != 255)
        return known == 1;
    const bool bMate = FindMatingMove<true>(node, [](TChessboard& g) { return FindMateInOne(g); });
    short_solvers::StoreResult(node, 3, bMate);
    return bMate;
}

bool FindMateInTwoRecordingMove(TChessboard& node)
{
    if (!node.IsWhiteToMove())
        return false;
    if (node.m_shPliesLeft < 3)
        return FindMateInOneRecordingMove(node);
    // Replies in their own order, so that the move recorded is the mate after
    // the last of them; a first move that mates at once records nothing.
    return FindMatingMove<false>(node, [](TChessboard& g) { return FindMateInOneRecordingMove(g); });
}

template <>
uint8_t LookForQuickerMate<1>(TChessboard& node)
{
    return FindMateInOne(node) ? 1 : 0;
}
