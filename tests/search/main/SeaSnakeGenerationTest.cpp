// White's move generation under the sea snake: the depth guard, the march
// scores, and the search with it against the exhaustive oracle.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "board/texts/Fen.h"
#include "board/texts/MoveText.h"
#include "board/node/NodeStack.h"
#include "board/node/PieceCodes.h"
#include "board/movegen/SideMoves.h"
#include "board/node/SpecialHeuristics.h"
#include "registers/ProblemRegisters.h"
#include "registers/TemporaryRegister.h"
#include "search/heuristics/seasnake/SeaSnakeFinder.h"
#include "search/heuristics/seasnake/SeaSnakeKingMarch.h"
#include "search/heuristics/seasnake/SeaSnakeMoveGenerators.h"
#include "search/heuristics/seasnake/ReducedPositions.h"
#include "search/main/MainMateSearch.h"
#include "search/main/SeaSnakeGeneration.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchEntries.h"
#include "search/runtime/SearchProblem.h"
#include "search/runtime/SearchResults.h"
#include "search/runtime/SearchRoot.h"
#include "support/MateCorpus.h"
#include "support/MateOracle.h"
#include "support/TestMoves.h"
#include "board/makers/HeurParams.h"

using namespace test_support;

namespace {

struct TSeaSnakePosition {
    TSearchProblem problem;
    TSearchRoot root;

    TSeaSnakePosition(const std::string& fen, int plies, int pliesAtRoot = 21) : root(fen, plies)
    {
        problem.m_TempRegister = CreateProblemTemporaryRegister(problem);
        problem.m_TempRegister->SetHashTableSize(1 << 12, false);
        problem.m_TempRegister->m_nMaxElements.store(1u << 30); // room for every store
        problem.m_wPlies = static_cast<uint16_t>(pliesAtRoot);
        Node().m_pProblem = &problem;
        Node().m_shPliesAtRoot = static_cast<uint16_t>(pliesAtRoot);
    }
    TChessboard& Node() { return root.Root(); }

    // The sea snake on, with the structure the analysis finds or, failing
    // that, the given one.
    void SwitchOn(const TSeaSnakeRecord& fallback)
    {
        TChessboard& node = Node();
        const TSeaSnakeRecord record = FindSeaSnake(node);
        SwitchOnWith(record.m_sqKeyFigure < 64 ? record : fallback);
    }
    // The sea snake on with the given structure.
    void SwitchOnWith(const TSeaSnakeRecord& record)
    {
        TChessboard& node = Node();
        SolveStateOf(node).m_SeaSnake = record;
        node.m_passState = PASS_HEURISTICS;
        node.m_specialHeuristics = SH_SEASNAKE;
        node.m_heurParams = ComputeHeurParams(node);
    }
};

// The key figure's two home squares and piece, and the king's goal.
TSeaSnakeRecord KeyRecord(const char* a, const char* b, TPieceCode piece, const char* goal)
{
    TSeaSnakeRecord record;
    record.m_sqKeyFigure = static_cast<uint8_t>(SquareOf(a));
    record.m_sqKeyFigureTarget = static_cast<uint8_t>(SquareOf(b));
    record.m_pcKeyFigure = piece;
    record.m_sqSeaSnakeFrom = static_cast<uint8_t>(SquareOf(goal));
    return record;
}

// A structure around the first black officer: its square and a free square
// beside it as home squares, the goal beside the black king.
TSeaSnakeRecord RecordAroundFirstOfficer(const TChessboard& node)
{
    TSeaSnakeRecord record;
    for (int s = 0; s < 64 && record.m_sqKeyFigure == 255; ++s) {
        const TPieceCode c = node.m_squares[s];
        if (!IsBlackPiece(c) || c == BLACK_KING || c == BLACK_PAWN)
            continue;
        record.m_sqKeyFigure = static_cast<uint8_t>(s);
        record.m_pcKeyFigure = c;
        for (int t = 0; t < 64 && record.m_sqKeyFigureTarget == 255; ++t)
            if (SquareDistance(s, t) == 1 && node.m_squares[t] == EMPTY)
                record.m_sqKeyFigureTarget = static_cast<uint8_t>(t);
    }
    const int king = node.BlackKingSquare();
    record.m_sqSeaSnakeFrom = static_cast<uint8_t>(king >= 8 ? king - 8 : king + 8);
    return record;
}

std::vector<TMove> Sorted(const TMove* moves, int n)
{
    // The score byte is cleared first: the order is by the move alone.
    std::vector<TMove> v(moves, moves + n);
    for (TMove& m : v)
        m.m_score = 0;
    std::sort(v.begin(), v.end(), [](const TMove& a, const TMove& b) { return a.AsWord() < b.AsWord(); });
    return v;
}

// The corpus file of the longer mates, beside the one the tests ship.
struct TEpdEntry {
    std::string fen;
    int n = 0;
    std::vector<std::string> keys;
};
std::vector<TEpdEntry> LoadEpd(const std::string& path)
{
    std::vector<TEpdEntry> out;
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f)
        return out;
    char line[512];
    while (std::fgets(line, sizeof line, f)) {
        std::string s(line);
        const size_t bm = s.find(" bm #");
        if (s.empty() || s[0] == '#' || bm == std::string::npos)
            continue;
        TEpdEntry e{s.substr(0, bm) + " 0 1", std::atoi(s.c_str() + bm + 5), {}};
        const size_t k = s.find("keys ");
        if (k != std::string::npos) {
            size_t i = k + 5;
            while (i < s.size() && s[i] != ';') {
                const size_t j = s.find_first_of(" ;", i);
                e.keys.push_back(s.substr(i, j - i));
                i = s[j] == ' ' ? j + 1 : j;
            }
        }
        out.push_back(e);
    }
    std::fclose(f);
    return out;
}

// The White first moves after which the main search (Black to move, the
// sea snake on below) proves the mate.
std::vector<std::string> ProvedFirstMoves(TChessboard& node)
{
    std::vector<std::string> proved;
    TMove moves[1024];
    const int count = GeneratePseudoLegalMoves(node, moves);
    for (int i = 0; i < count; ++i) {
        TChessboard& child = CopyToChildSlot(node);
        TMove move = moves[i];
        if (child.MakeWhiteMove(move) && FindMateForAllReplies<TPlainSearch>(child) == SR_MATE)
            proved.push_back(MoveToCoordinates(moves[i]));
    }
    return proved;
}

} // namespace

// At the depth guard's bound every White move comes back with the mask as it
// was; one ply more the sea snake chooses (here the king's march only).
// Each sea-snake level widens the bound by one move.
TEST(SeaSnakeGeneration, DepthGuardAnswersEveryMove)
{
    const std::string fen = "7k/5p1p/5PpP/6P1/8/8/1b6/K7 w - - 0 1";
    const TSeaSnakeRecord record = KeyRecord("b2", "a3", BLACK_BISHOP, "e5");
    const struct {
        int level, plies;
        bool bAll;
    } cases[] = {{0, 5, true}, {0, 7, false}, {1, 7, true}, {1, 9, false}, {2, 9, true}};
    for (const auto& c : cases) {
        const int plies = c.plies;
        SCOPED_TRACE("level " + std::to_string(c.level) + ", plies " + std::to_string(plies));
        TSeaSnakePosition p(fen, plies);
        p.SwitchOnWith(record);
        TChessboard& node = p.Node();
        SolveStateOf(node).m_chSeaSnakeCount = static_cast<int8_t>(c.level);
        TMove all[MOVE_LIST_SIZE], moves[MOVE_LIST_SIZE];
        const uint8_t nAll = GenerateWhiteMovesBySquare(node, all);
        bool bMate = true;
        const uint8_t n = GenerateWhiteMovesWithHeuristics(node, moves, bMate);
        EXPECT_FALSE(bMate);
        if (c.bAll) {
            EXPECT_EQ(Sorted(moves, n), Sorted(all, nAll));
            EXPECT_EQ(node.m_specialHeuristics, SH_SEASNAKE);
        } else {
            // No route entry at the root: the march of the king alone.
            ASSERT_GT(n, 0);
            for (uint8_t i = 0; i < n; ++i)
                EXPECT_EQ(node.m_squares[moves[i].m_from], WHITE_KING) << MoveToCoordinates(moves[i]);
        }
    }
}

// White's checking capture met by a king step: the capturing rook goes back
// at once, its move alone with score byte 1, and the node asks its
// grandchild for a fresh route map.
TEST(SeaSnakeGeneration, CheckingCaptureIsTakenBack)
{
    TSeaSnakePosition p("3k4/8/n7/3p4/8/8/P7/3R3K w - - 0 1", 11);
    TChessboard& root = p.Node();
    p.SwitchOnWith(KeyRecord("a6", "b8", BLACK_KNIGHT, "e5"));
    TChessboard* node = PlayLine(root, {"d1d5", "d8c7"});
    ASSERT_NE(node, nullptr);
    TMove moves[MOVE_LIST_SIZE];
    bool bMate = true;
    ASSERT_EQ(GenerateWhiteMovesWithHeuristics(*node, moves, bMate), 1);
    EXPECT_FALSE(bMate);
    EXPECT_EQ(MoveToCoordinates(moves[0]), "d5d1");
    EXPECT_EQ(moves[0].m_score, 1);
    EXPECT_TRUE(node->m_nodeFlags & NF_HEURISTIC_GENERATION);
}

// The captures the scorer puts first get the lowest score minus one, held at
// -128 rather than wrapped to +127, which would put them last.
TEST(SeaSnakeGeneration, CapturesPutFirstNeverWrapToTheEnd)
{
    TMove moves[3] = {PackMove(1, 2), PackMove(3, 4), PackMove(5, 6)};
    const struct {
        int8_t scores[3];
        int8_t below;
    } cases[] = {{{-5, 10, 127}, -6}, {{-128, 0, 1}, -128}, {{-127, -127, 0}, -128}, {{127, 127, 127}, 126}};
    for (const auto& c : cases) {
        for (int i = 0; i < 3; ++i)
            moves[i].m_score = static_cast<uint8_t>(c.scores[i]);
        EXPECT_EQ(ScoreBelowLowest(moves, 3), c.below);
    }
}

// A march move onto the approach square right beside the key figure's second
// home square is tried first, alone at -128; the other king steps after.
TEST(SeaSnakeGeneration, ApproachBesideTheHomeSquareComesFirst)
{
    TSeaSnakePosition p("7k/8/8/3p4/8/2K5/1P6/1b6 w - - 0 1", 21);
    TChessboard& node = p.Node();
    const TSeaSnakeRecord record = KeyRecord("b1", "a2", BLACK_BISHOP, "b3");
    uint8_t map[64];
    std::fill(map, map + 64, 1);
    TMove moves[MOVE_LIST_SIZE];
    uint8_t n = node.GenerateWhiteMovesFromSquare(node.WhiteKingSquare(), moves);
    const TChessboard before = node;
    ScoreKingMarchMoves(node, record, moves, n, record.m_sqSeaSnakeFrom, SquareOf("b3"), map);
    EXPECT_EQ(std::memcmp(&before, &node, sizeof before), 0);
    EXPECT_EQ(MoveToCoordinates(moves[0]), "c3b3");
    EXPECT_EQ(static_cast<int8_t>(moves[0].m_score), -128);
    for (uint8_t i = 1; i < n; ++i)
        EXPECT_GE(static_cast<int8_t>(moves[i].m_score), static_cast<int8_t>(moves[i - 1].m_score));
}

// A white man with a guard duty moves only where the guarded black man
// still finds every square of its duty list it can reach attacked; a man
// taken off the board has no moves, and the count comes back unchanged.
TEST(SeaSnakeGeneration, DutyMovesKeepTheGuardedSquaresAttacked)
{
    TSeaSnakePosition p("kn6/8/8/8/8/8/P7/3R3K w - - 0 1", 21);
    TChessboard& node = p.Node();
    TGuardDutyMap duties;
    duties[static_cast<uint8_t>(SquareOf("d1"))][static_cast<uint8_t>(SquareOf("b8"))].m_squares[0] =
        static_cast<uint8_t>(SquareOf("d7"));
    duties[static_cast<uint8_t>(SquareOf("d1"))][static_cast<uint8_t>(SquareOf("b8"))].m_nCount = 1;
    SeaSnakeDataOf(p.problem).m_mapGuardDuties = duties;
    TMove moves[MOVE_LIST_SIZE];
    moves[0] = PackMove(7, 15);
    const uint8_t n = AddMovesFromSeaSnakeMap(node, moves, 1);
    std::vector<std::string> texts;
    for (uint8_t i = 1; i < n; ++i)
        texts.push_back(MoveToCoordinates(moves[i]));
    EXPECT_EQ(texts, (std::vector<std::string>{"d1d2", "d1d3", "d1d4", "d1d5", "d1d6", "d1d8"}));
    TChessboard* after = PlayLine(node, {"d1d7", "b8d7"});
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(AddMovesFromSeaSnakeMap(*after, moves, 1), 1);
}

// The pawns' route bound skips a pawn whose lowered position admits no walk
// of the king to the turn-back square, instead of letting it drop the
// bound below every real walk.
TEST(SeaSnakeGeneration, RouteBoundSkipsAPawnWithoutAWalk)
{
    const TSeaSnakeRecord record = KeyRecord("d4", "f6", BLACK_BISHOP, "e5");
    auto boundWith = [&](bool bClosedSecondPawn) {
        TSeaSnakePosition p("7k/6pp/8/8/3b4/8/8/K7 w - - 0 1", 19);
        // The second map walls h1 in: the king's walk from there fails.
        uint8_t open[64], closed[64];
        std::memset(open, 1, 64);
        std::memset(closed, 1, 64);
        for (const char* s : {"g1", "g2", "h2"})
            closed[SquareOf(s)] = 0;
        TSearchRoot g("7k/7p/6p1/8/3b4/8/8/K7 w - - 0 1", 19), h("7k/6p1/7p/8/3b4/8/8/K7 w - - 0 1", 19);
        g.Root().m_pProblem = h.Root().m_pProblem = &p.problem;
        AddReducedPosition(g.Root(), record, open, SquareOf("d4"), SquareOf("f6"), SquareOf("e5"), {});
        if (bClosedSecondPawn)
            AddReducedPosition(h.Root(), record, closed, SquareOf("d4"), SquareOf("f6"), SquareOf("e5"), {});
        return GetPawnRouteBound(p.Node(), record, SquareOf("h1"));
    };
    const uint8_t alone = boundWith(false);
    EXPECT_LT(alone, 64);
    EXPECT_EQ(boundWith(true), alone);

    // A king that already stands on the pawn's square has the bound 0: the
    // square is the only one from which the walk is that short.
    TSeaSnakePosition one("7k/6p1/8/8/3b4/8/8/K7 w - - 0 1", 19);
    uint8_t open[64];
    std::memset(open, 1, 64);
    TSearchRoot lowered("7k/8/6p1/8/3b4/8/8/K7 w - - 0 1", 19);
    lowered.Root().m_pProblem = &one.problem;
    AddReducedPosition(lowered.Root(), record, open, SquareOf("d4"), SquareOf("f6"), SquareOf("e5"), {});
    int zero = 0;
    for (int s = 0; s < 64; ++s)
        zero += GetPawnRouteBound(one.Node(), record, s) == 0;
    EXPECT_EQ(zero, 1);
}

// The march's quick mate test chooses its search by the plies left and
// leaves the sea snake on.
TEST(SeaSnakeGeneration, QuickMateTestByPliesLeft)
{
    const struct {
        const char* fen;
        int plies;
        bool bMate;
    } cases[] = {
        {"7k/8/6K1/8/8/8/8/R7 w - - 0 1", 1, true},  {"7k/8/6K1/8/8/8/8/R7 w - - 0 1", 5, true},
        {"7k/8/5K2/8/8/8/8/1R6 w - - 0 1", 3, true}, {"7k/8/5K2/8/8/8/8/1R6 w - - 0 1", 1, false},
        {"7k/8/8/8/8/8/8/K5R1 w - - 0 1", 9, false},
    };
    for (const auto& c : cases) {
        TSeaSnakePosition p(c.fen, c.plies);
        TChessboard& node = p.Node();
        node.m_passState = PASS_HEURISTICS;
        node.m_specialHeuristics = SH_SEASNAKE;
        node.m_heurParams = ComputeHeurParams(node);
        EXPECT_EQ(QuickMateTestForSeaSnake(node), c.bMate) << c.fen << " " << c.plies;
        EXPECT_EQ(node.m_specialHeuristics, SH_SEASNAKE);
    }
}

// White in check from a knight that is pinned nowhere: the answers are
// searched only when Black's move took it off a line through its king on
// which it stood pinned two plies up (here Nxf7 is smothered mate).
TEST(SeaSnakeGeneration, QuickMateTestAfterACheckerFreedFromItsPin)
{
    const struct {
        const char* grandparent;
        bool bMate;
    } cases[] = {
        {"7k/8/8/4n3/8/8/1B6/K7 w - - 0 1", true},   // Ne5 pinned by Bb2
        {"7k/8/8/4n3/8/8/8/K7 w - - 0 1", false},    // on the diagonal, not pinned
        {"7k/8/8/4n3/3P4/8/1B6/K7 w - - 0 1", false}, // the bishop's line is shut
    };
    for (const auto& c : cases) {
        TSearchRoot grandparent(c.grandparent, 15);
        TSearchRoot parent("7k/8/8/4n3/8/8/8/K7 b - - 0 1", 14);
        parent.Root().m_pParent = &grandparent.Root();
        TSeaSnakePosition p("6rk/5npp/3N4/6K1/8/8/8/8 w - - 0 1", 13);
        TChessboard& node = p.Node();
        ASSERT_NE(node.m_whiteKingChecker, NO_CHECK);
        node.m_pParent = &parent.Root();
        node.m_lastMove = PackMove(static_cast<uint8_t>(SquareOf("e5")), static_cast<uint8_t>(SquareOf("f7")));
        node.m_passState = PASS_HEURISTICS;
        node.m_specialHeuristics = SH_SEASNAKE;
        node.m_heurParams = ComputeHeurParams(node);
        EXPECT_EQ(QuickMateTestForSeaSnake(node), c.bMate) << c.grandparent;
    }
}

// Black's promotion answered by a short mate: the mate flag and the mating
// move come back at once.
TEST(SeaSnakeGeneration, PromotionIsAnsweredByTheShortMate)
{
    TSeaSnakePosition p("1b5k/8/6K1/8/8/8/p7/3R4 b - - 0 1", 8);
    TChessboard& root = p.Node();
    p.SwitchOnWith(KeyRecord("b8", "a7", BLACK_BISHOP, "e5"));
    TChessboard* node = PlayLine(root, {"a2a1q"});
    ASSERT_NE(node, nullptr);
    TMove moves[MOVE_LIST_SIZE];
    bool bMate = false;
    ASSERT_EQ(GenerateWhiteMovesWithHeuristics(*node, moves, bMate), 1);
    EXPECT_TRUE(bMate);
    EXPECT_EQ(MoveToCoordinates(moves[0]), "d1d8");
}

// The piece that took a promotion goes straight back where it came from.
// A knight has no line between the two squares: the walk along it must not
// run off the board.
TEST(SeaSnakeGeneration, PromotionTakerGoesBack)
{
    const struct {
        const char* fen;
        const char* capture;
        const char* back;
    } cases[] = {
        {"7k/b6p/8/8/7K/8/1p1N4/8 b - - 0 1", "d2b1", "b1d2"},
        {"7k/b6p/8/8/7K/8/1p6/5B2 b - - 0 1", "f1b5", ""},   // no promotion taken: no answer here
        {"7k/b6p/8/8/7K/8/1p6/6R1 b - - 0 1", "g1b1", "b1g1"},
    };
    for (const auto& c : cases) {
        TSeaSnakePosition p(c.fen, 12);
        TSeaSnakeRecord record = KeyRecord("a7", "b6", BLACK_BISHOP, "e5");
        record.m_bPawnsChecked = 1;
        p.SwitchOnWith(record);
        TChessboard& root = p.Node();
        TChessboard* node = PlayLine(root, {"b2b1q", c.capture, "h7h6"});
        ASSERT_NE(node, nullptr) << c.fen;
        TMove moves[MOVE_LIST_SIZE];
        bool bMate = true;
        const uint8_t n = GenerateWhiteMovesWithHeuristics(*node, moves, bMate);
        EXPECT_FALSE(bMate) << c.fen;
        if (*c.back) {
            ASSERT_EQ(n, 1) << c.fen;
            EXPECT_EQ(MoveToCoordinates(moves[0]), c.back);
        } else {
            EXPECT_TRUE(n != 1 || MoveToCoordinates(moves[0]) != "b5f1") << c.fen;
        }
    }
}

// The rook on the first rank joins the march with its quiet moves that
// threaten mate; its check on the back rank and its idle moves are not
// among them.
TEST(SeaSnakeGeneration, FirstRankRookOffersItsMateThreats)
{
    TSeaSnakePosition p("7k/b5pp/8/8/8/8/4K3/R7 w - - 0 1", 9);
    TSeaSnakeRecord record = KeyRecord("a7", "b6", BLACK_BISHOP, "e5");
    record.m_bPawnsChecked = 1;
    p.SwitchOnWith(record);
    TMove moves[MOVE_LIST_SIZE];
    bool bMate = true;
    const uint8_t n = GenerateWhiteMovesWithHeuristics(p.Node(), moves, bMate);
    EXPECT_FALSE(bMate);
    std::vector<std::string> rook;
    for (uint8_t i = 0; i < n; ++i)
        if (moves[i].m_from == SquareOf("a1"))
            rook.push_back(MoveToCoordinates(moves[i]));
    // d1 threatens Rd8 mate; on b1 the bishop would take on b8, on e1 the
    // king blocks the file, and g7 and h7 shut the last two.
    const std::vector<std::string> threats = {"a1c1", "a1d1", "a1f1"};
    for (const std::string& m : threats)
        EXPECT_NE(std::find(rook.begin(), rook.end(), m), rook.end()) << m;
    for (const char* m : {"a1a8", "a1b1", "a1e1", "a1g1", "a1h1"})
        EXPECT_EQ(std::find(rook.begin(), rook.end(), m), rook.end()) << m;
}

// A jump or a stop for this worker (or for all) leaves the march without a
// move; a pause, or a command for another worker, does not.
TEST(SeaSnakeGeneration, MarchStopsOnlyForItsOwnJumpOrStop)
{
    const struct {
        uint8_t command;
        int16_t selectorOffset; // added to the worker id; ALL_WORKERS when 100
        bool bEmpty;
    } cases[] = {
        {CMD_STOP, 100, true}, {CMD_JUMP, 0, true}, {CMD_STOP, 1, false}, {CMD_PAUSE, 0, false}, {CMD_RUN, 100, false},
    };
    for (const auto& c : cases) {
        TSeaSnakePosition p("7k/5p1p/5PpP/6P1/8/8/1b6/K7 w - - 0 1", 7);
        p.SwitchOnWith(KeyRecord("b2", "a3", BLACK_BISHOP, "e5"));
        const int16_t worker = SolveStateOf(p.Node()).m_nWorkerId;
        p.problem.m_nCommand.store(c.command);
        p.problem.m_shSelector.store(c.selectorOffset == 100 ? ALL_WORKERS : static_cast<int16_t>(worker + c.selectorOffset));
        TMove moves[MOVE_LIST_SIZE];
        bool bMate = true;
        const uint8_t n = GenerateWhiteMovesWithHeuristics(p.Node(), moves, bMate);
        EXPECT_FALSE(bMate);
        EXPECT_EQ(n == 0, c.bEmpty) << int(c.command) << " " << c.selectorOffset;
        p.problem.m_nCommand.store(CMD_RUN);
    }
}

// The king takes the key figure only where the sea-snake square test lets
// it stand: on the figure's first home square it may not, so the capture is
// no answer of its own and the march follows.
TEST(SeaSnakeGeneration, KingTakesTheKeyFigureOnlyWhereItMayStand)
{
    TSeaSnakePosition p("7k/8/8/3p4/8/8/1PK5/1b6 b - - 0 1", 10);
    p.SwitchOnWith(KeyRecord("b1", "a2", BLACK_BISHOP, "b3"));
    TChessboard* node = PlayLine(p.Node(), {"h8g8"});
    ASSERT_NE(node, nullptr);
    TMove moves[MOVE_LIST_SIZE];
    bool bMate = true;
    const uint8_t n = GenerateWhiteMovesWithHeuristics(*node, moves, bMate);
    EXPECT_FALSE(bMate);
    EXPECT_FALSE(n == 1 && MoveToCoordinates(moves[0]) == "c2b1");
    EXPECT_GT(n, 1);
}

// Without a route entry the king's step choice goes by the parity of its
// walk: when the walk to the goal would arrive out of step the march aims
// at the turn-back square instead, and the node records that target.
TEST(SeaSnakeGeneration, WalkParityChoosesTheTarget)
{
    const struct {
        const char* goal;
        const char* target;
    } cases[] = {{"e5", "c3"}, {"f5", "f5"}};
    for (const auto& c : cases) {
        TSeaSnakePosition p("7k/5p1p/5PpP/6P1/8/8/1b6/K7 w - - 0 1", 7);
        TSeaSnakeRecord record = KeyRecord("b2", "a3", BLACK_BISHOP, c.goal);
        record.m_sqSeaSnakeTo = static_cast<uint8_t>(SquareOf("c3"));
        p.SwitchOnWith(record);
        TMove moves[MOVE_LIST_SIZE];
        bool bMate = true;
        GenerateWhiteMovesWithHeuristics(p.Node(), moves, bMate);
        EXPECT_EQ(SolveStateOf(p.Node()).m_sqPlyTarget[3], SquareOf(c.target)) << c.goal;
    }
}

// Black's spare pawn steps choose the quicker-mate bound: five steps stay
// with the short bound, six reach the longer one.
TEST(SeaSnakeGeneration, SpareBlackPawnSteps)
{
    const struct {
        const char* fen;
        int steps;
    } cases[] = {
        {"7k/8/8/p7/8/8/8/K7 w - - 0 1", 3},
        {"7k/p7/8/8/8/8/8/K7 w - - 0 1", 5},
        {"7k/p7/8/8/7p/8/8/K7 w - - 0 1", 7},
        {"7k/p7/p7/8/8/8/8/K7 w - - 0 1", 8},   // the lower pawn first makes room
        {"7k/8/8/8/8/8/p7/K7 w - - 0 1", 0},
    };
    for (const auto& c : cases) {
        TSearchRoot r(c.fen, 9);
        EXPECT_EQ(CountSpareBlackPawnSteps(r.Root()), c.steps) << c.fen;
    }
}

// The search with the sea snake's generator never claims a mate the oracle
// does not confirm: the mates in five one move short, under the structure
// the analysis finds or one built around the first black officer.
TEST(SeaSnakeGenerationLong, SearchNeverInventsAMate)
{
    int searched = 0;
    for (const auto& [fen, n, keys] : LoadEpd("/work/shared/corpus/mates-5-public.epd")) {
        TSeaSnakePosition p(fen, 2 * n - 3);
        p.SwitchOn(RecordAroundFirstOfficer(p.Node()));
        if (SolveStateOf(p.Node()).m_SeaSnake.m_sqKeyFigure > 63)
            continue;
        ++searched;
        EXPECT_LE(FindMate(p.Node(), 1), SR_NO_MATE) << fen;
    }
    EXPECT_GT(searched, 20);
}

// The small corpus positions searched one move longer than their length,
// so that first moves beyond the corpus keys mate too: every first move the
// search with the generator proves is one the exhaustive oracle finds.
TEST(SeaSnakeGenerationLong, ProvedFirstMovesAgreeWithTheOracle)
{
    int searched = 0, proved = 0;
    for (const auto& e : LoadCorpus()) {
        if (e.m_nMoves != 3)
            continue;
        TSeaSnakePosition p(e.m_fen, 7);
        int men = 0;
        for (int s = 0; s < 64; ++s)
            men += p.Node().m_squares[s] != EMPTY;
        if (men > 9)
            continue;
        p.SwitchOn(RecordAroundFirstOfficer(p.Node()));
        if (SolveStateOf(p.Node()).m_SeaSnake.m_sqKeyFigure > 63)
            continue;
        ++searched;
        TSearchRoot oracle(e.m_fen, 7);
        std::vector<std::string> keys;
        for (const TMove& m : OracleMatingKeys(oracle.Root(), 4))
            keys.push_back(MoveToCoordinates(m));
        for (const std::string& text : ProvedFirstMoves(p.Node())) {
            ++proved;
            EXPECT_NE(std::find(keys.begin(), keys.end(), text), keys.end()) << e.m_fen << " " << text;
        }
    }
    EXPECT_GT(searched, 3);
    EXPECT_GT(proved, searched);
}

// The mates in five at their full length: every White first move that the
// search with the generator (at the node after it, two White levels under
// the sea snake) proves mating is one of the exhaustive solver's keys.
TEST(SeaSnakeGenerationLong, ProvedFirstMovesAreKeys)
{
    int proved = 0;
    for (const auto& [fen, n, keys] : LoadEpd("/work/shared/corpus/mates-5-public.epd")) {
        TSeaSnakePosition p(fen, 2 * n - 1);
        p.SwitchOn(RecordAroundFirstOfficer(p.Node()));
        if (SolveStateOf(p.Node()).m_SeaSnake.m_sqKeyFigure > 63)
            continue;
        for (const std::string& text : ProvedFirstMoves(p.Node())) {
            ++proved;
            EXPECT_NE(std::find(keys.begin(), keys.end(), text), keys.end()) << fen << " " << text;
        }
    }
    EXPECT_GT(proved, 10);
}

// A recapture against twin pawns stands when every Black reply loses within
// three moves; one that leaves Black no reply only when Black is mated,
// never when it is stalemated.
TEST(SeaSnakeGeneration, TwinPawnRecaptureNeedsALosingReplyOrMate)
{
    const struct {
        const char* fen;
        bool bLoses;
    } cases[] = {
        {"7k/8/6K1/8/8/8/8/R7 b - - 0 1", true},  // Kg8, Ra8 mate
        {"7k/8/8/8/8/8/8/K7 b - - 0 1", false},   // bare kings
        {"7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", true}, // mated
        {"7k/5Q2/8/8/8/8/8/K7 b - - 0 1", false}, // stalemated
    };
    for (const auto& c : cases) {
        TSearchRoot position(c.fen, 6);
        EXPECT_EQ(DoesEveryReplyLoseWithinThree(position.Root()), c.bLoses) << c.fen;
    }
}

// The king in check after Black's promotion was taken and the rook went on
// to its goal: a quick mate keeps the march going under the sea snake.  With
// another goal square the pattern is not there: the node leaves the sea
// snake and offers every move.
TEST(SeaSnakeGeneration, GoalMoveAfterATakenPromotionKeepsTheMarch)
{
    for (const auto& [goal, bKept] : {std::pair{"d1", true}, std::pair{"e1", false}}) {
        TSeaSnakePosition p("7k/6pp/4K3/2n5/8/8/p7/7R b - - 0 1", 6);
        TSeaSnakeRecord record = KeyRecord("a2", "b2", BLACK_PAWN, "e5");
        record.m_bPawnsChecked = 1;
        record.m_sqPawnRookSquare = static_cast<uint8_t>(SquareOf(goal));
        record.m_pcPawnRookPiece = WHITE_ROOK;
        p.SwitchOnWith(record);
        TChessboard* node = PlayLine(p.Node(), {"a2a1q", "h1a1", "c5b7", "a1d1", "b7d8"});
        ASSERT_NE(node, nullptr) << goal;
        ASSERT_NE(node->m_whiteKingChecker, NO_CHECK);
        ASSERT_TRUE(node->m_specialHeuristics & SH_SEASNAKE);
        TMove out[MOVE_LIST_SIZE];
        MarchWhiteKing(*node, record, out, TKingMarchInputs{});
        EXPECT_EQ((node->m_specialHeuristics & SH_SEASNAKE) != 0, bKept) << goal;
    }
}

// A node whose grandparent ran without the sea snake asks for a fresh route
// map; the march keeps it only for a structure with a turn-back square.
TEST(SeaSnakeGeneration, FreshRouteMapNeedsATurnBackSquare)
{
    for (const bool bTurnBack : {true, false}) {
        TSeaSnakePosition p("7k/6pp/8/8/3b4/8/8/K7 w - - 0 1", 19);
        TSeaSnakeRecord record = KeyRecord("d4", "f6", BLACK_BISHOP, "e5");
        if (bTurnBack)
            record.m_sqSeaSnakeTo = static_cast<uint8_t>(SquareOf("c3"));
        TChessboard* node = PlayLine(p.Node(), {"a1b1", "h8g8"});
        ASSERT_NE(node, nullptr);
        SolveStateOf(*node).m_SeaSnake = record;
        node->m_specialHeuristics = SH_SEASNAKE;
        node->m_heurParams = ComputeHeurParams(*node);
        ASSERT_FALSE(FindReducedPosition(*node, record, record.m_sqKeyFigure, record.m_sqKeyFigureTarget));
        TMove out[MOVE_LIST_SIZE];
        MarchWhiteKing(*node, record, out, TKingMarchInputs{});
        EXPECT_EQ(FindReducedPosition(*node, record, record.m_sqKeyFigure, record.m_sqKeyFigureTarget) != nullptr, bTurnBack);
    }
}

// The king on its goal with the key figure far away: the kept pawn pushes
// answer alone only where the route entry lets the king stand.  A square
// the king may enter only after taking the pawns that attack it does not,
// and the march goes on with the king's own moves first.
TEST(SeaSnakeGeneration, KeptPushesAnswerOnlyOnASquareTheEntryAdmits)
{
    const struct {
        uint8_t admit;
        bool bPushesOnly;
    } cases[] = {{1, true}, {ADMIT_AFTER_PAWNS, false}, {0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.admit));
        TSeaSnakePosition p("8/1b6/8/8/8/4K3/7P/k7 w - - 0 1", 11);
        const TSeaSnakeRecord record = KeyRecord("b7", "a8", BLACK_BISHOP, "e3");
        p.SwitchOnWith(record);
        TChessboard& node = p.Node();
        uint8_t kingMap[64];
        std::fill(kingMap, kingMap + 64, uint8_t{1});
        kingMap[SquareOf("e3")] = c.admit;
        AddReducedPosition(node, record, kingMap, record.m_sqKeyFigure, record.m_sqKeyFigureTarget, record.m_sqSeaSnakeFrom,
                           TResolvedSquares{});
        ASSERT_TRUE(FindReducedPosition(node, record, record.m_sqKeyFigure, record.m_sqKeyFigureTarget));
        const TMove push = MoveOf("h2h3");
        TKingMarchInputs in;
        in.key = SquareOf("b7");
        in.pawnMoves = &push;
        in.nPawnMoves = 1;
        TMove out[MOVE_LIST_SIZE];
        const TSeaSnakeAnswer a = MarchWhiteKing(node, record, out, in);
        ASSERT_GT(a.count, 0);
        if (c.bPushesOnly) {
            EXPECT_EQ(a.count, 1);
            EXPECT_EQ(MoveToCoordinates(out[0]), "h2h3");
        } else {
            int kingMoves = 0;
            for (uint8_t i = 0; i < a.count; ++i)
                kingMoves += out[i].m_from == SquareOf("e3");
            EXPECT_GT(kingMoves, 0);
        }
    }
}

// A pawn whose moves join the march list and whose push the earlier phases
// kept offers that push twice: the kept lists are appended as they stand.
TEST(SeaSnakeGeneration, KeptPushIsAppendedBesideTheMarchingPawnsMoves)
{
    TSeaSnakePosition p("8/1b6/8/8/8/4K3/7P/k7 w - - 0 1", 11);
    const TSeaSnakeRecord record = KeyRecord("b7", "a8", BLACK_BISHOP, "e5");
    p.SwitchOnWith(record);
    TSeaSnakeMarchLists lists;
    lists.m_sqExtraPawns.m_squares[lists.m_sqExtraPawns.m_nCount++] = static_cast<uint8_t>(SquareOf("h2"));
    const TMove push = MoveOf("h2h3");
    TKingMarchInputs in;
    in.key = SquareOf("b7");
    in.pawnMoves = &push;
    in.nPawnMoves = 1;
    in.pLists = &lists;
    TMove out[MOVE_LIST_SIZE];
    const TSeaSnakeAnswer a = MarchWhiteKing(p.Node(), record, out, in);
    int pushes = 0;
    for (uint8_t i = 0; i < a.count; ++i)
        pushes += MoveToCoordinates(out[i]) == "h2h3";
    EXPECT_EQ(pushes, 2);
}

// A home square on the eighth rank with none beside it: the key figure,
// nowhere to be found, stands on neither, and the pawn below the empty home
// square promotes there, the sea snake off.
TEST(SeaSnakeGeneration, PromotionOnTheOnlyHomeSquare)
{
    TSeaSnakePosition p("7k/P7/8/8/8/8/7r/K5b1 w - - 0 1", 12);
    TSeaSnakeRecord record = KeyRecord("a8", "a8", BLACK_BISHOP, "e5");
    record.m_sqKeyFigureTarget = 255;
    p.SwitchOnWith(record);
    TMove moves[MOVE_LIST_SIZE];
    bool bMate = true;
    const uint8_t n = GenerateWhiteMovesWithHeuristics(p.Node(), moves, bMate);
    EXPECT_FALSE(bMate);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(MoveToCoordinates(moves[0]), "a7a8q");
    EXPECT_EQ(p.Node().m_specialHeuristics & SH_SEASNAKE, 0u);
}
