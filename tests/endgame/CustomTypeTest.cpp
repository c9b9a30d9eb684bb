// Custom position types (fixed men): the type number and string, the index
// over the free men, and a table filled level by level.

#include <gtest/gtest.h>

#include "board/texts/RootPosition.h"
#include "endgame/CustomFilling.h"
#include "endgame/CustomType.h"
#include "endgame/TableStatus.h"
#include "endgame/TableType.h"
#include "board/node/SpecialHeuristics.h"
#include "support/BoardFixtures.h"
#include "support/MateOracle.h"
#include "TableTestSupport.h"
#include "board/movegen/AttackTests.h"
#include "platform/MessageBox.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

using namespace table_tests;

namespace {

std::set<uint8_t> Squares(std::initializer_list<const char*> names)
{
    std::set<uint8_t> out;
    for (const char* n : names)
        out.insert(static_cast<uint8_t>((n[0] - 'a') + 8 * (n[1] - '1')));
    return out;
}

// The FEN (White to move) of a custom index's placement that the filling
// searches: "" for none, or one with the black king in check.
std::string SearchedFen(const TGlobalRegister& reg, uint64_t i)
{
    uint8_t squares[64];
    if (!reg.SquaresOfCustomIndex(i, squares))
        return "";
    char fen[64] = {};
    for (int s = 0; s < 64; ++s)
        fen[s] = squares[s] == WHITE_KING ? 'K' : squares[s] == BLACK_KING ? 'k' : LetterOfPieceCode(squares[s]);
    const std::string text = test_support::PlacementOf(fen) + " w - - 0 1";
    TChessboard node;
    try {
        node = test_support::BoardFromFen(text, 41);
    } catch (...) {
        return "";
    }
    return IsSquareAttackedByWhite(node, node.m_blackKingFile, node.m_blackKingRank) ? "" : text;
}

TEST(CustomTypes, TheTypeStringNumberAndRanges)
{
    const TChessboard b = test_support::BoardFromFen("8/5p1p/6p1/4k3/8/8/3Q1PPP/6K1 w - - 0 1", 41);
    const std::set<uint8_t> fixed = Squares({"g1", "f2", "g2", "h2", "f7", "g6", "h7"});
    EXPECT_EQ(GetCustomPositionTypeString(b, fixed, false), "Qk+Kg1+Pf2g2h2+pf7g6h7");

    // A free black pawn ranges down its file from the top square it can
    // reach; written plain with bFreePawns.
    const TChessboard p = test_support::BoardFromFen("8/5p1p/6p1/4pk2/8/8/3QPPPP/6K1 w - - 0 1", 41);
    const std::set<uint8_t> fixedP = Squares({"g1", "e2", "f2", "g2", "h2", "f7", "g6", "h7"});
    EXPECT_EQ(GetCustomPositionTypeString(p, fixedP, false), "Qkp(e7)+Kg1+Pe2f2g2h2+pf7g6h7");
    EXPECT_EQ(GetCustomPositionTypeString(p, fixedP, true), "Qkp+Kg1+Pe2f2g2h2+pf7g6h7");
    std::set<uint8_t> claimed;
    EXPECT_EQ(GetBlackPawnRangeRank(36, p, fixedP, claimed), 6); // e5 up to e7
    EXPECT_TRUE(claimed.count(52));

    // The index runs over the free men: a ranged pawn takes 1 + the free
    // squares below its top square.
    TGlobalRegister reg(1, p, fixedP, false);
    EXPECT_EQ(reg.GetElementCount(), 56u * 56 * 5);
    EXPECT_EQ(reg.GetPieceCount(), 11);
    uint64_t index = 0;
    ASSERT_TRUE(reg.TryCustomIndexOfSquares(p.m_squares, index));
    uint8_t back[64];
    ASSERT_TRUE(reg.SquaresOfCustomIndex(index, back));
    EXPECT_TRUE(std::equal(back, back + 64, p.m_squares));
    EXPECT_EQ(index % 5, 2u); // e5 is two ranks below e7
    for (uint64_t i = 0; i < reg.GetElementCount(); i += 97) {
        if (!reg.SquaresOfCustomIndex(i, back))
            continue;
        uint64_t again = 0;
        ASSERT_TRUE(reg.TryCustomIndexOfSquares(back, again));
        ASSERT_EQ(again, i);
    }

    // Numbers are odd; more than seven free men give none.
    TCustomTypeLists lists;
    lists.m_fixed = fixedP;
    const uint64_t number = GetCustomPositionTypeNumber(p, lists);
    EXPECT_EQ(number & 1, 1u);
    lists.m_fixed.clear();
    EXPECT_EQ(GetCustomPositionTypeNumber(p, lists), 0u);
}

// Up to five men besides the kings the type is the simple one; with more,
// a board below the root of its search has no type.
TEST(CustomTypes, OnlyAtTheRoot)
{
    TCustomTypeLists lists;
    TChessboard small = test_support::BoardFromFen("8/8/8/3k4/8/8/1r6/Q3K3 w - - 0 1", 41);
    EXPECT_EQ(GetPositionTypeNumber(small, lists), 46u);
    TChessboard big = test_support::BoardFromFen("8/5p1p/6p1/4pk2/8/8/3QPPPP/6K1 w - - 0 1", 41);
    big.m_shPliesAtRoot = 43;
    EXPECT_EQ(GetPositionTypeNumber(big, lists), 0u);
    EXPECT_TRUE(lists.m_fixed.empty());
}

// With a single-queen-mate pattern set, the board of more than five men is
// of its custom type, asked from the menu as from a search.
TEST(CustomTypes, ASingleQueenMatePatternGivesTheCustomTypeToTheMenu)
{
    TRootPosition p("rn5k/8/8/8/8/8/5PPP/3Q2K1 w - - 0 1", 41);
    ASSERT_NE(p.Root().m_pContext, nullptr);
    TCustomTypeLists lists;
    EXPECT_EQ(GetPositionTypeNumberForMenu(p.Root(), lists), 0u);
    p.Root().m_pContext->Fields().m_bSingleQueenMatePawnMode = 0;
    const uint64_t search = GetPositionTypeNumber(p.Root(), lists);
    ASSERT_NE(search, 0u);
    EXPECT_EQ(GetPositionTypeNumberForMenu(p.Root(), lists), search);
    EXPECT_FALSE(lists.m_fixed.empty());
}

// A files walk resumed from a board of fixed men starts at its custom type
// (pawn ranges kept); from any other board at its simple type.
TEST(CustomTypes, TheFilesWalkStartsAtTheBoardsOwnType)
{
    const TChessboard small = test_support::BoardFromFen("8/8/8/3k4/8/8/1r6/Q3K3 w - - 0 1", 41);
    EXPECT_EQ(GetPositionTypeString(small), GetSimplePositionTypeString(small));
    // Ka1 under the a2 pawn, the officers boxed in by each other and the pawns.
    const TChessboard big = test_support::BoardFromFen("7k/8/8/3Q4/8/8/p1p1p1p1/Kbrbrbrb w - - 0 1", 41);
    TCustomTypeLists lists;
    ASSERT_NE(GetPositionTypeNumber(big, lists), 0u);
    ASSERT_FALSE(lists.m_fixed.empty());
    EXPECT_EQ(GetPositionTypeString(big), GetCustomPositionTypeString(big, lists.m_fixed, false));
    EXPECT_NE(GetPositionTypeString(big), GetSimplePositionTypeString(big));
}

// A small custom type filled level by level: its mates in one are the
// exhaustive search's, every entry is settled, and the files are written.
TEST(CustomTypes, FillingLevelByLevel)
{
    TDataFolder folder("custom");
    const TChessboard start = test_support::BoardFromFen("8/7R/8/8/8/pp6/PP6/K3Q2k w - - 0 1", 41);
    const std::set<uint8_t> fixed = Squares({"a1", "a2", "b2", "h7", "a3", "b3"});
    TGlobalRegister reg(1, start, fixed, true);
    EXPECT_EQ(reg.GetTypeString(), "Qk+Ka1+Rh7+Pa2b2+pa3b3");
    ASSERT_EQ(reg.GetElementCount(), 58u * 58);
    TFillRun run;
    std::vector<uint64_t> perLevel;
    run.m_levelDone = [&](uint16_t, uint64_t mates) { perLevel.push_back(mates); };
    std::string error;
    ASSERT_EQ(FillDataLevelByLevel(reg, start, run, error), 1) << error;
    ASSERT_FALSE(perLevel.empty());
    EXPECT_GT(perLevel[0], 0u);
    const std::string A = reg.GetFileName(TTableFileKind::Plain, false, false);
    EXPECT_EQ(A, (folder.Dir() / "CustomPrecalc" / "Qk_+Ka1+Rh7+Pa2b2+p_a3b3.precalc").string());
    EXPECT_TRUE(std::filesystem::exists(A + ".BAK"));
    EXPECT_TRUE(std::filesystem::exists(reg.GetFileName(TTableFileKind::Lz4, false, false)));
    // The finished table and its copy carry the records the loads ask for.
    EXPECT_EQ(CheckTableFile(reg, A), TTableCheck::Ok);
    EXPECT_EQ(CheckTableFile(reg, reg.GetFileName(TTableFileKind::Lz4, false, false)), TTableCheck::Ok);
    const std::vector<uint8_t> table = FileBytes(A);
    ASSERT_EQ(table.size(), reg.GetElementCount());
    int ones = 0;
    for (uint64_t i = 0; i < table.size(); ++i) {
        ASSERT_NE(table[i], 0xFF) << i;
        const std::string fen = SearchedFen(reg, i);
        if (fen.empty())
            continue;
        TRootPosition root(fen, 41);
        ones += table[i] == 1;
        ASSERT_EQ(table[i] == 1, test_support::OracleMatesWithin(root.Root(), 1)) << fen;
    }
    EXPECT_GT(ones, 0);
    // A second run asks whether to go on: Yes starts after the longest mate
    // the file holds, and nothing is left to do.
    perLevel.clear();
    TGlobalRegister again(1, start, fixed, true);
    EXPECT_EQ(FillDataLevelByLevel(again, start, run, error), 1) << error;
    EXPECT_TRUE(FileBytes(A) == table);
}

// The filling tells each level's plies (2n - 1) once, before the level's
// first search, and says where its sweep stands by the squares of the first
// two free men: at the first search, the queen's square plus the black
// king's over the 62 squares two free men leave, over 62 again.
TEST(CustomTypes, TheFillingTellsItsLevelsPliesAndWhereItsSweepStands)
{
    TDataFolder folder("custom-ticks");
    const TChessboard start = test_support::BoardFromFen("8/7R/8/8/8/pp6/PP6/K3Q2k w - - 0 1", 41);
    const std::set<uint8_t> fixed = Squares({"a1", "a2", "b2", "h7", "a3", "b3"});
    TGlobalRegister reg(1, start, fixed, true);
    ASSERT_EQ(reg.GetTypeString().substr(0, 3), "Qk+");
    TFillRun run;
    std::vector<uint16_t> levels, plies;
    std::vector<TPrecalcProgress> ticks;
    run.m_levelDone = [&](uint16_t level, uint64_t) { levels.push_back(level); };
    run.m_levelPlies = [&](uint16_t p) { plies.push_back(p); };
    run.m_tick = [&](const TPrecalcProgress& p) { ticks.push_back(p); };
    std::string error;
    ASSERT_EQ(FillDataLevelByLevel(reg, start, run, error), 1) << error;
    std::vector<uint16_t> expected;
    for (uint16_t level : levels)
        if (level != 255)
            expected.push_back(static_cast<uint16_t>(2 * level - 1));
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(plies, expected);

    // The first placement searched: the first index whose men stand apart
    // with the black king out of check.
    int queen = -1, king = -1;
    for (uint64_t i = 0; i < reg.GetElementCount() && queen < 0; ++i) {
        if (SearchedFen(reg, i).empty())
            continue;
        uint8_t squares[64];
        reg.SquaresOfCustomIndex(i, squares);
        for (int s = 0; s < 64; ++s) {
            if (squares[s] == WHITE_QUEEN)
                queen = s;
            if (squares[s] == BLACK_KING)
                king = s;
        }
    }
    ASSERT_GE(queen, 0);
    ASSERT_FALSE(ticks.empty());
    EXPECT_EQ(ticks[0].m_nMate, 1);
    EXPECT_DOUBLE_EQ(ticks[0].m_dPercent, 100.0 * (queen + king / 62.0) / 62.0) << queen << " " << king;
}

// A paused filling waits for the command of another thread (the window's,
// whose own loop keeps running meanwhile): a stop ends it with nothing
// saved, a return to running lets it finish.
TEST(CustomTypes, APausedFillingWaitsForTheCommandOfAnotherThread)
{
    TDataFolder folder("custom-pause");
    const TChessboard start = test_support::BoardFromFen("8/7R/8/8/8/pp6/PP6/K3Q2k w - - 0 1", 41);
    const std::set<uint8_t> fixed = Squares({"a1", "a2", "b2", "h7", "a3", "b3"});
    for (const uint8_t end : {uint8_t{3}, uint8_t{0}}) {
        TGlobalRegister reg(1, start, fixed, true);
        const std::string A = reg.GetFileName(TTableFileKind::Plain, false, false);
        std::atomic<uint8_t> command{1};
        std::atomic<bool> bReturned{false};
        TFillRun run;
        run.m_pCommand = &command;
        std::string error;
        int8_t result = 2;
        std::thread filling([&] {
            result = FillDataLevelByLevel(reg, start, run, error);
            bReturned.store(true);
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_FALSE(bReturned.load()) << "a paused filling waits";
        EXPECT_FALSE(std::filesystem::exists(A));
        command.store(end);
        filling.join();
        EXPECT_EQ(result, end == 0 ? 1 : -1) << error;
        EXPECT_EQ(std::filesystem::exists(A), end == 0);
    }
}

// A board of the window's custom-type command: the white king boxed in on
// a1 under a black pawn, the black officers by each other and their pawns;
// only the queen and the black king move.
constexpr const char* BOXED = "7k/8/8/3Q4/8/8/p1p1p1p1/Kbrbrbrb w - - 0 1";

// The FEN of a table entry's placement, White to move; "" for a placement
// that is no position (the black king in check, or one the board refuses).
std::string FenOfEntry(const TGlobalRegister& reg, uint64_t i)
{
    uint8_t squares[64];
    if (!reg.SquaresOfCustomIndex(i, squares))
        return "";
    char fen[65] = {};
    for (int s = 0; s < 64; ++s)
        fen[s] = squares[s] == WHITE_KING ? 'K' : squares[s] == BLACK_KING ? 'k' : LetterOfPieceCode(squares[s]);
    const std::string text = test_support::PlacementOf(fen) + " w - - 0 1";
    try {
        const TChessboard node = test_support::BoardFromFen(text, 41);
        return IsSquareAttackedByWhite(node, node.m_blackKingFile, node.m_blackKingRank) ? "" : text;
    } catch (...) {
        return "";
    }
}

// Where Black may pass (a board of one-colour play) a table of fixed men is
// the table of that game: its mates hold against the pass, as the exhaustive
// search with the pass finds them, and its files are of that game alone.
// The queen and the black king are free; the white king, its pawn and the
// black pawn before it are fixed (none of them can move in the real game,
// except the king, whose moves can only add mates).
TEST(CustomTypes, WhereBlackMayPassTheTableIsOfThatGameAlone)
{
    TDataFolder folder("custom-pass");
    constexpr const char* FEN = "7k/8/8/p7/P7/1K6/8/7Q w - - 0 1";
    const std::set<uint8_t> fixed = Squares({"b3", "a4", "a5"});
    const TChessboard plainStart = test_support::BoardFromFen(FEN, 41);
    TChessboard start = plainStart;
    start.m_moveFlags |= 3;
    TGlobalRegister reg(1, start, fixed, true);
    TGlobalRegister plain(1, plainStart, fixed, true);
    ASSERT_TRUE(reg.m_bBlackPasses);
    ASSERT_FALSE(plain.m_bBlackPasses);
    ASSERT_EQ(reg.GetTypeString(), plain.GetTypeString());
    const std::string A = reg.GetFileName(TTableFileKind::Plain, false, false);
    const std::string plainA = plain.GetFileName(TTableFileKind::Plain, false, false);
    EXPECT_EQ(A, (folder.Dir() / "CustomPrecalc" / "BlackPasses" / "Qk_+Kb3+Pa4+p_a5.precalc").string());
    EXPECT_EQ(plainA, (folder.Dir() / "CustomPrecalc" / "Qk_+Kb3+Pa4+p_a5.precalc").string());

    std::string error;
    ASSERT_EQ(FillDataLevelByLevel(reg, start, TFillRun{}, error), 1) << error;
    EXPECT_FALSE(std::filesystem::exists(plainA)) << "no table of the game without passes is written";
    const std::vector<uint8_t> table = FileBytes(A);
    ASSERT_EQ(table.size(), reg.GetElementCount());
    // The game without passes finds its own file missing and fills it from
    // the first level; the table with passes stays as it was.
    TFillRun run;
    std::vector<uint16_t> levels;
    run.m_levelDone = [&](uint16_t level, uint64_t) { levels.push_back(level); };
    ASSERT_EQ(FillDataLevelByLevel(plain, plainStart, run, error), 1) << error;
    ASSERT_FALSE(levels.empty());
    EXPECT_EQ(levels[0], 1);
    EXPECT_TRUE(FileBytes(A) == table);
    const std::vector<uint8_t> plainTable = FileBytes(plainA);

    // Each record names its game: neither file passes for the other's.
    EXPECT_EQ(CheckTableFile(reg, A), TTableCheck::Ok);
    EXPECT_EQ(CheckTableFile(plain, plainA), TTableCheck::Ok);
    EXPECT_EQ(CheckTableFile(plain, A), TTableCheck::OtherType);
    EXPECT_EQ(CheckTableFile(reg, plainA), TTableCheck::OtherType);

    // The mates against the exhaustive search where Black may pass: a mate
    // in one exactly, longer mates in that many moves at most (the search
    // lets the fixed king move too).  Some mates of the game without passes
    // rest on Black having to move: the pass refutes them.
    int mates = 0, refutedByPass = 0;
    for (uint64_t i = 0; i < table.size(); ++i) {
        const std::string fen = FenOfEntry(reg, i);
        if (fen.empty())
            continue;
        TRootPosition root(fen, 41);
        root.Root().m_moveFlags |= 3;
        const auto oracle = [&](int n) { return test_support::OracleMatesWithin(root.Root(), n, test_support::TCutPolicy::PlainMakers); };
        ASSERT_NE(table[i], 0xFF) << fen;
        if (table[i] == 1 || oracle(1)) {
            ASSERT_EQ(table[i], 1) << fen;
            ASSERT_TRUE(oracle(1)) << fen;
        } else if (table[i] != 0 && table[i] <= 3) {
            ASSERT_TRUE(oracle(table[i])) << fen << " #" << int(table[i]);
        }
        mates += table[i] != 0;
        if (plainTable[i] == 2 && table[i] != 2 && !oracle(2))
            ++refutedByPass;
    }
    EXPECT_GT(mates, 100);
    EXPECT_GT(refutedByPass, 0);

    // A node of one-colour play takes no custom table: the plain one is
    // not of its game.
    TChessboard boxed = test_support::BoardFromFen(BOXED, 41);
    ASSERT_EQ(FillCustomTypeOf(boxed), "");
    EXPECT_TRUE(TGlobalRegister::GetForPositionTypeFromMenu(boxed));
    boxed.m_moveFlags |= 1;
    EXPECT_FALSE(TGlobalRegister::GetForPositionTypeFromMenu(boxed));
}

struct TBox {
    std::string text, caption;
    unsigned flags;
};

// The window's command on a board of fixed men: its boxes are recorded and
// answered by answer (IDYES for any it is not given).
class TWindowFill {
public:
    explicit TWindowFill(std::function<int(const TBox&)> answer = {}) : m_answer(std::move(answer))
    {
        platform::SetMessageBoxHandler([this](const std::string& text, const std::string& caption, unsigned flags) {
            m_boxes.push_back({text, caption, flags});
            const int a = m_answer ? m_answer(m_boxes.back()) : 0;
            return a ? a : static_cast<int>(platform::IDYES);
        });
    }
    ~TWindowFill() { platform::SetMessageBoxHandler({}); }

    int8_t Run(const TChessboard& board)
    {
        TPrecalculateRun run;
        run.m_answers.m_bAsk = true;
        run.m_progress = [this](const std::string& line) { m_lines.push_back(line); };
        return PrecalculateCustomType(board, run, m_error);
    }
    // The boxes that hold part in their text; those that ask nothing.
    std::vector<TBox> Holding(const std::string& part) const
    {
        std::vector<TBox> out;
        for (const TBox& box : m_boxes)
            if (box.text.find(part) != std::string::npos)
                out.push_back(box);
        return out;
    }
    std::vector<TBox> Told() const
    {
        std::vector<TBox> out;
        for (const TBox& box : m_boxes)
            if (box.caption != "Question")
                out.push_back(box);
        return out;
    }

    std::function<int(const TBox&)> m_answer;
    std::vector<TBox> m_boxes;
    std::vector<std::string> m_lines; // one a saved level: "<type>: #<level>: <mates> position(s)"
    std::string m_error;
};

// The register the command fills for the board.
TGlobalRegister CustomRegisterOf(const TChessboard& board)
{
    TCustomTypeLists lists;
    const uint64_t number = GetPositionTypeNumberForMenu(board, lists);
    EXPECT_EQ(number & 1, 1u);
    return TGlobalRegister(number, board, lists.m_fixed, true);
}

// A file of the type found by the window's command: the user is asked
// whether to go on after its longest mate (Yes), to fill that level again
// (No) or to stop (Cancel, the file left as it is).  Every entry is known
// here, so the level asked for is the only one and saves at once.
TEST(CustomTypes, TheWindowAsksWhereAFoundFileGoesOn)
{
    TDataFolder folder("custom-resume");
    const TChessboard board = test_support::BoardFromFen(BOXED, 41);
    const TGlobalRegister reg = CustomRegisterOf(board);
    const std::string A = reg.GetFileName(TTableFileKind::Plain, false, false);
    std::vector<uint8_t> held(reg.GetElementCount(), 0);
    held[7] = 5;
    const std::string question = "The file already exists and contains up to #5.\nTo continue filling in the data from the "
                                 "next level, select 'Yes' or to fill in the contents from the current #n select 'No'.";
    const struct {
        int answer;
        int8_t result;
        const char* level; // of the one saved level
    } cases[] = {
        {platform::IDYES, 1, ": #6: 0 position(s)"},
        {platform::IDNO, 1, ": #5: 0 position(s)"},
        {platform::IDCANCEL, -1, nullptr},
    };
    for (const auto& c : cases) {
        std::filesystem::create_directories(std::filesystem::path(A).parent_path());
        WriteBytes(A, held);
        TWindowFill fill([&](const TBox& box) { return box.text.find("contains up to") != std::string::npos ? c.answer : 0; });
        EXPECT_EQ(fill.Run(board), c.result) << c.answer << " " << fill.m_error;
        const std::vector<TBox> asked = fill.Holding("contains up to");
        ASSERT_EQ(asked.size(), 1u) << c.answer;
        EXPECT_EQ(asked[0].text, question);
        EXPECT_EQ(asked[0].caption, "Question");
        EXPECT_EQ(asked[0].flags & 0xF, static_cast<unsigned>(platform::MB_YESNOCANCEL));
        if (c.level) {
            ASSERT_EQ(fill.m_lines.size(), 1u) << c.answer;
            EXPECT_NE(fill.m_lines[0].find(c.level), std::string::npos) << fill.m_lines[0];
        } else {
            EXPECT_TRUE(fill.m_lines.empty());
        }
        EXPECT_TRUE(FileBytes(A) == held) << c.answer; // what the file held is kept
    }
}

// A found file that settles no mate yet (the longest it holds is 0): "fill
// the current #n" starts at the first level, not at a level 0 after which
// the closing level would call every unsettled position no mate.
TEST(CustomTypes, RefillingAFileThatHoldsNoMateStartsAtTheFirstLevel)
{
    TDataFolder folder("custom-resume-none");
    const TChessboard board = test_support::BoardFromFen(BOXED, 41);
    const TGlobalRegister reg = CustomRegisterOf(board);
    const std::string A = reg.GetFileName(TTableFileKind::Plain, false, false);
    std::vector<uint8_t> held(reg.GetElementCount(), 0xFF);
    held[7] = 0;
    std::filesystem::create_directories(std::filesystem::path(A).parent_path());
    WriteBytes(A, held);
    TWindowFill fill([](const TBox& box) { return box.text.find("contains up to #0.") != std::string::npos ? platform::IDNO : 0; });
    EXPECT_EQ(fill.Run(board), 1) << fill.m_error;
    ASSERT_EQ(fill.Holding("contains up to #0.").size(), 1u);
    ASSERT_FALSE(fill.m_lines.empty());
    EXPECT_NE(fill.m_lines[0].find(": #1: "), std::string::npos) << fill.m_lines[0];
}

// Each saved level lets the manager forget the type: a request after it
// reads the file just saved instead of a refusal remembered from before.
// Only the finished table (with its check record) is taken.
TEST(CustomTypes, EachSavedLevelDropsTheTypeFromTheManager)
{
    TDataFolder folder("custom-drop");
    const TChessboard board = test_support::BoardFromFen(BOXED, 41);
    TGlobalRegister reg = CustomRegisterOf(board);
    TGlobalRegisterManager& manager = TGlobalRegisterManager::Instance();
    EXPECT_FALSE(TGlobalRegister::GetForPositionTypeFromMenu(board)) << "no table yet";
    ASSERT_TRUE(manager.IsKnown(reg.GetTypeNumber()));
    TFillRun run;
    std::vector<bool> loaded;
    run.m_levelDone = [&](uint16_t level, uint64_t) {
        EXPECT_FALSE(manager.IsKnown(reg.GetTypeNumber())) << level;
        loaded.push_back(static_cast<bool>(TGlobalRegister::GetForPositionTypeFromMenu(board)));
    };
    std::string error;
    ASSERT_EQ(FillDataLevelByLevel(reg, board, run, error), 1) << error;
    ASSERT_GE(loaded.size(), 2u);
    EXPECT_EQ(std::count(loaded.begin(), loaded.end(), true), 1);
    EXPECT_TRUE(loaded.back()) << "the finished table";
}

// The level's data file cannot be written: the window says so under the
// generation's caption, and the run fails.  The LZ4 copy cannot be written:
// the table is finished all the same and loads without it; the run says
// nothing and succeeds.
TEST(CustomTypes, AFileThatCannotBeWrittenFailsTheFillingOnlyWhenItIsTheTable)
{
    TDataFolder folder("custom-save");
    const TChessboard board = test_support::BoardFromFen(BOXED, 41);
    const TGlobalRegister reg = CustomRegisterOf(board);
    const std::string A = reg.GetFileName(TTableFileKind::Plain, false, false);
    const std::string lz4 = reg.GetFileName(TTableFileKind::Lz4, false, false);
    const std::vector<uint8_t> known(reg.GetElementCount(), 0);
    namespace fs = std::filesystem;
    {
        // A directory in the table's place: the data file cannot be put there.
        fs::create_directories(fs::path(A) / "held");
        TWindowFill fill;
        EXPECT_EQ(fill.Run(board), 0);
        const std::vector<TBox> told = fill.Told();
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0].text, "Error opening file " + A);
        EXPECT_EQ(told[0].caption, "An error occurred during data generation");
        EXPECT_TRUE(fill.m_error.empty()) << "told once, in the box: " << fill.m_error;
        fs::remove_all(A);
    }
    {
        // Every entry known, the copy's place taken by a directory.
        WriteBytes(A, known);
        fs::create_directories(fs::path(lz4) / "held");
        TWindowFill fill;
        EXPECT_EQ(fill.Run(board), 1) << fill.m_error;
        EXPECT_TRUE(fill.Told().empty()) << fill.Told()[0].text;
        EXPECT_EQ(CheckTableFile(reg, A), TTableCheck::Ok);
        EXPECT_TRUE(TGlobalRegister::GetForPositionTypeFromMenu(board)) << "the table loads without its copy";
    }
}

// A data file of the type shorter than its table cannot be the table: the
// run fails before asking anything.  The window says so only by its status
// line; a headless run names the file.
TEST(CustomTypes, ADataFileCutShortFailsWithoutABox)
{
    TDataFolder folder("custom-short");
    const TChessboard board = test_support::BoardFromFen(BOXED, 41);
    const TGlobalRegister reg = CustomRegisterOf(board);
    const std::string A = reg.GetFileName(TTableFileKind::Plain, false, false);
    std::filesystem::create_directories(std::filesystem::path(A).parent_path());
    WriteBytes(A, std::vector<uint8_t>(reg.GetElementCount() - 1, 0));
    {
        TWindowFill fill;
        EXPECT_EQ(fill.Run(board), 0);
        EXPECT_TRUE(fill.Told().empty()) << fill.Told()[0].text;
        EXPECT_TRUE(fill.m_error.empty()) << "the window would show it: " << fill.m_error;
    }
    TGlobalRegister again = CustomRegisterOf(board);
    std::string error;
    EXPECT_EQ(FillDataLevelByLevel(again, board, TFillRun{}, error), 0);
    EXPECT_NE(error.find(A), std::string::npos) << error;
}

// A free black pawn written without its range may stand anywhere: the
// types its capture leads to are not known, so the filling is refused with
// its reason instead of ending on a longest mate that leaves them out.
TEST(CustomTypes, AFreeBlackPawnWithoutItsRangeIsRefused)
{
    TDataFolder folder("custom-free");
    const TChessboard start = test_support::BoardFromFen("8/7R/8/8/8/pp6/PP6/K3Q2k w - - 0 1", 41);
    const std::set<uint8_t> fixed = Squares({"a1", "a2", "b2", "h7", "a3"});
    TGlobalRegister reg(1, start, fixed, true);
    ASSERT_EQ(reg.GetTypeString().find("p("), std::string::npos) << reg.GetTypeString();
    std::string error;
    EXPECT_EQ(FillDataLevelByLevel(reg, start, TFillRun{}, error), 0);
    EXPECT_NE(error.find("Not implemented yet!!!"), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(reg.GetFileName(TTableFileKind::Plain, false, false)));
}

// A custom table holds the single queen's mates, every other man standing
// where it is (its fixed men never move): here it reads a mate in 5 for a
// position that the rook helps to mate in 3.  A search node takes no answer
// from it, whether or not a single-queen mate is played (it would take "no
// mate within 5 plies" for a mate in 3); only a problem solved to make
// tables asks for it.  A board whose fixed men stand elsewhere shares the
// type's number but not its table.
TEST(CustomTypes, ASearchNodeTakesNoAnswerFromTheQueensTable)
{
    TDataFolder folder("customqueen");
    TRootPosition pattern("b3k3/1p6/1P6/8/8/3Q4/5p1p/5RbK w - - 0 1", 13);
    ASSERT_EQ(FillCustomTypeOf(pattern.Root()), "");
    TCustomTypeLists lists = CollectCustomTypeLists(pattern.Root());
    const uint64_t number = GetCustomPositionTypeNumber(pattern.Root(), lists);

    TRootPosition position("b3k3/1p6/1P6/8/8/8/5p1p/2Q2RbK w - - 0 1", 5);
    TChessboard& node = position.Root();
    ASSERT_TRUE(test_support::OracleMatesWithin(node, 3));
    node.m_shPliesAtRoot = 13; // below the root of a solve
    position.Stack().Fields().m_bSingleQueenMatePawnMode = 0;
    TCustomTypeLists nodeLists;
    ASSERT_EQ(GetPositionTypeNumber(node, nodeLists), number);
    node.m_specialHeuristics |= SH_SINGLEQUEENMATE;
    {
        TGlobalRegisterUse use = TGlobalRegister::GetForPositionType(node, true);
        ASSERT_TRUE(use) << "a problem solved to make tables";
        EXPECT_EQ(use->IsMateByIndex(node), 9) << "the queen alone mates in 5";
    }
    // The table is loaded now; search nodes still leave it out, and the
    // window's table commands show it as it stands.
    for (const uint32_t mask : {0u, static_cast<uint32_t>(SH_SINGLEQUEENMATE)}) {
        node.m_specialHeuristics = mask;
        EXPECT_FALSE(TGlobalRegister::GetForPositionTypeAtNode(node)) << mask;
        EXPECT_FALSE(TGlobalRegister::GetForPositionType(node)) << mask;
        EXPECT_EQ(PositionInfoText(node).substr(0, 3), "#5 ") << mask;
    }

    // The bishop on a7 in place of a8: the same number, another table.
    TRootPosition moved("4k3/bp6/1P6/8/8/8/5p1p/2Q2RbK w - - 0 1", 5);
    moved.Root().m_shPliesAtRoot = 13;
    moved.Root().m_specialHeuristics |= SH_SINGLEQUEENMATE;
    moved.Stack().Fields().m_bSingleQueenMatePawnMode = 0;
    TCustomTypeLists movedLists;
    EXPECT_EQ(GetPositionTypeNumber(moved.Root(), movedLists), number);
    EXPECT_FALSE(TGlobalRegister::GetForPositionType(moved.Root(), true));
}

} // namespace

// Black's d7-d5 answered by exd6 e.p., which opens the e-file on the black
// king: with White's last move already spent on the capture (n = 2) the line
// wins only when the capture mates.  A fixed black bishop that can step in
// between leaves no mate, however few replies the free black men have.
TEST(CustomTypes, AnEnPassantCaptureAsWhitesLastMoveMustMate)
{
    TGlobalRegister reg(1);
    reg.m_FixedSquares = Squares({"d8"});
    const std::set<uint8_t> blocked;
    const int d5 = *Squares({"d5"}).begin();
    struct Case {
        const char* fen;
        int n;
        bool bWins;
        const char* why;
    } cases[] = {
        {"3rkr2/5p2/8/2NpP3/8/8/8/K3R3 w - d6 0 1", 2, true, "the discovered check mates"},
        {"3bkr2/5p2/8/2NpP3/8/8/8/K3R3 w - d6 0 1", 2, false, "Bd8-e7 parries the check"},
        {"3bkr2/5p2/8/2NpP3/8/8/8/K4R2 w - d6 0 1", 2, false, "no check: nothing is looked up after the last move"},
    };
    for (const Case& c : cases) {
        const TChessboard board = test_support::BoardFromFen(c.fen, 41);
        EXPECT_EQ(EnPassantAnswerWins(reg, blocked, board.m_squares, d5, c.n), c.bWins) << c.why;
    }
}
