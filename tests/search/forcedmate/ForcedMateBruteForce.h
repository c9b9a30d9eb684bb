#pragma once
// The forced-mate search of one candidate rule as a brute force sees it,
// written from the move makers and the oracle alone.

#include "board/node/NodeStack.h"
#include "support/MateOracle.h"

namespace ffm_test {

// White to move, n moves: any mate within two moves (the short nodes), any
// mate within n - 1 moves (the pre-search of a node searched to its full
// plies), or a White move that admit(node, child) accepts after which Black
// is in check or has a legal reply, and every legal reply is met by the same
// within n - 1 moves (stalemate is no mate).
template <class Admit>
bool BruteForceMateWithin(TChessboard& node, int n, const Admit& admit)
{
    using test_support::OracleMatesWithin;
    if (n <= 2)
        return OracleMatesWithin(node, n);
    if (OracleMatesWithin(node, n - 1))
        return true;
    TMove moves[1024];
    const int count = test_support::GeneratePseudoLegalMoves(node, moves);
    for (int i = 0; i < count; ++i) {
        TChessboard& child = CopyToChildSlot(node);
        TMove move = moves[i];
        if (!child.MakeWhiteMove(move) || !admit(node, child))
            continue;
        TMove replies[1024];
        const int nReplies = test_support::GeneratePseudoLegalMoves(child, replies);
        bool bAllMated = true, bAnyReply = false;
        for (int j = 0; j < nReplies && bAllMated; ++j) {
            TChessboard& next = CopyToChildSlot(child);
            TMove reply = replies[j];
            const uint8_t made = next.MakeBlackMove(reply, false);
            if (made == 0)
                continue; // illegal
            bAnyReply = true;
            bAllMated = made == 1 && BruteForceMateWithin(next, n - 1, admit);
        }
        if (bAllMated && (bAnyReply || child.m_blackKingChecker != NO_CHECK))
            return true;
    }
    return false;
}

} // namespace ffm_test
