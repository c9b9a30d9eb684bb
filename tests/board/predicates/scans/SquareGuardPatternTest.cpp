#include <gtest/gtest.h>

#include <cstring>

#include "board/nodetests/HeuristicQueries.h"
#include "board/predicates/scans/SquareGuardPattern.h"
#include "support/BoardFixtures.h"

namespace {

int Sq(const char* name) { return name[0] - 'a' + 8 * (name[1] - '1'); }

} // namespace

// The queen on b6 can step beside the king on a8 when another white piece
// backs the square up and no black man but the king reaches it.
TEST(SquareGuardPattern, BackedUpStepBesideTheKing)
{
    const struct {
        const char* fen;
        const char* queen;
        bool bPattern;
    } cases[] = {
        {"k7/8/1Q6/8/8/8/8/K7 w - - 0 1", "b6", false},    // nothing backs b7, a7 or b8
        {"k7/8/1Q6/8/8/8/8/KR6 w - - 0 1", "b6", true},    // the rook backs b7 through the queen's square
        {"k1q5/8/1Q6/8/8/8/8/KR6 w - - 0 1", "b6", false}, // the black queen reaches b7 and b8
        {"k7/8/1Q6/8/8/8/8/KR4r1 w - - 0 1", "b6", false}, // the rook is pinned to its king on the first rank
        {"k7/8/8/8/8/8/1Q6/K5r1 w - - 0 1", "b2", false},  // in check, the queen cannot take a far checker
    };
    for (const auto& c : cases) {
        TChessboard b = test_support::BoardFromFen(c.fen);
        const TChessboard before = b;
        EXPECT_EQ(TestSquareGuardPattern(b, Sq(c.queen)), c.bPattern) << c.fen;
        EXPECT_EQ(std::memcmp(b.m_squares, before.m_squares, 64), 0) << c.fen;
        EXPECT_EQ(b.m_nWhiteQueens, before.m_nWhiteQueens) << c.fen;
    }
}
