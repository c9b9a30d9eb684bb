#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "search/heuristics/seasnake/ReducedPositions.h"
#include "search/heuristics/seasnake/SeaSnakeFinder.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchProblem.h"
#include "search/runtime/SearchRoot.h"
#include "support/BruteForce.h"

namespace {

int Sq(const char* name) { return name[0] - 'a' + 8 * (name[1] - '1'); }

} // namespace

TEST(SeaSnakeFinder, NoStructureWithoutThePliesOrWithWhiteInCheck)
{
    // The same quiet position at 13 plies, and a position with White in check.
    for (const auto& [fen, plies] : {std::pair{"7k/6pp/8/8/3b4/8/8/K7 w - - 0 1", 13},
                                     std::pair{"7k/6pp/8/8/8/8/8/K2r4 w - - 0 1", 19}}) {
        TSearchRoot p(fen, plies);
        const TChessboard before = p.Root();
        EXPECT_FALSE(IsSeaSnakeCandidate(p.Root()) && plies < 15) << fen;
        EXPECT_EQ(FindSeaSnake(p.Root()).m_sqKeyFigure, NO_SQUARE) << fen;
        EXPECT_EQ(std::memcmp(&before, &p.Root(), sizeof before), 0) << fen;
    }
}

// With Black to move, the king's flight squares are boxed in: around each of
// them at most one square may be free (none in check).  A white man on a
// flight square is counted away, since the king would take it: the bishop
// on a4 covers b3 only while it stands there, so with it the king gets two
// squares around a4 (a5 and b3) and the structure is no sea snake.
TEST(SeaSnakeFinder, TheBlackKingBoxCountsAWhiteManOnAFlightSquareAway)
{
    for (const auto& [fen, bCandidate] : {std::pair{"2K5/rp6/pp6/kp6/p7/P7/1P6/8 b - - 0 1", true},
                                          std::pair{"2K5/rp6/pp6/kp6/B7/P7/1P6/8 b - - 0 1", false},
                                          std::pair{"2K5/rp6/pp6/kp6/p7/P7/1P6/7B b - - 0 1", true}}) {
        TSearchRoot p(fen, 18);
        const TChessboard before = p.Root();
        EXPECT_EQ(IsSeaSnakeCandidate(p.Root()), bCandidate) << fen;
        EXPECT_EQ(std::memcmp(&before, &p.Root(), sizeof before), 0) << fen;
    }
}

TEST(SeaSnakeFinder, KeyFigureIndispensable)
{
    struct TCase {
        const char* fen;
        const char* square;
        int8_t expected;
    } cases[] = {
        {"k7/8/8/8/8/8/8/R5K1 b - - 0 1", "a8", -1},    // Black in check
        {"b6k/8/8/8/8/8/8/R5K1 w - - 0 1", "a8", 0},     // on its king's rank with nothing behind; no mate without it
        {"r3n2k/6pp/8/8/8/8/8/6K1 w - - 0 1", "e8", 0},  // no mate without it
        {"R3n2k/6pp/8/8/8/8/8/6K1 w - - 0 1", "e8", -1}, // it shields its king from the rook on a8
        {"7k/6pp/2n5/8/8/8/8/R5K1 w - - 0 1", "c6", 1},  // without the knight Ra8 mates
        {"7k/q5pp/8/2b5/8/8/8/R5K1 w - - 0 1", "c5", 0}, // it shields the white king from the queen on a7
    };
    for (const TCase& c : cases) {
        TSearchRoot p(c.fen, 9);
        const TChessboard before = p.Root();
        EXPECT_EQ(IsKeyFigureIndispensable(p.Root(), Sq(c.square)), c.expected) << c.fen;
        EXPECT_EQ(std::memcmp(&before, &p.Root(), sizeof before), 0) << c.fen;
    }
}

TEST(SeaSnakeFinder, PawnRunners)
{
    struct TCase {
        const char* fen;
        const char* pawn;
        bool bRunner;
    } cases[] = {
        {"7k/8/8/8/8/p7/8/7K w - - 0 1", "a3", true},     // nothing stops it
        {"7k/8/8/8/8/p7/8/1R5K w - - 0 1", "a3", false},  // the rook reaches a1
        {"7k/8/8/8/8/p7/1P6/7K w - - 0 1", "a3", false},  // a white pawn beside its way
        {"7k/8/8/8/8/p7/8/1K6 w - - 0 1", "a3", false},   // the king stands next to its way
    };
    for (const TCase& c : cases) {
        TSearchRoot p(c.fen, 9);
        EXPECT_EQ(IsBlackPawnRunner(p.Root(), Sq(c.pawn)), c.bRunner) << c.fen;
        EXPECT_EQ(HasBlackPawnRunner(p.Root()), c.bRunner) << c.fen;
    }
}

// Beside a black king without flights, a black man guarded only by a pawn
// that cannot leave its square is a man to attack.  The f6 pawn guarding the
// knight on g5 may still step to f5, so the knight is passed over; the h5
// pawn, which no black man guards, is the one White's queen reaches alone,
// and the king's way to it goes through h4.
TEST(SeaSnakeFinder, KingAttackSquareNearTheBlackKing)
{
    TSearchRoot p("4Q3/R6p/5p1k/6np/5p2/8/8/K5R1 w - - 0 1", 19);
    EXPECT_EQ(test_support::Unchanged(p.Root(), [&] { return FindKingAttackSquareNearBlackKing(p.Root()); }), Sq("h4"));
    // With f5 blocked the pawn on f6 holds, and the knight is the man.
    TSearchRoot held("4Q3/R6p/5p1k/5Pnp/5p2/8/8/K5R1 w - - 0 1", 19);
    EXPECT_EQ(FindKingAttackSquareNearBlackKing(held.Root()), Sq("f4"));
}

TEST(SeaSnakeFinder, KeyFigureSafeSquareAndNearestSquare)
{
    // The rook's only square b1 holds a knight the bishop on c2 protects.
    TSearchRoot p("7k/8/8/8/8/8/n1B5/rN5K w - - 0 1", 19);
    TSeaSnakeLists lists;
    EXPECT_EQ(FindKeyFigureSafeSquare(p.Root(), Sq("a1"), lists), NO_SQUARE);
    // Once the bishop is held to its post, taking the knight is safe.
    lists.guards.m_squares[lists.guards.m_nCount++] = static_cast<uint8_t>(Sq("c2"));
    EXPECT_EQ(FindKeyFigureSafeSquare(p.Root(), Sq("a1"), lists), Sq("b1"));

    TSquareList64 squares;
    for (const char* s : {"h8", "c3", "e3", "a1"})
        squares.m_squares[squares.m_nCount++] = static_cast<uint8_t>(Sq(s));
    EXPECT_EQ(NearestSquareInList(squares, Sq("d4")), Sq("c3")); // c3 and e3 tie: the first wins
}

// The rook shuttles a7-a8 while every black pawn is held and the white king
// walks to b8: a structure, stored as a reduced position of the problem (the
// key squares as the king's approach names them: the rook met on a8).  The
// white king on c8 shuts the eighth rank: no shift of the rook goes onto its
// square.  A white bishop without a duty spoils it.  The finder leaves the
// depth of the refutations it needed as the sea-snake level.
TEST(SeaSnakeFinder, RookShuttleStructure)
{
    TSearchProblem problem;
    TSearchRoot p("2K5/rp6/pp6/kp6/p7/P7/1P6/8 w - - 0 1", 19);
    p.Root().m_pProblem = &problem;
    const TChessboard before = p.Root();
    SolveStateOf(p.Root()).m_chSeaSnakeCount = 7; // left by an earlier structure
    const TSeaSnakeRecord record = FindSeaSnake(p.Root());
    EXPECT_EQ(record.m_sqKeyFigure, Sq("a8"));
    // No refutation here needed more than a mate in one: the searches build
    // this structure's king maps at sea-snake level 0.
    EXPECT_EQ(SolveStateOf(p.Root()).m_chSeaSnakeCount, 0);
    EXPECT_EQ(record.m_sqKeyFigureTarget, Sq("a7"));
    EXPECT_EQ(record.m_pcKeyFigure, BLACK_ROOK);
    // Where the white king starts its march waits on the route grid's line
    // test (see FindWhiteKingApproachSquare), so it is not pinned here.
    EXPECT_EQ(std::memcmp(&before, &p.Root(), sizeof before), 0);
    EXPECT_NE(FindReducedPosition(p.Root(), record, record.m_sqKeyFigure, record.m_sqKeyFigureTarget), nullptr);
    p.Root().m_pProblem = nullptr;

    TSearchRoot spoiled("2K5/rp6/pp6/kp6/p7/P7/1P6/7B w - - 0 1", 19);
    EXPECT_EQ(FindSeaSnake(spoiled.Root()).m_sqKeyFigure, NO_SQUARE);
}

TEST(SeaSnakeFinder, KeyBishopChannel)
{
    struct TCase {
        const char* fen;
        uint8_t bChannel;
        int count; // squares in the channel, -1 when it is rejected (the list untouched)
    } cases[] = {
        // a1-b2-a3-...-b8 between black men on the c-file: two files, eight squares.
        {"7k/2p5/8/2p5/8/2p5/8/b1n4K w - - 0 1", 1, 8},
        // a1, b2, a3 only.
        {"7k/8/8/8/1p6/2p5/8/b1n4K w - - 0 1", 0, 3},
        // The long diagonal is open: three files and three ranks, no channel.
        {"7k/8/8/8/8/8/8/b6K w - - 0 1", 0, -1},
    };
    for (const TCase& c : cases) {
        TSearchRoot p(c.fen, 19);
        TSeaSnakeRecord record;
        record.m_sqKeyFigure = static_cast<uint8_t>(Sq("a1"));
        record.m_sqKeyFigureTarget = static_cast<uint8_t>(Sq("b2"));
        record.m_pcKeyFigure = BLACK_BISHOP;
        record.m_lstKeyChannel.m_nCount = 99 % 24;
        const TChessboard before = p.Root();
        ComputeKeyBishopChannel(p.Root(), record);
        EXPECT_EQ(record.m_bKeyBishopChannel, c.bChannel) << c.fen;
        EXPECT_EQ(record.m_lstKeyChannel.m_nCount, c.count < 0 ? 99 % 24 : c.count) << c.fen;
        EXPECT_EQ(std::memcmp(&before, &p.Root(), sizeof before), 0) << c.fen;
    }
}

// From the finder to the search: the structure's refutations needed the
// two-ply search (level 2), the finder leaves that level in the solving
// state, and the search's find-or-build of the reduced position then builds
// the king map with that level's member, which here admits other squares
// than level 0's.
TEST(SeaSnakeFinder, TheSearchesBuildKingMapsAtTheFindersLevel)
{
    const struct {
        const char* fen;
        int level;
    } cases[] = {
        {"2K5/rpb5/pp6/kp6/p7/P2R4/1P3Q2/8 w - - 0 1", 2},
        {"2K5/rp2Q3/pp6/kp3N2/p7/P5b1/1P6/8 w - - 0 1", 2},
    };
    const auto admitted = [](const uint8_t* map) {
        std::string squares;
        for (int s = 0; s < 64; ++s)
            squares += map[s] != 0 ? '1' : '.';
        return squares;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        TSearchProblem analysed;
        TSearchRoot p(c.fen, 19);
        p.Root().m_pProblem = &analysed;
        const TSeaSnakeRecord record = FindSeaSnake(p.Root());
        ASSERT_LT(record.m_sqKeyFigure, 64);
        EXPECT_EQ(SolveStateOf(p.Root()).m_chSeaSnakeCount, c.level);

        std::string byLevel[3];
        for (int level = 0; level < 3; ++level) {
            TSearchProblem scratch;
            p.Root().m_pProblem = &scratch;
            TSeaSnakeRecord data = record;
            uint8_t map[64];
            TResolvedSquares resolved;
            CollectKingPathsAtLevel(p.Root(), data, map, resolved, level);
            byLevel[level] = admitted(map);
        }
        EXPECT_NE(byLevel[c.level], byLevel[0]);

        TSearchProblem searched;
        p.Root().m_pProblem = &searched;
        TSeaSnakeRecord data = record;
        const TKingRouteDataPtr stored = FindOrBuildReducedPosition(p.Root(), data, record.m_sqKeyFigure, record.m_sqKeyFigureTarget);
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(admitted(stored->m_kingMap), byLevel[c.level]);
        p.Root().m_pProblem = nullptr;
    }
}
