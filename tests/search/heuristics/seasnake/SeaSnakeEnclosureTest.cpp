#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board/node/ChessException.h"
#include "board/node/PieceCodes.h"
#include "board/node/SpecialHeuristics.h"
#include "search/heuristics/seasnake/ReducedPositions.h"
#include "search/heuristics/seasnake/SeaSnakeEnclosure.h"
#include "search/heuristics/seasnake/SeaSnakeMoveTests.h"
#include "search/runtime/SearchProblem.h"
#include "search/runtime/SearchRoot.h"
#include "support/RandomPlay.h"
#include "support/TestMoves.h"
#include "board/makers/HeurParams.h"

using test_support::MoveOf;
using test_support::SquareOf;

namespace {

TSeaSnakeRecord KeyRecord(const char* a, const char* b, TPieceCode piece, int goal = 255)
{
    TSeaSnakeRecord record;
    record.m_sqKeyFigure = static_cast<uint8_t>(SquareOf(a));
    record.m_sqKeyFigureTarget = static_cast<uint8_t>(SquareOf(b));
    record.m_pcKeyFigure = piece;
    record.m_sqSeaSnakeFrom = static_cast<uint8_t>(goal);
    return record;
}

} // namespace

TEST(SeaSnakeEnclosure, KeyFigureLiftedOnlyUnderTheSeaSnake)
{
    TSearchRoot p("r6k/8/8/8/8/8/8/K7 w - - 0 1", 21);
    const TSeaSnakeRecord record = KeyRecord("b5", "a8", BLACK_ROOK);
    TLiftedKeyPiece lifted = LiftKeyPiece(p.Root(), record);
    EXPECT_EQ(lifted.m_square, 255);
    EXPECT_EQ(lifted.m_code, 0);
    p.Root().m_specialHeuristics |= SH_SEASNAKE;
    const uint8_t rooks = p.Root().m_nBlackRooks;
    lifted = LiftKeyPiece(p.Root(), record);
    EXPECT_EQ(lifted.m_square, SquareOf("a8"));
    EXPECT_EQ(lifted.m_code, BLACK_ROOK);
    EXPECT_EQ(p.Root().m_squares[SquareOf("a8")], EMPTY);
    EXPECT_EQ(p.Root().m_nBlackRooks, rooks - 1);
    // A pawn is never a key figure to lift.
    TSearchRoot pawn("7k/p7/8/8/8/8/8/K7 w - - 0 1", 21);
    pawn.Root().m_specialHeuristics |= SH_SEASNAKE;
    EXPECT_EQ(LiftKeyPiece(pawn.Root(), KeyRecord("a7", "a6", BLACK_PAWN)).m_square, 255);
}

TEST(SeaSnakeEnclosure, IslandTestLeavesTheNodeExactly)
{
    // e5 guards d4: caught at once.  b4 is free and, with no goal, no push
    // of the b-pawn is asked about.
    TSearchRoot p("r6k/1p6/8/4p3/8/8/8/K7 w - - 0 1", 21);
    p.Root().m_specialHeuristics |= SH_SEASNAKE | SH_DONTLETFIGUREUNBLOCK;
    p.Root().m_heurParams = ComputeHeurParams(p.Root());
    const TSeaSnakeRecord record = KeyRecord("a8", "a5", BLACK_ROOK);
    const TChessboard before = p.Root();
    EXPECT_TRUE(CanWhiteKingBeCaughtOnAnIsland(p.Root(), record, 3, 3));
    EXPECT_EQ(std::memcmp(&before, &p.Root(), sizeof before), 0);
    EXPECT_FALSE(CanWhiteKingBeCaughtOnAnIsland(p.Root(), record, 1, 3));
    EXPECT_EQ(std::memcmp(&before, &p.Root(), sizeof before), 0);
    // A black pawn's square is a valid question too: the king takes it.
    EXPECT_FALSE(CanWhiteKingBeCaughtOnAnIsland(p.Root(), record, 1, 6));
    EXPECT_EQ(std::memcmp(&before, &p.Root(), sizeof before), 0);
}

TEST(SeaSnakeEnclosure, IslandTestOnAnOccupiedSquareIsAnError)
{
    TSearchRoot p("r6k/8/8/8/8/8/8/K6N w - - 0 1", 21);
    const TChessboard before = p.Root();
    const TSeaSnakeRecord record = KeyRecord("a8", "a5", BLACK_ROOK);
    EXPECT_THROW(CanWhiteKingBeCaughtOnAnIsland(p.Root(), record, 7, 0), ChessException);
    EXPECT_THROW(CanWhiteKingBeCaughtOnAnIsland(p.Root(), record, 0, 7), ChessException);
    EXPECT_EQ(std::memcmp(&before, &p.Root(), sizeof before), 0);
}

TEST(SeaSnakeEnclosure, PawnPushesAboveTheKingSquare)
{
    struct TCase {
        const char* fen;
        std::initializer_list<const char*> pushes;
    } cases[] = {
        {"7k/1p6/8/8/8/8/8/K7 w - - 0 1", {"b7b6", "b7b5"}}, // two empty squares below the 7th rank
        {"7k/1p6/8/1p6/8/8/8/K7 w - - 0 1", {"b5b4", "b7b6"}},
        {"7k/1p6/1p6/8/8/8/8/K7 w - - 0 1", {"b6b5"}},       // the 7th-rank pawn stands blocked
    };
    for (const TCase& c : cases) {
        TSearchRoot p(c.fen, 21);
        TMove out[16];
        const uint8_t n = CollectBlackPawnPushesAbove(p.Root(), 1, 2, out);
        ASSERT_EQ(n, c.pushes.size()) << c.fen;
        int i = 0;
        for (const char* push : c.pushes)
            EXPECT_TRUE(out[i++] == MoveOf(push)) << c.fen << " " << push;
    }
}

TEST(SeaSnakeEnclosure, KingWinsPawnUnlessTheKeyFigureSwingsOntoIt)
{
    struct TCase {
        const char* fen;
        const char* a;
        const char* b;
        bool expected;
    } cases[] = {
        {"r6k/8/8/3p4/2K5/8/8/8 b - - 0 1", "a8", "a5", false}, // Ra5 guards d5
        {"r6k/8/8/3p4/2K5/8/8/8 b - - 0 1", "a8", "a6", true},  // Ra6 does not
        {"r6k/8/8/p2p4/2K5/8/8/8 b - - 0 1", "a8", "a5", true}, // the other home square is taken
        {"r6k/p7/8/3p4/2K5/8/8/8 b - - 0 1", "a8", "a5", true}, // the swing is blocked
        {"7k/8/8/3p4/2K5/8/8/8 b - - 0 1", "a8", "a5", true},   // no key figure
    };
    for (const TCase& c : cases) {
        TSearchRoot p(c.fen, 20);
        EXPECT_EQ(CanKingWinPawnSafely(p.Root(), KeyRecord(c.a, c.b, BLACK_ROOK), 3, 4), c.expected) << c.fen << c.b;
    }
}

TEST(SeaSnakeEnclosure, NearestCatchablePawn)
{
    struct TCase {
        const char* fen;
        const char* blocked; // a square the route entry closes, or ""
        const char* pawn;    // "" when none
        int length;
    } cases[] = {
        {"n6k/8/8/8/3p4/8/8/4K3 w - - 0 1", "", "d4", 3},
        {"n6k/8/8/8/3p4/8/8/4K3 w - - 0 1", "d4", "", 127}, // the entry keeps the king off d4
        {"n6k/8/8/8/3p4/3p4/8/4K3 w - - 0 1", "", "d3", 2},  // the nearer ring first
        {"n6k/8/8/8/3p4/3N4/8/4K3 w - - 0 1", "", "", 127},  // a white man shuts the file below
    };
    for (const TCase& c : cases) {
        TSearchProblem problem;
        TSearchRoot p(c.fen, 21);
        p.Root().m_pProblem = &problem;
        TSeaSnakeRecord record = KeyRecord("a8", "b6", BLACK_KNIGHT, SquareOf("h1"));
        uint8_t kingMap[64];
        std::memset(kingMap, 1, sizeof kingMap);
        if (*c.blocked)
            kingMap[SquareOf(c.blocked)] = 0;
        AddReducedPosition(p.Root(), record, kingMap, record.m_sqKeyFigure, record.m_sqKeyFigureTarget, SquareOf("h1"), {});
        const TCatchablePawn found = FindNearestCatchablePawn(p.Root(), record, 4, 0);
        EXPECT_EQ(found.m_square, *c.pawn ? SquareOf(c.pawn) : 255) << c.fen;
        EXPECT_EQ(found.m_length, c.length) << c.fen;
        p.Root().m_pProblem = nullptr;
    }
    // Next to the king: length 1 without a route search.
    TSearchProblem problem;
    TSearchRoot p("n6k/8/8/8/8/4K3/3p4/8 w - - 0 1", 21);
    p.Root().m_pProblem = &problem;
    TSeaSnakeRecord record = KeyRecord("a8", "b6", BLACK_KNIGHT, SquareOf("h1"));
    uint8_t kingMap[64];
    std::memset(kingMap, 1, sizeof kingMap);
    AddReducedPosition(p.Root(), record, kingMap, record.m_sqKeyFigure, record.m_sqKeyFigureTarget, SquareOf("h1"), {});
    const TCatchablePawn found = FindNearestCatchablePawn(p.Root(), record, 4, 2);
    EXPECT_EQ(found.m_square, SquareOf("d2"));
    EXPECT_EQ(found.m_length, 1);
    p.Root().m_pProblem = nullptr;
}

// On random positions the tests put every byte of the node back, and the
// enclosure test accepts every empty or black-pawn square.
TEST(SeaSnakeEnclosure, NodesRestoredInRandomPlay)
{
    uint32_t seed = 4401;
    int asked = 0;
    for (const std::string& fen : test_support::RandomPlayStartPositions()) {
        test_support::PlayRandomGames(fen, 3, 40, seed++, [&](TChessboard& node) {
            if (!node.IsWhiteToMove() || !node.m_pContext)
                return;
            TSeaSnakeRecord record;
            for (int s = 0; s < 64 && record.m_sqKeyFigure == 255; ++s)
                if (IsBlackPiece(node.m_squares[s]) && PieceKind(node.m_squares[s]) >= KIND_BISHOP) {
                    record.m_sqKeyFigure = static_cast<uint8_t>(s);
                    record.m_pcKeyFigure = node.m_squares[s];
                }
            const uint32_t mask = node.m_specialHeuristics, params = node.m_heurParams;
            node.m_specialHeuristics |= SH_SEASNAKE;
            const TChessboard before = node;
            for (int s = 0; s < 64; ++s) {
                if (node.m_squares[s] != EMPTY && node.m_squares[s] != BLACK_PAWN)
                    continue;
                record.m_sqKeyFigureTarget = static_cast<uint8_t>(s);
                CanWhiteKingBeCaughtOnAnIsland(node, record, s & 7, s >> 3);
                IsKeyHomeSquareFree(node, record);
                ASSERT_EQ(std::memcmp(&before, &node, sizeof before), 0) << fen << " square " << s;
                ++asked;
            }
            node.m_specialHeuristics = mask;
            node.m_heurParams = params;
        });
    }
    EXPECT_GT(asked, 1000);
}
