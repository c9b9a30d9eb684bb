#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board/node/PieceCodes.h"
#include "search/runtime/SearchContext.h"
#include "search/heuristics/seasnake/SeaSnakeMoveGenerators.h"
#include "search/heuristics/seasnake/SeaSnakeMoveTests.h"
#include "search/runtime/SearchRoot.h"
#include "support/TestMoves.h"

using test_support::MoveOf;
using test_support::SquareOf;

namespace {

TSquareList ListOf(std::initializer_list<const char*> names)
{
    TSquareList list;
    for (const char* n : names)
        list.m_squares[list.m_nCount++] = static_cast<uint8_t>(SquareOf(n));
    return list;
}

} // namespace

TEST(SeaSnakeMoveTests, PawnBreakVerdicts)
{
    struct TCase {
        const char* fen;
        const char* from;
        const char* to;
        std::initializer_list<const char*> breakSquares;
        int expected;
    } cases[] = {
        {"7k/8/8/3p4/4P3/8/8/K7 w - - 0 1", "e4", "d5", {}, 1},            // nothing takes back
        {"7k/3p4/4P3/8/8/8/8/K7 w - - 0 1", "e6", "d7", {}, 1},            // the seventh rank
        {"7k/8/2p5/3p4/4P3/8/8/K7 w - - 0 1", "e4", "d5", {}, -1},         // c6 takes back: opening
        {"7k/8/2p5/3p4/4P3/8/8/K7 w - - 0 1", "e4", "d5", {"c6"}, 0},      // beside a break square
        {"7k/2p5/2p5/3p4/4P3/8/8/K7 w - - 0 1", "e4", "d5", {}, 0},        // the recapturer is doubled
        {"7k/2p5/2p5/3p4/4P3/8/4P3/K7 w - - 0 1", "e4", "d5", {}, -1},     // a second pawn behind
        {"7k/8/8/3pp3/4P3/8/8/K7 w - - 0 1", "e4", "d5", {}, 0},           // blocked, nothing guards below
        {"7k/8/8/3pp3/4P3/5P2/8/K7 w - - 0 1", "e4", "d5", {}, -1},        // blocked, f3 guards e4
    };
    for (const TCase& c : cases) {
        TSearchRoot p(c.fen, 21);
        TSeaSnakeMarchLists lists;
        lists.m_sqBreakSquares = ListOf(c.breakSquares);
        const int from = SquareOf(c.from), to = SquareOf(c.to);
        EXPECT_EQ(TestPawnBreak(p.Root(), lists, from & 7, from >> 3, to & 7, to >> 3), c.expected)
            << c.fen << " " << c.from << c.to;
    }
}

TEST(SeaSnakeMoveTests, WhoMayTakeTheKeyFigure)
{
    TSeaSnakeMarchLists none;
    // The key figure beside its king is never taken.
    TSearchRoot beside("6k1/5n2/8/8/8/8/8/K4R2 w - - 0 1", 21);
    EXPECT_FALSE(MayPieceCaptureKeyPiece(beside.Root(), none, SquareOf("f7"), SquareOf("f1")));
    // The king takes only on a square Black does not guard.
    TSearchRoot king("k7/8/8/3r4/2K5/8/8/8 w - - 0 1", 21);
    EXPECT_TRUE(MayPieceCaptureKeyPiece(king.Root(), none, SquareOf("d5"), SquareOf("c4")));
    TSearchRoot guarded("k7/8/4p3/3r4/2K5/8/8/8 w - - 0 1", 21);
    EXPECT_FALSE(MayPieceCaptureKeyPiece(guarded.Root(), none, SquareOf("d5"), SquareOf("c4")));
    // A bishop pinned against its king takes only along the pin.
    TSearchRoot pinned("k7/8/8/8/2n1b3/3B4/8/1K6 w - - 0 1", 21);
    EXPECT_FALSE(MayPieceCaptureKeyPiece(pinned.Root(), none, SquareOf("c4"), SquareOf("d3")));
    EXPECT_TRUE(MayPieceCaptureKeyPiece(pinned.Root(), none, SquareOf("e4"), SquareOf("d3")));
    // A staying rook takes only the single black man between it and the king.
    TSeaSnakeMarchLists stay;
    stay.m_sqStayPawns = ListOf({"a1", "h4"});
    TSearchRoot rook("k7/8/n7/8/8/8/8/R5K1 w - - 0 1", 21);
    EXPECT_TRUE(MayPieceCaptureKeyPiece(rook.Root(), stay, SquareOf("a6"), SquareOf("a1")));
    TSearchRoot two("k7/p7/n7/8/8/8/8/R5K1 w - - 0 1", 21);
    EXPECT_FALSE(MayPieceCaptureKeyPiece(two.Root(), stay, SquareOf("a6"), SquareOf("a1")));
    TSearchRoot knight("k7/8/8/8/7n/8/8/6KN w - - 0 1", 21);
    stay.m_sqStayPawns = ListOf({"h1"});
    EXPECT_FALSE(MayPieceCaptureKeyPiece(knight.Root(), stay, SquareOf("h4"), SquareOf("h1")));
}

TEST(SeaSnakeMoveTests, KeyFigureCheckReach)
{
    struct TCase {
        const char* fen;
        const char* square;
        bool expected;
    } cases[] = {
        {"r6k/8/8/8/8/8/8/7K w - - 0 1", "a8", true},     // Ra1 or Rh8 checks
        {"rn5k/p7/8/8/8/8/8/7K w - - 0 1", "a8", false},  // walled in by its own men
        {"b6k/8/8/8/8/8/8/7K w - - 0 1", "a8", true},     // on the king's colour: the long diagonal
        {"1b5k/8/8/8/8/8/8/7K w - - 0 1", "b8", false},   // on the other colour
        {"n6k/8/8/8/8/8/8/7K w - - 0 1", "a8", false},    // a knight is no line piece
        {"r2nk3/8/8/8/8/8/P7/K7 w - - 0 1", "a8", true},  // behind the single White man a2
        {"7k/8/8/8/8/8/8/7K w - - 0 1", "a8", false},     // an empty square
    };
    for (const TCase& c : cases) {
        TSearchRoot p(c.fen, 21);
        EXPECT_EQ(CanKeyPieceCheckWhiteKing(p.Root(), SquareOf(c.square)), c.expected) << c.fen;
    }
    TSearchRoot p("r6k/8/8/8/8/8/8/7K w - - 0 1", 21);
    EXPECT_FALSE(CanKeyPieceCheckWhiteKing(p.Root(), 255));
    // Pinned along the e-file, the rook may not go to h7 to check.
    TSearchRoot pin("4k3/4r3/8/8/8/8/8/4R1NK w - - 0 1", 21);
    EXPECT_FALSE(CanKeyPieceCheckWhiteKing(pin.Root(), SquareOf("e7")));
    TSearchRoot unpinned("4k3/4r3/8/8/8/8/8/6NK w - - 0 1", 21);
    EXPECT_TRUE(CanKeyPieceCheckWhiteKing(unpinned.Root(), SquareOf("e7")));
}

TEST(SeaSnakeMoveTests, KeyHomeSquareJudgedWithTheFigureLifted)
{
    TSeaSnakeRecord record;
    record.m_sqKeyFigure = static_cast<uint8_t>(SquareOf("b8"));
    record.m_sqKeyFigureTarget = static_cast<uint8_t>(SquareOf("b5"));
    record.m_pcKeyFigure = BLACK_ROOK;
    TSearchRoot free("1r5k/8/8/8/8/8/8/K7 w - - 0 1", 21);
    const TChessboard before = free.Root();
    EXPECT_TRUE(IsKeyHomeSquareFree(free.Root(), record));
    EXPECT_EQ(std::memcmp(&before, &free.Root(), sizeof before), 0);
    TSearchRoot guarded("1r5k/8/2p5/8/8/8/8/K7 w - - 0 1", 21);
    EXPECT_FALSE(IsKeyHomeSquareFree(guarded.Root(), record));
    record.m_sqKeyFigureTarget = 255;
    EXPECT_FALSE(IsKeyHomeSquareFree(free.Root(), record));
}

TEST(SeaSnakeMoveTests, KingRouteLength)
{
    TSearchRoot p("k7/8/8/8/8/8/8/K7 w - - 0 1", 21);
    uint8_t map[64];
    std::memset(map, 1, sizeof map);
    EXPECT_EQ(GetKingRouteLength(p.Root(), 0, 0, 3, 0, map), 3);
    EXPECT_EQ(GetKingRouteLength(p.Root(), 0, 0, 0, 0, map), 0);
    for (int r = 0; r < 8; ++r)
        map[2 + 8 * r] = 0; // the c-file closed
    EXPECT_EQ(GetKingRouteLength(p.Root(), 0, 0, 7, 0, map), 255);
}

TEST(SeaSnakeMoveTests, PawnCaptureScores)
{
    TSearchRoot p("1r5k/8/2p5/3p1p2/4P3/8/8/K7 w - - 0 1", 21);
    TMove moves[] = {MoveOf("e4d5"), MoveOf("a1a2"), MoveOf("a1b1"), MoveOf("e4f5")};
    ScorePawnCaptures(p.Root(), moves, 4);
    const char* order[] = {"e4f5", "e4d5", "a1a2", "a1b1"};
    const int scores[] = {-10, 0, 0, 127};
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(moves[i] == MoveOf(order[i])) << i;
        EXPECT_EQ(static_cast<int8_t>(moves[i].m_score), scores[i]) << i;
    }
    // Two pawnless files opened: five less.
    TSearchRoot open("7k/8/8/2p5/1P6/8/8/K7 w - - 0 1", 21);
    TMove capture[] = {MoveOf("b4c5")};
    ScorePawnCaptures(open.Root(), capture, 1);
    EXPECT_EQ(static_cast<int8_t>(capture[0].m_score), -15);
}

TEST(SeaSnakeMoveGenerators, PawnAdvances)
{
    TSeaSnakeMarchLists lists;
    TMove moves[MOVE_LIST_SIZE];
    moves[0] = MoveOf("a1a2");
    // From the seventh rank: four promotions, queen first, after the moves
    // already in the list.
    TSearchRoot seventh("7k/1P6/8/8/8/8/8/K7 w - - 0 1", 21);
    ASSERT_EQ(SelectPawnAdvanceMoves(seventh.Root(), lists, ListOf({"b7"}), 255, moves, 1, nullptr, 255), 5);
    EXPECT_TRUE(moves[0] == MoveOf("a1a2"));
    const char* promotions[] = {"b7b8q", "b7b8r", "b7b8b", "b7b8n"};
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(moves[1 + i] == MoveOf(promotions[i])) << i;
    // Nothing to push: the count given comes back.
    TSearchRoot blocked("1n5k/1P6/8/8/8/8/8/K7 w - - 0 1", 21);
    EXPECT_EQ(SelectPawnAdvanceMoves(blocked.Root(), lists, ListOf({"b7"}), 255, moves, 3, nullptr, 255), 3);
    // From the second rank both steps; a guard square keeps the pawn off it.
    TSearchRoot second("7k/8/8/8/8/8/4P3/K7 w - - 0 1", 21);
    ASSERT_EQ(SelectPawnAdvanceMoves(second.Root(), lists, ListOf({"e2"}), 255, moves, 0, nullptr, 255), 2);
    EXPECT_TRUE(moves[0] == MoveOf("e2e3"));
    EXPECT_TRUE(moves[1] == MoveOf("e2e4"));
    lists.m_sqGuardSquares = ListOf({"e4"});
    ASSERT_EQ(SelectPawnAdvanceMoves(second.Root(), lists, ListOf({"e2"}), 255, moves, 0, nullptr, 255), 1);
    EXPECT_TRUE(moves[0] == MoveOf("e2e3"));
    // A push that lets no check through is swapped to the front: the one
    // there goes to its place, the others keep theirs.
    lists.m_sqGuardSquares = {};
    TSearchRoot three("7k/8/8/8/8/P1P1P3/8/K7 w - - 0 1", 21);
    ASSERT_EQ(SelectPawnAdvanceMoves(three.Root(), lists, ListOf({"a3", "c3", "e3"}), 255, moves, 0, nullptr, 255), 3);
    const char* order[] = {"e3e4", "a3a4", "c3c4"};
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(moves[i] == MoveOf(order[i])) << i;
}

TEST(SeaSnakeMoveGenerators, KeyFigureChecksAfterPawnMove)
{
    TSearchRoot p("7k/8/8/8/8/r7/5P2/6K1 w - - 0 1", 21);
    const int a3 = SquareOf("a3");
    const TChessboard before = p.Root();
    // f2-f4 opens the third rank: Rg3+ comes diagonally in front of f2.
    bool bFlag = false;
    EXPECT_EQ(SolveStateOf(p.Root()).m_bKeyPieceCheck, 0);
    EXPECT_TRUE(DoesKeyPieceCheckAfterPawnMove(p.Root(), 5, 1, 5, 3, a3, bFlag, nullptr, 255));
    EXPECT_TRUE(bFlag);
    EXPECT_EQ(SolveStateOf(p.Root()).m_bKeyPieceCheck, 1);
    // f2-f3 leaves only Ra1+, far from the pawn.
    bFlag = false;
    EXPECT_FALSE(DoesKeyPieceCheckAfterPawnMove(p.Root(), 5, 1, 5, 2, a3, bFlag, nullptr, 255));
    EXPECT_TRUE(bFlag);
    // A check onto the key figure's second home square raises no flag.
    bFlag = false;
    EXPECT_FALSE(DoesKeyPieceCheckAfterPawnMove(p.Root(), 5, 1, 5, 2, a3, bFlag, nullptr, SquareOf("a1")));
    EXPECT_FALSE(bFlag);
    // No key figure on the board: nothing to check with.
    EXPECT_FALSE(DoesKeyPieceCheckAfterPawnMove(p.Root(), 5, 1, 5, 3, 255, bFlag, nullptr, 255));
    EXPECT_EQ(std::memcmp(&before, &p.Root(), sizeof before), 0);
}

TEST(SeaSnakeMoveGenerators, PawnBehindTheBlackPawnThatMoved)
{
    struct TCase {
        const char* fen;
        const char* pawn;
        bool added;
    } cases[] = {
        {"7k/4p3/8/8/3P4/8/8/K7 b - - 0 1", "d4", true},     // nothing on the mirrored file
        {"7k/2p1p3/8/8/3P4/8/8/K7 b - - 0 1", "d4", false},  // c7 runs free, nothing beside stops it
        {"7k/2p1p3/8/8/3P4/8/1P6/K7 b - - 0 1", "d4", true}, // b2 stands beside the c-file
        {"7k/3pp3/8/8/3P4/8/8/K7 b - - 0 1", "d4", false},   // d7 stands above on an open file
    };
    for (const TCase& c : cases) {
        TSearchRoot p(c.fen, 20);
        TChessboard* after = test_support::PlayMove(p.Root(), "e7e5");
        ASSERT_NE(after, nullptr) << c.fen;
        TSeaSnakeMarchLists lists;
        TSquareList pawns;
        const int s = SquareOf(c.pawn);
        AddPawnBehindBlackPawn(*after, lists, pawns, s & 7, s >> 3);
        EXPECT_EQ(pawns.Holds(static_cast<uint8_t>(s)), c.added) << c.fen;
        lists.m_sqStayPawns = ListOf({c.pawn});
        TSquareList none;
        AddPawnBehindBlackPawn(*after, lists, none, s & 7, s >> 3);
        EXPECT_EQ(none.m_nCount, 0) << c.fen;
    }
}

TEST(SeaSnakeMoveGenerators, KeyFigureCaptures)
{
    TSeaSnakeMarchLists lists;
    TSeaSnakeRecord record;
    record.m_sqKeyFigure = static_cast<uint8_t>(SquareOf("d5"));
    record.m_sqKeyFigureTarget = static_cast<uint8_t>(SquareOf("f6"));
    record.m_pcKeyFigure = BLACK_KNIGHT;
    TMove moves[MOVE_LIST_SIZE];
    TSearchRoot p("7k/8/8/3n4/2K5/8/8/3R4 w - - 0 1", 21);
    ASSERT_EQ(SelectKeyPieceCaptures(p.Root(), lists, record, moves, 0), 2);
    // The rook staying in place may not take it.
    lists.m_sqStayPawns = ListOf({"d1"});
    ASSERT_EQ(SelectKeyPieceCaptures(p.Root(), lists, record, moves, 0), 1);
    EXPECT_TRUE(moves[0] == MoveOf("c4d5"));
    // Beside its king the key figure is left alone.
    TSearchRoot beside("8/8/4k3/3n4/2K5/8/8/3R4 w - - 0 1", 21);
    EXPECT_EQ(SelectKeyPieceCaptures(beside.Root(), lists, record, moves, 4), 4);
}

TEST(SeaSnakeMoveGenerators, CheckingPawnCaptures)
{
    struct TCase {
        const char* fen;
        int added;
    } cases[] = {
        {"4k3/8/8/R3p3/8/8/8/K7 w - - 0 1", 1},   // Rxe5+ stands
        {"4k3/8/3p4/R3p3/8/8/8/K7 w - - 0 1", 0}, // ...dxe5 takes back
        {"3k4/8/8/R3p3/8/8/8/K7 w - - 0 1", 0},   // no check
        {"4k3/8/8/4p3/3P4/8/8/K7 w - - 0 1", 0},  // a pawn's capture is not one
    };
    for (const TCase& c : cases) {
        TSearchRoot p(c.fen, 21);
        TMove moves[MOVE_LIST_SIZE];
        EXPECT_EQ(AddPawnCapturesWithCheck(p.Root(), moves, 2), 2 + c.added) << c.fen;
        if (c.added) {
            EXPECT_TRUE(moves[2] == MoveOf("a5e5")) << c.fen;
        }
    }
}
