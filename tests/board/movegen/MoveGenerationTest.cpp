#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "board/movegen/MovableMen.h"
#include "board/node/ChessException.h"
#include "board/texts/Fen.h"
#include "board/texts/MoveText.h"
#include "board/makers/Perft.h"
#include "board/texts/RootPosition.h"
#include "support/MateCorpus.h"
#include "support/RandomPlay.h"
#include "support/TestMoves.h"
#include "board/movegen/LegalMoveFilters.h"
#include "board/movegen/PieceMoveGenerators.h"

using namespace test_support;

namespace {

std::unique_ptr<TRootPosition> Position(const std::string& fen) { return std::make_unique<TRootPosition>(fen); }

std::vector<std::string> Texts(const TMove* moves, int n)
{
    std::vector<std::string> texts;
    for (int i = 0; i < n; ++i)
        texts.push_back(MoveToCoordinates(moves[i]));
    return texts;
}

using Strings = std::vector<std::string>;

// Writes the moves into the list; their count.
uint8_t PutMoves(TMove* out, std::initializer_list<const char*> texts)
{
    uint8_t n = 0;
    for (const char* m : texts)
        out[n++] = MoveOf(m);
    return n;
}

std::string SquareText(int s) { return {static_cast<char>('a' + (s & 7)), static_cast<char>('1' + (s >> 3))}; }

} // namespace

TEST(PieceGenerators, BlackSlidersInTheirOrder)
{
    auto empty = Position("8/8/8/2K4k/8/8/8/8 b - - 0 1");
    TMove m[32];
    TChessboard& b = empty->Root();
    EXPECT_EQ(Texts(m, GenerateBlackBishopMoves(b, SquareOf("a1"), m)),
              (Strings{"a1b2", "a1c3", "a1d4", "a1e5", "a1f6", "a1g7", "a1h8"}));
    EXPECT_EQ(Texts(m, GenerateBlackBishopMoves(b, SquareOf("h1"), m)),
              (Strings{"h1g2", "h1f3", "h1e4", "h1d5", "h1c6", "h1b7", "h1a8"}));
    EXPECT_EQ(Texts(m, GenerateBlackRookMoves(b, SquareOf("a8"), m)),
              (Strings{"a8a7", "a8a6", "a8a5", "a8a4", "a8a3", "a8a2", "a8a1", "a8b8", "a8c8", "a8d8", "a8e8", "a8f8", "a8g8",
                       "a8h8"}));

    auto mixed = Position("7k/8/5P2/8/3b4/8/1p6/K7 b - - 0 1");
    EXPECT_EQ(Texts(m, GenerateBlackBishopMoves(mixed->Root(), SquareOf("d4"), m)),
              (Strings{"d4e5", "d4f6", "d4c5", "d4b6", "d4a7", "d4e3", "d4f2", "d4g1", "d4c3"}));
    auto boxed = Position("7k/8/8/4P3/3PrP2/4P3/8/K7 b - - 0 1");
    EXPECT_EQ(Texts(m, GenerateBlackRookMoves(boxed->Root(), SquareOf("e4"), m)), (Strings{"e4e5", "e4e3", "e4f4", "e4d4"}));
    // A queen: the rook's moves, then the bishop's.
    auto queen = Position("7k/8/8/8/8/1P6/Pq6/K7 b - - 0 1");
    EXPECT_EQ(Texts(m, queen->Root().GenerateBlackMovesFromSquare(SquareOf("b2"), m)),
              (Strings{"b2b3", "b2b1", "b2c2", "b2d2", "b2e2", "b2f2", "b2g2", "b2h2", "b2a2", "b2c3", "b2d4", "b2e5", "b2f6",
                       "b2g7", "b2a3", "b2c1", "b2a1"}));
}

TEST(PieceGenerators, WhitePiecesInTheirOrder)
{
    TMove m[32];
    auto rook = Position("7k/8/8/8/8/8/P7/Rn5K w - - 0 1");
    EXPECT_EQ(Texts(m, GenerateWhiteRookMoves(rook->Root(), SquareOf("a1"), m)), (Strings{"a1b1"}));
    auto knight = Position("7k/8/8/8/3N4/8/8/K7 w - - 0 1");
    EXPECT_EQ(Texts(m, GenerateWhiteKnightMoves(knight->Root(), 3, 3, m)),
              (Strings{"d4c2", "d4c6", "d4b3", "d4b5", "d4e2", "d4e6", "d4f3", "d4f5"}));
    auto promotions = Position("n1n4k/1P6/8/8/8/8/8/K7 w - - 0 1");
    EXPECT_EQ(Texts(m, GenerateWhitePawnMoves(promotions->Root(), 1, 6, m)),
              (Strings{"b7b8q", "b7b8r", "b7b8b", "b7b8n", "b7a8q", "b7a8r", "b7a8b", "b7a8n", "b7c8q", "b7c8r", "b7c8b", "b7c8n"}));
    auto doubleCheck = Position("4k3/8/8/8/1b6/8/3P4/r3K3 w - - 0 1");
    EXPECT_EQ(GenerateWhitePawnMoves(doubleCheck->Root(), 3, 1, m), 0);
    // In check from the bishop on h6, f2-f4 steps between; with the rook on
    // h2 pinning the pawn to its king it may not.
    auto free = Position("k7/8/7b/8/8/8/3K1P2/8 w - - 0 1");
    EXPECT_EQ(Texts(m, GenerateWhitePawnMoves(free->Root(), 5, 1, m)), (Strings{"f2f4"}));
    auto pinned = Position("k7/8/7b/8/8/8/3K1P1r/8 w - - 0 1");
    EXPECT_EQ(GenerateWhitePawnMoves(pinned->Root(), 5, 1, m), 0);
}

TEST(PieceGenerators, EnPassantNeedsTheDoubleStep)
{
    TMove m[16];
    auto p = Position("4k3/3p4/8/4P3/8/8/8/4K3 b - - 0 1");
    TChessboard* twoSteps = PlayMove(p->Root(), "d7d5");
    ASSERT_NE(twoSteps, nullptr);
    EXPECT_EQ(Texts(m, GenerateWhitePawnMoves(*twoSteps, 4, 4, m)), (Strings{"e5e6", "e5d6"}));

    auto q = Position("4k3/8/3p4/4P3/8/8/8/4K3 b - - 0 1");
    TChessboard* oneStep = PlayMove(q->Root(), "d6d5");
    ASSERT_NE(oneStep, nullptr);
    EXPECT_EQ(Texts(m, GenerateWhitePawnMoves(*oneStep, 4, 4, m)), (Strings{"e5e6"}));
}

TEST(PieceGenerators, PawnMovesOffTheKingLine)
{
    TMove m[16];
    auto p = Position("8/7k/8/3p1p2/4P3/8/8/4K3 w - - 0 1");
    EXPECT_EQ(Texts(m, GenerateWhitePawnMovesOffKingLine(p->Root(), 4, 3, m)), (Strings{"e4e5", "e4d5"}));
    auto onFile = Position("4k3/8/8/8/4P3/8/8/K7 w - - 0 1");
    EXPECT_EQ(GenerateWhitePawnMovesOffKingLine(onFile->Root(), 4, 3, m), 0);
}

// Every black man with a move is among the men that may move, on every node
// of random games and of the corpus problems' games.
TEST(PieceGenerators, BlackMenThatMayMoveHoldEveryMover)
{
    int nodes = 0, leftOut = 0;
    auto check = [&](TChessboard& node) {
        ++nodes;
        const uint64_t mayMove = BlackMenThatMayMove(node);
        TMove m[MOVE_LIST_SIZE];
        for (int s = 0; s < 64; ++s) {
            if (!IsBlackPiece(node.m_squares[s]))
                continue;
            const bool kept = (mayMove >> s) & 1;
            leftOut += !kept;
            if (!kept) {
                EXPECT_EQ(node.GenerateBlackMovesFromSquare(s, m), 0) << SquareText(s) << " " << ToFen(node, false);
            }
        }
    };
    uint32_t seed = 4242;
    for (const std::string& fen : RandomPlayStartPositions())
        PlayRandomGames(fen, 4, 60, seed++, check);
    for (const std::string& fen : CorpusFens())
        PlayRandomGames(fen, 2, 12, seed++, check);
    EXPECT_GT(nodes, 1000);
    EXPECT_GT(leftOut, 100);
}

// The men left out: the king walled in by its own men, and pawns before a
// blocker with nothing to take, the board's edges not wrapping round.
TEST(PieceGenerators, BlackMenThatMayMoveLeaveOutTheWalledIn)
{
    struct TCase {
        const char* fen;
        Strings kept;
    };
    const TCase cases[] = {
        // The king and five pawns cannot move; the bishop and d7 can.
        {"7Q/3pK3/1p1BB3/1P4p1/1P4p1/4P1P1/4P1pp/R5bk b - - 0 1", {"g1", "d7"}},
        // h3 is no capture for a5, nor a7 for h7.
        {"8/8/8/p7/n7/7P/8/K5k1 b - - 0 1", {"g1", "a4"}},
        {"8/P5pp/6pr/6pp/8/8/8/K5k1 b - - 0 1", {"g1", "g5", "h5", "h6"}},
        // A blocked pawn on the fourth rank may still take en passant the
        // white man beside it, but not the one on the far edge.
        {"4k3/8/8/8/pP6/P7/8/4K3 b - - 0 1", {"a4", "e8"}},
        {"4k3/8/8/8/p6P/P7/8/4K3 b - - 0 1", {"e8"}},
    };
    for (const TCase& c : cases) {
        auto p = Position(c.fen);
        Strings kept;
        for (uint64_t men = BlackMenThatMayMove(p->Root()); men; men &= men - 1)
            kept.push_back(SquareText(std::countr_zero(men)));
        Strings expected = c.kept;
        std::sort(expected.begin(), expected.end(), [](const std::string& a, const std::string& b) { return SquareOf(a) < SquareOf(b); });
        EXPECT_EQ(kept, expected) << c.fen;
    }
}

TEST(KingGenerators, StepsAndCastling)
{
    TMove m[16];
    auto corner = Position("7k/8/8/8/8/8/8/K7 w - - 0 1");
    EXPECT_EQ(Texts(m, corner->Root().GenerateWhiteKingMoves(0, 0, m)), (Strings{"a1a2", "a1b2", "a1b1"}));

    auto castling = Position("4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1");
    EXPECT_EQ(Texts(m, castling->Root().GenerateWhiteKingMoves(4, 0, m)),
              (Strings{"e1e2", "e1d2", "e1f2", "e1d1", "e1f1", "e1g1", "e1c1"}));
    EXPECT_EQ(Texts(m, castling->Root().GenerateWhiteKingCaptures(4, 0, m)), Strings{});

    // The king went away and came back: both castlings are gone.
    TChessboard* n = &castling->Root();
    for (const char* move : {"e1e2", "e8d8", "e2e1", "d8e8"})
        ASSERT_NE(n = PlayMove(*n, move), nullptr) << move;
    EXPECT_EQ(n->GenerateWhiteKingMoves(4, 0, m), 5);

    // An attacked b1 does not stop the long castling; an attacked d1 does.
    auto b1 = Position("1r2k3/8/8/8/8/8/8/R3K3 w Q - 0 1");
    EXPECT_EQ(Texts(m, b1->Root().GenerateWhiteKingMoves(4, 0, m)).back(), "e1c1");
    auto d1 = Position("3rk3/8/8/8/8/8/8/R3K3 w Q - 0 1");
    EXPECT_NE(Texts(m, d1->Root().GenerateWhiteKingMoves(4, 0, m)).back(), "e1c1");
    auto checked = Position("4r1k1/8/8/8/8/8/8/R3K2R w KQ - 0 1");
    EXPECT_EQ(Texts(m, checked->Root().GenerateWhiteKingMoves(4, 0, m)), (Strings{"e1e2", "e1d2", "e1f2", "e1d1", "e1f1"}));

    auto black = Position("r3k2r/8/8/8/8/8/8/4K3 b kq - 0 1");
    EXPECT_EQ(Texts(m, black->Root().GenerateBlackKingMoves(4, 7, m)),
              (Strings{"e8e7", "e8d7", "e8f7", "e8d8", "e8f8", "e8g8", "e8c8"}));
}

TEST(MoveGeneration, OutOfCheck)
{
    TMove m[MOVE_LIST_SIZE];
    // A pawn takes the checker on the eighth rank: four promotions in order.
    auto promotion = Position("3r2k1/4P3/8/8/8/8/8/3K4 w - - 0 1");
    Strings evasions = Texts(m, promotion->Root().GenerateWhiteMovesOutOfCheck(m));
    Strings captures(evasions.end() - 4, evasions.end());
    EXPECT_EQ(captures, (Strings{"e7d8q", "e7d8r", "e7d8b", "e7d8n"}));

    // Double check: king moves only.
    auto twice = Position("4k3/8/8/Q7/1b6/8/8/r3K3 w - - 0 1");
    int n = twice->Root().GenerateWhiteMovesOutOfCheck(m);
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(m[i].m_from, SquareOf("e1"));

    // A knight check has no square between.
    auto knight = Position("4k3/8/8/8/8/3n4/R7/4K3 w - - 0 1");
    n = knight->Root().GenerateWhiteMovesOutOfCheck(m);
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(m[i].m_from, SquareOf("e1"));

    // In check, the iterator writes every evasion at once and stops.
    uint8_t count = 0, next = 0;
    EXPECT_FALSE(knight->Root().GenerateWhiteMovesFrom(m, count, next));
    EXPECT_EQ(count, n);

}

TEST(MoveGeneration, CanBlackEscapeCheck)
{
    auto mate = Position("R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1");
    EXPECT_FALSE(mate->Root().CanBlackEscapeCheck());
    auto capture = Position("R5k1/5ppp/8/8/8/8/7K/r7 b - - 0 1");
    EXPECT_TRUE(capture->Root().CanBlackEscapeCheck());
    auto block = Position("R5k1/5ppp/8/8/8/8/2r5/6K1 b - - 0 1"); // c2 to c8
    EXPECT_TRUE(block->Root().CanBlackEscapeCheck());
    // A pawn that has just made its double step with check is taken en passant.
    auto p = Position("8/8/8/3k4/3p4/8/4P3/4K3 w - - 0 1");
    TChessboard* check = PlayMove(p->Root(), "e2e4");
    ASSERT_NE(check, nullptr);
    ASSERT_EQ(check->m_blackKingChecker, SquareOf("e4"));
    EXPECT_TRUE(check->CanBlackEscapeCheck());
    TMove m[MOVE_LIST_SIZE];
    Strings replies = Texts(m, check->GenerateBlackMoves(m));
    EXPECT_NE(std::find(replies.begin(), replies.end(), "d4e3"), replies.end());
}

TEST(MoveGeneration, OneColourPlayGivesBlackAPass)
{
    auto p = Position("4k3/8/8/8/8/8/8/4K3 b - - 0 1");
    TChessboard& root = p->Root();
    TMove pass = PackMove(60, 60);
    EXPECT_FALSE(root.IsMoveValid(pass));
    root.m_moveFlags |= 2;
    TMove m[MOVE_LIST_SIZE];
    std::memset(m, 0xAB, sizeof m); // what an earlier list left
    int n = root.GenerateBlackMoves(m);
    ASSERT_GT(n, 0);
    EXPECT_EQ(m[n - 1].m_from, 60);
    EXPECT_EQ(m[n - 1].m_to, 60);
    EXPECT_EQ(m[n - 1].m_flags, 0);
    EXPECT_EQ(m[n - 1].m_score, 0);
    EXPECT_TRUE(root.IsMoveValid(pass));
}

TEST(MoveGeneration, IsMoveValidRefusesWhatWouldCorruptTheNode)
{
    auto p = Position("4k3/8/8/3pP3/8/4n3/4P3/N3K2R w K d6 0 1");
    TChessboard& b = p->Root();
    EXPECT_FALSE(b.IsMoveValid(MoveOf("h1e1"))); // own king
    EXPECT_FALSE(b.IsMoveValid(MoveOf("e2e4"))); // jumps over e3
    EXPECT_FALSE(b.IsMoveValid(MoveOf("e2e3"))); // straight onto a man
    EXPECT_TRUE(b.IsMoveValid(MoveOf("a1c2")));
    EXPECT_TRUE(b.IsMoveValid(MoveOf("e5d6"))); // en passant
    EXPECT_FALSE(b.IsMoveValid(MoveOf("e5f6"))); // not beside the pawn that moved
    EXPECT_TRUE(b.IsMoveValid(MoveOf("e1g1")));
    EXPECT_FALSE(b.IsMoveValid(MoveOf("e8e7"))); // Black is not to move
    auto king = Position("4k3/8/8/8/8/8/8/4R1K1 w - - 0 1");
    EXPECT_FALSE(king->Root().IsMoveValid(MoveOf("e1e8"))); // a king is never taken
    auto own = Position("4k3/8/8/8/R7/8/8/R3K3 w - - 0 1");
    EXPECT_FALSE(own->Root().IsMoveValid(MoveOf("a1a4")));
    EXPECT_TRUE(own->Root().IsMoveValid(MoveOf("a1a3")));
}

TEST(MoveGeneration, MostMovesOfAPosition)
{
    auto p = Position("R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1 w - - 0 1");
    EXPECT_EQ(Perft(p->Root(), 1), 218u);
}

TEST(MoveGeneration, AnOvercrowdedBoardIsRefusedNotOverrun)
{
    // 24 black queens: more moves than a list holds.  Such a board never
    // passes the set-up checks; built square by square it must still be safe.
    TChessboard b;
    b.SetSquare(0, WHITE_KING);
    b.SetSquare(63, BLACK_KING);
    const uint64_t queens = 0x4f91a18282c8219cull;
    for (int s = 1; s < 63; ++s)
        if (queens >> s & 1)
            b.SetSquare(static_cast<uint8_t>(s), BLACK_QUEEN);
    b.m_whiteKingChecker = NO_CHECK;
    b.m_blackKingChecker = NO_CHECK;
    b.m_shPliesLeft = 2;
    struct {
        TMove list[MOVE_LIST_SIZE];
        uint32_t guard[16];
    } buffer;
    for (uint32_t& g : buffer.guard)
        g = 0xDEADBEEF;
    EXPECT_THROW(b.GenerateBlackMoves(buffer.list), ChessException);
    for (uint32_t g : buffer.guard)
        EXPECT_EQ(g, 0xDEADBEEFu);
}

TEST(LegalMoveFilters, PinnedWhiteMen)
{
    auto p = Position("4k3/4r3/8/8/6n1/8/4R3/3NK3 w - - 0 1");
    TMove moves[MOVE_LIST_SIZE];
    const uint8_t n = PutMoves(moves, {"e2e5", "e2d2", "d1c3", "e1f1", "e1f2"});
    TMove copy[MOVE_LIST_SIZE];
    std::copy(moves, moves + n, copy);
    // The light filter drops only the pinned rook's move off the file.
    EXPECT_EQ(Texts(copy, FilterPinnedWhiteMoves(p->Root(), copy, n)), (Strings{"e2e5", "d1c3", "e1f1", "e1f2"}));
    // The full one also drops the king's step onto the knight's square, keeping the order.
    EXPECT_EQ(Texts(moves, FilterLegalWhiteMoves(p->Root(), moves, n)), (Strings{"e2e5", "d1c3", "e1f1"}));
    EXPECT_EQ(FilterLegalWhiteMoves(p->Root(), moves, 0), 0);
}

// The pawn on the king's diagonal shows that no black slider stands on any of
// the king's lines; the rest of the list keeps its men's moves untested, but
// the king's step onto a square the black pawn covers and the castling across
// it go.
TEST(LegalMoveFilters, OnceTheKingsLinesAreFreeOnlyTheKingIsTested)
{
    auto p = Position("4k3/8/8/8/8/8/3P2p1/4K2R w K - 0 1");
    TMove moves[MOVE_LIST_SIZE];
    const uint8_t n = PutMoves(moves, {"d2d3", "e1f1", "e1f2", "e1g1", "h1h2"});
    EXPECT_EQ(Texts(moves, FilterLegalWhiteMoves(p->Root(), moves, n)), (Strings{"d2d3", "e1f2", "h1h2"}));
}
