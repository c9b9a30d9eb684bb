// The heuristics fallback of the main search: when it starts, and that it
// leaves the node's heuristics as it found them; the extra-bishop proof and
// the helpers of the main search's White nodes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>

#include "board/texts/Fen.h"
#include "board/texts/MoveText.h"
#include "board/movegen/LegalMoveFilters.h"
#include "board/movegen/SideMoves.h"
#include "board/node/SpecialHeuristics.h"
#include "search/main/MainMateSearch.h"
#include "search/heuristics/common/BlackKingRoom.h"
#include "search/main/MainSearchServices.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchRoot.h"
#include "support/MateOracle.h"
#include "support/TestMoves.h"
#include "board/makers/HeurParams.h"

using namespace test_support;

TEST(HeuristicsFallback, StartsWhenTheKingIsDrivenOntoTheEdge)
{
    const struct {
        const char* fen;
        const char* move;
        uint8_t setting;
        bool bStarts;
        const char* why;
    } cases[] = {
        {"8/6k1/5N1B/6K1/8/8/8/1b6 b - - 0 1", "g7h8", 1, true, "driven from g7 into the corner, bishops of both colours"},
        {"8/6k1/5N1B/6K1/8/8/8/1b6 b - - 0 1", "g7h8", 0, false, "the setting is off"},
        {"8/6k1/5N1B/6K1/8/8/8/Rb6 b - - 0 1", "g7h8", 1, false, "a rook is on the board"},
        {"8/6k1/5N1B/6K1/8/8/8/b7 b - - 0 1", "g7h8", 1, false, "the bishops share a colour"},
        {"6k1/8/5N1B/6K1/8/8/8/1b6 b - - 0 1", "g8h8", 1, false, "a move along the edge"},
    };
    for (const auto& c : cases) {
        TSearchRoot root(c.fen, 20);
        root.Context().m_state.m_bEnableHeurFallback = c.setting;
        TChessboard* node = PlayMove(root.Root(), c.move);
        ASSERT_NE(node, nullptr) << c.why;
        EXPECT_EQ(IsHeuristicsFallbackPosition(*node), c.bStarts) << c.why;
    }
}

TEST(HeuristicsFallback, TheRetryPutsTheHeuristicsBack)
{
    // Ra8 mates: the retry finds it and the node keeps its mask.
    TSearchRoot root("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 3);
    TChessboard& node = root.Root();
    node.m_specialHeuristics = SH_SAVEQUEENROOK;
    node.m_heurParams = ComputeHeurParams(node);
    const uint32_t mask = node.m_specialHeuristics, params = node.m_heurParams;
    EXPECT_EQ(RetryLevelSearch(node), SR_MATE);
    EXPECT_EQ(node.m_specialHeuristics, mask);
    EXPECT_EQ(node.m_heurParams, params);
    EXPECT_EQ(root.Context().m_state.m_bKingOnEdgePreTry, 0);

    TSearchRoot none("6k1/5ppp/8/8/8/8/8/6K1 w - - 0 1", 3);
    EXPECT_EQ(RetryLevelSearch(none.Root()), SR_NO_MATE);

    // White pieces around a cornered king are listed once, pawns and the
    // white king never.
    TSearchRoot guards("7k/5P2/5N2/8/8/8/8/6RK w - - 0 1", 3);
    uint8_t buffer[24] = {};
    EXPECT_EQ(CollectPawnGuardsAroundBlackKing(guards.Root(), buffer), 2) << "the knight and the rook";
    TSearchRoot king("7k/8/5K2/8/8/8/8/8 w - - 0 1", 3);
    uint8_t kingOnly[24] = {};
    EXPECT_EQ(CollectPawnGuardsAroundBlackKing(king.Root(), kingOnly), 0) << "the king on f6 is no guard";
}

// Black may pass for a bishop of one colour.  Nf7 mates whichever dark
// square the bishop stands on, but a light bishop can take on f7; a dark one
// on g1 checks the king on h2, and the mate is then illegal.  With two moves
// the proof runs each kind's quick test first, and every member proves
// exactly what the exhaustive oracle finds with a bishop on each empty square
// of the pass colour.
TEST(HeuristicsFallback, TheExtraBishopProofOfEachKindAgreesWithTheOracle)
{
    using TProof = bool (*)(TChessboard&);
    const struct {
        TProof proof;
        const char* kind;
    } kinds[] = {
        {TestExtraBishopSquares<0, false>, "plain"},
        {TestExtraBishopSquares<0, true>, "plain, log"},
        {TestExtraBishopSquares<1, false>, "level kind 1"},
        {TestExtraBishopSquares<2, false>, "level kind 2"},
        {TestExtraBishopSquares<2, true>, "level kind 2, log"},
    };
    const auto oracle = [](const char* fen, uint8_t passBits, int moves) {
        TSearchRoot root(fen, 2 * moves - 1);
        for (int s = 0; s < 64; ++s) {
            const bool bDark = ((s & 7) + (s >> 3)) % 2 == 0;
            if (bDark != (passBits == 1) || root.Root().m_squares[s] != EMPTY)
                continue;
            TChessboard placed = root.Root();
            placed.m_squares[s] = BLACK_BISHOP;
            TSearchRoot r(ToFen(placed, false), 2 * moves - 1);
            if (!OracleMatesWithin(r.Root(), moves))
                return false;
        }
        return true;
    };
    int proved = 0, refuted = 0;
    // On the last board a bishop put on g1 checks the white king: Nf7 is no
    // mate there, and the proof may not count it as one.
    for (const char* fen :
         {"6rk/6pp/8/4N3/8/8/8/7K w - - 0 1", "6rk/6pp/8/4N3/8/8/7K/8 w - - 0 1", "6rk/6pp/8/6N1/8/8/7K/8 w - - 0 1"})
        for (uint8_t passBits : {1, 2})
            for (int moves : {1, 2}) {
                const bool bOracle = oracle(fen, passBits, moves);
                (bOracle ? proved : refuted)++;
                for (const auto& k : kinds) {
                    TSearchRoot root(fen, 2 * moves - 1);
                    TChessboard& node = root.Root();
                    node.m_moveFlags = static_cast<uint8_t>(node.m_moveFlags | passBits);
                    node.m_heurParams = ComputeHeurParams(node);
                    const TChessboard before = node;
                    EXPECT_EQ(k.proof(node), bOracle) << fen << " pass " << int(passBits) << " in " << moves << ", " << k.kind;
                    EXPECT_EQ(std::memcmp(&before, &node, sizeof before), 0) << fen << ", " << k.kind;
                }
            }
    EXPECT_GT(proved, 0);
    EXPECT_GT(refuted, 0);
}

// A thread level's worker enters the node with the shared list as its move
// source, and searches only the indexes it draws from it.  The extra-bishop
// proof searches the node again on other boards first: those searches must
// generate their own moves, never draw the list's indexes nor play its moves
// where an added bishop may stand in their way.  Here another worker has
// taken the mate Nf7 already.  Where the proof does not settle the node (the
// dark bishop on g1 checks the king on h2), no move of the worker's share
// mates: the worker answers no mate, as the node does with the rest of the
// list handed to it (a list left pending).  Where the proof settles it, the
// worker answers the mate and draws nothing.
TEST(HeuristicsFallback, TheExtraBishopSearchesOfAWorkersNodeLeaveTheSharedListToTheWorkers)
{
    int settled = 0, searched = 0;
    // Black may pass for a bishop on the dark squares.
    const uint8_t passBits = 1;
    for (const char* fen : {"6rk/6pp/8/4N3/8/8/8/7K w - - 0 1", "6rk/6pp/8/4N3/8/8/7K/8 w - - 0 1"}) {
        const auto prepare = [&](TSearchRoot& root) -> TChessboard& {
            TChessboard& node = root.Root();
            node.m_moveFlags = static_cast<uint8_t>(node.m_moveFlags | passBits);
            node.m_heurParams = ComputeHeurParams(node);
            return node;
        };
        TSearchRoot probe(fen, 3);
        const bool bSettles = TestExtraBishopSquares<0, false>(prepare(probe));

        // The node's moves, the mate first: the other worker's index.
        TSearchRoot root(fen, 3);
        TChessboard& node = prepare(root);
        ASSERT_LT(node.m_whiteKingChecker, 0) << fen;
        TMove moves[MOVE_LIST_SIZE];
        const uint8_t n = FilterLegalWhiteMoves(node, moves, GenerateWhiteMovesBySquare(node, moves));
        TMove* const mate = std::find(moves, moves + n, MoveOf("e5f7"));
        ASSERT_NE(mate, moves + n) << fen;
        std::swap(moves[0], *mate);

        TSearchRoot rest(fen, 3);
        TSolveState& pending = rest.Context().m_state;
        pending.m_pPendingMoves = moves + 1;
        pending.m_nPendingMoveCount = static_cast<uint8_t>(n - 1);
        pending.m_nMoveSource = 1;
        const TSearchResult share = FindMateNode<TPlainSearch>(prepare(rest), 1);

        TSearchMoveList list;
        std::copy(moves, moves + n, list.m_Moves);
        list.m_nCount = n;
        list.m_nNextIndex = 1;
        TSolveState& st = root.Context().m_state;
        st.m_pSharedList = &list;
        st.m_nMoveSource = 3;
        const TSearchResult answer = FindMateNode<TPlainSearch>(node, 1);
        EXPECT_EQ(st.m_nMoveSource, 0) << fen;
        if (bSettles) {
            ++settled;
            EXPECT_EQ(answer, SR_MATE) << fen;
            EXPECT_EQ(list.m_nNextIndex, 1) << fen << ": no index is drawn";
        } else {
            ++searched;
            EXPECT_EQ(answer, SR_NO_MATE) << fen << ": the mate is the other worker's";
            EXPECT_EQ(share, answer) << fen;
            EXPECT_EQ(list.m_nNextIndex, n) << fen << ": the worker draws its share";
        }
    }
    EXPECT_GT(settled, 0);
    EXPECT_GT(searched, 0);
}

TEST(LevelSearchHelpers, MovesOfTheSetGoFirst)
{
    TSearchRoot root("7k/8/8/8/8/8/8/R5K1 w - - 0 1", 3);
    TChessboard& node = root.Root();
    const auto text = [](const TMove* list, uint8_t n) {
        std::string s;
        for (uint8_t i = 0; i < n; ++i)
            s += (i ? " " : "") + MoveToCoordinates(list[i]);
        return s;
    };
    TMove list[MOVE_LIST_SIZE] = {PackMove(0, 8), PackMove(6, 14)}; // a1a2, g1g2
    std::set<TMove, TMoveLess> set;
    EXPECT_EQ(PrependMovesFromSet(node, list, 2, set), 2);
    // a1h1 is not a move (the king stands between) and a1a2 is listed: the
    // legal new ones, a1a8 and g1h2, come first in the reverse of set order.
    for (const TMove& m : {PackMove(0, 56), PackMove(0, 7), PackMove(0, 8), PackMove(6, 15)})
        set.insert(m);
    const uint8_t n = PrependMovesFromSet(node, list, 2, set);
    EXPECT_EQ(text(list, n), "g1h2 a1a8 a1a2 g1g2");
}
