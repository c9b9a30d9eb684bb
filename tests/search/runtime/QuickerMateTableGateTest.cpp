// The main search's table probe inside a quicker-mate search started deep
// below the root: a packed table is read only in a small ending that the line
// has just reached.  The table below claims a mate in one that the board does
// not have, so the node's answer shows whether the table was read.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "search/FixedAnswerTable.h"
#include "endgame/GlobalRegisterManager.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchEntries.h"
#include "search/runtime/SearchProblem.h"
#include "search/runtime/SearchRoot.h"
#include "support/MateOracle.h"

namespace {

// White: Ka1, Rg1; Black: Kh8, Pa7.  No mate in one (Rg8+ Kxg8).
constexpr const char* kRookAgainstPawn = "7k/p7/8/8/8/8/8/K5R1 w - - 0 1";

// What the move `m_nChangeAt` moves above the node did.
enum class TChange { KnightTaken, Castling, EnPassant, Promotion };

struct TGateCase {
    const char* m_name;
    bool m_bQuickerMode;
    bool m_bPacked;
    uint16_t m_startPlies;  // remaining plies at the outermost quicker-mate node
    uint16_t m_allowance;   // additional plies
    bool m_bSecondOfficer;  // a black knight on a8 besides the rook
    int m_nChangeAt;        // the move (1: the node's own) that took a knight; 0: none
    int8_t m_expected;      // 1: the table was read
    TChange m_change = TChange::KnightTaken;
};

} // namespace

TEST(QuickerMateTableGate, PackedTableDeepInAQuickerMateSearchOnlyInAFreshSmallEnding)
{
    const TGateCase cases[] = {
        {"outside quicker-mate searches", false, true, 15, 0, false, 0, 1},
        {"plain table", true, false, 15, 0, false, 0, 1},
        {"quicker-mate search 11 plies below the root", true, true, 20, 0, false, 0, 1},
        {"knight just taken", true, true, 15, 5, false, 1, 1},
        {"knight taken 13 moves ago", true, true, 15, 5, false, 13, 1},
        {"knight taken 14 moves ago", true, true, 15, 5, false, 14, 0},
        {"no capture in the line", true, true, 15, 5, false, 0, 0},
        {"only 4 additional plies", true, true, 15, 4, false, 1, 0},
        {"two officers", true, true, 15, 5, true, 1, 0},
        // Only a promotion or an officer taken makes the ending fresh: a
        // castling or a pawn taken en passant leaves the officers as they were.
        {"promotion 3 moves ago", true, true, 15, 5, false, 3, 1, TChange::Promotion},
        {"castling 3 moves ago", true, true, 15, 5, false, 3, 0, TChange::Castling},
        {"en-passant capture just played", true, true, 15, 5, false, 1, 0, TChange::EnPassant},
    };
    TGlobalRegisterManager& manager = TGlobalRegisterManager::Instance();
    for (const TGateCase& c : cases) {
        TSearchProblem problem;
        TSearchRoot position(kRookAgainstPawn, 1);
        TChessboard& node = position.Root();
        node.m_pProblem = &problem;
        node.m_shPliesAtRoot = 31;
        node.m_nodeFlags |= NF_PRECALCULATED;
        if (c.m_bSecondOfficer) {
            node.m_squares[56] = BLACK_KNIGHT;
            ++node.m_nBlackKnights;
        }
        // The line above the node: king moves a1-b1 on copies of it, one of
        // them onto a black knight.
        std::vector<TChessboard> line(14, node);
        for (size_t i = 0; i < line.size(); ++i) {
            line[i].m_pParent = i + 1 < line.size() ? &line[i + 1] : nullptr;
            (i == 0 ? node : line[i - 1]).m_lastMove = PackMove(0, 1);
        }
        node.m_pParent = &line[0];
        if (c.m_nChangeAt > 0) {
            TChessboard& before = line[c.m_nChangeAt - 1];
            TMove& move = (c.m_nChangeAt == 1 ? node : line[c.m_nChangeAt - 2]).m_lastMove;
            switch (c.m_change) {
            case TChange::KnightTaken: before.m_squares[1] = BLACK_KNIGHT; break;
            case TChange::Castling:
                before.m_squares[4] = WHITE_KING;
                move = PackMove(4, 2);
                break;
            case TChange::EnPassant:
                before.m_squares[36] = WHITE_PAWN;
                move = PackMove(36, 43, 0, 1);
                break;
            case TChange::Promotion:
                before.m_squares[52] = WHITE_PAWN;
                move = PackMove(52, 60, 12);
                break;
            }
        }

        TSolveState& st = position.Context().m_state;
        st.m_bQuickerMateMode = c.m_bQuickerMode ? 1 : 0;
        st.m_nQuickerMateStartPlies = c.m_startPlies;
        st.m_nAdditionalPlies = c.m_allowance;
        auto table = std::make_unique<TFixedAnswerTable>(1);
        table->m_nStorage = c.m_bPacked ? TTableStorage::SimpleImage : TTableStorage::Plain;
        TGlobalRegister* p = table.get();
        manager.AddLoaded(GetPositionTypeNumberSimple(node), std::move(table));
        EXPECT_EQ(FindMate(node, 1), c.m_expected) << c.m_name;
        EXPECT_EQ(manager.GetUseCount(p), 0) << c.m_name << ": the table is handed back";
        manager.ReleaseAll(false);
    }
}

// A table knows a position by its squares alone.  Right after a black double
// step beside a white pawn the node also has the capture en passant, which no
// square shows: here exd6 mates at once, while the same squares without that
// capture have no mate in one, as the table's length of two moves says.  The
// node with the capture is searched, not answered by the table.
TEST(PrecalculatedTableProbe, ANodeWithAnEnPassantCaptureOpenIsSearched)
{
    TGlobalRegisterManager& manager = TGlobalRegisterManager::Instance();
    for (const bool bOpen : {true, false}) {
        TSearchProblem problem;
        TSearchRoot position(bOpen ? "5B2/4N3/8/R2pP2k/8/6K1/8/8 w - d6 0 1" : "5B2/4N3/8/R2pP2k/8/6K1/8/8 w - - 0 1", 1);
        TChessboard& node = position.Root();
        node.m_pProblem = &problem;
        node.m_shPliesAtRoot = 31;
        node.m_nodeFlags |= NF_PRECALCULATED;
        manager.AddLoaded(GetPositionTypeNumberSimple(node), std::make_unique<TFixedAnswerTable>(3));
        EXPECT_EQ(test_support::OracleMatesWithin(node, 1), bOpen);
        EXPECT_EQ(FindMate(node, 1), bOpen ? 1 : 0) << (bOpen ? "capture open" : "no capture");
        manager.ReleaseAll(false);
    }
}
