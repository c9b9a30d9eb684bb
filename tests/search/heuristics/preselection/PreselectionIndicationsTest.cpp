#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "board/node/Move.h"
#include "board/node/NodeStack.h"
#include "board/node/SpecialHeuristics.h"
#include "search/heuristics/preselection/FirstPass.h"
#include "search/heuristics/common/KeyFigureFilter.h"
#include "search/heuristics/preselection/PreselectionFrame.h"
#include "search/heuristics/preselection/PreselectionIndications.h"
#include "search/main/RootPreparation.h"
#include "search/heuristics/preselection/SecondPass.h"
#include "search/runtime/SearchProblem.h"
#include "search/runtime/SearchRoot.h"
#include "search/short/ShortSolverSupport.h"
#include "support/TestMoves.h"
#include "board/makers/HeurParams.h"
#include "search/runtime/Repetition.h"

namespace {

using test_support::MoveOf;
using test_support::PlayLine;
using test_support::SquareOf;

TSortIndication Indication(const char* move, const char* pattern = "", bool bNegated = false)
{
    const TMove m = MoveOf(move);
    TSortIndication r;
    r.m_sqFrom = m.m_from;
    r.m_sqTo = m.m_to;
    r.m_bTilde = bNegated;
    r.m_strPattern = pattern;
    r.m_byPatternLetters =
        static_cast<uint8_t>(std::count_if(r.m_strPattern.begin(), r.m_strPattern.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); }));
    return r;
}

// White: Kg6, Ra1; Black: Kh8, Pa7.  The patterns describe the
// root: with the pawn four letters, without it (a digit also covers a black
// pawn) three.
constexpr const char* kFen = "7k/p7/6K1/8/8/8/8/R7 w - - 0 1";
constexpr const char* kFourLetters = "7k/p7/6K1/8/8/8/8/R7";
constexpr const char* kThreeLetters = "7k/8/6K1/8/8/8/8/R7";

// Move 1: Ra3 named plainly, Ra4 by the exact placement, Ra5 by the looser
// one, Ra6 negated.
void AddRules(TSearchProblem& problem)
{
    TSearchSortIndications& si = problem.m_SearchSortIndications;
    si.m_Rules[1] = {Indication("a1a3"), Indication("a1a4", kFourLetters), Indication("a1a5", kThreeLetters),
                     Indication("a1a6", "", true)};
    si.m_byMaxLetters = 4;
}

int IndexOf(const TMove* moves, int count, const char* move)
{
    const TMove m = MoveOf(move);
    return static_cast<int>(std::find(moves, moves + count, m) - moves);
}

} // namespace

TEST(PreselectionIndications, WhereTheyApply)
{
    TSearchProblem problem;
    TSearchRoot position(kFen, 7);
    TChessboard& root = position.Root();
    root.m_pProblem = &problem;
    EXPECT_FALSE(DoSortIndicationsApply(root)); // none given
    AddRules(problem);
    TChessboard* second = PlayLine(root, {"a1a2", "a7a6"});
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(DoSortIndicationsApply(root));
    EXPECT_FALSE(DoSortIndicationsApply(*second)); // past the last numbered move
    problem.m_SearchSortIndications.m_Rules[0].push_back(Indication("g6f7"));
    EXPECT_TRUE(DoSortIndicationsApply(*second)); // unnumbered ones apply at every move
    SolveStateOf(root).m_bQuickerMateMode = 1;
    EXPECT_FALSE(DoSortIndicationsApply(root));
}

TEST(PreselectionIndications, HowTheMoveIsNamed)
{
    TSearchProblem problem;
    AddRules(problem);
    problem.m_SearchSortIndications.m_Rules[1].push_back(Indication("a1b1", "........"));
    problem.m_SearchSortIndications.m_Rules[0].push_back(Indication("g6f7"));
    TSearchRoot position(kFen, 7);
    TChessboard& root = position.Root();
    root.m_pProblem = &problem;
    const struct {
        const char* move;
        TIndicationKind kind;
        int letters;
    } cases[] = {
        {"a1a3", TIndicationKind::Named, 0},    {"a1a4", TIndicationKind::Weighted, 4},
        {"a1a5", TIndicationKind::Weighted, 3}, {"a1a6", TIndicationKind::Negated, 0},
        {"a1a2", TIndicationKind::None, 0},     {"g6f7", TIndicationKind::Named, 0}, // of no move number
        {"a1b1", TIndicationKind::None, 0}, // a pattern that fits no board
    };
    for (const auto& c : cases) {
        TChessboard* child = PlayLine(root, {c.move});
        ASSERT_NE(child, nullptr) << c.move;
        const TIndicationFit fit = FitSortIndications(*child, 1);
        EXPECT_EQ(fit.m_kind, c.kind) << c.move;
        if (c.kind == TIndicationKind::Weighted) {
            EXPECT_EQ(fit.m_nLetters, c.letters) << c.move;
        }
    }
}

// An indication of every move that asks for the earlier moves of the line is
// tested against them from the move it is asked at: it names Kf7 at move 2
// only after 1.Ra3, the move 1 names.
TEST(PreselectionIndications, AnUnnumberedChainedIndicationLooksAtTheEarlierMoves)
{
    TSearchProblem problem;
    TSortIndicationRules& rules = problem.m_SearchSortIndications.m_Rules;
    rules[1] = {Indication("a1a3")};
    TSortIndication chained = Indication("g6f7");
    chained.m_bChain = true;
    rules[0] = {chained};
    TSearchRoot position(kFen, 7);
    TChessboard& root = position.Root();
    root.m_pProblem = &problem;
    const struct {
        const char* first;
        TIndicationKind kind;
    } cases[] = {{"a1a3", TIndicationKind::Named}, {"a1a2", TIndicationKind::None}};
    for (const auto& c : cases) {
        TChessboard* child = PlayLine(root, {c.first, "a7a6", "g6f7"});
        ASSERT_NE(child, nullptr) << c.first;
        EXPECT_EQ(FitSortIndications(*child, 2).m_kind, c.kind) << c.first;
    }
}

// The same indications order the root list, the first pass and the second
// pass's verdicts alike: named moves first (the more exact placement before
// the looser), negated ones last.
TEST(PreselectionIndications, BothPassesAndTheRootOrderByThem)
{
    TSearchProblem problem;
    AddRules(problem);
    TSearchRoot position(kFen, 7);
    TChessboard& root = position.Root();
    root.m_pProblem = &problem;

    TMove moves[MOVE_LIST_SIZE], proved[MOVE_LIST_SIZE];
    uint8_t count = GenerateWhiteMovesBySquare(root, moves);
    uint8_t nProved = 0;
    count = PrepareRootMoves(root, count, moves, proved, nProved);
    ASSERT_GE(count, 6);
    // Later named moves in front of earlier ones, in the answer-count order.
    for (const char* named : {"a1a3", "a1a4", "a1a5"})
        EXPECT_LT(IndexOf(moves, count, named), 3) << named;
    EXPECT_EQ(IndexOf(moves, count, "a1a6"), count - 1);

    root.m_specialHeuristics = 0;
    root.m_heurParams = ComputeHeurParams(root);
    count = GenerateWhiteMovesBySquare(root, moves);
    TPreselectionFrame frame;
    frame.moves = moves;
    frame.nMoves = count;
    AnalyzePreselectionNode(root, frame);
    EXPECT_EQ(frame.nIndicationBias, 5);
    uint8_t marked = 0;
    bool bHandOver = false;
    const uint8_t kept = RunFirstPass(root, frame, &marked, bHandOver);
    EXPECT_TRUE(frame.bIndicationMatched);
    const struct {
        const char* move;
        uint8_t score;
    } first[] = {{"a1a3", 0}, {"a1a4", 1}, {"a1a5", 2}, {"a1a6", FIRST_PASS_NEGATED}};
    for (const auto& c : first) {
        const int i = IndexOf(moves, kept, c.move);
        ASSERT_LT(i, kept) << c.move;
        EXPECT_EQ(moves[i].m_score, c.score) << c.move;
    }
    EXPECT_EQ(IndexOf(moves, kept, "a1a3"), 0);
    EXPECT_EQ(IndexOf(moves, kept, "a1a4"), 1);
    EXPECT_EQ(IndexOf(moves, kept, "a1a5"), 2);
    EXPECT_EQ(IndexOf(moves, kept, "a1a6"), kept - 1);
    for (int i = 3; i < kept - 1; ++i)
        EXPECT_GE(moves[i].m_score, frame.nIndicationBias) << i; // the others keep clear of the named scores

    const struct {
        const char* move;
        bool bVerdict;
        int8_t score;
    } second[] = {{"a1a3", true, -128}, {"a1a4", true, -127}, {"a1a5", true, -126}, {"a1a6", true, 125}, {"a1a2", false, 0}};
    const TSecondPassNode values{};
    for (const auto& c : second) {
        TPreselectionFrame f;
        AnalyzePreselectionNode(root, f);
        TChessboard* child = PlayLine(root, {c.move});
        ASSERT_NE(child, nullptr);
        int8_t score = 0;
        EXPECT_EQ(FindSecondPassVerdict(root, *child, values, f, score), c.bVerdict) << c.move;
        EXPECT_EQ(f.bIndicationMatched, c.bVerdict) << c.move;
        if (c.bVerdict) {
            EXPECT_EQ(score, c.score) << c.move;
        }
    }
}

// The problem's expected-move tables name a move by its from-square once the
// node carries their flag: the move leads the first pass with score 0, gets
// the second pass's best verdict, and every other score carries a bias of 1,
// taken off again when nothing was named.  Without the flag nothing changes.
TEST(PreselectionIndications, TheExpectedMoveTablesNameAMove)
{
    TSearchProblem problem;
    problem.m_ExpectedMovePieces[SquareOf("a1")] = WHITE_ROOK;
    problem.m_ExpectedMoveTargets[SquareOf("a1")] = static_cast<int8_t>(SquareOf("a2"));
    problem.m_ExpectedMovePieces[SquareOf("g6")] = WHITE_ROOK; // the king stands there
    problem.m_ExpectedMoveTargets[SquareOf("g6")] = static_cast<int8_t>(SquareOf("f6"));
    TSearchRoot position(kFen, 7);
    TChessboard& root = position.Root();
    root.m_pProblem = &problem;
    root.m_specialHeuristics = 0;
    root.m_heurParams = ComputeHeurParams(root);

    struct TFirstPassRun {
        uint8_t bias = 0;
        bool bMatched = false;
        std::vector<TMove> moves;
        uint8_t ScoreOf(const char* move) const
        {
            const auto it = std::find(moves.begin(), moves.end(), MoveOf(move));
            EXPECT_NE(it, moves.end()) << move;
            return it == moves.end() ? 255 : it->m_score;
        }
    };
    const auto firstPass = [&] {
        TMove moves[MOVE_LIST_SIZE];
        TPreselectionFrame frame;
        frame.moves = moves;
        frame.nMoves = GenerateWhiteMovesBySquare(root, moves);
        AnalyzePreselectionNode(root, frame);
        TFirstPassRun run;
        run.bias = frame.nIndicationBias;
        uint8_t marked = 0;
        bool bHandOver = false;
        const uint8_t kept = RunFirstPass(root, frame, &marked, bHandOver);
        run.bMatched = frame.bIndicationMatched;
        run.moves.assign(moves, moves + kept);
        return run;
    };
    // The second pass's verdict for one move; 0 when there is none.
    const auto verdict = [&](const char* move) {
        TPreselectionFrame frame;
        AnalyzePreselectionNode(root, frame);
        TChessboard* child = PlayLine(root, {move});
        EXPECT_NE(child, nullptr) << move;
        int8_t score = 0;
        const bool bVerdict = child && FindSecondPassVerdict(root, *child, TSecondPassNode{}, frame, score);
        EXPECT_EQ(frame.bIndicationMatched, bVerdict) << move;
        return bVerdict ? static_cast<int>(score) : 0;
    };

    const TFirstPassRun plain = firstPass();
    EXPECT_EQ(plain.bias, 0);
    EXPECT_FALSE(plain.bMatched);
    ASSERT_GT(plain.ScoreOf("a1a2"), 0); // the tables are what puts it first below
    EXPECT_EQ(verdict("a1a2"), 0);

    root.m_nodeFlags |= NF_EXPECTED_MOVES;
    const TFirstPassRun named = firstPass();
    EXPECT_EQ(named.bias, 1);
    EXPECT_TRUE(named.bMatched);
    ASSERT_FALSE(named.moves.empty());
    EXPECT_EQ(named.moves[0], MoveOf("a1a2"));
    EXPECT_EQ(named.moves[0].m_score, 0);
    const struct {
        const char* move;
        int score;
    } second[] = {{"a1a2", -128}, {"a1a3", 0}, {"g6f6", 0}, {"g6f5", 0}};
    for (const auto& c : second)
        EXPECT_EQ(verdict(c.move), c.score) << c.move;

    // The expected black king square decides too; with no move named the
    // bias comes off and the scores are those without the tables.
    problem.m_sqExpectedBlackKing = static_cast<int8_t>(SquareOf("g8"));
    const TFirstPassRun unnamed = firstPass();
    EXPECT_EQ(unnamed.bias, 1);
    EXPECT_FALSE(unnamed.bMatched);
    for (const TMove& m : plain.moves)
        EXPECT_EQ(std::count(unnamed.moves.begin(), unnamed.moves.end(), m), 1);
    for (const TMove& m : unnamed.moves) {
        const auto it = std::find(plain.moves.begin(), plain.moves.end(), m);
        ASSERT_NE(it, plain.moves.end());
        EXPECT_EQ(m.m_score, it->m_score) << int(m.m_from) << "-" << int(m.m_to);
    }
    EXPECT_EQ(verdict("a1a2"), 0);
    problem.m_sqExpectedBlackKing = static_cast<int8_t>(SquareOf("h8"));
    EXPECT_EQ(verdict("a1a2"), -128);
    // Sort indications in force that name another move leave it to the tables.
    problem.m_SearchSortIndications.m_Rules[1] = {Indication("a1a3")};
    EXPECT_EQ(verdict("a1a3"), -128);
    EXPECT_EQ(verdict("a1a2"), -128);
    problem.m_SearchSortIndications.m_Rules.clear();

    // A quicker-mate search keeps the verdicts but adds no bias.
    SolveStateOf(root).m_bQuickerMateMode = 1;
    TPreselectionFrame frame;
    AnalyzePreselectionNode(root, frame);
    EXPECT_EQ(frame.nIndicationBias, 0);
    SolveStateOf(root).m_bQuickerMateMode = 0;
}

TEST(KeyFigureFilter, TheLinePieceBehindTheMask)
{
    const struct {
        const char* fen;
        const char* key;  // the recorded figure's square
        bool bRook;
        const char* found; // null: none
    } cases[] = {
        // A white man before the mask and a black one after it are passed over.
        {"4k3/4N3/4n3/8/4p3/8/8/K3R3 w - - 0 1", "e1", true, "e1"},
        // A black man that cannot mask ends the walk.
        {"4k3/4r3/4n3/8/8/8/8/K3R3 w - - 0 1", "e1", true, nullptr},
        // No mask: no key figure.
        {"4k3/8/8/8/8/8/8/K3R3 w - - 0 1", "e1", true, nullptr},
        // Bishops on diagonals, masked by a rook or a knight.
        {"7k/6r1/8/8/8/8/1B6/K7 w - - 0 1", "b2", false, "b2"},
        {"7k/6b1/8/8/8/8/1B6/K7 w - - 0 1", "b2", false, nullptr},
        // A rook figure off the king's lines without the king's step: none.
        {"7k/8/8/8/8/8/1R6/K7 w - - 0 1", "b2", true, nullptr},
    };
    for (const auto& c : cases) {
        TSearchRoot position(c.fen, 9);
        TChessboard& node = position.Root();
        TKeyFigureRecord& record = SolveStateOf(node).m_keyFigure;
        record.m_sqKey = static_cast<uint8_t>(SquareOf(c.key));
        record.m_bRook = c.bRook ? 1 : 0;
        const TKeyLinePiece piece = FindKeyLinePiece(node);
        EXPECT_EQ(piece.m_square, c.found ? SquareOf(c.found) : 255) << c.fen;
    }
}

TEST(KeyFigureFilter, MovesThatLeaveTheLine)
{
    const struct {
        const char* fen;
        bool bRook;
        const char* move;
        bool bLeaves;
    } cases[] = {
        {"4k3/8/4n3/8/8/8/8/K3R3 w - - 0 1", true, "e1e4", false},
        {"4k3/8/4n3/8/8/8/8/K3R3 w - - 0 1", true, "e1e6", false},
        {"4k3/8/4n3/8/8/8/8/K3R3 w - - 0 1", true, "e1b1", true},
        // A second rook on the king's file keeps the line.
        {"4k3/8/4n3/8/8/8/4R3/K3R3 w - - 0 1", true, "e1b1", false},
        {"7k/6r1/8/8/8/8/1B6/K7 w - - 0 1", false, "b2d4", false},
        {"7k/6r1/8/8/8/8/1B6/K7 w - - 0 1", false, "b2a3", true},
        {"7k/6r1/8/8/8/8/1B6/K7 w - - 0 1", false, "b2c1", true},
        // A figure on none of the king's lines leaves nothing.
        {"7k/8/8/8/8/8/1R6/K7 w - - 0 1", true, "b2b5", false},
    };
    for (const auto& c : cases) {
        TSearchRoot position(c.fen, 9);
        TChessboard& node = position.Root();
        SolveStateOf(node).m_keyFigure.m_bRook = c.bRook ? 1 : 0;
        const TMove m = MoveOf(c.move);
        EXPECT_EQ(DoesMoveLeaveKeyFigureLine(node, m.m_from, m), c.bLeaves) << c.fen << " " << c.move;
    }
}

// In the first pass the figure's moves off its line are dropped (left out at
// the root, still searched last), unless a sort indication names them.
TEST(KeyFigureFilter, TheFirstPassDropsMovesOffTheLine)
{
    const auto run = [](TChessboard& node, TMove* moves) {
        node.m_specialHeuristics = SH_KEYWHITEFIGURE;
        node.m_heurParams = ComputeHeurParams(node);
        TKeyFigureRecord& record = SolveStateOf(node).m_keyFigure;
        record.m_sqKey = static_cast<uint8_t>(SquareOf("e1"));
        record.m_bRook = 1;
        TPreselectionFrame frame;
        frame.moves = moves;
        frame.nMoves = GenerateWhiteMovesBySquare(node, moves);
        AnalyzePreselectionNode(node, frame);
        EXPECT_EQ(frame.keyWhiteFigureSquare, SquareOf("e1"));
        uint8_t marked = 0;
        bool bHandOver = false;
        return RunFirstPass(node, frame, &marked, bHandOver);
    };
    TSearchProblem problem;
    TSearchRoot position("4k3/7p/4n3/8/8/8/8/K3R3 w - - 0 1", 9);
    TChessboard& root = position.Root();
    root.m_pProblem = &problem;
    TMove moves[MOVE_LIST_SIZE];
    uint8_t kept = run(root, moves);
    EXPECT_EQ(moves[IndexOf(moves, kept, "e1b1")].m_score, FIRST_PASS_ROOT_EXCLUDED);
    EXPECT_LT(moves[IndexOf(moves, kept, "e1e4")].m_score, FIRST_PASS_ROOT_EXCLUDED);

    problem.m_SearchSortIndications.m_Rules[0] = {Indication("e1b1")};
    kept = run(root, moves);
    EXPECT_EQ(moves[0], MoveOf("e1b1"));

    problem.m_SearchSortIndications.m_Rules.clear();
    TChessboard* inner = PlayLine(root, {"a1a2", "h7h6"});
    ASSERT_NE(inner, nullptr);
    const uint8_t before = GenerateWhiteMovesBySquare(*inner, moves);
    kept = run(*inner, moves);
    EXPECT_LT(kept, before);
    EXPECT_EQ(IndexOf(moves, kept, "e1b1"), kept);
    EXPECT_LT(IndexOf(moves, kept, "e1e4"), kept);
}

// A repetition counts while the earlier board lies within the problem's
// plies, also in a search rerooted below the start: the child (after 3.Nf3)
// repeats the board after 1.Nf3, eight plies from the end of a problem of
// nine, with the node's plies at its root lowered to seven.
TEST(PreselectionIndications, ARepetitionCountsWithinTheProblemsPlies)
{
    TSearchProblem problem;
    problem.m_wPlies = 9;
    TSearchRoot position("r1bqkbnr/pppppppp/8/8/8/8/PPPPPPPP/R1BQKBNR w KQkq - 0 1", 9);
    TChessboard& root = position.Root();
    root.m_pProblem = &problem;
    root.m_specialHeuristics = 0;
    root.m_heurParams = ComputeHeurParams(root);
    TChessboard* node = PlayLine(root, {"g1f3", "g8f6", "f3g1", "f6g8"});
    ASSERT_NE(node, nullptr);
    for (const uint16_t atRoot : {uint16_t{9}, uint16_t{7}}) {
        node->m_shPliesAtRoot = atRoot;
        TChessboard* child = PlayLine(*node, {"g1f3"});
        ASSERT_NE(child, nullptr);
        TPreselectionFrame f;
        AnalyzePreselectionNode(*node, f);
        f.bForcedMatePreferred = true;
        int8_t score = 0;
        EXPECT_TRUE(FindSecondPassVerdict(*node, *child, TSecondPassNode{}, f, score)) << atRoot;
        EXPECT_EQ(score, 126) << atRoot;
    }
}

// A pattern whose letter count no longer fits a signed byte (here 4
// placement letters and 196 more) puts its move last, as a negated one.
TEST(PreselectionIndications, ALetterCountPastASignedBytePutsTheMoveLast)
{
    TSearchProblem problem;
    std::string pattern = std::string(kFourLetters) + " " + std::string(196, 'x');
    TSortIndication r = Indication("a1a4", pattern.c_str());
    ASSERT_EQ(r.m_byPatternLetters, 200);
    problem.m_SearchSortIndications.m_Rules[1] = {r};
    problem.m_SearchSortIndications.m_byMaxLetters = 200;
    TSearchRoot position(kFen, 7);
    TChessboard& root = position.Root();
    root.m_pProblem = &problem;
    root.m_specialHeuristics = 0;
    root.m_heurParams = ComputeHeurParams(root);
    TMove moves[MOVE_LIST_SIZE];
    TPreselectionFrame f;
    f.moves = moves;
    f.nMoves = GenerateWhiteMovesBySquare(root, moves);
    AnalyzePreselectionNode(root, f);
    ASSERT_NE(f.nIndicationBias, 0);
    TChessboard* child = PlayLine(root, {"a1a4"});
    ASSERT_NE(child, nullptr);
    const TIndicationFit fit = FitSortIndications(*child, 1);
    int8_t score = 0;
    const bool bVerdict = FindSecondPassVerdict(root, *child, TSecondPassNode{}, f, score);
    EXPECT_TRUE(bVerdict);
    EXPECT_EQ(score, 125);
    EXPECT_TRUE(f.bIndicationMatched);
}
