#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board/nodetests/HeuristicQueries.h"
#include "board/texts/RootPosition.h"
#include "board/predicates/figures/SeaSnakePredicates.h"
#include "support/RandomPlay.h"

namespace {

int Sq(const char* name) { return name[0] - 'a' + 8 * (name[1] - '1'); }

TSeaSnakeRecord Pendulum(TPieceCode code, const char* key, const char* target)
{
    TSeaSnakeRecord record;
    record.m_pcKeyFigure = code;
    record.m_sqKeyFigure = key ? static_cast<uint8_t>(Sq(key)) : NO_SQUARE;
    record.m_sqKeyFigureTarget = target ? static_cast<uint8_t>(Sq(target)) : NO_SQUARE;
    return record;
}

} // namespace

TEST(SeaSnakePredicates, TwinPawnsBesideTheBlackKing)
{
    struct TCase {
        const char* fen;
        bool bTwins;
    } cases[] = {
        {"4k3/8/3P1P2/8/8/8/8/4K3 w - - 0 1", true},
        {"4k3/8/3P1P2/8/8/8/8/N3K3 w - - 0 1", false},  // a white officer
        {"k7/8/1P6/8/8/8/8/4K3 w - - 0 1", false},       // the king on the a-file
        {"4k3/5p2/3P1P2/8/8/8/8/4K3 w - - 0 1", false},  // f7 taken
        {"r3k3/8/3P1P2/8/8/8/8/4K3 w - - 0 1", false},   // d8 attacked by the rook (not the king)
        {"4k3/8/3P4/5P2/8/8/8/4K3 w - - 0 1", false},    // one pawn on the fifth
    };
    for (const TCase& c : cases) {
        TRootPosition p(c.fen, 9);
        EXPECT_EQ(IsTwinPawnsBesideBlackKing(p.Root()), c.bTwins) << c.fen;
    }
}

TEST(SeaSnakePredicates, PendulumPieceLocator)
{
    struct TCase {
        const char* fen;
        TPieceCode code;
        const char* key;
        const char* target;
        uint8_t expected;
    } cases[] = {
        // Standing on one of its own squares is not this search's business.
        {"7k/8/8/8/3b4/8/8/K7 w - - 0 1", BLACK_BISHOP, "d4", "f6", NO_SQUARE},
        // Bishop rule: a diagonal step from the target f6 onto the key square's file.
        {"7k/8/8/4b3/8/8/8/K7 w - - 0 1", BLACK_BISHOP, "e3", "f6", static_cast<uint8_t>(Sq("e5"))},
        // The same diagonal step off both lines of the key square does not count.
        {"7k/8/8/4b3/8/8/8/K7 w - - 0 1", BLACK_BISHOP, "d4", "f6", NO_SQUARE},
        // Rook rule: a straight step from the target off both lines of the key square.
        {"7k/8/8/8/8/6r1/8/K7 w - - 0 1", BLACK_ROOK, "b2", "f3", static_cast<uint8_t>(Sq("g3"))},
        // The same step along the key square's rank does not count.
        {"7k/8/8/8/8/8/6r1/K7 w - - 0 1", BLACK_ROOK, "b2", "f2", NO_SQUARE},
        // A queen follows both rules: here the bishop rule from f4.
        {"7k/8/8/4q3/8/8/8/K7 w - - 0 1", BLACK_QUEEN, "e6", "f4", static_cast<uint8_t>(Sq("e5"))},
        // A knight is never found.
        {"7k/8/8/8/8/6n1/8/K7 w - - 0 1", BLACK_KNIGHT, "b2", "f3", NO_SQUARE},
    };
    for (const TCase& c : cases) {
        TRootPosition p(c.fen, 9);
        EXPECT_EQ(FindPendulumPieceSquare(p.Root(), Pendulum(c.code, c.key, c.target)), c.expected) << c.fen;
        EXPECT_EQ(FindPendulumPieceSquare(p.Root(), Pendulum(c.code, c.key, c.target)), c.expected) << c.fen;
    }
    // List mode: only the channel counts, an empty channel finds nothing
    // even on a pendulum square.
    TRootPosition listed("7k/8/8/8/3b4/8/8/K7 w - - 0 1", 9);
    TSeaSnakeRecord channel = Pendulum(BLACK_BISHOP, "c3", "f6");
    channel.m_bKeyBishopChannel = 1;
    EXPECT_EQ(FindPendulumPieceSquare(listed.Root(), channel), NO_SQUARE);
    channel.m_lstKeyChannel.m_squares[channel.m_lstKeyChannel.m_nCount++] = static_cast<uint8_t>(Sq("d4"));
    EXPECT_EQ(FindPendulumPieceSquare(listed.Root(), channel), Sq("d4"));
}

TEST(SeaSnakePredicates, BlackPiecePinnedToItsKing)
{
    struct TCase {
        const char* fen;
        const char* square;
        bool bPinned;
    } cases[] = {
        {"4k3/4n3/8/8/4R3/8/8/K7 w - - 0 1", "e7", true},  // knight on the king's file
        {"4k3/4r3/8/8/4R3/8/8/K7 w - - 0 1", "e7", false}, // a rook keeps its moves along the file
        {"4k3/3r4/8/8/B7/8/8/K7 w - - 0 1", "d7", true},   // a rook pinned on a diagonal
        {"4k3/3b4/8/8/B7/8/8/K7 w - - 0 1", "d7", false},  // a bishop keeps its diagonal
        {"4k3/4p3/8/8/4R3/8/8/K7 w - - 0 1", "e7", false}, // a pawn on the file with its push free
        {"4k3/4p3/4N3/8/4R3/8/8/K7 w - - 0 1", "e7", false}, // blocked, but the knight breaks the line
        {"4k3/4n3/8/4P3/4R3/8/8/K7 w - - 0 1", "e7", false}, // a white pawn stands between
    };
    for (const TCase& c : cases) {
        TRootPosition p(c.fen, 9);
        EXPECT_EQ(IsBlackPiecePinnedToKing(p.Root(), Sq(c.square)), c.bPinned) << c.fen;
    }
    // The diagonal pinner of the rook on d7 is the bishop on a4: the first
    // man on the ray beyond the rook, away from the king; a rook beyond it
    // on that ray pins nothing.
    TRootPosition diagonal("4k3/3r4/8/8/B7/8/8/K7 w - - 0 1", 9);
    EXPECT_EQ(diagonal.Root().FindWhiteBishopLineAttackerFrom(3, 6, -1, -1), Sq("a4"));
    TRootPosition rookBeyond("4k3/3r4/8/8/R7/8/8/K7 w - - 0 1", 9);
    EXPECT_EQ(rookBeyond.Root().FindWhiteBishopLineAttackerFrom(3, 6, -1, -1), NO_SQUARE);
}

TEST(SeaSnakePredicates, FigureStepsPawnGuardsAndHaven)
{
    TRootPosition boxed("k7/ppp5/nb6/ppp5/8/8/8/7K w - - 0 1", 9);
    EXPECT_FALSE(HasBlackFigureFreeStep(boxed.Root(), Sq("b6"))); // every diagonal neighbour black
    EXPECT_TRUE(HasBlackFigureFreeStep(boxed.Root(), Sq("a6")));  // the knight jumps to c7
    EXPECT_FALSE(HasBlackFigureFreeStep(boxed.Root(), Sq("a7")));  // pawns never

    TRootPosition pawns("7k/8/8/8/8/8/1P1P4/K7 w - - 0 1", 9);
    TSquareList none, listed;
    EXPECT_EQ(FindWhitePawnGuardOfSquare(pawns.Root(), 2, 2, none), Sq("b2"));
    listed.m_squares[listed.m_nCount++] = static_cast<uint8_t>(Sq("b2"));
    EXPECT_EQ(FindWhitePawnGuardOfSquare(pawns.Root(), 2, 2, listed), Sq("d2"));
    EXPECT_EQ(FindWhitePawnGuardOfSquare(pawns.Root(), 2, 0, none), NO_SQUARE);

    // Kings four apart: no haven.
    TRootPosition far("8/8/8/8/3k4/8/8/7K w - - 0 1", 9);
    EXPECT_EQ(FindWhiteKingHaven(far.Root()), NO_SQUARE);
    // Kings three apart: a free square more than three from the black king.
    TRootPosition near("k7/8/8/3K4/8/8/8/8 w - - 0 1", 9);
    const uint8_t haven = FindWhiteKingHaven(near.Root());
    ASSERT_NE(haven, NO_SQUARE);
    EXPECT_GT(SquareDistance(haven, Sq("a8")), 3);
}

TEST(SeaSnakePredicates, MobileOfficersAndStalemateWithoutPiece)
{
    // White to move: counted after a White pass.  The rook moves, the
    // bishop is boxed in by its pawns.
    TRootPosition p("kb6/ppp5/8/8/8/8/r7/7K w - - 0 1", 9);
    EXPECT_EQ(CountMobileBlackOfficers(p.Root()), 1);
    // Without the rook Black has no move; without the a7 pawn the king has a7.
    TRootPosition s("k7/p1K5/P7/8/8/8/1r6/8 w - - 0 1", 9);
    EXPECT_TRUE(IsStalemateWithoutPiece(s.Root(), Sq("b2")));
    EXPECT_FALSE(IsStalemateWithoutPiece(s.Root(), Sq("a7")));
    // Under one-colour play Black may pass, but a pass is no move.
    s.Root().m_moveFlags |= 1;
    EXPECT_TRUE(IsStalemateWithoutPiece(s.Root(), Sq("b2")));
}

TEST(SeaSnakePredicates, LeaveTheNodeAsFoundInRandomPlay)
{
    uint32_t seed = 4242;
    int nodes = 0;
    for (const std::string& fen : test_support::RandomPlayStartPositions()) {
        test_support::PlayRandomGames(fen, 3, 50, seed++, [&](TChessboard& node) {
            const TChessboard before = node;
            ++nodes;
            IsTwinPawnsBesideBlackKing(node);
            FindWhiteKingHaven(node);
            CountWhiteKingFlightSquares(node);
            CountMobileBlackOfficers(node);
            for (int s = 0; s < 64; ++s) {
                if (!node.m_squares[s])
                    continue;
                HasBlackFigureFreeStep(node, s);
                FindPawnStoppedByBlackFigure(node, s);
                IsBlackPiecePinnedToKing(node, s);
                HasSelfBlockedWhiteGuard(node, s & 7, s >> 3);
                if (s != node.WhiteKingSquare() && s != node.BlackKingSquare())
                    IsStalemateWithoutPiece(node, s);
            }
            ASSERT_EQ(std::memcmp(&before, &node, sizeof before), 0) << fen;
        });
    }
    EXPECT_GT(nodes, 100);
}
