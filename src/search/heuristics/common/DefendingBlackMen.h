#pragma once
#include <cstdint>

#include "board/movegen/BoardScratch.h"
#include "board/node/Chessboard.h"
#include "board/node/Move.h"
#include "board/node/NodeStack.h"
#include "board/movegen/LegalMoveFilters.h"

// How one black man's moves answer a counter of Black's defences.
enum TManAnswer { MAN_NO, MAN_COUNTS, MAN_REMEMBERED };

// What sets the counters of Black's defences apart besides their judge.
struct TDefenceCountRules {
    // No count at a node with no move left for White to answer (White to
    // move: fewer than 3 plies; Black: fewer than 2).
    bool bNeedsPlies = true;
    // Right after a White pass made in check the checker counts at once and
    // every other man by a legal move; bDoubleCheckToo: also after a pass
    // out of double check.
    bool bCheckMode = true;
    bool bDoubleCheckToo = false;
};

// The frame of the counters of Black's defences.  White to move: the answer
// for the position after a White pass.  Black to move in check mode (see
// the rules): the checker counts and every other man by a legal move.
// Otherwise judge(child, result, bCounts, bRemember) sees each legal move of
// an examined man made on a copy, and answers true to end that man's moves;
// a man counts when a move sets bCounts, and of the men whose moves only set
// bRemember every one but the first counts.  Stops at cap.
template <class Judge>
uint8_t CountDefendingBlackMen(TChessboard& node, bool (*examined)(TPieceCode), uint8_t cap, Judge judge,
                               TDefenceCountRules rules = {})
{
    if (!node.m_pContext || (rules.bNeedsPlies && node.m_shPliesLeft < ((node.m_shPliesLeft & 1) ? 3 : 2)))
        return 0;
    if (node.m_shPliesLeft & 1)
        return CountDefendingBlackMen(board_scratch::MakePassChild(node, node.WhiteKingSquare()), examined, cap, judge, rules);
    const int checker = node.m_pParent ? node.m_pParent->m_whiteKingChecker : -1;
    const bool bPassInCheck = rules.bCheckMode && node.m_pParent && node.m_lastMove.m_from == node.m_lastMove.m_to &&
                              checker >= 0 && (rules.bDoubleCheckToo || checker < 64);
    uint8_t count = 0;
    bool bRemembered = false;
    for (int s = 0; s < 64 && count < cap; ++s) {
        if (!IsBlackPiece(node.m_squares[s]) || !examined(node.m_squares[s]))
            continue;
        TManAnswer answer = bPassInCheck && s == checker ? MAN_COUNTS : MAN_NO;
        if (answer == MAN_NO) {
            TMove moves[MAX_MOVES];
            const uint8_t n = FilterLegalBlackMoves(node, moves, node.GenerateBlackMovesFromSquare(s, moves));
            if (bPassInCheck && n > 0)
                answer = MAN_COUNTS;
            bool bCounts = false, bRemember = false;
            for (int i = 0; i < n && !bCounts && !bPassInCheck; ++i) {
                TChessboard& child = CopyToChildSlot(node);
                const TBlackMoveResult result = child.MakeBlackMove(moves[i], false);
                if (result != BLACK_MOVE_REFUSED && judge(child, result, bCounts, bRemember))
                    break;
            }
            if (bCounts)
                answer = MAN_COUNTS;
            else if (bRemember && answer == MAN_NO)
                answer = MAN_REMEMBERED;
        }
        if (answer == MAN_COUNTS || (answer == MAN_REMEMBERED && bRemembered))
            ++count;
        bRemembered = bRemembered || answer == MAN_REMEMBERED;
    }
    return count;
}

// A move counts when it refutes White at once or bAnswers(child) holds.
template <class Answers>
auto CountsWhen(Answers bAnswers)
{
    return [bAnswers](TChessboard& child, TBlackMoveResult result, bool& bCounts, bool&) {
        bCounts = result == BLACK_MOVE_REFUTES || bAnswers(child);
        return bCounts;
    };
}
