// The mate-in-one threat steps of the forced-mate candidates against a
// move-by-move brute force with the exhaustive oracle, and their find-first
// forms against the lists.

#include "search/heuristics/forcedmatesteps/MateThreatSteps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "search/ShortTestSupport.h"
#include "board/movegen/BoardScratch.h"
#include "search/heuristics/forcedmatesteps/ForcedMateSteps.h"
#include "search/runtime/SearchRoot.h"
#include "support/MateOracle.h"
#include "board/movegen/AttackTests.h"

using namespace test_support;

namespace {

enum class TStep { SafeCaptures, PawnMoves, BishopMoves };

using TAdd = uint8_t (*)(TChessboard&, uint8_t, TMove*);
constexpr TAdd kAdd[] = {&AddSafeCapturesThreateningMate, &AddPawnMovesThreateningMate, &AddBishopMovesThreateningMate};
constexpr TAdd kFind[] = {&FindQuietMateThreatMove, &FindPawnMateThreatMove, &FindBishopMateThreatMove};

// Whether a legal White move belongs to the step and the oracle mates a
// Black pass after it in one.
bool BruteForceAdmits(TChessboard& node, const TMove& move, TStep step)
{
    const TPieceCode mover = node.m_squares[move.m_from];
    const bool capture = node.m_squares[move.m_to] != EMPTY;
    if (step == TStep::SafeCaptures && !capture)
        return false;
    if (step == TStep::PawnMoves && (mover != WHITE_PAWN || capture))
        return false;
    if (step == TStep::BishopMoves && (mover != WHITE_BISHOP || capture))
        return false;
    TChessboard& child = CopyToChildSlot(node);
    TMove made = move;
    if (!child.MakeWhiteMove(made) || child.m_blackKingChecker != NO_CHECK)
        return false;
    const int t = move.m_to;
    const bool safe = !IsSquareAttackedByBlack(child, t & 7, t >> 3);
    if ((step == TStep::SafeCaptures && mover != WHITE_PAWN && !safe) || (step == TStep::BishopMoves && !safe))
        return false;
    return OracleMatesWithin(board_scratch::MakePassChild(child, child.BlackKingSquare()), 1);
}

std::vector<std::string> Positions()
{
    std::vector<std::string> fens;
    const auto corpus = short_test::LoadCorpus();
    for (size_t i = 0; i < corpus.size(); i += 17)
        fens.push_back(corpus[i].m_fen);
    std::mt19937 random(3251);
    for (int i = 0; i < 24; ++i)
        fens.push_back(short_test::RandomCrowdedPosition(random, 2 + i % 2, i % 3 == 0, i % 4 == 0));
    return fens;
}

} // namespace

// Each step appends exactly the moves the brute force admits (the bishop
// step aside, each once), its find-first form returns the first of them, a
// move already listed is not appended again (the bishop step excepted), and
// with one ply left nothing is added.
TEST(MateThreatSteps, AgreeWithTheOracleAndTheirFindFirstForms)
{
    int admitted[3] = {};
    for (const std::string& fen : Positions()) {
        for (TStep step : {TStep::SafeCaptures, TStep::PawnMoves, TStep::BishopMoves}) {
            const int k = static_cast<int>(step);
            TSearchRoot position(fen, 3);
            TChessboard& node = position.Root();
            if (!node.IsWhiteToMove())
                continue;
            TMove list[256];
            const uint8_t n = kAdd[k](node, 0, list);
            TMove moves[1024];
            const int all = GeneratePseudoLegalMoves(node, moves);
            std::vector<TMove> expected;
            for (int i = 0; i < all; ++i)
                if (BruteForceAdmits(node, moves[i], step) && std::find(expected.begin(), expected.end(), moves[i]) == expected.end())
                    expected.push_back(moves[i]);
            std::vector<TMove> got(list, list + n);
            std::vector<TMove> sortedGot = got, sortedExpected = expected;
            const auto byKey = [](const TMove& a, const TMove& b) {
                return std::tie(a.m_from, a.m_to, a.m_flags) < std::tie(b.m_from, b.m_to, b.m_flags);
            };
            std::sort(sortedGot.begin(), sortedGot.end(), byKey);
            std::sort(sortedExpected.begin(), sortedExpected.end(), byKey);
            EXPECT_EQ(sortedGot, sortedExpected) << fen << " step " << k;
            admitted[k] += n;

            TMove first[256];
            EXPECT_EQ(kFind[k](node, 0, first), n > 0 ? 1 : 0) << fen;
            if (n > 0) {
                EXPECT_EQ(first[0], list[0]) << fen;
            }
            if (step != TStep::BishopMoves) {
                EXPECT_EQ(kAdd[k](node, n, list), n) << fen;
            }

            TSearchRoot last(fen, 1);
            EXPECT_EQ(kAdd[k](last.Root(), 0, list), 0) << fen;
            EXPECT_EQ(kFind[k](last.Root(), 0, list), 0) << fen;
        }
    }
    EXPECT_GT(admitted[0], 0);
    EXPECT_GT(admitted[1] + admitted[2], 0);
}

// The captures of a black queen or of the white king's checker: exactly the
// legal moves onto those squares that give no check, and the find-first
// form returns the first of them, none with one ply left.
TEST(MateThreatSteps, CapturesOfQueenOrChecker)
{
    std::vector<std::string> fens = Positions();
    fens.push_back("4k3/8/8/3q4/8/8/3Q4/Q3K3 w - - 0 1");  // the queen taken by the queen below it
    fens.push_back("4k3/8/8/8/8/5n2/3Q4/Q3K3 w - - 0 1");  // the checking knight taken
    fens.push_back("3k4/8/8/3q4/8/8/3R4/4K3 w - - 0 1");   // Rxd5+ checks: not a candidate
    int found = 0;
    for (const std::string& fen : fens) {
        TSearchRoot position(fen, 5);
        TChessboard& node = position.Root();
        if (!node.IsWhiteToMove())
            continue;
        TMove list[256];
        const uint8_t n = AddCapturesOfQueenOrChecker(node, 0, list);
        TMove moves[1024];
        const int all = GeneratePseudoLegalMoves(node, moves);
        std::vector<TMove> expected;
        for (int i = 0; i < all; ++i) {
            const int t = moves[i].m_to;
            if (node.m_squares[t] != BLACK_QUEEN && t != node.m_whiteKingChecker)
                continue;
            TChessboard& child = CopyToChildSlot(node);
            TMove made = moves[i];
            if (child.MakeWhiteMove(made) && child.m_blackKingChecker == NO_CHECK &&
                std::find(expected.begin(), expected.end(), moves[i]) == expected.end())
                expected.push_back(moves[i]);
        }
        EXPECT_EQ(std::vector<TMove>(list, list + n), expected) << fen;
        TMove first[256];
        EXPECT_EQ(FindQueenOrCheckerCapture(node, 0, first), n > 0 ? 1 : 0) << fen;
        if (n > 0) {
            EXPECT_EQ(first[0], list[0]) << fen;
            TSearchRoot last(fen, 1);
            EXPECT_EQ(FindQueenOrCheckerCapture(last.Root(), 0, first), 0) << fen << ": one ply left";
        }
        found += n;
    }
    EXPECT_GE(found, 2);
}

// The steps' own rules where a plain legality filter would differ: the
// captures come man by man from a1, nothing with one ply left, and a pawn
// that takes and promotes needs no safe square.
TEST(MateThreatSteps, CapturesManByManAndPawnPromotions)
{
    const auto texts = [](const TMove* list, int n) {
        std::vector<std::string> out;
        for (int i = 0; i < n; ++i) {
            const int from = list[i].m_from, to = list[i].m_to;
            std::string text = {char('a' + (from & 7)), char('1' + (from >> 3)), char('a' + (to & 7)), char('1' + (to >> 3))};
            switch (list[i].PromotionKind()) {
            case KIND_QUEEN: text += 'q'; break;
            case KIND_ROOK: text += 'r'; break;
            case KIND_BISHOP: text += 'b'; break;
            case KIND_KNIGHT: text += 'n'; break;
            default: break;
            }
            out.push_back(text);
        }
        return out;
    };
    TMove list[256];
    // In check from e4: the bishop on b1 before the knight on f6.
    TSearchRoot check("7k/8/5N2/8/4r3/8/8/1B2K3 w - - 0 1", 5);
    EXPECT_EQ(texts(list, AddCapturesOfQueenOrChecker(check.Root(), 0, list)), (std::vector<std::string>{"b1e4", "f6e4"}));
    TSearchRoot last("7k/8/8/3q4/8/8/8/KQ1Q4 w - - 0 1", 1);
    EXPECT_EQ(AddCapturesOfQueenOrChecker(last.Root(), 0, list), 0);
    // b7xa8 to a bishop or a knight threatens Re8 mate although Black's rook
    // guards a8; promoting to a queen or a rook gives check.
    TSearchRoot pawn("n6k/1P4pp/8/8/8/2K5/8/r3R3 w - - 0 1", 5);
    const std::vector<std::string> got = texts(list, AddSafeCapturesThreateningMate(pawn.Root(), 0, list));
    EXPECT_NE(std::find(got.begin(), got.end(), "b7a8b"), got.end());
    EXPECT_NE(std::find(got.begin(), got.end(), "b7a8n"), got.end());
}
