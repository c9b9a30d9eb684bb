// The widening steps of the threat kinds after the black queen fell (pawn
// advances that keep a threat) and near the black king (undefended guards
// taken), with the square test that picks those guards.

#include "search/heuristics/forcedmatesteps/ForcedMateSteps.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "search/ShortTestSupport.h"
#include "board/movegen/BoardScratch.h"
#include "board/node/PieceCodes.h"
#include "search/runtime/SearchRoot.h"
#include "support/MateOracle.h"
#include "support/TestMoves.h"

using namespace test_support;

TEST(PawnThreatSteps, BlackGuardsThatCanReachTheKingZone)
{
    struct {
        const char* fen;
        const char* square;
        bool expected;
    } cases[] = {
        {"8/8/8/8/4k3/8/8/1n2K3 w - - 0 1", "b1", false}, // knight three files and three ranks away
        {"8/8/8/8/4k3/8/1n6/4K3 w - - 0 1", "b2", true},  // three files, two ranks
        {"8/8/8/8/2r1k3/8/8/4K3 w - - 0 1", "c4", true},  // rook two files away on the king's rank
        {"8/8/8/8/2rnk3/8/8/4K3 w - - 0 1", "c4", true},  // the same with a man between
        {"8/8/8/8/r3k3/8/8/4K3 w - - 0 1", "a4", true},  // four files away, nothing between
        {"8/8/8/8/r1n1k3/8/8/4K3 w - - 0 1", "a4", false}, // four files away, a man two files from the king
        {"8/8/4b3/8/4k3/8/8/4K3 w - - 0 1", "e6", true},  // bishop two ranks away on the king's file
        {"8/4b3/8/8/4k3/8/8/4K3 w - - 0 1", "e7", false}, // three ranks away
        {"8/8/8/8/4k3/8/8/1b2K3 w - - 0 1", "b1", true},  // diagonal walk into the zone
        {"8/8/8/8/4k3/3p4/8/1b2K3 w - - 0 1", "b1", true}, // blocked only inside the zone
        {"8/8/8/8/4k3/8/2p5/1b2K3 w - - 0 1", "b1", false},// blocked before it
        {"q7/8/8/8/4k3/8/8/4K3 w - - 0 1", "a8", true},    // a queen by the diagonal
    };
    for (const auto& c : cases) {
        TSearchRoot position(c.fen, 5);
        EXPECT_EQ(CanBlackPieceReachKingZone(position.Root(), SquareOf(c.square)), c.expected) << c.fen << " " << c.square;
    }
}

TEST(PawnThreatSteps, UndefendedGuardsOfTheKingAreTaken)
{
    struct {
        const char* fen;
        int expected;
    } cases[] = {
        {"4k3/8/3r4/8/8/8/8/3RK3 w - - 0 1", 1},  // d1xd6
        {"4k3/2p5/3r4/8/8/8/8/3RK3 w - - 0 1", 0}, // the rook is defended
        {"4k3/8/8/3n4/8/8/8/3QK3 w - - 0 1", 0},  // a knight three ranks away is no guard
        {"4k3/8/3n4/8/8/8/8/3RK3 w - - 0 1", 1},  // two ranks away it is
    };
    for (const auto& c : cases) {
        TSearchRoot position(c.fen, 9);
        TMove list[256];
        EXPECT_EQ(FFMKindCommonStep(position.Root(), 0, list), c.expected) << c.fen;
    }
}

namespace {

// Black to move: every legal reply leaves White a legal move after which,
// were Black to pass, White mates in one (true when Black has no reply).
bool OracleEveryReplyKeepsAMateInOneThreat(TChessboard& child)
{
    TMove replies[1024];
    const int n = GeneratePseudoLegalMoves(child, replies);
    for (int i = 0; i < n; ++i) {
        TChessboard& after = CopyToChildSlot(child);
        TMove reply = replies[i];
        const auto made = after.MakeBlackMove(reply, false);
        if (made == BLACK_MOVE_REFUSED)
            continue;
        if (made != BLACK_MOVE_MADE)
            return false;
        TMove answers[1024];
        const int m = GeneratePseudoLegalMoves(after, answers);
        bool bThreat = false;
        for (int j = 0; j < m && !bThreat; ++j) {
            TChessboard& threat = CopyToChildSlot(after);
            TMove answer = answers[j];
            bThreat = threat.MakeWhiteMove(answer) && threat.m_blackKingChecker == NO_CHECK &&
                      OracleMatesWithin(board_scratch::MakePassChild(threat, threat.BlackKingSquare()), 1);
        }
        if (!bThreat)
            return false;
    }
    return true;
}

} // namespace

// Pawn advances on the sixth and seventh ranks: with three plies left none;
// otherwise each move added is a pawn move from those ranks (a seventh-rank
// one a queen promotion) after which, by the oracle, every reply leaves a
// threat of mate in one.
TEST(PawnThreatSteps, PawnAdvancesKeepAThreatAfterEveryReply)
{
    const char* fens[] = {
        "6k1/4PR2/6K1/8/8/8/8/8 w - - 0 1",
        "7k/5P2/6K1/8/8/8/8/8 w - - 0 1",
        "k7/2P5/1PK5/8/8/8/8/8 w - - 0 1",
        "r5k1/5ppp/4P3/8/8/8/5PPP/4R1K1 w - - 0 1",
    };
    int added = 0;
    for (const char* fen : fens) {
        {
            TSearchRoot shallow(fen, 3);
            TMove list[256];
            EXPECT_EQ(AddThreatMovesKind3(shallow.Root(), 0, list), 0) << fen;
        }
        TSearchRoot position(fen, 7);
        TChessboard& root = position.Root();
        TMove list[256];
        const int n = AddThreatMovesKind3(root, 0, list);
        for (int i = 0; i < n; ++i) {
            const TMove m = list[i];
            ASSERT_EQ(root.m_squares[m.m_from], WHITE_PAWN) << fen;
            ASSERT_TRUE(m.m_from >= 40 && m.m_from <= 55) << fen;
            EXPECT_EQ(m.PromotionKind() == KIND_QUEEN, m.m_from >= 48) << fen;
            TChessboard& child = CopyToChildSlot(root);
            TMove made = m;
            ASSERT_TRUE(child.MakeWhiteMove(made));
            EXPECT_TRUE(OracleEveryReplyKeepsAMateInOneThreat(child)) << fen << " " << int(m.m_from) << "-" << int(m.m_to);
            ++added;
        }
    }
    EXPECT_GT(added, 0);
}
