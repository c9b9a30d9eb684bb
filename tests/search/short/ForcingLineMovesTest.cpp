// The forcing-line search's move choices against brute force: the unique
// defence and the only reply are counted over the move maker's replies with
// the exhaustive oracle deciding the short mates.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "search/ShortTestSupport.h"
#include "board/movegen/BoardScratch.h"
#include "board/texts/Fen.h"
#include "board/texts/MoveText.h"
#include "search/runtime/SearchRoot.h"
#include "search/short/ForcingLineMoves.h"
#include "support/RandomPlay.h"
#include "board/predicates/scans/BlackKingFlightSquares.h"

using namespace test_support;

namespace {

// Black's replies the maker accepts, each with whether it shows that White
// can no longer mate (the maker's 255) and the child it leaves.
struct TReply {
    TMove move;
    bool bRefutes;
};

std::vector<TReply> MadeReplies(TChessboard& node)
{
    std::vector<TReply> out;
    TMove moves[1024];
    const int n = GeneratePseudoLegalMoves(node, moves);
    for (int i = 0; i < n; ++i) {
        TChessboard& child = CopyToChildSlot(node);
        TMove m = moves[i];
        const TBlackMoveResult r = child.MakeBlackMove(m, false);
        if (r != BLACK_MOVE_REFUSED)
            out.push_back({moves[i], r == BLACK_MOVE_REFUTES});
    }
    return out;
}

TChessboard& MadeChild(TChessboard& node, const TMove& reply)
{
    TChessboard& child = CopyToChildSlot(node);
    TMove m = reply;
    child.MakeBlackMove(m, false);
    return child;
}

// The list's score byte is the generator's own.
bool SameMove(const TMove& a, const TMove& b)
{
    return a.m_from == b.m_from && a.m_to == b.m_to && (a.m_flags & MOVE_PROMOTION_MASK) == (b.m_flags & MOVE_PROMOTION_MASK);
}

// Black to move with four plies left: the expected answers of both rules.
void CheckBlackNode(TChessboard& node, int& nUnique, int& nOnly)
{
    const TChessboard before = node;
    const std::vector<TReply> replies = MadeReplies(node);
    const bool bRefuted = std::any_of(replies.begin(), replies.end(), [](const TReply& r) { return r.bRefutes; });
    std::vector<TMove> defences, onlyDefences;
    for (const TReply& r : replies) {
        if (r.bRefutes)
            continue;
        TChessboard& child = MadeChild(node, r.move);
        if (!OracleMatesWithin(child, 2))
            defences.push_back(r.move);
        const bool bInCheck = node.m_blackKingChecker != NO_CHECK;
        TChessboard& again = MadeChild(node, r.move);
        if (!bInCheck || r.move.m_to == node.m_blackKingChecker || node.m_squares[r.move.m_from] == BLACK_KING ||
            !OracleMatesWithin(again, 1))
            onlyDefences.push_back(r.move);
    }
    const std::string fen = ToFen(node, false);

    TMove defence {};
    const uint8_t unique = FindUniqueBlackDefence(node, defence);
    EXPECT_EQ(std::memcmp(&before, &node, sizeof before), 0) << fen;
    EXPECT_EQ(unique, !bRefuted && defences.size() == 1 ? 1 : 0) << fen;
    if (unique) {
        EXPECT_TRUE(SameMove(defence, defences[0])) << fen;
        ++nUnique;
    }

    // The king's own square is left empty: a square behind it on a White
    // line is no flight.
    int flights = 0;
    {
        board_scratch::TLiftedMan lifted(node, node.BlackKingSquare());
        flights = CountBlackKingFlightSquares(node);
    }
    const bool bFewFlights = flights <= 1;
    const uint8_t only = FindOnlyBlackReply(node, defence);
    EXPECT_EQ(std::memcmp(&before, &node, sizeof before), 0) << fen;
    EXPECT_EQ(only, bFewFlights && !bRefuted && onlyDefences.size() == 1 ? 1 : 0) << fen;
    if (only) {
        EXPECT_TRUE(SameMove(defence, onlyDefences[0])) << fen;
        ++nOnly;
    }
}

std::vector<std::string> Texts(const TMove* moves, int n)
{
    std::vector<std::string> texts;
    for (int i = 0; i < n; ++i)
        texts.push_back(MoveToCoordinates(moves[i]));
    std::sort(texts.begin(), texts.end());
    return texts;
}

} // namespace

TEST(ForcingLineMoves, DefencesAgreeWithTheOracleInRandomPlay)
{
    uint32_t seed = 4106;
    int nodes = 0, nUnique = 0, nOnly = 0;
    for (const std::string& fen : RandomPlayStartPositions()) {
        PlayRandomGames(fen, 3, 60, seed++, [&](TChessboard& node) {
            if (node.IsWhiteToMove())
                return;
            const uint16_t plies = node.m_shPliesLeft;
            node.m_shPliesLeft = 4;
            CheckBlackNode(node, nUnique, nOnly);
            node.m_shPliesLeft = plies;
            ++nodes;
        }, short_test::NewSearchStack);
    }
    EXPECT_GT(nodes, 300);
    EXPECT_GT(nUnique, 0);
    EXPECT_GT(nOnly, 0);
}

// After each White move of the corpus's mates in three: the defence the
// key leaves Black is never unique when the key mates.
TEST(ForcingLineMoves, DefencesAgreeWithTheOracleAfterCorpusMoves)
{
    int nUnique = 0, nOnly = 0, nodes = 0;
    for (const auto& e : LoadCorpus()) {
        if (e.m_nMoves != 3 || nodes > 600)
            continue;
        TSearchRoot position(e.m_fen, 5);
        TChessboard& root = position.Root();
        for (const TMove& m : MovesAcceptedByMaker(root)) {
            TChessboard& child = CopyToChildSlot(root);
            TMove made = m;
            if (!child.MakeWhiteMove(made))
                continue;
            CheckBlackNode(child, nUnique, nOnly);
            ++nodes;
        }
    }
    EXPECT_GT(nodes, 300);
    EXPECT_GT(nUnique, 0);
}

TEST(ForcingLineMoves, ThreatMovesKeepTheBackRankThreatOrLeaveBlackShort)
{
    // Black: Kh8, pawns g7 h7; White: Kg1, Ra1.  Every quiet move that keeps
    // Ra8 (or Rb8 ... Rf8) mate after a Black pass is chosen, and the mate
    // itself by the shortage rule; rook moves off the back rank's reach and
    // the pawn-free king walks that lose it are not.
    TSearchRoot position("7k/6pp/8/8/8/8/8/R5K1 w - - 0 1", 5);
    TMove out[MOVE_LIST_SIZE];
    const uint8_t n = SelectWhiteThreatMoves(position.Root(), out);
    const std::vector<std::string> expected = {"a1a2", "a1a3", "a1a4", "a1a5", "a1a6", "a1a7", "a1a8", "a1b1", "a1c1",
                                               "a1d1", "a1e1", "a1f1", "g1f1", "g1f2", "g1g2", "g1h1", "g1h2"};
    EXPECT_EQ(Texts(out, n), expected);

    // Black: Ka8; White: Kb6, Rh1.  After a quiet rook move Black has one
    // move only (Kb8): the shortage rule alone judges it, and with the king's
    // free square it fails; the mate Rh8 is chosen.
    TSearchRoot single("k7/8/1K6/8/8/8/8/7R w - - 0 1", 5);
    const uint8_t m = SelectWhiteThreatMoves(single.Root(), out);
    EXPECT_EQ(Texts(out, m), std::vector<std::string>{"h1h8"});
}

// Kg5 in check from the a5 rook: h5 behind the king is no flight, so h6 is
// its only square and Kh6 the only reply.
TEST(ForcingLineMoves, TheOnlyReplyCountsFlightsWithTheKingLifted)
{
    TSearchRoot position("8/5K2/8/R5k1/1R6/8/8/8 b - - 0 1", 6);
    TMove defence {};
    EXPECT_EQ(FindOnlyBlackReply(position.Root(), defence), 1);
    EXPECT_EQ(MoveToCoordinates(defence), "g5h6");
}
