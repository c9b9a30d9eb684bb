// The position test's queen and line predicates on small fixtures.

#include <gtest/gtest.h>

#include <cstring>

#include "board/node/NodeStack.h"
#include "board/texts/RootPosition.h"
#include "board/predicates/figures/PositionTestPredicates.h"
#include "support/BoardFixtures.h"
#include "support/BruteForce.h"
#include "support/MateCorpus.h"
#include "support/RandomPlay.h"
#include "board/nodetests/BlackImmobility.h"
#include "board/movegen/BoardScratch.h"
#include "board/node/SquareList.h"
#include "board/nodetests/SmallPositionPredicates.h"

#include <random>
#include <string>

TEST(PositionTestPredicates, DiscoveredAttackNeedsOneWhiteManThatCanLeaveTheLine)
{
    struct {
        const char* fen;
        const char* target;
        bool bExpected;
    } cases[] = {
        // Ra1, Na4, target a8: the knight steps off the file.
        {"7k/8/8/8/N7/8/8/R6K w - - 0 1", "a8", true},
        // A pawn on a4 cannot leave the file (a5 is its only step).
        {"7k/8/8/8/P7/8/8/R6K w - - 0 1", "a8", false},
        // Two men between: nothing is discovered.
        {"7k/8/8/N7/N7/8/8/R6K w - - 0 1", "a8", false},
        // A black man between is no discovery.
        {"7k/8/8/8/n7/8/8/R6K w - - 0 1", "a8", false},
        // A bishop's diagonal: Bb2, Nd4, target g7.
        {"7k/8/8/8/3N4/8/1B6/7K w - - 0 1", "g7", true},
        // A rook does not move along a diagonal.
        {"7k/8/8/8/3N4/8/1R6/7K w - - 0 1", "g7", false},
    };
    for (const auto& c : cases) {
        TRootPosition p(c.fen, 9);
        TChessboard& b = p.Root();
        const TChessboard before = b;
        const int square = (c.target[0] - 'a') + 8 * (c.target[1] - '1');
        EXPECT_EQ(HasWhiteDiscoveredAttackOnSquare(b, square), c.bExpected) << c.fen;
        EXPECT_EQ(std::memcmp(&before, &b, sizeof before), 0) << c.fen;
    }
}

TEST(PositionTestPredicates, OfficersNearTheKingAndCoversBehindTheWhiteKing)
{
    // Black: Ke8, Nd6, Bg6, Rh8 (three files away: not near), pawn d7.
    TRootPosition p("4k2r/3p4/3n2b1/8/8/8/8/R3K3 w - - 0 1", 9);
    TChessboard& b = p.Root();
    EXPECT_EQ(CountBlackOfficersNearBlackKing(b, -1), 2);
    // The knight on d6 counts unless White attacks it; nothing does.
    EXPECT_EQ(CountBlackOfficersNearBlackKing(b, 43), 2);
    TRootPosition attacked("4k2r/3p4/3n2b1/8/8/8/8/3RK3 w - - 0 1", 9);
    EXPECT_EQ(CountBlackOfficersNearBlackKing(attacked.Root(), 43), 1);

    // Black rook on h1 behind the white king on e1: d1 is covered only with
    // the king's square emptied.
    TRootPosition behind("4k3/8/8/8/8/8/8/3K3r w - - 0 1", 9);
    TChessboard& node = behind.Root();
    const TChessboard before = node;
    uint8_t coverer = 255;
    EXPECT_FALSE(node.FindBlackPieceCoveringSquare(2, 0, &coverer));
    EXPECT_TRUE(FindBlackPieceCoveringSquareWithout(node, 2, 0, &coverer, 3));
    EXPECT_EQ(coverer & 63, 7);
    EXPECT_EQ(std::memcmp(&before, &node, sizeof before), 0);
}

TEST(PositionTestPredicates, RecentQueenPromotionLooksAtWhitesLastThreeMoves)
{
    TRootPosition p("4k3/8/8/8/8/8/8/Q3K3 w - - 0 1", 11);
    // A line of eleven nodes, each the parent of the next; node 10 is the
    // one asked (White to move), its parent's last move is White's.
    TChessboard line[11];
    for (int i = 0; i < 11; ++i) {
        line[i] = p.Root();
        line[i].m_pParent = i > 0 ? &line[i - 1] : nullptr;
        line[i].m_lastMove = PackMove(8, 16);
    }
    TChessboard& node = line[10];
    EXPECT_FALSE(WasQueenPromotedRecently(node));
    for (int parent : {9, 7, 5}) {
        line[parent].m_lastMove = PackMove(52, 60, KIND_QUEEN);
        EXPECT_TRUE(WasQueenPromotedRecently(node)) << parent;
        line[parent].m_lastMove = PackMove(52, 60, KIND_ROOK);
        EXPECT_FALSE(WasQueenPromotedRecently(node)) << parent;
        line[parent].m_lastMove = PackMove(8, 16);
    }
    // Five White moves ago, and Black's own promotions, do not count.
    line[3].m_lastMove = PackMove(52, 60, KIND_QUEEN);
    line[8].m_lastMove = PackMove(12, 4, KIND_QUEEN);
    EXPECT_FALSE(WasQueenPromotedRecently(node));
    // Switched off by the solving fields.
    line[9].m_lastMove = PackMove(52, 60, KIND_QUEEN);
    node.m_pContext->Fields().m_bRootRepliesAllTested = 1;
    EXPECT_FALSE(WasQueenPromotedRecently(node));
    node.m_pContext->Fields().m_bRootRepliesAllTested = 0;
    EXPECT_TRUE(WasQueenPromotedRecently(node));
}

TEST(PositionTestPredicates, BlockedWithoutQueenNeedsItsMaterialAndPlies)
{
    struct {
        const char* fen;
        int plies;
    } cases[] = {
        {"4k3/8/8/8/3nb3/8/8/Q3K3 w - - 0 1", 7},     // too few plies
        {"4k3/8/8/8/3n4/8/8/Q3K3 w - - 0 1", 9},      // one black officer
        {"4k3/8/8/8/3nb3/8/8/QQ2K3 w - - 0 1", 9},    // two white queens
        {"4k3/8/8/8/3nb3/8/8/Q3K3 w - - 0 1", 9},     // the black men move
    };
    for (const auto& c : cases) {
        TRootPosition p(c.fen, c.plies);
        TChessboard& b = p.Root();
        const TChessboard before = b;
        EXPECT_FALSE(IsBlackBlockedWithoutQueen(b, 0)) << c.fen;
        EXPECT_FALSE(IsBlackBlockedWithoutQueen(b, 1)) << c.fen;
        EXPECT_EQ(std::memcmp(&before, &b, sizeof before), 0) << c.fen;
    }
}

// The precalculated-table probe of a deep node with six men or more asks
// whether Black stays blocked without White's queen in both forms, plain
// first, then with the capture test.  Spelt out: with two black officers and
// one white queen, the queen lifted, Black's men immobile and White's blocked
// by the black pawns, or else the capture-test form.  Both agree on locked
// positions with men added at random, at the depths where the probe asks.
TEST(PositionTestPredicates, BlockedWithoutQueenInBothFormsAgreesWithTheRuleSpeltOut)
{
    const auto spelt = [](TChessboard& b) {
        const int officers = b.m_nBlackKnights + b.m_nBlackBishops + b.m_nBlackRooks + b.m_nBlackQueens;
        if (officers >= 2 && b.m_nWhiteQueens == 1) {
            int queen = -1;
            for (int s = 0; s < 64 && queen < 0; ++s)
                if (b.m_squares[s] == WHITE_QUEEN)
                    queen = s;
            board_scratch::TLiftedMan lifted(b, queen);
            TSquareList scratch;
            if (AreBlackPiecesImmobile(b, scratch) && AreWhitePiecesBlockedByBlackPawns(b))
                return true;
        }
        return IsBlackBlockedWithoutQueen(b, 1);
    };
    // A locked king's side: White's king, rook, knight and bishop each under
    // a black pawn that the boxed bishop on g3 defends; a second black bishop
    // boxed on a8.  The optional men free a black man, stand a white one
    // where no pawn blocks it, or block a pawn.
    const char* const fixed[] = {"h1K", "f1R", "f3N", "h3B", "b6P", "g3b", "h2p", "f2p", "f4p", "h4p", "b7p", "a8b"};
    const char* const optional[] = {"c5n", "e5R", "d5p", "d4P", "c4P", "e4N", "a7P", "c6P"};
    std::mt19937 random(7351);
    int blocked = 0, free = 0;
    for (int trial = 0; trial < 3000; ++trial) {
        char board[64];
        std::fill(std::begin(board), std::end(board), '.');
        const auto put = [&board](const char* man) { board[(man[0] - 'a') + 8 * (man[1] - '1')] = man[2]; };
        for (const char* man : fixed)
            put(man);
        for (const char* man : optional)
            if (random() & 1)
                put(man);
        // Black's king and White's queen (now and then two) on free squares;
        // a position the set-up refuses is skipped.
        std::vector<int> open;
        for (int s = 0; s < 64; ++s)
            if (board[s] == '.')
                open.push_back(s);
        std::shuffle(open.begin(), open.end(), random);
        board[open[0]] = 'k';
        board[open[1]] = 'Q';
        if (random() % 4 == 0)
            board[open[2]] = 'Q';
        const std::string fen = test_support::PlacementOf(board) + " w - - 0 1";
        for (const int plies : {11, 19}) {
            std::unique_ptr<TRootPosition> p;
            try {
                p = std::make_unique<TRootPosition>(fen, plies);
            } catch (...) {
                break;
            }
            TChessboard& b = p->Root();
            const bool bCode = IsBlackBlockedWithoutQueen(b, 0) || IsBlackBlockedWithoutQueen(b, 1);
            EXPECT_EQ(bCode, spelt(b)) << fen << " plies " << plies;
            EXPECT_EQ(IsBlackBlockedWithoutQueenByEitherTest(b), bCode) << fen << " plies " << plies;
            (bCode ? blocked : free)++;
        }
    }
    EXPECT_GT(blocked, 50);
    EXPECT_GT(free, 50);
}

// The black man the white queen takes for nothing: the knight beside its
// king once the rook behind the queen covers the square; not when a bishop
// defends it; never in a double check.
TEST(PositionTestPredicates, BlackManExposedToTheQueen)
{
    const struct {
        const char* fen;
        int square;
    } cases[] = {
        {"4k3/4n3/8/8/8/8/4Q3/K3R3 w - - 0 1", 52},
        {"3bk3/4n3/8/8/8/8/4Q3/K3R3 w - - 0 1", 255},
        {"4k3/4n3/8/8/8/8/4Q3/K7 w - - 0 1", 255},
        {"r3k3/4n3/8/8/8/8/1b2Q3/K3R3 w - - 0 1", 255},
    };
    for (const auto& c : cases) {
        TRootPosition p(c.fen, 1);
        TChessboard& b = p.Root();
        const TChessboard before = b;
        EXPECT_EQ(FindBlackPieceExposedToQueen(b), c.square) << c.fen;
        EXPECT_EQ(FindBlackPieceExposedToQueens(b), c.square) << c.fen;
        EXPECT_EQ(std::memcmp(&before, &b, sizeof b), 0) << c.fen;
    }
}

// Against the move maker on random play: a square is named exactly when the
// lone queen's legal capture of the first man on one of the black king's
// lines leaves Black no move onto that square.
TEST(PositionTestPredicates, ExposedManAgreesWithTheMoveMaker)
{
    int nodes = 0, exposed = 0;
    auto check = [&](TChessboard& node) {
        if (!node.IsWhiteToMove() || node.m_whiteKingChecker != NO_CHECK || node.m_nWhiteQueens != 1 ||
            !node.m_bWhitePieceSquaresValid)
            return;
        ++nodes;
        const int bk = node.BlackKingSquare(), q = node.m_whiteQueenSquare;
        bool bAny = false;
        for (const TMove& m : test_support::MovesAcceptedByMaker(node)) {
            if (m.m_from != q || !IsBlackPiece(node.m_squares[m.m_to]))
                continue;
            const int t = m.m_to, df = (t & 7) - (bk & 7), dr = (t >> 3) - (bk >> 3);
            if (!(df == 0 || dr == 0 || df == dr || df == -dr))
                continue;
            const int sf = (df > 0) - (df < 0), sr = (dr > 0) - (dr < 0);
            bool bFirst = true;
            for (int s = bk + sf + 8 * sr; s != t; s += sf + 8 * sr)
                bFirst = bFirst && node.m_squares[s] == EMPTY;
            if (!bFirst)
                continue;
            TChessboard& child = CopyToChildSlot(node);
            TMove made = m;
            if (!child.MakeWhiteMove(made))
                continue;
            bool bRetaken = false;
            for (const TMove& r : test_support::MovesAcceptedByMaker(child))
                bRetaken = bRetaken || r.m_to == t;
            bAny = bAny || !bRetaken;
        }
        const uint8_t found = test_support::Unchanged(node, [&] { return FindBlackPieceExposedToQueen(node); });
        EXPECT_EQ(found != 255, bAny);
        exposed += bAny;
    };
    uint32_t seed = 77;
    for (const std::string& fen : test_support::RandomPlayStartPositions())
        test_support::PlayRandomGames(fen, 6, 60, seed++, check);
    for (const std::string& fen : test_support::CorpusFens())
        test_support::PlayRandomGames(fen, 2, 20, seed++, check);
    EXPECT_GT(exposed, 10);
    EXPECT_GT(nodes, 200);
}
