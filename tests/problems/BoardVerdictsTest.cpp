#include <gtest/gtest.h>

#include <string>

#include "board/texts/Fen.h"
#include "board/texts/SquareNames.h"
#include "problems/BoardVerdicts.h"
#include "search/runtime/SearchRoot.h"
#include "support/TestMoves.h"


namespace {

TMove Move(const char* text)
{
    const int from = String2Square(text);
    const int to = String2Square(text + 2);
    uint8_t kind = 0;
    if (text[4] == 'q')
        kind = KIND_QUEEN;
    else if (text[4] == 'n')
        kind = KIND_KNIGHT;
    return PackMove(static_cast<uint8_t>(from), static_cast<uint8_t>(to), kind);
}

// Plays the moves one after another; the last node, or null when one fails.
TChessboard* Play(TChessboard& start, std::initializer_list<const char*> moves)
{
    TChessboard* node = &start;
    for (const char* m : moves) {
        if (!ListLegalMovesFromSquare(*node, Move(m)))
            return nullptr;
        node = &NextNodeSlot(*node);
    }
    return node;
}

} // namespace

TEST(BoardVerdicts, MoveCheckPlaysOnlyLegalMovesOfTheSideToMove)
{
    TSearchRoot pos("4k3/1P6/8/8/8/8/p7/4K2R w K - 0 1", 9);
    TChessboard& root = pos.Root();
    EXPECT_FALSE(ListLegalMovesFromSquare(root, Move("a2a1q"))); // Black's pawn, White to move
    EXPECT_FALSE(ListLegalMovesFromSquare(root, Move("c3c4"))); // empty square
    EXPECT_FALSE(ListLegalMovesFromSquare(root, Move("b7b8")));  // a promotion needs its piece
    EXPECT_FALSE(ListLegalMovesFromSquare(root, Move("e1e3")));
    EXPECT_TRUE(ListLegalMovesFromSquare(root, Move("b7b8n")));
    EXPECT_EQ(NextNodeSlot(root).m_squares[57], WHITE_KNIGHT);
    EXPECT_EQ(NextNodeSlot(root).m_pParent, &root);
    EXPECT_TRUE(ListLegalMovesFromSquare(root, Move("e1g1")));
    EXPECT_EQ(ToFen(NextNodeSlot(root), true), "4k3/1P6/8/8/8/8/p7/5RK1");
    // Nothing to play on a node without plies.
    TSearchRoot end("4k3/8/8/8/8/8/8/4K3 b - - 0 1", 0);
    EXPECT_FALSE(ListLegalMovesFromSquare(end.Root(), Move("e8e7")));
}

TEST(BoardVerdicts, KingTables)
{
    struct Case {
        const char* fen;
        bool result;
        int edge;
    } cases[] = {
        {"8/8/8/8/3k4/8/8/K7 w - - 0 1", true, 3},
        {"8/1k6/8/8/8/8/8/K7 w - - 0 1", true, 1},
        {"8/8/8/7k/8/8/8/K7 w - - 0 1", true, 0},
    };
    for (const Case& c : cases) {
        TSearchRoot pos(c.fen, 1);
        TChessboard& b = pos.Root();
        b.SetBlackKingEdgeDistance(2);
        EXPECT_EQ(b.ComputeKingTables(), c.result) << c.fen;
        EXPECT_EQ(b.BlackKingEdgeDistance(), c.edge) << c.fen;
    }
    // Both kings attacked: the edge distance stays.
    TSearchRoot pos("8/8/8/3k4/8/8/8/K7 w - - 0 1", 1);
    TChessboard& b = pos.Root();
    b.m_squares[0] = EMPTY;
    b.m_squares[1] = WHITE_KING; // b1
    b.m_whiteKingFile = 1;
    b.m_squares[27 - 8] = WHITE_ROOK; // d3 checks d5
    b.m_squares[9] = BLACK_ROOK;      // b2 checks b1
    b.RecountPieces(false);
    b.SetBlackKingEdgeDistance(1);
    EXPECT_FALSE(b.ComputeKingTables());
    EXPECT_EQ(b.BlackKingEdgeDistance(), 1);
    EXPECT_NE(b.m_whiteKingChecker, NO_CHECK);
}

TEST(BoardVerdicts, MatesAndTheirGrades)
{
    struct Case {
        const char* fen;
        uint8_t plain;
        uint8_t graded;
    } cases[] = {
        {"R6k/8/6K1/8/8/8/8/8 b - - 0 1", VERDICT_MATE, VERDICT_IDEAL_MATE},        // every square once, no idle piece
        {"R6k/8/6K1/8/8/8/P7/8 b - - 0 1", VERDICT_MATE, VERDICT_MODEL_MATE},       // an idle pawn
        {"7k/6p1/5NK1/8/8/8/8/7R b - - 0 1", VERDICT_MATE, VERDICT_MATE},           // h7 covered three times
        {"7k/4N3/8/4B3/8/8/8/KN5R b - - 0 1", VERDICT_MATE, VERDICT_MODEL_MATE},   // double check, idle knight
        {"R6k/8/5K2/8/8/8/8/8 b - - 0 1", VERDICT_NONE, VERDICT_NONE},              // check only
        {"7k/8/6K1/8/8/8/8/R7 b - - 0 1", VERDICT_NONE, VERDICT_NONE},              // no check
    };
    for (const Case& c : cases) {
        TSearchRoot pos(c.fen, 2);
        EXPECT_EQ(EvaluateAfterMove(pos.Root(), false), c.plain) << c.fen;
        EXPECT_EQ(EvaluateAfterMove(pos.Root(), true), c.graded) << c.fen;
    }
    // White checkmated.
    TSearchRoot white("8/8/8/8/8/6k1/6q1/7K w - - 0 1", 3);
    EXPECT_EQ(EvaluateAfterMove(white.Root(), true), VERDICT_MATE);
    TSearchRoot escape("8/8/8/8/8/6k1/5q2/7K w - - 0 1", 3);
    EXPECT_EQ(EvaluateAfterMove(escape.Root(), true), VERDICT_NONE);
}

// The verdict plays White's escapes by the rules of chess, not by the search's
// cuts: Kxg2 leaves a king and a lone bishop against a bare king, which the
// search maker refuses as hopeless, yet it is a legal escape from check.
TEST(BoardVerdicts, AnEscapeTheSearchWouldCutIsStillAnEscape)
{
    TSearchRoot pos("5k2/8/8/8/8/8/6q1/2B4K w - - 0 1", 3);
    TChessboard& root = pos.Root();
    TChessboard& child = NextNodeSlot(root);
    child = root;
    child.m_pParent = &root;
    TMove escape = Move("h1g2");
    EXPECT_FALSE(child.MakeWhiteMove(escape)) << "the search maker refuses the only escape";
    EXPECT_EQ(EvaluateAfterMove(root, false), VERDICT_NONE);
    EXPECT_EQ(EvaluateAfterMove(root, true), VERDICT_NONE);
}

// A White move tried on the next ply is graded as the mate it gives, both
// with one ply left (display rules) and deeper in a search.
TEST(BoardVerdicts, AMoveTriedOnTheNextPlyIsGraded)
{
    struct Case {
        const char* fen;
        int16_t plies;
        const char* move;
        uint8_t verdict;
    } cases[] = {
        {"7k/8/6K1/8/8/8/8/1R6 w - - 0 1", 1, "b1b8", VERDICT_IDEAL_MATE},
        {"7k/8/6K1/8/8/8/8/1R6 w - - 0 1", 3, "b1b8", VERDICT_IDEAL_MATE},
        {"7k/8/6K1/8/8/8/P7/1R6 w - - 0 1", 1, "b1b8", VERDICT_MODEL_MATE}, // the pawn stands idle
        {"7k/8/6KN/8/8/8/8/R7 w - - 0 1", 1, "a1a8", VERDICT_MATE},        // g8 covered twice
        {"7k/8/6K1/8/8/8/8/1R6 w - - 0 1", 1, "b1b7", VERDICT_NONE},       // no check
        {"7k/8/6K1/8/8/8/8/1R6 w - - 0 1", 1, "b1c3", VERDICT_NONE},       // not a rook move
    };
    for (const Case& c : cases) {
        TSearchRoot pos(c.fen, c.plies);
        TChessboard& root = pos.Root();
        EXPECT_EQ(TryMoveOnNextNode(root, Move(c.move)), c.verdict) << c.fen << " " << c.move;
    }
    TSearchRoot pos("7k/8/6K1/8/8/8/8/1R6 w - - 0 1", 3);
    TryMoveOnNextNode(pos.Root(), Move("b1b8"));
    EXPECT_EQ(NextNodeSlot(pos.Root()).m_pParent, &pos.Root());
    EXPECT_EQ(NextNodeSlot(pos.Root()).m_squares[57], WHITE_ROOK);
}

TEST(BoardVerdicts, CheckKinds)
{
    TSearchRoot none("7k/8/6K1/8/8/8/8/R7 b - - 0 1", 2);
    EXPECT_EQ(GetCheckKind(none.Root()), 0);
    TSearchRoot single("R6k/8/5K2/8/8/8/8/8 b - - 0 1", 2);
    EXPECT_EQ(GetCheckKind(single.Root()), 1);
    TSearchRoot twice("7k/4N3/8/4B3/8/8/8/KN5R b - - 0 1", 2);
    EXPECT_EQ(GetCheckKind(twice.Root()), 2);
}

TEST(BoardVerdicts, MateInOneOrSafeQueenPromotion)
{
    TSearchRoot mate("6k1/5ppp/8/8/8/8/8/R3K3 w - - 0 1", 3);
    EXPECT_TRUE(HasMateInOneOrSafeQueenPromotion(mate.Root()));
    TSearchRoot quiet("4k3/8/8/8/8/8/8/Q3K3 w - - 0 1", 3);
    EXPECT_FALSE(HasMateInOneOrSafeQueenPromotion(quiet.Root()));
    TSearchRoot safe("k7/4P3/8/8/8/8/8/4K3 w - - 0 1", 3);
    EXPECT_TRUE(HasMateInOneOrSafeQueenPromotion(safe.Root()));
    TSearchRoot taken("4k3/3P4/8/8/8/8/8/4K3 w - - 0 1", 3); // Ke8 takes on d8
    EXPECT_FALSE(HasMateInOneOrSafeQueenPromotion(taken.Root()));
    TSearchRoot guarded("4k3/3P4/2K5/8/8/8/8/8 w - - 0 1", 3); // the king on c6 does not reach d8
    EXPECT_FALSE(HasMateInOneOrSafeQueenPromotion(guarded.Root()));
    TSearchRoot covered("4k3/3P4/8/8/8/8/8/3RK3 w - - 0 1", 3); // the rook guards d8
    EXPECT_TRUE(HasMateInOneOrSafeQueenPromotion(covered.Root()));
}

// The promotion is judged on the position as it stands: in one-colour play
// set up at the root, the search maker takes a black bishop off the board
// as it makes the move, and the bishop that takes the new queen on e8 would
// vanish from the test.
TEST(BoardVerdicts, PromotionTestKeepsTheBlackMenOfTheRoot)
{
    TSearchRoot pos("8/4P3/8/1b6/8/8/8/k6K w - - 0 1", 3);
    TChessboard& root = pos.Root();
    root.m_moveFlags = static_cast<uint8_t>((root.m_moveFlags & ~MF_ONE_COLOR_MASK) | 3);
    EXPECT_FALSE(HasMateInOneOrSafeQueenPromotion(root));
    TChessboard& child = NextNodeSlot(root);
    child = root;
    child.m_pParent = &root;
    TMove promotion = Move("e7e8q");
    ASSERT_TRUE(child.MakeWhiteMove(promotion));
    EXPECT_EQ(child.m_nBlackBishops, 0) << "the search maker lifts the bishop";
    EXPECT_EQ(root.m_nBlackBishops, 1);
}

TEST(BoardVerdicts, RegisterKeyAmbiguity)
{
    TSearchRoot pos("4k3/3p4/8/4P3/8/8/8/4K2R b K - 0 1", 20);
    TChessboard& root = pos.Root();
    EXPECT_FALSE(IsRegisterKeyAmbiguous(root)); // the root is never ambiguous
    TChessboard* passant = Play(root, {"d7d5"});
    ASSERT_NE(passant, nullptr);
    EXPECT_TRUE(IsRegisterKeyAmbiguous(*passant));
    TChessboard* later = Play(*passant, {"h1h2", "e8e7"});
    ASSERT_NE(later, nullptr);
    EXPECT_FALSE(IsRegisterKeyAmbiguous(*later));

    TSearchRoot lone("4k3/3p4/8/8/8/8/8/4K2R b K - 0 1", 20);
    TChessboard* step = Play(lone.Root(), {"d7d5"});
    ASSERT_NE(step, nullptr);
    EXPECT_FALSE(IsRegisterKeyAmbiguous(*step));
    // The king went away and came back: the squares suggest castling, the line forbids it.
    TChessboard* back = Play(*step, {"e1f1", "e8e7", "f1e1", "e7e8"});
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(IsRegisterKeyAmbiguous(*back));
    TChessboard* unmoved = Play(*step, {"h1h2", "e8e7", "h2h1", "e7e8"});
    ASSERT_NE(unmoved, nullptr);
    EXPECT_TRUE(IsRegisterKeyAmbiguous(*unmoved)); // the rook came back
    TChessboard* quiet = Play(*step, {"e1d1", "e8e7"});
    ASSERT_NE(quiet, nullptr);
    EXPECT_FALSE(IsRegisterKeyAmbiguous(*quiet));
}
