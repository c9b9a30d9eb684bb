#pragma once
#include <cstdint>

#include "board/movegen/BoardScratch.h"
#include "board/node/Chessboard.h"
#include "board/node/NodeStack.h"
#include "board/checks/CheckingMoves.h"

// The searches for a mate by a chain of White checks in which Black never
// has more than one reply that matters share one loop: each check (made on
// the node's child slot) is answered by `answer(child, &escape)` with 2 (no
// way out), 1 (one way out, written to escape) or 0 (more, or the line is
// cut); a single way out is made and `next(grandchild, depth - 2)` decides.

enum class TCheckFilter : uint8_t {
    Every,        // every check is tried
    Filtered,     // no check whose checking man Black can simply take, and
                  // no line followed where the way out takes the checker
    SecondChance, // as Filtered, but a capture by a man Black can take is
                  // still tried against a king with at most one flight
                  // square when White keeps a queen; then a way out that
                  // takes the checker does not end the line
};

// Black can answer the check by simply taking the checking man (or the line
// piece it uncovers), judged before the check is made.
bool CanTakeChecker(const TChessboard& node, const TMove& check);
// The second chance for a check that Black can take.
bool IsCheckWorthASecondChance(TChessboard& node, const TMove& check);

template <TCheckFilter filter, class TAnswer, class TNext>
bool RunCheckChain(TChessboard& node, uint16_t depth, TAnswer&& answer, TNext&& next)
{
    TMove checks[MOVE_LIST_SIZE];
    const uint8_t n = GenerateWhiteCheckingMoves(node, checks);
    for (uint8_t i = 0; i < n; ++i) {
        const TMove check = checks[i];
        bool bTakingAllowed = filter == TCheckFilter::Every;
        if constexpr (filter != TCheckFilter::Every) {
            if (CanTakeChecker(node, check)) {
                if (filter != TCheckFilter::SecondChance || !IsCheckWorthASecondChance(node, check))
                    continue;
                bTakingAllowed = true;
            }
        }
        TChessboard& child = board_scratch::CopyToChildSlot(node);
        TMove made = check;
        if (!child.MakeWhiteMove(made))
            continue;
        TMove escape = {};
        const uint8_t a = answer(child, &escape);
        if (a == 2)
            return true;
        if (a == 0 || (!bTakingAllowed && escape.m_to == check.m_to))
            continue;
        TChessboard& reply = board_scratch::CopyToChildSlot(child);
        if (reply.MakeBlackMove(escape, false) == BLACK_MOVE_MADE && depth >= 3 && next(reply, static_cast<uint16_t>(depth - 2)))
            return true;
    }
    return false;
}
