#include <gtest/gtest.h>

#include <cstring>

#include "board/node/Chessboard.h"
#include "search/heuristics/positiontest/BlockedPawnReduction.h"
#include "search/runtime/SearchRoot.h"

namespace {

int Sq(const char* name) { return name[0] - 'a' + 8 * (name[1] - '1'); }

} // namespace

TEST(BlockedPawnReduction, NothingToReduce)
{
    // A white pawn, or only knights beside the white king: false, the node untouched.
    for (const char* fen : {"k7/8/8/3p4/8/8/4P3/K6Q w - - 0 1", "k7/8/8/3p4/8/8/8/K5NN w - - 0 1"}) {
        TSearchRoot p(fen, 21);
        const TChessboard before = p.Root();
        EXPECT_FALSE(TestBlockedPawnReduction(p.Root())) << fen;
        EXPECT_EQ(std::memcmp(&before, &p.Root(), sizeof before), 0) << fen;
    }
    // Every pawn stays (next to the king, on its file, or shielding a rook on
    // the white king's file): false, and the table flag keeps its value.
    TSearchRoot stays("k7/1p6/8/p7/8/8/8/5K1Q w - - 0 1", 21);
    stays.Root().m_nodeFlags |= NF_PRECALCULATED;
    TSearchRoot shield("k7/5r2/8/8/5p2/8/8/5K1Q w - - 0 1", 21);
    for (TChessboard* b : {&stays.Root(), &shield.Root()}) {
        const uint16_t flags = b->m_nodeFlags;
        const uint8_t pawns = b->m_nBlackPawns;
        EXPECT_FALSE(TestBlockedPawnReduction(*b));
        EXPECT_EQ(b->m_nodeFlags, flags);
        EXPECT_EQ(b->m_nBlackPawns, pawns);
    }
    // A far pawn is taken off; without a table for the rest the answer is no,
    // and the table flag is cleared.
    TSearchRoot far("k7/8/8/8/8/8/6p1/K6Q w - - 0 1", 21);
    far.Root().m_nodeFlags |= NF_PRECALCULATED;
    EXPECT_FALSE(TestBlockedPawnReduction(far.Root()));
    EXPECT_EQ(far.Root().m_nBlackPawns, 0);
    EXPECT_FALSE(far.Root().m_nodeFlags & NF_PRECALCULATED);
}

TEST(BlockedPawnReduction, StalemateProbeAndPins)
{
    TSearchRoot stalemate("k7/2K5/8/8/8/8/8/1Q6 w - - 0 1", 21);
    const TChessboard before = stalemate.Root();
    EXPECT_TRUE(CanWhiteStalemateInOne(stalemate.Root())); // Qb6
    EXPECT_EQ(std::memcmp(&before, &stalemate.Root(), sizeof before), 0);
    // The knight on d5 is pinned by the rook's step to d1.
    TSearchRoot pin("3k4/8/8/3n4/8/8/8/R6K w - - 0 1", 21);
    TMove moves[MOVE_LIST_SIZE];
    ASSERT_EQ(GenerateWhitePinningMoves(pin.Root(), moves, 3, 4), 1);
    EXPECT_EQ(moves[0].m_from, Sq("a1"));
    EXPECT_EQ(moves[0].m_to, Sq("d1"));
    // A black rook on the king's file keeps its moves: no pin to make.
    TSearchRoot rook("3k4/8/8/3r4/8/8/8/R6K w - - 0 1", 21);
    EXPECT_EQ(GenerateWhitePinningMoves(rook.Root(), moves, 3, 4), 0);
}
