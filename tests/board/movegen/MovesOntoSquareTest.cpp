// The generators of moves onto one square: hand cases for the check rules,
// promotions and en passant, and the moves themselves against the moves the
// move makers accept over random-play nodes.

#include <gtest/gtest.h>

#include <set>
#include <tuple>
#include <vector>

#include "board/node/BoardGeometry.h"
#include "board/texts/RootPosition.h"
#include "support/BoardFixtures.h"
#include "support/BruteForce.h"
#include "support/RandomPlay.h"
#include "support/TestMoves.h"
#include "board/movegen/MovesOntoSquare.h"
#include "board/movegen/MovesOntoSquareLists.h"

using namespace test_support;

namespace {

using TMoveKey = std::tuple<int, int, int>; // from, to, promotion kind

std::vector<TMoveKey> Keys(const TMove* moves, int n)
{
    std::vector<TMoveKey> keys;
    for (int i = 0; i < n; ++i)
        keys.emplace_back(moves[i].m_from, moves[i].m_to, moves[i].m_flags & MOVE_PROMOTION_MASK);
    return keys;
}

std::vector<TMoveKey> Keys(const char* moves)
{
    std::vector<TMoveKey> keys;
    for (const char* p = moves; *p;) {
        std::string text;
        while (*p && *p != ' ')
            text += *p++;
        while (*p == ' ')
            ++p;
        const TMove m = MoveOf(text);
        keys.emplace_back(m.m_from, m.m_to, m.m_flags & MOVE_PROMOTION_MASK);
    }
    return keys;
}

template <class F>
void ForRandomNodes(int games, int plies, F&& check)
{
    uint32_t seed = 32;
    for (const std::string& fen : RandomPlayStartPositions()) {
        SCOPED_TRACE(fen);
        PlayRandomGames(fen, games, plies, seed++, [&](TChessboard& node) { check(node); });
    }
}

} // namespace

TEST(LegalWhiteMovesToSquare, HandCases)
{
    struct TCase {
        const char* fen;
        const char* target;
        const char* moves; // in the generator's order
    } cases[] = {
        // Double check: only the king, onto a free square Black does not
        // cover with the king lifted (the rook covers e2 through e1); not
        // even onto the checker's square out of the king's reach.
        {"4r2k/8/8/8/8/5n2/8/R3K3 w", "f1", "e1f1"},
        {"4r2k/8/8/8/8/5n2/8/R3K3 w", "e2", ""},
        {"4r2k/8/8/8/8/5n2/8/R3K3 w", "d2", ""},
        {"4r2k/8/8/8/8/5n2/8/R3K3 w", "f3", ""},
        // Single check: off the line only the king goes; on the line every
        // man may step between.
        {"4r2k/8/8/8/8/8/R7/4K3 w", "d2", "e1d2"},
        {"4r2k/8/8/8/8/8/R7/4K3 w", "e2", "a2e2"},
        {"4r2k/8/8/8/8/5N2/8/R3K3 w", "e5", "f3e5"},
        {"4r2k/8/8/8/8/8/8/R3K3 w", "e8", ""},
        // A rook pinned on its file takes along the file, not off it.
        {"4r2k/8/8/8/8/4R3/8/4K3 w", "e8", "e3e8"},
        {"4r2k/8/8/8/3n4/4R3/8/4K3 w", "d3", ""},
        // Pushes onto the last rank promote as queen, rook, bishop, knight;
        // a capture there as well.
        {"2r4k/1P6/8/8/8/8/8/4K3 w", "b8", "b7b8q b7b8r b7b8b b7b8n"},
        {"2r4k/1P6/8/8/8/8/8/4K3 w", "c8", "b7c8q b7c8r b7c8b b7c8n"},
        // The double step onto rank 3, with the square below free.
        {"7k/8/8/8/8/8/4P3/K7 w", "e4", "e2e4"},
        {"7k/8/8/8/8/4N3/4P3/K7 w", "e4", ""},
        // Order: knights, sliders, pawns, king.
        {"7k/8/8/8/1N6/1Q6/2KP4/8 w", "d3", "b4d3 b3d3 d2d3 c2d3"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.target);
        TChessboard b = BoardFromFen(c.fen);
        TMove moves[64];
        const int n = Unchanged(b, [&] { return b.GenerateLegalWhiteMovesToSquare(SquareOf(c.target), moves); });
        EXPECT_EQ(Keys(moves, n), Keys(c.moves));
    }
}

TEST(LegalWhiteMovesToSquare, EnPassant)
{
    struct TCase {
        const char* fen;
        const char* move;
        const char* moves;
    } cases[] = {
        // Both neighbours take the pawn that has just stepped twice.
        {"4k3/3p4/8/2P1P3/8/8/8/4K3 b", "d7d5", "c5d6 e5d6"},
        // Not when the capture bares the king along the rank.
        {"4k3/3p4/8/K3P2r/8/8/8/8 b", "d7d5", ""},
        // The pawn that gives check may be taken en passant.
        {"7k/3p4/8/4P3/2K5/8/8/8 b", "d7d5", "e5d6"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.fen);
        TRootPosition root(c.fen);
        TChessboard* node = PlayMove(root.Root(), c.move);
        ASSERT_NE(node, nullptr);
        TMove moves[64];
        const int n = Unchanged(*node, [&] { return node->GenerateLegalWhiteMovesToSquare(SquareOf("d6"), moves); });
        std::vector<TMoveKey> got = Keys(moves, n);
        std::erase_if(got, [&](const TMoveKey& k) { return std::get<0>(k) == node->WhiteKingSquare(); });
        EXPECT_EQ(got, Keys(c.moves));
    }
}

// Every square not held by a white man gets exactly the legal moves that end
// there, castling aside.
TEST(LegalWhiteMovesToSquare, MatchesTheMovesTheMakerAccepts)
{
    ForRandomNodes(10, 60, [&](TChessboard& node) {
        if (!node.IsWhiteToMove() || MayRefuseForMaterial(node))
            return;
        std::vector<TMove> legal = MovesAcceptedByMaker(node);
        for (int t = 0; t < 64; ++t) {
            if (node.m_squares[t] & COLOR_WHITE)
                continue;
            std::set<TMoveKey> slow;
            for (const TMove& m : legal) {
                const bool bCastling = node.m_squares[m.m_from] == WHITE_KING && ((m.m_from - m.m_to) == 2 || (m.m_to - m.m_from) == 2);
                if (m.m_to == t && !bCastling)
                    slow.insert({m.m_from, m.m_to, m.m_flags & MOVE_PROMOTION_MASK});
            }
            TMove moves[64];
            const int n = Unchanged(node, [&] { return node.GenerateLegalWhiteMovesToSquare(t, moves); });
            ASSERT_LE(n, 25);
            const std::vector<TMoveKey> fast = Keys(moves, n);
            ASSERT_EQ(std::set<TMoveKey>(fast.begin(), fast.end()), slow) << "target " << t;
            ASSERT_EQ(fast.size(), slow.size()) << "a move twice onto " << t;
        }
    });
}

TEST(MovesOntoSquare, HandCases)
{
    enum { GENERATE, LIST_BLACK, LIST_WHITE };
    struct TCase {
        const char* fen;
        int which;
        const char* target;
        const char* moves; // in the operation's order
    } cases[] = {
        // Check by the rook on e1: the generator offers interpositions on the
        // line, the list only captures of the checker.
        {"4k3/8/2n5/8/1b6/8/8/4R1K1 b", GENERATE, "e5", "c6e5"},
        {"4k3/8/2n5/8/1b6/8/8/4R1K1 b", GENERATE, "e7", "c6e7 b4e7 e8e7"},
        {"4k3/8/2n5/8/1b6/8/8/4R1K1 b", LIST_BLACK, "e5", ""},
        {"4k3/8/2n5/8/1b6/8/8/4R1K1 b", LIST_BLACK, "e1", "b4e1"},
        // Off the line only the king may go, and only next to it.
        {"4k3/8/2n5/8/1b6/8/8/4R1K1 b", GENERATE, "d7", "e8d7"},
        {"4k3/8/2n5/8/1b6/8/8/4R1K1 b", GENERATE, "d4", ""},
        // Double check: the king's step alone, not even onto a checker.
        {"4k3/8/3N4/8/1b6/8/8/4R1K1 b", GENERATE, "d7", "e8d7"},
        {"4k3/8/3N4/8/1b6/8/8/4R1K1 b", GENERATE, "d6", ""},
        // Promotions: a push and a capture onto the first rank.
        {"4k3/8/8/8/8/8/2p5/1N4K1 b", GENERATE, "c1", "c2c1q c2c1r c2c1b c2c1n"},
        {"4k3/8/8/8/8/8/2p5/1N4K1 b", GENERATE, "b1", "c2b1q c2b1r c2b1b c2b1n"},
        {"4k3/8/8/8/8/8/2p5/1N4K1 b", LIST_BLACK, "b1", "c2b1n"},
        // A bishop pinned on a diagonal that misses the target.
        {"4k3/3b4/8/1Q3N2/8/8/8/6K1 b", GENERATE, "f5", "d7f5"},
        {"4k3/3b4/8/1Q3N2/8/8/8/6K1 b", LIST_BLACK, "f5", ""},
        {"4k3/3b4/8/1Q3N2/8/8/8/6K1 b", LIST_BLACK, "b5", "d7b5"},
        // White's list: a pinned rook only along its pin, a pawn onto the
        // last rank as a knight.
        {"1r2r1k1/P7/8/8/8/8/4R3/4K3 w", LIST_WHITE, "e8", "e2e8"},
        {"1r4k1/P7/8/8/8/8/8/4K3 w", LIST_WHITE, "b8", "a7b8n"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.target);
        TChessboard b = BoardFromFen(c.fen);
        const int t = SquareOf(c.target);
        TMove moves[64];
        const int n = Unchanged(b, [&] {
            return c.which == GENERATE ? GenerateBlackMovesToSquare(b, t, moves)
                 : c.which == LIST_BLACK ? ListBlackMovesOntoSquare(b, t, moves)
                                         : ListWhiteMovesOntoSquare(b, t, moves);
        });
        EXPECT_EQ(Keys(moves, n), Keys(c.moves));
    }
}

TEST(MovesOntoSquare, BlackEnPassantAfterTheDoubleStep)
{
    TRootPosition root("4k3/8/8/8/3p1p2/8/4P3/4K3 w");
    TChessboard* node = PlayMove(root.Root(), "e2e4");
    ASSERT_NE(node, nullptr);
    TMove moves[64];
    const int n = Unchanged(*node, [&] { return GenerateBlackMovesToSquare(*node, SquareOf("e3"), moves); });
    EXPECT_EQ(Keys(moves, n), Keys("d4e3 f4e3"));
}

// The generator against the moves of Black's men that end on the square
// (pseudo-legal, the check rule aside), and the lists against the legal
// captures the makers accept.
TEST(MovesOntoSquare, MatchTheMovesOfTheMen)
{
    auto collapse = [](const TMove& m) {
        const int kind = m.m_flags & MOVE_PROMOTION_MASK;
        return TMoveKey{m.m_from, m.m_to, kind ? KIND_KNIGHT : 0};
    };
    ForRandomNodes(10, 60, [&](TChessboard& node) {
        const bool white = node.IsWhiteToMove();
        if (white && MayRefuseForMaterial(node))
            return;
        std::vector<TMove> legal = MovesAcceptedByMaker(node);
        const int king = white ? node.WhiteKingSquare() : node.BlackKingSquare();
        const TPieceCode enemy = white ? COLOR_BLACK : COLOR_WHITE;
        // The men's own moves out of check (the king's steps apart).
        std::vector<TMove> pseudo;
        {
            TChessboard scratch = node;
            (white ? scratch.m_whiteKingChecker : scratch.m_blackKingChecker) = NO_CHECK;
            for (int s = 0; s < 64; ++s) {
                if (s == king || !(node.m_squares[s] & (white ? COLOR_WHITE : COLOR_BLACK)))
                    continue;
                TMove own[64];
                const int k = white ? scratch.GenerateWhiteMovesFromSquare(s, own) : scratch.GenerateBlackMovesFromSquare(s, own);
                pseudo.insert(pseudo.end(), own, own + k);
            }
        }
        for (int t = 0; t < 64; ++t) {
            TMove moves[64];
            if (node.m_squares[t] & enemy) {
                std::set<TMoveKey> slow;
                for (const TMove& m : legal)
                    if (m.m_to == t && m.m_from != king)
                        slow.insert(collapse(m));
                const int n = Unchanged(node, [&] { return white ? ListWhiteMovesOntoSquare(node, t, moves) : ListBlackMovesOntoSquare(node, t, moves); });
                const std::vector<TMoveKey> fast = Keys(moves, n);
                ASSERT_EQ(std::set<TMoveKey>(fast.begin(), fast.end()), slow) << "captures on " << t;
                ASSERT_EQ(fast.size(), slow.size()) << "a capture twice on " << t;
            }
            if (node.m_squares[t] & (white ? COLOR_WHITE : COLOR_BLACK))
                continue;
            const int checker = white ? node.m_whiteKingChecker : node.m_blackKingChecker;
            const bool bOnlyKing = checker != NO_CHECK && checker != t && (checker == DOUBLE_CHECK || !geometry::IsSquareStrictlyBetween(t, king, checker));
            std::set<TMoveKey> slow;
            if (!bOnlyKing)
                for (const TMove& m : pseudo)
                    if (m.m_to == t)
                        slow.insert({m.m_from, m.m_to, m.m_flags & MOVE_PROMOTION_MASK});
            if (geometry::IsAdjacent(king, t))
                slow.insert({king, t, 0});
            const int n = Unchanged(node, [&] { return white ? GenerateWhiteMovesOntoSquare(node, t, moves) : GenerateBlackMovesToSquare(node, t, moves); });
            ASSERT_LE(n, 25);
            const std::vector<TMoveKey> fast = Keys(moves, n);
            ASSERT_EQ(std::set<TMoveKey>(fast.begin(), fast.end()), slow) << "moves onto " << t;
            ASSERT_EQ(fast.size(), slow.size()) << "a move twice onto " << t;
        }
    });
}
