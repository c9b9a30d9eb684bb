// The covering finders, the captures by kind and the attack set of one man:
// hand-built positions for the rules, and a brute-force twin (each man's
// attacks walked square by square, pins found by making the move) over the
// nodes of random games.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

#include "board/node/BoardGeometry.h"
#include "board/node/SquareList.h"
#include "support/BoardFixtures.h"
#include "support/BruteForce.h"
#include "support/RandomPlay.h"
#include "support/TestMoves.h"

using namespace test_support;

namespace {

int Sq(const char* name)
{
    return SquareOf(name);
}

// Does the man on s attack t, walked square by square?
bool ManAttacks(const TPieceCode* b, int s, int t)
{
    const TPieceCode code = b[s];
    const int df = (t & 7) - (s & 7), dr = (t >> 3) - (s >> 3);
    const int adf = df < 0 ? -df : df, adr = dr < 0 ? -dr : dr;
    if (s == t || !code)
        return false;
    switch (code & KIND_MASK) {
    case KIND_KING: return adf <= 1 && adr <= 1;
    case KIND_KNIGHT: return adf * adr == 2;
    case KIND_PAWN: return adf == 1 && dr == ((code & COLOR_WHITE) ? 1 : -1);
    default: break;
    }
    const bool straight = df == 0 || dr == 0, diagonal = adf == adr;
    if (!((straight && (code & KIND_ROOK)) || (diagonal && (code & KIND_BISHOP))))
        return false;
    const int sf = (df > 0) - (df < 0), sr = (dr > 0) - (dr < 0);
    for (int x = s + sf + 8 * sr; x != t; x += sf + 8 * sr)
        if (b[x])
            return false;
    return true;
}

// The man on s is pinned for a move to t: after the move an enemy slider
// sees its king along the line through s.
bool PinnedByMove(const TChessboard& node, int s, int t)
{
    TPieceCode b[64];
    std::memcpy(b, node.m_squares, 64);
    const bool white = (b[s] & COLOR_WHITE) != 0;
    if ((b[s] & KIND_MASK) == KIND_KING)
        return false;
    const int king = white ? node.WhiteKingSquare() : node.BlackKingSquare();
    if (t == king) // a man defending its own king's square stays on the king's line
        return false;
    b[t] = b[s];
    b[s] = EMPTY;
    const int df = (s & 7) - (king & 7), dr = (s >> 3) - (king >> 3);
    if (!(df == 0 || dr == 0 || df == dr || df == -dr))
        return false;
    const int sf = (df > 0) - (df < 0), sr = (dr > 0) - (dr < 0);
    for (int x = king + sf + 8 * sr; x != s; x += sf + 8 * sr)
        if (node.m_squares[x])
            return false; // another man shields the king
    const TPieceCode slider = (df == 0 || dr == 0) ? KIND_ROOK : KIND_BISHOP;
    for (int f = (king & 7) + sf, r = (king >> 3) + sr; f >= 0 && f < 8 && r >= 0 && r < 8; f += sf, r += sr) {
        const TPieceCode c = b[f + 8 * r];
        if (!c)
            continue;
        return ((c & COLOR_WHITE) != 0) != white && (c & slider) && (c & KIND_MASK) != KIND_KING;
    }
    return false;
}

// The covering entries a list should hold, pin flags included, as a set.
std::multiset<int> BruteCovering(const TChessboard& node, int t, bool white, bool withKing)
{
    std::multiset<int> out;
    for (int s = 0; s < 64; ++s) {
        const TPieceCode c = node.m_squares[s];
        if (!c || ((c & COLOR_WHITE) != 0) != white || !ManAttacks(node.m_squares, s, t))
            continue;
        if ((c & KIND_MASK) == KIND_KING) {
            if (withKing)
                out.insert(s);
            continue;
        }
        out.insert(s + (PinnedByMove(node, s, t) ? TChessboard::ATTACKER_PINNED : 0));
    }
    return out;
}

const std::vector<std::string>& PinPositions()
{
    static const std::vector<std::string> positions = {
        "4k3/4b3/8/8/4R3/8/8/4K3 b - - 0 1",
        "7k/6p1/8/8/8/8/8/R3K2R b - - 0 1",
        "k7/1n6/8/3B4/8/8/6K1/8 w - - 0 1",
        "3r3k/3q4/8/3B1n2/2N5/8/3K4/8 w - - 0 1",
        "7k/7p/8/8/8/8/6P1/6KR w - - 0 1",
        "r3k2r/ppn2ppp/2p1b3/q2pP3/3P4/2N1BQ2/PPP2PPP/R3K2R w KQkq d6 0 1",
        "2kr3r/ppp2ppp/2n5/2b1p3/4P1q1/2NP4/PPPBQPPP/R3KB1R w KQ - 0 1",
    };
    return positions;
}

template <class F>
void ForRandomNodes(int games, int plies, F&& check)
{
    uint32_t seed = 11;
    std::vector<std::string> starts = RandomPlayStartPositions();
    starts.insert(starts.end(), PinPositions().begin(), PinPositions().end());
    for (const std::string& fen : starts) {
        SCOPED_TRACE(fen);
        PlayRandomGames(fen, games, plies, seed++, [&](TChessboard& node) { check(node); });
    }
}

} // namespace

TEST(CoveringPieces, HandBuiltCases)
{
    struct TCase {
        const char* fen;
        const char* target;
        int expected; // square + flags of FindBlackPieceCoveringSquare, -1 none
    };
    const TCase cases[] = {
        // The king next to the target answers first, even though White defends
        // it.
        {"8/8/8/3k4/4p3/8/8/3KR3 w - - 0 1", "e6", Sq("d5")},
        // No pawn covers a target on rank 6 or 7 (the pawn would have to stand
        // above it).
        {"7k/8/8/8/8/8/8/K7 w - - 0 1", "b6", -1},
        // A bishop pinned along the e-file, covering d6 off the file: flagged.
        {"4k3/4b3/8/8/4R3/8/8/K7 w - - 0 1", "d6", Sq("e7") + 64},
        // The same bishop pinned on the diagonal h4-e7-d8... through the target:
        // free.
        {"3k4/4b3/8/8/7B/8/8/K7 w - - 0 1", "f6", Sq("e7")},
        // h-pawn pinned on the h-file covering g6: flagged; with the king in the
        // middle it is free by the edge rule.
        {"7k/7p/8/8/8/8/8/K6R w - - 0 1", "g6", Sq("h7") + 64},
        {"8/7p/8/4k3/8/8/8/K6R w - - 0 1", "g6", Sq("h7")},
        // A square guarded only by a pinned knight: found, with its flag.
        {"k7/1n6/8/3B4/8/8/6K1/8 w - - 0 1", "c5", Sq("b7") + 64},
        // A black man on the target is still defended.
        {"4k3/8/2n5/8/3p4/8/8/K7 w - - 0 1", "d4", Sq("c6")},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.fen);
        TChessboard node = BoardFromFen(c.fen);
        const int t = Sq(c.target);
        uint8_t out = 200;
        const bool found = Unchanged(node, [&] { return node.FindBlackPieceCoveringSquare(t & 7, t >> 3, &out); });
        EXPECT_EQ(found, c.expected >= 0);
        EXPECT_EQ(out, c.expected >= 0 ? c.expected : 200) << "the out byte is untouched when nothing covers";
    }
    // The list puts the king first, then the others; without the king it is empty
    // for a square only the king covers.
    TChessboard node = BoardFromFen("8/8/8/3k4/8/3n4/8/K7 w - - 0 1");
    uint8_t list[19];
    ASSERT_EQ(node.CollectBlackPiecesCoveringSquare(Sq("e5") & 7, Sq("e5") >> 3, list), 2);
    EXPECT_EQ(list[0], Sq("d5"));
    EXPECT_EQ(list[1], Sq("d3"));
    EXPECT_EQ(node.CollectBlackPiecesCoveringSquareExceptKing(Sq("e5") & 7, Sq("e5") >> 3, list), 1);
    EXPECT_EQ(node.CollectBlackPiecesCoveringSquareExceptKing(Sq("c6") & 7, Sq("c6") >> 3, list), 0);
}

TEST(CoveringPieces, WhiteFinderPassesOverPinnedMen)
{
    // The lower pawn (d4) is pinned on the b6-f2 diagonal away from e5: the
    // higher one (f4) is returned.
    TChessboard node = BoardFromFen("7k/8/1b6/8/3P1P2/8/5K2/8 w - - 0 1");
    uint8_t out = 200;
    ASSERT_TRUE(node.FindWhitePieceCoveringSquare(Sq("e5") & 7, Sq("e5") >> 3, &out));
    EXPECT_EQ(out, Sq("f4"));
    // Pinned on the diagonal that runs through the target: it may take there.
    node = BoardFromFen("7k/6b1/8/8/3P1P2/2K5/8/8 w - - 0 1");
    ASSERT_TRUE(node.FindWhitePieceCoveringSquare(Sq("e5") & 7, Sq("e5") >> 3, &out));
    EXPECT_EQ(out, Sq("d4"));
    node = BoardFromFen("7k/8/8/4b3/3P1P2/2K5/8/8 w - - 0 1");
    // d4 is pinned by e5 against c3 and takes the pinner itself: free.
    ASSERT_TRUE(node.FindWhitePieceCoveringSquare(Sq("e5") & 7, Sq("e5") >> 3, &out));
    EXPECT_EQ(out, Sq("d4"));
    // A rook pinned on its rank, the target on its file: skipped, nothing else
    // covers.
    node = BoardFromFen("7k/8/8/8/r2R2K1/8/8/8 w - - 0 1");
    out = 200;
    EXPECT_FALSE(node.FindWhitePieceCoveringSquare(Sq("d7") & 7, Sq("d7") >> 3, &out));
    EXPECT_EQ(out, 200);
    // The white king next to the target answers first.
    node = BoardFromFen("7k/8/8/8/4K3/3P4/8/8 w - - 0 1");
    ASSERT_TRUE(node.FindWhitePieceCoveringSquare(Sq("e5") & 7, Sq("e5") >> 3, &out));
    EXPECT_EQ(out, Sq("e4"));
}

TEST(CoveringPieces, CapturesByKind)
{
    // The only knight attacking d5 is pinned: false.
    TChessboard node = BoardFromFen("k7/1n6/8/3B4/8/8/6K1/8 w - - 0 1");
    EXPECT_FALSE(node.CanBlackKnightCaptureOn(Sq("d6") & 7, Sq("d6") >> 3));
    // A rook pinned along the rank by a queen takes the queen.
    node = BoardFromFen("8/8/8/k2r2Q1/8/8/8/K7 w - - 0 1");
    EXPECT_TRUE(node.CanBlackRookCaptureOn(Sq("g5") & 7, Sq("g5") >> 3));
    EXPECT_FALSE(node.CanBlackRookCaptureOn(Sq("d1") & 7, Sq("d1") >> 3)) << "off the pin line";
    // A queen is no bishop; a pawn in front of a rook shuts the rook out.
    node = BoardFromFen("k7/8/8/8/8/2q5/3p4/5K2 w - - 0 1");
    EXPECT_TRUE(node.CanBlackQueenCaptureOn(Sq("e5") & 7, Sq("e5") >> 3));
    EXPECT_FALSE(node.CanBlackBishopCaptureOn(Sq("e5") & 7, Sq("e5") >> 3));
    node = BoardFromFen("k2r4/8/8/3p4/8/8/8/3R1K2 w - - 0 1");
    EXPECT_FALSE(node.CanBlackRookCaptureOn(Sq("d1") & 7, Sq("d1") >> 3));
}

TEST(CoveringPieces, AttackSetsOfOneMan)
{
    TSquareList list;
    // A queen pinned on a diagonal by a bishop: that diagonal only, both ways.
    TChessboard node = BoardFromFen("7k/8/8/8/3b4/8/1Q6/K7 w - - 0 1");
    node.CollectSquaresAttackedByPiece(Sq("b2"), list);
    std::set<int> got(list.m_squares, list.m_squares + list.m_nCount);
    EXPECT_EQ(got, (std::set<int>{Sq("a1"), Sq("c3"), Sq("d4")}));
    // A pinned knight attacks nothing; a white h-pawn only up to the left.
    node = BoardFromFen("7k/8/8/8/3b4/8/1N6/K7 w - - 0 1");
    node.CollectSquaresAttackedByPiece(Sq("b2"), list);
    EXPECT_EQ(list.m_nCount, 0);
    node = BoardFromFen("7k/8/8/8/8/7P/8/K7 w - - 0 1");
    node.CollectSquaresAttackedByPiece(Sq("h3"), list);
    ASSERT_EQ(list.m_nCount, 1);
    EXPECT_EQ(list.m_squares[0], Sq("g4"));
    // An open queen attacks 27 squares: the list stops at 23 and keeps its count.
    node = BoardFromFen("7k/8/8/8/3Q4/8/8/K7 w - - 0 1");
    node.CollectSquaresAttackedByPiece(Sq("d4"), list);
    EXPECT_EQ(list.m_nCount, TSquareList::CAPACITY);
}

TEST(CoveringPieces, AgreeWithBruteForceOnRandomNodes)
{
    int nodes = 0;
    ForRandomNodes(6, 60, [&](TChessboard& node) {
        ++nodes;
        const bool fewKnights = node.m_nWhiteKnights <= 2;
        for (int t = 0; t < 64; ++t) {
            if (t == node.BlackKingSquare() || t == node.WhiteKingSquare())
                continue;
            const int f = t & 7, r = t >> 3;
            uint8_t list[32];
            const int n = Unchanged(node, [&] { return node.CollectBlackPiecesCoveringSquare(f, r, list); });
            ASSERT_EQ(std::multiset<int>(list, list + n), BruteCovering(node, t, false, true)) << "square " << t;
            uint8_t first = 200;
            ASSERT_EQ(node.FindBlackPieceCoveringSquare(f, r, &first), n > 0);
            if (n > 0) {
                ASSERT_EQ(first, list[0]);
            }
            const int m = node.CollectBlackPiecesCoveringSquareExceptKing(f, r, list);
            ASSERT_EQ(std::multiset<int>(list, list + m), BruteCovering(node, t, false, false));

            // The kinds: a free man of exactly that code.
            const std::multiset<int> black = BruteCovering(node, t, false, false);
            auto freeOf = [&](TPieceCode code) {
                return std::any_of(black.begin(), black.end(),
                                   [&](int e) { return e < 64 && node.m_squares[e] == code; });
            };
            ASSERT_EQ(node.CanBlackKnightCaptureOn(f, r), freeOf(BLACK_KNIGHT));
            ASSERT_EQ(node.CanBlackBishopCaptureOn(f, r), freeOf(BLACK_BISHOP));
            ASSERT_EQ(node.CanBlackRookCaptureOn(f, r), freeOf(BLACK_ROOK));
            ASSERT_EQ(node.CanBlackQueenCaptureOn(f, r), freeOf(BLACK_QUEEN));

            if (fewKnights) {
                const std::multiset<int> white = BruteCovering(node, t, true, true);
                const bool anyFree = std::any_of(white.begin(), white.end(), [](int e) { return e < 64; });
                uint8_t w = 200;
                ASSERT_EQ(Unchanged(node, [&] { return node.FindWhitePieceCoveringSquare(f, r, &w); }), anyFree)
                    << "square " << t;
                if (anyFree) {
                    ASSERT_TRUE(white.count(w)) << "a free coverer";
                }
            }
        }
        for (int s = 0; s < 64; ++s) {
            if (!node.m_squares[s])
                continue;
            TSquareList set;
            Unchanged(node, [&] {
                node.CollectSquaresAttackedByPiece(s, set);
                return 0;
            });
            std::set<int> expected;
            for (int t = 0; t < 64; ++t)
                if (ManAttacks(node.m_squares, s, t) && !PinnedByMove(node, s, t))
                    expected.insert(t);
            std::set<int> got(set.m_squares, set.m_squares + set.m_nCount);
            ASSERT_EQ(got.size(), set.m_nCount) << "no duplicates";
            if (expected.size() <= TSquareList::CAPACITY) {
                ASSERT_EQ(got, expected) << "man on " << s;
            } else {
                ASSERT_EQ(set.m_nCount, TSquareList::CAPACITY);
                ASSERT_TRUE(std::includes(expected.begin(), expected.end(), got.begin(), got.end()));
            }
        }
    });
    EXPECT_GT(nodes, 2000);
}
