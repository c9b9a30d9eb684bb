// The white pawns that take a black pawn's double step en passant, judged
// by legality or by the exposure of the white king alone.

#include <gtest/gtest.h>

#include <string>

#include "board/movegen/BoardScratch.h"
#include "board/movegen/EnPassantTakers.h"
#include "board/texts/RootPosition.h"
#include "support/TestMoves.h"

using namespace test_support;

TEST(EnPassantTakers, ThePawnsBesideADoubleStep)
{
    struct TCase {
        const char* what;
        const char* fen;
        const char* reply;
        const char* legal;   // takers, left first
        const char* exposed; // takers by the exposure test
    } cases[] = {
        {"both sides", "4k3/3p4/8/2P1P3/8/8/8/4K3 b - - 0 1", "d7d5", "c5 e5", "c5 e5"},
        // e5 is pinned on its file: only the legality test keeps it out.
        {"pinned on its file", "4r2k/3p4/8/4P3/8/8/8/4K3 b - - 0 1", "d7d5", "", "e5"},
        // Both pawns leave the fifth rank open to the rook: neither takes.
        {"the rank opened", "7k/3p4/8/r3P2K/8/8/8/8 b - - 0 1", "d7d5", "", ""},
        {"a single step", "4k3/8/3p4/2P5/8/8/8/4K3 b - - 0 1", "d6d5", "", ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        TRootPosition root(c.fen);
        TChessboard& child = CopyToChildSlot(root.Root());
        TMove reply = MoveOf(c.reply);
        ASSERT_EQ(child.MakeBlackMove(reply, false), 1);
        const int d5 = reply.m_to;
        for (const TEnPassantTest test : {TEnPassantTest::Legal, TEnPassantTest::KingNotExposed}) {
            uint8_t out[2];
            const int n = ListWhiteEnPassantTakers(child, d5, test, out);
            std::string names;
            for (int i = 0; i < n; ++i)
                names += std::string(names.empty() ? "" : " ") + char('a' + (out[i] & 7)) + char('1' + (out[i] >> 3));
            EXPECT_EQ(names, test == TEnPassantTest::Legal ? c.legal : c.exposed);
            EXPECT_EQ(ListWhiteEnPassantTakers(child, d5, test), n ? 1 : 0);
        }
    }
}
