#include "board/predicates/combined/MaterialGain.h"

#include <algorithm>

#include "board/movegen/BoardScratch.h"
#include "board/movegen/LegalReplies.h"
#include "board/node/Chessboard.h"
#include "board/node/NodeStack.h"
#include "board/movegen/SideMoves.h"
#include "board/predicates/reach/BlackCaptureValue.h"
#include "board/predicates/pawns/PromotionValues.h"

namespace {

using board_scratch::PieceValueOf;

// The value a promotion adds: the new man's value less `less` (2 for White,
// 1 for Black), 0 for any other move.
int PromotionValue(const TMove& m, TPieceCode colour, int less)
{
    const uint8_t kind = m.m_flags & MOVE_PROMOTION_MASK;
    return kind ? PieceValueOf(static_cast<TPieceCode>(colour | kind)) - less : 0;
}

bool ApprovedByGainTest(TChessboard& b)
{
    bool (*test)(TChessboard&) = b.m_pContext ? b.m_pContext->Fields().m_pfnGainTest : nullptr;
    return test == nullptr || test(b);
}

bool WhiteWins(TChessboard& node, uint8_t nPlies, int16_t nBalance);

bool BlackCannotHold(TChessboard& node, uint8_t nPlies, int16_t nBalance)
{
    const bool bInCheck = node.m_blackKingChecker != NO_CHECK;
    TAllLegalBlackReplies walk(node);
    while (walk.Next()) {
        const TMove& m = walk.Reply();
        const TPieceCode target = node.m_squares[m.m_to];
        TChessboard& child = walk.Child();
        // Only a white man taken is a loss (a pass leaves its king on the
        // square); a pawn about to promote costs White more than its value.
        const int loss = !IsWhitePiece(target)                                    ? 0
                         : m.m_to >= 48 && m.m_to <= 55 && target == WHITE_PAWN ? 2
                                                                                  : PieceValueOf(target);
        const int promotion = PromotionValue(m, COLOR_BLACK, 1);
        if (!WhiteWins(child, static_cast<uint8_t>(nPlies - 1), static_cast<int16_t>(nBalance - promotion - loss)))
            return false;
    }
    return !walk.Refuted() && (walk.AnyMade() || bInCheck);
}

bool WhiteWins(TChessboard& node, uint8_t nPlies, int16_t nBalance)
{
    TMove moves[MOVE_LIST_SIZE];
    const uint8_t count = GenerateWhiteMovesBySquare(node, moves);
    for (TLegalWhiteMoves walk(node, moves, count); walk.Next();) {
        const TMove m = moves[walk.Index()];
        const int gain = (m.m_from != m.m_to ? PieceValueOf(node.m_squares[m.m_to]) : 0) + PromotionValue(m, COLOR_WHITE, 2);
        TChessboard& child = walk.Child();
        const int balance = nBalance + gain;
        if (balance >= 2) {
            const int counter = std::max(GetBestBlackCaptureValue(child), GetBestBlackPromotionGain(child));
            if (balance - counter >= 2 && ApprovedByGainTest(child))
                return true;
        }
        if (nPlies > 1 && BlackCannotHold(child, static_cast<uint8_t>(nPlies - 1), static_cast<int16_t>(balance)))
            return true;
    }
    return false;
}

} // namespace

bool CanWhiteWinMaterial(TChessboard& node, uint8_t nPlies, int16_t nBalance)
{
    if (nPlies == 0)
        return false;
    return (nPlies & 1) ? WhiteWins(node, nPlies, nBalance) : BlackCannotHold(node, nPlies, nBalance);
}
