#include <gtest/gtest.h>

#include <bit>
#include <memory>
#include <string>

#include "board/movegen/LegalMoveFilters.h"
#include "board/node/BoardGeometry.h"
#include "board/texts/Fen.h"
#include "board/texts/RootPosition.h"
#include "support/MateCorpus.h"
#include "support/RandomPlay.h"

using namespace test_support;

namespace {

// The side to move's legal moves as the generators write them and the
// filters leave them: White man by man, Black through GenerateBlackMoves.
uint64_t GeneratedLegalMoves(TChessboard& node)
{
    TMove moves[MOVE_LIST_SIZE];
    if (!node.IsWhiteToMove())
        return node.GenerateBlackMoves(moves);
    if (node.m_whiteKingChecker >= 0)
        return FilterLegalWhiteMoves(node, moves, node.GenerateWhiteMovesOutOfCheck(moves));
    uint64_t total = 0;
    for (uint64_t men = geometry::SquaresWithBit(node.m_squares, COLOR_WHITE); men; men &= men - 1) {
        const uint8_t n = node.GenerateWhiteMovesFromSquare(std::countr_zero(men), moves);
        total += FilterLegalWhiteMoves(node, moves, n);
    }
    return total;
}

uint64_t CountedLegalMoves(TChessboard& node)
{
    return node.IsWhiteToMove() ? CountLegalWhiteMoves(node) : CountLegalBlackMoves(node);
}

} // namespace

// The count without the moves agrees with the moves generated and filtered
// on every node of random games (pins, checks, castling, en passant and
// promotions among them) and of the corpus problems' games.
TEST(LegalMoveCount, AgreesWithGeneratedMovesOnRandomGames)
{
    int nodes = 0;
    auto check = [&](TChessboard& node) {
        ++nodes;
        const uint64_t generated = GeneratedLegalMoves(node);
        EXPECT_EQ(CountedLegalMoves(node), generated) << ToFen(node, false);
    };
    uint32_t seed = 9191;
    for (const std::string& fen : RandomPlayStartPositions())
        PlayRandomGames(fen, 6, 80, seed++, check);
    for (const std::string& fen : CorpusFens())
        PlayRandomGames(fen, 2, 16, seed++, check);
    EXPECT_GT(nodes, 2000);
}

// Positions where a shortcut of the count would go wrong: a pinned knight,
// bishop, rook and pawn, an en-passant capture that would expose the king,
// promotions with captures, a king whose steps are attacked, Black's pass in
// one-colour play.
TEST(LegalMoveCount, AgreesWhereShortcutsWouldNot)
{
    struct TCase {
        const char* fen;
        uint64_t legal;
    };
    const TCase cases[] = {
        // The knight (e2) pinned on the file, the bishop (d2) along its
        // diagonal (c3, b4, a5), the rook (f2) on a diagonal; the king's two.
        {"4r2k/8/8/b7/8/6q1/3BNR2/4K3 w - - 0 1", 5},
        // A pinned pawn keeps its push along the pin, loses its capture.
        {"4k3/4r3/8/8/3p4/4P3/8/4K3 w - - 0 1", 6},
        // Promotions, by steps and captures, four moves each, and the king's five.
        {"nn5k/PPP5/8/8/8/8/8/4K3 w - - 0 1", 21},
        {"4k3/8/8/8/8/8/ppp5/NN5K b - - 0 1", 21},
        // The capture en passant that would uncover the king on its rank,
        // and the same capture with no rook behind.
        {"8/8/8/KPp4r/8/8/8/4k3 w - c6 0 1", 4},
        {"4k3/8/8/KPp5/8/8/8/8 w - c6 0 1", 5},
    };
    for (const TCase& c : cases) {
        auto p = std::make_unique<TRootPosition>(c.fen);
        EXPECT_EQ(CountedLegalMoves(p->Root()), GeneratedLegalMoves(p->Root())) << c.fen;
        EXPECT_EQ(CountedLegalMoves(p->Root()), c.legal) << c.fen;
    }

    auto onePlay = std::make_unique<TRootPosition>("4k3/8/8/8/8/8/8/R3K3 b - - 0 1");
    TChessboard& b = onePlay->Root();
    b.m_moveFlags = static_cast<uint8_t>(b.m_moveFlags | 1);
    EXPECT_EQ(CountLegalBlackMoves(b), GeneratedLegalMoves(b));
    EXPECT_EQ(CountLegalBlackMoves(b), 6u); // five king steps and the pass

    // A king lifted from its square for a test makes no steps.
    auto lifted = std::make_unique<TRootPosition>("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
    TChessboard& w = lifted->Root();
    w.m_squares[4] = EMPTY;
    EXPECT_EQ(CountLegalWhiteMoves(w), GeneratedLegalMoves(w));
}
