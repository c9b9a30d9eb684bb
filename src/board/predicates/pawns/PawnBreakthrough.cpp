#include "board/predicates/pawns/PawnBreakthrough.h"

#include "board/node/Chessboard.h"
#include "board/predicates/pawns/ForcedPromotion.h"
#include "board/nodetests/HeuristicQueries.h"
#include "board/predicates/pawns/PawnFreeRunner.h"
#include "board/node/NodeStack.h"
#include "board/movegen/SideMoves.h"

namespace {

// Makes each of Black's replies that `wanted` accepts on the child slot:
// false as soon as one ends the search or leaves a position that fails
// `holds`; else true, with the number of legal replies made.
template <class TWanted, class THolds>
bool DoesEveryBlackReplyHold(TChessboard& b, TWanted wanted, THolds holds, int& made)
{
    TMove moves[MOVE_LIST_SIZE];
    const uint8_t n = GenerateBlackMovesBySquare(b, moves);
    made = 0;
    for (uint8_t i = 0; i < n; ++i) {
        if (!wanted(moves[i]))
            continue;
        TChessboard& after = CopyToChildSlot(b);
        const TBlackMoveResult result = after.MakeBlackMove(moves[i], false);
        if (result == BLACK_MOVE_REFUTES)
            return false;
        if (result == BLACK_MOVE_REFUSED)
            continue;
        if (!holds(after))
            return false;
        ++made;
    }
    return true;
}

} // namespace

bool DoesPawnBreakthroughSurviveCaptures(TChessboard& b, int square)
{
    int made = 0;
    return DoesEveryBlackReplyHold(
        b, [square](const TMove& m) { return m.m_to == square && m.m_from != m.m_to; },
        [](TChessboard& after) { return IsPromotionForced(after) || CanWhitePawnPromoteInTime(after); }, made);
}
