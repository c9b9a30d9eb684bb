// The double-check box test looks only at the men that shield a battery
// aimed at the black king.  Every double check comes from such a man, so a
// walk over all of White's legal moves must give the same answer, except
// where an en-passant capture may unmask two lines: the test leaves that
// one out, so there it may only miss a box.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/movegen/BoardScratch.h"
#include "board/node/Chessboard.h"
#include "board/node/NodeStack.h"
#include "search/heuristics/selection/SurroundedKingStrictness.h"
#include "search/runtime/SearchContext.h"
#include "support/RandomPlay.h"
#include "board/predicates/scans/BlackKingFlightSquares.h"
#include "board/movegen/AttackTests.h"

namespace {

uint8_t FlightsWithKingLifted(TChessboard& node)
{
    board_scratch::TLiftedMan king(node, node.BlackKingSquare());
    return CountBlackKingFlightSquares(node);
}

// The box by brute force: some legal White move gives double check, leaves
// the king at most two flights and at most two after each step it can take
// to an empty square White does not attack now.
bool IsBoxedByAnyDoubleCheck(TChessboard& node)
{
    const int bk = node.BlackKingSquare();
    for (const TMove& m : test_support::MovesAcceptedByMaker(node)) {
        TChessboard& child = CopyToChildSlot(node);
        TMove move = m;
        if (!child.MakeWhiteMove(move) || child.m_blackKingChecker != DOUBLE_CHECK || FlightsWithKingLifted(child) >= 3)
            continue;
        bool bEscapes = false;
        for (int s = 0; s < 64 && !bEscapes; ++s) {
            if (SquareDistance(s, bk) != 1 || node.m_squares[s] != EMPTY || IsSquareAttackedByWhite(node, SquareFile(s), SquareRank(s)))
                continue;
            TChessboard& after = CopyToChildSlot(child);
            TMove step = PackMove(static_cast<uint8_t>(bk), static_cast<uint8_t>(s));
            bEscapes = after.MakeBlackMove(step, false) != BLACK_MOVE_REFUSED && FlightsWithKingLifted(after) >= 3;
        }
        if (!bEscapes)
            return true;
    }
    return false;
}

// A black pawn's double step just made: an en-passant capture can uncover a
// line through the taken pawn, a double check the battery test leaves out.
bool AllowsEnPassant(const TChessboard& node)
{
    const TMove& last = node.m_lastMove;
    return node.m_pParent && node.m_squares[last.m_to] == BLACK_PAWN && last.m_from == last.m_to + 16;
}

} // namespace

TEST(DoubleCheckBox, BatteryFrontsGiveTheAnswerOfAllLegalMoves)
{
    std::vector<std::string> starts = test_support::RandomPlayStartPositions();
    // Batteries on files, ranks and diagonals, with the black king walled in.
    starts.insert(starts.end(), {
        "R4N1k/6pp/8/8/8/8/8/K7 w - - 0 1",
        "6rk/5Npp/8/8/8/2B5/1Q6/K7 w - - 0 1",
        "k7/pp6/8/3N4/8/8/1R6/1R4K1 w - - 0 1",
        "5rk1/5ppp/8/6N1/8/8/B7/K3R3 w - - 0 1",
        // En passant: a capture with check, and one that unmasks two lines.
        "3rbr2/4kp2/1N6/1N1pP3/8/8/8/K3R3 w - d6 0 1",
        "4R3/8/2B2p2/3pP3/3pk2K/3p4/8/8 w - d6 0 1",
    });
    int positions = 0, boxed = 0;
    for (const std::string& fen : starts) {
        test_support::PlayRandomGames(
            fen, 8, 40, 17,
            [&](TChessboard& node) {
                if (!node.IsWhiteToMove())
                    return;
                const bool bExpected = IsBoxedByAnyDoubleCheck(node);
                if (AllowsEnPassant(node)) {
                    // The test may miss a box there, never find one no move makes.
                    if (IsBlackKingBoxedByDoubleCheck(node))
                        ASSERT_TRUE(bExpected) << fen << " ply " << node.m_shPliesLeft;
                    return;
                }
                ASSERT_EQ(IsBlackKingBoxedByDoubleCheck(node), bExpected) << fen << " ply " << node.m_shPliesLeft;
                ++positions;
                boxed += bExpected;
            },
            []() -> std::unique_ptr<TNodeStack> { return TSearchContext::Allocate(nullptr); });
    }
    EXPECT_GT(positions, 1000);
    EXPECT_GT(boxed, 5);
}
