#include "search/forcedmate/ForcedMateSingleDefence.h"

#include <algorithm>

#include "board/node/Chessboard.h"
#include "board/node/NodeStack.h"
#include "board/movegen/LegalReplies.h"
#include "board/movegen/SideMoves.h"
#include "search/heuristics/forcedmatesteps/ThreatFilters.h"
#include "search/heuristics/positiontest/PositionTest.h"
#include "search/short/BlackDefenceTests.h"
#include "search/short/NodeTests.h"
#include "search/short/ShortSolvers.h"

namespace {

// White to move after a Black reply: White mates at once, by the short
// searches within the plies left (at most five), or by checks alone within
// seven.
bool IsReplyMet(TChessboard& after)
{
    if (FindMateInOne(after))
        return true;
    const uint16_t plies = after.m_shPliesLeft;
    if (plies >= 2 && plies <= 3 && FindMateInTwo(after))
        return true;
    if (plies >= 4 && plies <= 5 && ProbeNodeWithRegisterB(after) != 0)
        return true;
    if (plies > 5) {
        TChessboard& copy = CopyToChildSlot(after);
        copy.m_pParent = after.m_pParent;
        copy.m_shPliesLeft = 5;
        if (ProbeNodeWithRegisterB(copy) != 0)
            return true;
    }
    return TestMateByChecksShallow(after, 7);
}

} // namespace

bool HasSingleEscapingReply(TChessboard& board, TMove& escape)
{
    TMove replies[256]; // the generators write past the list capacity before they cut
    const int n = board.m_blackKingChecker != NO_CHECK ? board.GenerateBlackMovesOutOfCheck(replies)
                                                        : GenerateBlackMovesBySquare(board, replies);
    int escapes = 0;
    TLegalBlackReplies walk(board, replies, n);
    while (walk.Next()) {
        if (IsReplyMet(walk.Child()))
            continue;
        escape = walk.Reply();
        if (++escapes > 1)
            return false;
    }
    if (walk.Refuted())
        return false;
    return escapes == 1;
}

bool IsSingleDefenceMove(TChessboard& node, const TMove& move)
{
    TChessboard& child = CopyToChildSlot(node);
    TMove made = move;
    const TPieceCode captured = node.m_squares[move.m_to];
    if (!child.MakeWhiteMove(made))
        return false;
    TMove escape;
    if (HasSingleEscapingReply(child, escape)) {
        // The escape test wrote the slots below the child only.
        if (IsShortMateAfterBlackPass(child))
            return true;
    }
    return IsZugzwangMove(child, move.m_to, captured);
}

uint8_t AddSingleDefenceMoves(TChessboard& node, uint8_t start, TMove* list, const TMove* pOnly)
{
    TMove moves[256];
    const int n = node.m_whiteKingChecker != NO_CHECK ? node.GenerateWhiteMovesOutOfCheck(moves)
                                                       : GenerateWhiteMovesBySquare(node, moves);
    uint8_t count = start;
    for (int i = 0; i < n && count < MAX_MOVES; ++i) {
        if ((pOnly && !(moves[i] == *pOnly)) || std::find(list, list + start, moves[i]) != list + start)
            continue;
        if (IsSingleDefenceMove(node, moves[i]))
            list[count++] = moves[i];
    }
    return count;
}
