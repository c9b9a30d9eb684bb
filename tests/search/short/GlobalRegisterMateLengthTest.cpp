// Mate lengths read from the precalculated tables one White move and one
// Black reply ahead, against the exhaustive oracle: the tables stand in as
// oracle answers up to a horizon (blind to en passant, as real tables are),
// so that the lengths the function composes must be the root's own.

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "board/texts/Fen.h"
#include "endgame/GlobalRegisterManager.h"
#include "endgame/TableGenerator.h"
#include "endgame/TableType.h"
#include "platform/Clipboard.h"
#include "platform/MessageBox.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchRoot.h"
#include "search/short/GlobalRegisterMateLength.h"
#include "support/BoardFixtures.h"
#include "support/MateOracle.h"

using namespace test_support;

namespace {

// A table of any type answering the oracle's shortest mate within the
// horizon (in plies; 0 beyond it), with the position's en passant right
// dropped.  The tables of one horizon share a node stack.
class TOracleTable : public TGlobalRegister {
public:
    TOracleTable(int horizon, TSearchContext& stack) : m_horizon(horizon), m_stack(stack) {}
    uint16_t IsMateByIndex(const TChessboard& node) const override
    {
        TChessboard& copy = m_stack.Slot(2 * m_horizon);
        copy = node;
        copy.m_pContext = &m_stack;
        copy.m_lastMove = {};
        copy.m_shPliesLeft = static_cast<uint16_t>(2 * m_horizon - 1);
        for (int n = 1; n <= m_horizon; ++n)
            if (OracleMatesWithin(copy, n))
                return static_cast<uint16_t>(2 * n - 1);
        return 0;
    }

private:
    int m_horizon;
    TSearchContext& m_stack;
};

// Oracle tables entered for every type of one to three men for the life of
// the object.
class TOracleTables {
public:
    explicit TOracleTables(int horizon) : m_pStack(TSearchContext::Allocate(nullptr))
    {
        const std::string letters = "QRBNPqrbnp";
        std::vector<std::string> types;
        for (size_t a = 0; a < letters.size(); ++a) {
            types.push_back(letters.substr(a, 1));
            for (size_t b = a; b < letters.size(); ++b) {
                types.push_back({letters[a], letters[b]});
                for (size_t c = b; c < letters.size(); ++c)
                    types.push_back({letters[a], letters[b], letters[c]});
            }
        }
        for (const std::string& t : types)
            Add(t, horizon);
    }
    void Add(const std::string& type, int horizon)
    {
        TGlobalRegisterManager::Instance().AddLoaded(TypeNumberOfLetters(type), std::make_unique<TOracleTable>(horizon, *m_pStack));
    }
    ~TOracleTables() { TGlobalRegisterManager::Instance().ReleaseAll(false); }

private:
    std::unique_ptr<TSearchContext> m_pStack;
};

// The root's shortest mate within n moves by the oracle, in plies; 0 none.
uint16_t OracleLength(TChessboard& root, int n)
{
    for (int k = 1; k <= n; ++k)
        if (OracleMatesWithin(root, k))
            return static_cast<uint16_t>(2 * k - 1);
    return 0;
}

// A random legal position, White to move, with the men of the letters
// (pawns off the first and last ranks, Black not in check).
std::string RandomPosition(std::mt19937& random, const std::string& men, const std::string& fixed = "")
{
    for (;;) {
        char board[64] = {};
        bool ok = true;
        // Fixed men as letter, file, rank: "Pe5pd7".
        for (size_t i = 0; i + 3 <= fixed.size(); i += 3)
            board[(fixed[i + 1] - 'a') + 8 * (fixed[i + 2] - '1')] = fixed[i];
        for (char c : "Kk" + men) {
            int square, tries = 0;
            do
                square = std::uniform_int_distribution<int>(0, 63)(random);
            while ((board[square] || ((c == 'P' || c == 'p') && (square < 8 || square >= 56))) && ++tries < 100);
            ok = ok && tries < 100;
            board[square] = c;
        }
        const std::string fen = PlacementOf(board) + " w - - 0 1";
        if (!ok)
            continue;
        try {
            TSearchRoot probe(fen, 5);
            if (probe.Root().m_blackKingChecker == NO_CHECK)
                return fen;
        } catch (...) {
        }
    }
}

} // namespace

TEST(GlobalRegisterMateLength, AgreesWithTheOracleOnRandomEndings)
{
    const struct {
        const char* m_men;
        const char* m_fixed; // men on given squares
        int m_horizon;
        int m_positions;
    } sets[] = {
        {"Q", "", 2, 60},
        {"R", "", 2, 60},
        {"Qp", "", 1, 150},
        {"QPp", "", 1, 300},
        {"Q", "Pe5pd7", 1, 300}, // a white pawn beside a black pawn's double step
    };
    std::mt19937 random(44);
    for (const auto& set : sets) {
        const TOracleTables tables(set.m_horizon);
        int mates = 0;
        for (int i = 0; i < set.m_positions; ++i) {
            const std::string fen = RandomPosition(random, set.m_men, set.m_fixed);
            TSearchRoot position(fen, 2 * set.m_horizon + 3);
            TChessboard& root = position.Root();
            const TChessboard before = root;
            TGlobalRegisterUse own = TGlobalRegister::GetForPositionTypeForVerification(root);
            ASSERT_TRUE(own);
            uint16_t length = 0;
            try {
                length = FindMateLengthByGlobalRegister(root, *own.Get());
            } catch (const std::string& e) {
                ADD_FAILURE() << e << " " << fen;
            }
            EXPECT_EQ(length, OracleLength(root, set.m_horizon + 1)) << fen;
            EXPECT_EQ(std::memcmp(&before, &root, sizeof root), 0) << fen;
            mates += length != 0;
        }
        EXPECT_GT(mates, 0) << set.m_men;
    }
}

// The tables ignore en passant: right after d7-d5 only the en passant
// capture, which opens the queen's diagonal, mates.
TEST(GlobalRegisterMateLength, AnEnPassantMateIsFoundThoughTheTablesIgnoreIt)
{
    TOracleTables tables(1);
    tables.Add("QPbp", 1); // four men; the types after a capture have three
    for (const bool bRight : {true, false}) {
        TSearchRoot position(bRight ? "6bk/8/6K1/3pP3/8/8/8/Q7 w - d6 0 1" : "6bk/8/6K1/3pP3/8/8/8/Q7 w - - 0 1", 5);
        TChessboard& root = position.Root();
        TGlobalRegisterUse own = TGlobalRegister::GetForPositionTypeForVerification(root);
        ASSERT_TRUE(own);
        EXPECT_EQ(FindEnPassantMateLengthByGlobalRegister(root, *own.Get()), bRight ? 1 : 0);
        EXPECT_EQ(FindMateLengthByGlobalRegister(root, *own.Get()), OracleLength(root, 2)) << bRight;
    }
}

// Where a move changes the type and no table is loaded, the material
// decides, and a position whose material decides nothing is an error naming
// it.  Kxa2 leaves king and queen against the king (open); king and knight
// against the king is a proof of no mate.
TEST(GlobalRegisterMateLength, WithoutTablesTheMaterialDecidesOrTheCallFails)
{
    TGlobalRegisterManager::Instance().ReleaseAll(false);
    TSearchRoot queen("k7/8/8/8/8/8/p7/K1Q5 w - - 0 1", 5);
    const TOracleTable own(1, queen.Context()); // the root's own type, quiet moves only
    // The placement goes to the clipboard, the text to the user.
    std::mutex said;
    std::string copied, shown, caption;
    platform::SetClipboardWriter([&](const std::string& text) {
        std::lock_guard lock(said);
        copied = text;
    });
    platform::SetMessageBoxHandler([&](const std::string& text, const std::string& title, unsigned) {
        std::lock_guard lock(said);
        shown = text;
        caption = title;
        return platform::IDOK;
    });
    try {
        FindMateLengthByGlobalRegister(queen.Root(), own);
        ADD_FAILURE() << "no error";
    } catch (const std::string& e) {
        EXPECT_EQ(e.rfind("Register not found or loaded for position ", 0), 0u) << e;
        EXPECT_EQ(e.substr(e.size() - 2), " !") << e;
        for (int i = 0; i < 500; ++i) { // the box is shown on a thread of its own
            {
                std::lock_guard lock(said);
                if (!shown.empty())
                    break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::lock_guard lock(said);
        EXPECT_EQ(shown, e);
        EXPECT_EQ(caption, "Info");
        EXPECT_EQ("Register not found or loaded for position " + copied + " !", e);
    }
    platform::SetMessageBoxHandler({});
    platform::SetClipboardWriter({});
    TSearchRoot knight("k7/8/8/8/8/8/p7/K1N5 w - - 0 1", 5);
    EXPECT_EQ(FindMateLengthByGlobalRegister(knight.Root(), own), 0);
    TGlobalRegisterManager::Instance().ReleaseAll(false);
}

TEST(GlobalRegisterMateLength, TheMaterialsQuickResultRunsTheShortTestItsRowNames)
{
    const struct {
        const char* m_fen;
        int m_plies;
        uint8_t m_result;
    } cases[] = {
        {"k7/8/8/8/8/8/8/K6r w - - 0 1", 5, 0},        // the lone white king
        {"k7/8/8/8/8/8/8/K1Q5 w - - 0 1", 5, 255},     // open
        {"7k/4N3/3N2K1/8/8/8/8/8 w - - 0 1", 1, 1},    // two knights: Nf7 mates
        {"k7/8/8/8/8/8/8/K1NN4 w - - 0 1", 5, 0},      // two knights, no mate at once
        {"8/8/3k4/8/8/2rb4/8/K1B5 w - - 0 1", 5, 0},   // bishop against two men, king off the edge
        {"7k/4N3/3N2K1/8/8/8/8/r7 w - - 0 1", 3, 1},   // two knights against a rook: mate within two
        {"7k/4N3/3N2K1/8/8/8/8/r7 w - - 0 1", 7, 1},   // the same on a copy capped at three plies
        {"k7/8/8/8/8/8/8/KNN4r w - - 0 1", 7, 0},
    };
    for (const auto& c : cases) {
        TSearchRoot position(c.m_fen, c.m_plies);
        TChessboard& root = position.Root();
        const TChessboard before = root;
        EXPECT_EQ(MaterialQuickResult(root), c.m_result) << c.m_fen;
        EXPECT_EQ(std::memcmp(&before, &root, sizeof root), 0) << c.m_fen;
    }
}

// The material's "no mate" after its short test is a judgement, not a
// proof: two knights against a rook may mate in three where the test of a
// mate within two finds none.  A table of exact lengths therefore takes from
// the material only what it proves: the generator leaves such positions to
// its tables.
TEST(GlobalRegisterMateLength, TheMaterialsNoMateIsNoProofForTwoKnightsAgainstARook)
{
    const char* fen = "8/8/8/8/3N4/r7/8/k1K1N3 w - - 0 1";
    TSearchRoot position(fen, 5);
    EXPECT_EQ(MaterialQuickResult(position.Root()), 0);
    TSearchRoot two(fen, 3);
    EXPECT_FALSE(OracleMatesWithin(two.Root(), 2, TCutPolicy::PlainMakers));
    TSearchRoot three(fen, 5);
    EXPECT_TRUE(OracleMatesWithin(three.Root(), 3, TCutPolicy::PlainMakers));
    EXPECT_EQ(TableMaterialResult(MaterialCountsOf(position.Root())), 255);
    // What the material proves the tables take: the lone king, a lone minor
    // piece.  A minor piece against a queen is a judgement again.
    TMaterialCounts lone;
    lone.m_nBlackRooks = 1;
    EXPECT_EQ(TableMaterialResult(lone), 0);
    TMaterialCounts knight;
    knight.m_nWhiteKnights = 1;
    EXPECT_EQ(TableMaterialResult(knight), 0);
    knight.m_nBlackQueens = 1;
    EXPECT_EQ(TableMaterialResult(knight), 255);
}

// The verdict's short tests of a mate within two leave the mate in one they
// found in the solving state.
TEST(GlobalRegisterMateLength, TheMaterialsMateWithinTwoRecordsTheMatingMove)
{
    TSearchRoot oneLeft("7k/4N3/3N2K1/8/8/8/8/r7 w - - 0 1", 1);
    SolveStateOf(oneLeft.Root()).m_moveMateFound = {};
    ASSERT_EQ(MaterialQuickResult(oneLeft.Root()), 1);
    const TMove mate = SolveStateOf(oneLeft.Root()).m_moveMateFound;
    EXPECT_EQ(mate.m_from, 43) << "Nd6-f7 mates";
    EXPECT_EQ(mate.m_to, 53);
    // With more plies the copy capped at three plies answers; its first
    // success mates at once, which records no mate in one.
    TSearchRoot capped("7k/4N3/3N2K1/8/8/8/8/r7 w - - 0 1", 7);
    SolveStateOf(capped.Root()).m_moveMateFound = PackMove(9, 9);
    ASSERT_EQ(MaterialQuickResult(capped.Root()), 1);
    EXPECT_EQ(SolveStateOf(capped.Root()).m_moveMateFound.m_from, 9);
    EXPECT_EQ(SolveStateOf(capped.Root()).m_moveMateFound.m_to, 9);
}
