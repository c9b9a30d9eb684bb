// The reach and line questions of the safe-shift tests.

#include <gtest/gtest.h>

#include <set>

#include "board/texts/RootPosition.h"
#include "board/predicates/reach/ShiftServices.h"
#include "support/BruteForce.h"
#include "support/RandomPlay.h"

using namespace test_support;

// The unflagged men are exactly the white men other than the king with a
// legal move onto the square (en passant aside), wherever White is not in
// check.
TEST(ShiftServices, ReachingMenAgreeWithTheLegalMovesInRandomPlay)
{
    int nodes = 0;
    uint32_t seed = 411;
    for (const std::string& fen : RandomPlayStartPositions()) {
        PlayRandomGames(fen, 6, 50, seed++, [&](TChessboard& node) {
            if (!node.IsWhiteToMove() || node.m_whiteKingChecker != NO_CHECK || MayRefuseForMaterial(node))
                return;
            ++nodes;
            std::set<int> movers[64];
            for (const TMove& m : MovesAcceptedByMaker(node)) {
                const bool bEnPassant = node.m_squares[m.m_from] == WHITE_PAWN && (m.m_from & 7) != (m.m_to & 7) &&
                                        node.m_squares[m.m_to] == EMPTY;
                if (m.m_from != node.WhiteKingSquare() && !bEnPassant)
                    movers[m.m_to].insert(m.m_from);
            }
            for (int t = 0; t < 64; ++t) {
                if (IsWhitePiece(node.m_squares[t]))
                    continue;
                uint8_t out[64];
                const uint8_t n = Unchanged(node, [&] { return ListWhitePiecesReachingSquareDeep(node, t & 7, t >> 3, out); });
                std::set<int> free;
                for (uint8_t i = 0; i < n; ++i)
                    if (out[i] < 64)
                        free.insert(out[i]);
                EXPECT_EQ(free, movers[t]) << fen << " " << t;
            }
        });
    }
    EXPECT_GT(nodes, 500);
}
