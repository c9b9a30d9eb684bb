#include <gtest/gtest.h>

#include "board/makers/Perft.h"
#include "board/texts/RootPosition.h"
#include "support/TestMoves.h"


namespace {

struct TPerftCase {
    const char* m_name;
    const char* m_fen;
    int m_depth;
    uint64_t m_nodes;
};

// Published counts.  The short ones run in every build; the deep ones carry
// the label "long".
const TPerftCase kShortCases[] = {
    {"start", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 4, 197281},
    {"kiwipete", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 3, 97862},
    {"position3", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 5, 674624},
    {"position4", "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 3, 9467},
    {"position4mirrored", "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1", 3, 9467},
    {"position5", "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 3, 62379},
    {"promotions", "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1", 3, 9483},
    {"enPassantAtRoot", "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", 3, 21637},
    {"blackEnPassantAtRoot", "rnbqkbnr/pppp1ppp/8/8/3PpP2/8/PPP1P1PP/RNBQKBNR b KQkq f3 0 3", 3, 21637},
    {"noCastlingRights", "r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1", 3, 11522},
    {"someCastlingRights", "r3k2r/8/8/8/8/8/8/R3K2R w Kq - 0 1", 3, 12647},
};

const TPerftCase kLongCases[] = {
    {"start", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 5, 4865609},
    {"kiwipete", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 4, 4085603},
    {"position3", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 6, 11030083},
    {"position4", "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 4, 422333},
    {"position4mirrored", "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1", 4, 422333},
    {"position5", "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 4, 2103487},
    {"promotions", "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1", 4, 182838},
};

std::string CaseName(const testing::TestParamInfo<TPerftCase>& info) { return info.param.m_name; }

void PrintTo(const TPerftCase& c, std::ostream* os) { *os << c.m_fen << " depth " << c.m_depth; }

class PerftTest : public testing::TestWithParam<TPerftCase> {};
class PerftLong : public testing::TestWithParam<TPerftCase> {};

void ExpectPerft(const TPerftCase& c)
{
    for (TPerftBlackMoves black : {TPerftBlackMoves::Legal, TPerftBlackMoves::PseudoLegal}) {
        auto position = std::make_unique<TRootPosition>(c.m_fen);
        EXPECT_EQ(Perft(position->Root(), c.m_depth, black), c.m_nodes) << c.m_fen << (black == TPerftBlackMoves::Legal ? " (legal)" : " (pseudo-legal)");
    }
    // The bulk count of the last ply: the legality filters against the makers.
    auto position = std::make_unique<TRootPosition>(c.m_fen);
    EXPECT_EQ(Perft(position->Root(), c.m_depth, TPerftBlackMoves::Legal, TPerftLeaves::Counted), c.m_nodes) << c.m_fen << " (bulk)";
}

} // namespace

TEST_P(PerftTest, MatchesPublishedCount) { ExpectPerft(GetParam()); }
INSTANTIATE_TEST_SUITE_P(Positions, PerftTest, testing::ValuesIn(kShortCases), CaseName);

TEST_P(PerftLong, MatchesPublishedCount) { ExpectPerft(GetParam()); }
INSTANTIATE_TEST_SUITE_P(Positions, PerftLong, testing::ValuesIn(kLongCases), CaseName);
