// The reply-ordering tests and the identity test of positions on hand cases.

#include <gtest/gtest.h>

#include "board/texts/Fen.h"
#include "board/texts/MoveText.h"
#include "board/predicates/figures/ReplyOrderingTests.h"
#include "board/predicates/reach/InterposerSearch.h"
#include "support/BoardFixtures.h"
#include "support/BruteForce.h"
#include "support/RandomPlay.h"
#include "support/TestMoves.h"
#include "board/checks/NodeSafeChecks.h"

using namespace test_support;

TEST(ReplyOrderingTests, LoneMinorOnTheLines)
{
    struct TCase {
        const char* fen;
        const char* square;
        bool attacks;
    } cases[] = {
        {"4k3/8/8/8/3B4/8/8/K7 b", "a4", true},
        {"4k3/8/8/8/3B4/2P5/8/K7 b", "a4", false}, // the pawn protects it
        {"4k3/8/8/8/1R1B4/8/8/K7 b", "a4", false}, // the rook ends the ray
        {"4k3/8/8/B7/8/8/8/K7 b", "h4", false},    // no wrap past the h-file
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.fen);
        TChessboard b = BoardFromFen(c.fen);
        EXPECT_EQ(Unchanged(b, [&] { return IsWhiteBishopOrKnightAttackOnLine(b, SquareOf(c.square)); }), c.attacks);
    }
}

TEST(ReplyOrderingTests, MovesFromOneSquareAndDistanceScores)
{
    TChessboard b = BoardFromFen("6k1/6p1/8/8/8/8/8/K6r b");
    TMove rook[3] = {MoveOf("h1h2"), MoveOf("h1h3"), MoveOf("g7g6")};
    EXPECT_FALSE(AreAllMovesFromOneSquare(b.m_squares, rook, 3, true));
    rook[2].m_score = 127; // no longer a candidate: the list ends there
    EXPECT_TRUE(AreAllMovesFromOneSquare(b.m_squares, rook, 3, true));
    rook[0].m_score = 127;
    EXPECT_FALSE(AreAllMovesFromOneSquare(b.m_squares, rook, 3, true));
    // Without the mark every move counts: the dropped first move still starts on h1.
    EXPECT_TRUE(AreAllMovesFromOneSquare(b.m_squares, rook, 2, false));
    EXPECT_FALSE(AreAllMovesFromOneSquare(b.m_squares, rook, 3, false));
    TMove pawn[1] = {MoveOf("g7g6")};
    EXPECT_FALSE(AreAllMovesFromOneSquare(b.m_squares, pawn, 1, true));
    EXPECT_FALSE(AreAllMovesFromOneSquare(b.m_squares, pawn, 1, false));

    EXPECT_EQ(BlackKingDistanceScore(b, 6, 7), 255);
    EXPECT_EQ(BlackKingDistanceScore(b, 5, 7), 0);
    EXPECT_EQ(BlackKingDistanceScore(b, 7, 6), 0);
    EXPECT_EQ(BlackKingDistanceScore(b, 3, 7), 3 + 3);
    TChessboard low = BoardFromFen("8/8/8/8/8/4k3/8/K7 b");
    EXPECT_EQ(BlackKingDistanceScore(low, 4, 4), 24);
    EXPECT_EQ(BlackKingDistanceScore(low, 1, 1), 3 + 5);
}

TEST(ReplyOrderingTests, WhiteKingEdgeMoves)
{
    auto adjusted = [](const char* fen, std::vector<const char*> targets) {
        TChessboard b = BoardFromFen(fen);
        std::vector<TMove> moves;
        for (const char* t : targets)
            moves.push_back(PackMove(static_cast<uint8_t>(SquareOf("h8")), static_cast<uint8_t>(SquareOf(t))));
        AdjustWhiteKingEdgeMoveScores(b, moves.data(), static_cast<uint8_t>(moves.size()));
        std::vector<std::pair<std::string, int>> out;
        for (const TMove& m : moves)
            out.push_back({std::string{char('a' + (m.m_to & 7)), char('1' + (m.m_to >> 3))}, static_cast<int8_t>(m.m_score)});
        return out;
    };
    using TOut = std::vector<std::pair<std::string, int>>;
    // The lowered replies move to the front; a list with nothing lowered
    // keeps its order.
    EXPECT_EQ(adjusted("7r/8/8/8/8/8/8/K6k b", {"c5", "b1", "a2"}), (TOut{{"b1", -18}, {"a2", -18}, {"c5", 0}}));
    EXPECT_EQ(adjusted("7r/8/8/8/3K4/8/8/7k b", {"e5", "d5", "e4"}), (TOut{{"d5", -4}, {"e4", -4}, {"e5", 0}}));
    EXPECT_EQ(adjusted("7r/8/8/8/3K4/8/8/7k b", {"e5", "a1"}), (TOut{{"e5", 0}, {"a1", 0}}));
    // A score near the bottom stops at -128 and never wraps round to the
    // 127 that would drop the reply.
    TChessboard b = BoardFromFen("7r/8/8/8/8/8/8/K6k b");
    TMove low[1] = {PackMove(static_cast<uint8_t>(SquareOf("h8")), static_cast<uint8_t>(SquareOf("b1")))};
    low[0].m_score = static_cast<uint8_t>(-115);
    AdjustWhiteKingEdgeMoveScores(b, low, 1);
    EXPECT_EQ(static_cast<int8_t>(low[0].m_score), -128);
}

TEST(ReplyOrderingTests, DiscoveredAttacks)
{
    struct TCase {
        const char* fen;
        const char* target;
    } cases[] = {
        {"4k3/6p1/5n2/8/8/2N5/8/B3K3 w - - 0 1", nullptr}, // equal values, defended
        {"4k3/8/5n2/8/8/2N5/8/B3K3 w - - 0 1", "f6"},      // undefended
        {"4k3/6p1/5r2/8/8/2N5/8/B3K3 w - - 0 1", "f6"},    // a rook is worth more
        {"4k3/6p1/5r2/8/8/2N5/8/Q3K3 w - - 0 1", nullptr}, // but not more than a queen
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.fen);
        TRootPosition root(c.fen);
        TChessboard* child = PlayMove(root.Root(), "c3e4");
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(Unchanged(*child, [&] { return GetDiscoveredAttackTargetSquare(*child); }), c.target ? SquareOf(c.target) : NO_SQUARE);
    }
}

TEST(ReplyOrderingTests, PositionIdentity)
{
    TRootPosition root("4k3/3p4/8/4P3/8/8/8/4K3 b - - 0 1");
    TChessboard* node = PlayMove(root.Root(), "d7d5");
    ASSERT_NE(node, nullptr);
    EXPECT_FALSE(IsFreeOfCastlingAndEnPassant(*node));
    node = PlayMove(*node, "e1e2");
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(IsFreeOfCastlingAndEnPassant(*node));
    node = PlayMove(*node, "e8e7");
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(IsFreeOfCastlingAndEnPassant(*node));

    TRootPosition castling("r3k3/8/8/8/8/8/8/4K3 w q - 0 1");
    EXPECT_FALSE(IsFreeOfCastlingAndEnPassant(castling.Root()));
}

TEST(ReplyOrderingTests, APawnNearTheKingThatLostItsCover)
{
    struct TCase {
        const char* fen;
        const char* reply;
        bool lost;
    } cases[] = {
        {"k7/1b5p/2p5/8/8/8/8/7K b - - 0 1", "b7a6", true},  // the bishop left c6
        {"k7/1b5p/2p5/8/8/8/8/7K b - - 0 1", "h7h6", false}, // c6 still covered
        {"7k/1b5p/2p5/8/8/8/8/K7 b - - 0 1", "b7a6", false}, // c6 is five files from the king
        {"k7/1b6/2p5/8/8/8/8/7K b - - 0 1", "b7c8", true},   // no cover from c8 either
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.reply);
        TRootPosition root(c.fen);
        TChessboard* child = PlayMove(root.Root(), c.reply);
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(Unchanged(*child, [&] { return HasBlackPawnLostDefenceNearKing(*child); }), c.lost);
    }
    // Without a parent nothing was lost.
    TChessboard lone = BoardFromFen("k7/8/2p5/8/8/8/8/7K w");
    EXPECT_FALSE(HasBlackPawnLostDefenceNearKing(lone));
}

TEST(ReplyOrderingTests, WhitePiecesNextToTheBlackKingAndTheUnprotectedOnes)
{
    // Low byte: the white figures next to the black king; high byte: those
    // nothing protects, and those whose one protector is such a figure.
    struct TCase {
        const char* fen;
        int count;
    } cases[] = {
        {"4k3/3RP3/8/8/8/8/8/K7 b", 1},       // one figure: no protection test; the pawn does not count
        {"4k3/3R1R2/8/8/8/8/8/K7 b", 2},      // the rooks protect each other
        {"4kN2/3R4/8/1B6/8/8/8/K7 b", 258},   // the knight on f8 stands unprotected
        {"4k3/3R1N2/8/8/8/8/8/K7 b", 514},    // the knight's one protector is the unprotected rook
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.fen);
        TChessboard b = BoardFromFen(c.fen);
        EXPECT_EQ(Unchanged(b, [&] { return CountWhitePiecesNextToBlackKing(b); }), c.count);
    }
}

TEST(ReplyOrderingTests, TheBlackKingTakesAFreeManBesideIt)
{
    struct TCase {
        const char* fen;
        bool takes;
    } cases[] = {
        {"8/8/8/3Nk3/8/8/8/K7 w - - 0 1", true},
        {"8/8/8/3Nk3/2P5/8/8/K7 w - - 0 1", false}, // the pawn covers d5
        {"8/8/8/3N1k2/8/8/8/K7 w - - 0 1", false},  // not beside the king
        {"8/8/8/4k3/8/5K2/8/8 w - - 0 1", false},   // White's king is no prey
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.fen);
        TChessboard b = BoardFromFen(c.fen);
        EXPECT_EQ(Unchanged(b, [&] { return CanBlackKingCaptureNextToWhiteKing(b); }), c.takes);
    }
}

TEST(ReplyOrderingTests, TheLinePieceTheLastMoveUncovered)
{
    struct TCase {
        const char* fen;
        const char* move;
        const char* square; // the far end of the line through the vacated square
        const char* found;  // nullptr: none
    } cases[] = {
        {"3r3k/8/2n5/3n4/8/8/8/3QK3 b - - 0 1", "d5f4", "d1", "d8"},  // protected by the knight
        {"3r3k/8/8/3n4/8/8/8/3QK3 b - - 0 1", "d5f4", "d1", nullptr},  // unprotected, its king far
        {"3rk3/8/8/3n4/8/8/8/3QK3 b - - 0 1", "d5f4", "d1", "d8"},     // beside its king, one attacker
        {"3rk3/8/2N5/3n4/8/8/8/3QK3 b - - 0 1", "d5f4", "d1", nullptr}, // beside its king, two attackers
        {"3R4/7k/8/3n4/8/8/8/3QK3 b - - 0 1", "d5f4", "d1", nullptr},  // the other colour
        {"3b3k/8/2n5/3n4/8/8/8/3QK3 b - - 0 1", "d5f4", "d1", nullptr}, // a bishop on a file
        {"1k2n3/8/3r4/3n4/5B2/8/8/3QK3 b - - 0 1", "d5b4", "d1", nullptr}, // pinned on a diagonal
        {"3kn3/8/3r4/3n4/8/8/8/3QK3 b - - 0 1", "d5f4", "d1", "d6"},   // pinned along the line itself
        {"3r3k/8/8/8/3N4/8/4K3/3Q4 w - - 0 1", "d4f5", "d8", "d1"},    // white: beside its king, one attacker
        {"3r3k/8/8/8/b2N4/8/4K3/3Q4 w - - 0 1", "d4f5", "d8", nullptr}, // two attackers
        {"3r3k/8/8/8/b2N4/8/4K3/R2Q4 w - - 0 1", "d4f5", "d8", "d1"},  // protected
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.move);
        TRootPosition root(c.fen);
        TChessboard* child = PlayMove(root.Root(), c.move);
        ASSERT_NE(child, nullptr);
        const int s = SquareOf(c.square);
        EXPECT_EQ(Unchanged(*child, [&] { return FindUncoveredLinePiece(*child, s & 7, s >> 3); }),
                  c.found ? SquareOf(c.found) : NO_SQUARE);
    }
    // The lifted man is put back with the board's own set-up: the first of
    // two tracked rooks comes back as the second.
    TRootPosition rooks("3Q3R/8/k7/8/3N4/8/4K3/3R4 w - - 0 1");
    TChessboard* child = PlayMove(rooks.Root(), "d4f5");
    ASSERT_NE(child, nullptr);
    ASSERT_TRUE(child->m_bWhitePieceSquaresValid);
    ASSERT_EQ(child->m_whiteRookSquares[0], SquareOf("d1"));
    EXPECT_EQ(FindUncoveredLinePiece(*child, 3, 0), SquareOf("d8"));
    EXPECT_EQ(child->m_nWhiteRooks, 2);
    EXPECT_EQ(child->m_whiteRookSquares[0], SquareOf("h8"));
    EXPECT_EQ(child->m_whiteRookSquares[1], SquareOf("d1"));
    EXPECT_EQ(child->m_squares[SquareOf("d1")], WHITE_ROOK);
}

TEST(ReplyOrderingTests, WhiteChecksOntoASquare)
{
    struct TCase {
        const char* fen;
        const char* square;
        const char* moves;
    } cases[] = {
        {"4r3/3P2k1/8/8/8/8/8/K7 w - - 0 1", "e8", "d7e8n"},      // the queen does not check, the knight does
        {"4r1k1/3P4/8/8/8/8/8/K7 w - - 0 1", "e8", "d7e8q d7e8r"}, // along the rank: queen and rook
        {"7k/8/8/4N3/8/8/8/R3K3 w - - 0 1", "f7", "e5f7"},
        {"7k/8/8/4N3/8/8/8/R3K3 w - - 0 1", "a8", "a1a8"},
        {"8/8/8/8/8/8/RK5k/8 w - - 0 1", "c3", "b2c3"},         // the king uncovers the rook
        {"8/8/8/8/3p4/8/RK5k/8 w - - 0 1", "c3", ""},           // but not onto a square Black covers
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.square);
        TChessboard b = BoardFromFen(c.fen);
        TMove moves[MAX_MOVES];
        const int n = Unchanged(b, [&] { return ListWhiteCheckingMovesOntoSquare(b, SquareOf(c.square), moves); });
        std::string listed;
        for (int i = 0; i < n; ++i) {
            if (i)
                listed += ' ';
            listed += MoveToCoordinates(moves[i]);
        }
        EXPECT_EQ(listed, c.moves);
    }
}

TEST(ReplyOrderingTests, AnUncapturableCheckFromASquare)
{
    struct TCase {
        const char* fen;
        const char* square;
        bool bFound;
    } cases[] = {
        {"7k/7p/8/8/8/8/8/K5R1 w - - 0 1", "g1", false},       // Rg8+ beside the king, which takes it
        {"7k/7p/8/8/8/1B6/8/K5R1 w - - 0 1", "g1", true},      // the bishop covers g8
        {"7k/7p/8/4N3/8/8/8/K7 w - - 0 1", "e5", true},        // Nf7+ (Ng6+ the pawn takes)
        {"5r1k/7p/8/4N3/8/8/8/K7 w - - 0 1", "e5", false},     // the rook takes on f7
        {"8/8/8/3k4/5p2/6N1/4P3/K7 w - - 0 1", "e2", false},   // e4+ taken en passant
        {"8/8/8/3k4/3p4/6N1/4P3/K2R4 w - - 0 1", "e2", true},  // the pinned pawn cannot take
        {"7k/6p1/8/8/8/8/1B6/KR6 w - - 0 1", "b2", false},     // no check at all
        {"7k/8/8/8/8/8/1N6/BK6 w - - 0 1", "b2", true},        // a discovered check
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.square);
        TRootPosition root(c.fen);
        TChessboard& b = root.Root();
        EXPECT_EQ(Unchanged(b, [&] { return HasUncapturableCheckFromSquare(b, SquareOf(c.square)); }), c.bFound);
    }
}

TEST(ReplyOrderingTests, AWhiteCheckOntoASquareBlackCannotSimplyMeet)
{
    struct TCase {
        const char* fen;
        const char* square;
        bool bFound;
    } cases[] = {
        {"7k/8/8/4K3/3B4/8/8/8 w - - 0 1", "e4", true},          // Ke4 uncovers the bishop
        {"7k/8/8/4K3/3B4/8/8/8 w - - 0 1", "f6", false},         // Kf6 stays on its line
        {"4k3/8/8/8/6K1/8/8/R3q3 w - - 0 1", "e1", true},        // Rxe1+, and Black cannot take back
        {"4k3/8/8/8/6K1/8/8/R3q2r w - - 0 1", "e1", false},      // the rook takes back
        {"8/8/8/8/6K1/8/4k3/R3q3 w - - 0 1", "e1", false},       // the king beside takes back
        {"8/8/8/8/6K1/8/4k1N1/R3q3 w - - 0 1", "e1", true},      // unless the knight holds e1
        {"4k3/8/4b3/8/6K1/8/8/R3q3 w - - 0 1", "e1", false},     // White is in check from e6
        {"4k3/8/8/8/6K1/8/8/R3q3 w - - 0 1", "e2", false},       // no check onto e2
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.square);
        TRootPosition root(c.fen);
        TChessboard& b = root.Root();
        const int s = SquareOf(c.square);
        EXPECT_EQ(Unchanged(b, [&] { return TestWhiteKingStepSquare(b, s & 7, s >> 3); }), c.bFound);
    }
}

TEST(ReplyOrderingTests, AWhiteCheckFromASquare)
{
    struct TCase {
        const char* fen;
        const char* square;
        bool bFound;
    } cases[] = {
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "a8", true},    // Ra8+
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "a7", false},   // no check from a7
        {"4k3/8/8/8/8/8/R3r3/4K3 w - - 0 1", "e2", true},  // in check: Rxe2+ takes the checker
        {"4k3/8/8/8/8/8/R3r3/4K3 w - - 0 1", "a8", false}, // in check from e2: nothing else counts
        {"2r5/1P6/8/8/8/8/2k5/4K3 w - - 0 1", "c8", true}, // bxc8=Q+
        {"2r5/1P6/3k4/8/8/8/8/4K3 w - - 0 1", "c8", true}, // bxc8=N+
        {"2r5/1P6/6k1/8/8/8/8/4K3 w - - 0 1", "c8", false}, // neither checks g6
        // Double check (rook a4, knight f3): the king's step to d5 uncovers
        // the bishop on c3; e4 stays on the rook's rank.
        {"7k/8/8/8/r2K4/2B2n2/8/8 w - - 0 1", "d5", true},
        {"7k/8/8/8/r2K4/2B2n2/8/8 w - - 0 1", "e4", false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.square);
        TRootPosition root(c.fen);
        TChessboard& b = root.Root();
        EXPECT_EQ(Unchanged(b, [&] { return CanWhiteCheckFromSquare(b, SquareOf(c.square)); }), c.bFound);
    }
}

TEST(ReplyOrderingTests, BlackGuardsOfAPromotionSquare)
{
    // The white pawn on e7 lifted: the bishop on f7 is pinned by the rook
    // on a7 then, and can no longer take on e8; with the pawn in place both
    // lists hold it.  The rook on e1 reaches e8 only through e7.
    struct TCase {
        const char* fen;
        int lifted;
        int attackers, reaching;
    } cases[] = {
        {"8/R3Pb1k/8/8/8/8/8/K7 w - - 0 1", 52, 1, 0},
        {"8/R3Pb1k/8/8/8/8/8/K7 w - - 0 1", -1, 1, 1},
        {"8/4P3/8/8/8/8/8/k3r2K w - - 0 1", 52, 1, 1},
        {"8/4P3/8/8/8/8/8/k3r2K w - - 0 1", -1, 0, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + std::to_string(c.lifted));
        TRootPosition root(c.fen);
        TChessboard& b = root.Root();
        uint8_t list[16];
        EXPECT_EQ(Unchanged(b, [&] { return int(ListBlackAttackersOfPromotionSquare(b, 4, list, c.lifted)); }),
                  c.attackers);
        EXPECT_EQ(Unchanged(b, [&] { return int(ListBlackPiecesReachingPromotionSquare(b, 4, list, c.lifted)); }),
                  c.reaching);
    }
}

TEST(ReplyOrderingTests, TheBlackOfficersWhiteMayWin)
{
    // Protected men count only against a pawn (or a queen against a lesser
    // man); loose ones whenever White can take them, flag 1 when the
    // cheapest taker is worth less.  Squares ascending.
    struct TCase {
        const char* fen;
        const char* expected; // square:flag ...
    } cases[] = {
        {"k7/8/8/8/2r5/1P6/8/4K3 b - - 0 1", "c4:1"},               // loose rook, a pawn takes it
        {"k7/8/8/1p6/2r5/1P6/8/4K3 b - - 0 1", "c4:1"},             // protected, still a pawn takes it
        {"k7/8/8/1p6/2r5/8/8/2R1K3 b - - 0 1", ""},                 // protected, a rook alone attacks
        {"k7/8/8/8/2n5/8/8/2R1K3 b - - 0 1", "c4:0"},               // loose knight, a rook takes it
        {"k7/8/8/1p6/2q5/8/8/2R1K3 b - - 0 1", "c4:1"},             // protected queen, a rook reaches her
        {"k7/8/8/8/2b5/4N3/6r1/2R1K3 b - - 0 1", "g2:1 c4:0"},      // the knight takes either
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        TChessboard b = BoardFromFen(c.fen);
        uint8_t squares[16], flags[16];
        const int n = CollectAttackedBlackPieces(b, squares, flags);
        std::string got;
        for (int i = 0; i < n; ++i)
            got += std::string(got.empty() ? "" : " ") + char('a' + (squares[i] & 7)) + char('1' + (squares[i] >> 3)) + ":" +
                   std::to_string(flags[i]);
        EXPECT_EQ(got, c.expected);
    }
}

TEST(ReplyOrderingTests, ARelocationTestPutsTheBoardBack)
{
    // The white king onto a black rook beside it, and a knight onto an
    // empty square: the counts, the king's square and both squares return.
    TChessboard b = BoardFromFen("4k3/8/8/8/8/8/3r4/2NK4 w");
    Unchanged(b, [&] { return TestAfterPieceRelocation(b, SquareOf("d2"), SquareOf("d1"), SquareOf("d2")); });
    Unchanged(b, [&] { return TestAfterPieceRelocation(b, SquareOf("b3"), SquareOf("c1"), SquareOf("b3")); });
}

TEST(ReplyOrderingTests, BlackGuardsASquareSafely)
{
    struct TCase {
        const char* fen;
        const char* square;
        bool safe;
    } cases[] = {
        {"r6k/8/8/8/8/8/8/7K w", "d5", true},      // the rook to a5 or d8, out of reach
        {"r6k/8/8/8/8/8/8/R2R3K w", "d5", false},  // both squares taken by a white rook
        // A guard landing where a white pawn takes is no safe guard, though no
        // pawn can step there: a5 is taken by b4xa5, d8 by the rook on d1.
        {"r6k/8/8/8/1P6/8/8/3R3K w", "d5", false},
        {"7k/8/8/8/3N4/2P5/8/6bK w", "e5", false}, // Bxd4 is taken back by c3xd4
        {"n6k/8/2K5/8/8/8/8/8 w", "d5", false},    // b6 and c7 beside the white king, unguarded
        {"n6k/p7/2K5/8/8/8/8/8 w", "d5", true},    // the pawn on a7 guards b6
        {"7k/8/8/3p4/8/8/8/7K w", "d5", false},    // a pawn on the square itself does not count
        {"7k/8/8/3n4/8/8/8/7K w", "d5", true},     // a knight on it may step off
        {"4k3/4b3/8/8/8/8/8/4R2K w", "c5", false}, // the bishop is pinned on the e-file
        {"4k3/4b3/8/8/8/8/8/7K w", "c5", true},    // free, it guards from d6
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.fen);
        TChessboard b = BoardFromFen(c.fen);
        const int s = SquareOf(c.square);
        EXPECT_EQ(Unchanged(b, [&] { return CanBlackGuardSquareSafely(b, s & 7, s >> 3); }), c.safe);
    }
    // The reply ordering's question after the white king took a rook beside
    // it: the other rook can still guard the king's new square from afar.
    TChessboard b = BoardFromFen("r6k/8/8/8/8/8/3r4/3K4 w");
    EXPECT_EQ(Unchanged(b, [&] { return TestAfterPieceRelocation(b, SquareOf("d2"), SquareOf("d1"), SquareOf("d2")); }), 1);
    TChessboard alone = BoardFromFen("7k/8/8/8/8/8/3r4/3K4 w");
    EXPECT_EQ(Unchanged(alone, [&] { return TestAfterPieceRelocation(alone, SquareOf("d2"), SquareOf("d1"), SquareOf("d2")); }), 0);
}

// Out of check, a white man can step onto an empty square exactly when one
// of White's legal moves other than the king's (and other than a capture en
// passant) ends there.
TEST(ReplyOrderingTests, InterposersEqualTheLegalMovesInRandomPlay)
{
    uint32_t seed = 11;
    int squares = 0;
    for (const std::string& fen : RandomPlayStartPositions())
        PlayRandomGames(fen, 8, 60, seed++, [&](TChessboard& node) {
            if (node.m_shPliesLeft % 2 == 0 || node.m_whiteKingChecker != NO_CHECK || node.m_nWhiteQueens > 1 ||
                node.m_nWhiteRooks > 2 || node.m_nWhiteBishops > 2 || node.m_nWhiteKnights > 2)
                return;
            const std::vector<TMove> moves = MovesAcceptedByMaker(node);
            const int king = node.WhiteKingSquare();
            for (int t = 0; t < 64; ++t) {
                if (node.m_squares[t] != EMPTY)
                    continue;
                bool bLegal = false;
                for (const TMove& m : moves)
                    bLegal |= m.m_to == t && m.m_from != king &&
                              !(node.m_squares[m.m_from] == WHITE_PAWN && (m.m_from & 7) != (t & 7));
                int8_t found[2] = {-1, -1};
                const bool bFound = Unchanged(node, [&] { return FindWhitePieceReachingEmptySquare(node, t & 7, t >> 3, found); });
                ASSERT_EQ(bFound, bLegal) << ToFen(node, true) << " square " << t;
                if (bFound) {
                    EXPECT_TRUE(IsWhitePiece(node.m_squares[found[0] + 8 * found[1]]));
                }
                ++squares;
            }
        });
    EXPECT_GT(squares, 10000);
}

TEST(ReplyOrderingTests, InterposerOrder)
{
    struct TCase {
        const char* fen;
        const char* square;
        const char* found; // nullptr: none
    } cases[] = {
        {"4k3/8/8/8/8/8/3P4/4K3 w", "d4", "d2"},     // the double step
        {"4k3/8/8/8/8/3N4/3P4/4K3 w", "d4", nullptr}, // the knight blocks the pawn and does not reach d4
        {"4k3/8/8/8/8/3N1N2/3P4/4K3 w", "d4", "f3"},  // the other knight does
        {"4k3/8/8/8/8/8/8/r1R1K3 w", "b1", "c1"},     // pinned on the rank, it moves along it
        {"4k3/8/8/b7/8/8/3B4/4K3 w", "c3", "d2"},     // along the pin
        {"4k3/8/8/b7/8/8/3B4/4K3 w", "e3", nullptr},  // off the pinning diagonal
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.fen);
        TChessboard b = BoardFromFen(c.fen);
        const int s = SquareOf(c.square);
        int8_t found[2] = {-1, -1};
        const bool bFound = FindWhitePieceReachingEmptySquare(b, s & 7, s >> 3, found);
        ASSERT_EQ(bFound, c.found != nullptr);
        if (c.found) {
            EXPECT_EQ(found[0] + 8 * found[1], SquareOf(c.found));
        }
    }
}
