// The position types and the index of a table: numbers, names, counts, the
// symmetry folding and index -> placement -> index.

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "board/texts/RootPosition.h"
#include "TableTestSupport.h"

using namespace table_tests;

namespace {

TEST(TableTypes, NumbersStringsAndFileSafeNames)
{
    struct Case {
        const char* letters;
        uint64_t number;
        const char* fileSafe;
    };
    const Case cases[] = {{"R", 4, "R"},     {"Q", 2, "Q"},   {"QQ", 34, "QQ"},          {"Qr", 46, "Qr_"},
                          {"QR", 36, "QR"}, {"rp", 244, "r_p_"}, {"QRBNP", 149130, "QRBNP"}};
    for (const Case& c : cases) {
        EXPECT_EQ(TypeNumberOfLetters(c.letters), c.number) << c.letters;
        EXPECT_EQ(PositionTypeNumberToText(c.number), c.letters);
        EXPECT_EQ(MakeFileSafePattern(c.letters), c.fileSafe);
    }
    EXPECT_EQ(PositionTypeNumberToText(2, true), "Q");
    EXPECT_EQ(PositionTypeNumberToText(0x10000001, true), "CustomRegister (details not available)");
    EXPECT_EQ(PositionTypeNumberToText(1), "");
    std::string letters, error;
    EXPECT_TRUE(NormalizeTypeText("KBNk", letters, error));
    EXPECT_EQ(letters, "BN");
    for (const char* bad : {"", "Z", "QRBNPq", "KKQ"})
        EXPECT_FALSE(NormalizeTypeText(bad, letters, error)) << bad;
    TRootPosition position("8/8/8/3k4/8/8/1r6/Q3K3 w - - 0 1");
    EXPECT_EQ(GetSimplePositionTypeString(position.Root()), "Qr");
    EXPECT_EQ(GetPositionTypeNumberSimple(position.Root()), 46u);
}

TEST(TableIndex, CountsRunsAndTheGenerationsStorage)
{
    EXPECT_EQ(TGlobalRegister(TypeNumberOfLetters("Q")).GetElementCount(), 40960u);
    EXPECT_EQ(TGlobalRegister(TypeNumberOfLetters("P")).GetElementCount(), 32u * 64 * 48);
    EXPECT_EQ(TGlobalRegister(TypeNumberOfLetters("Pp")).GetElementCount(), 32u * 64 * 48 * 48);
    // Six men and more are generated in 2-bit mode.
    EXPECT_EQ(TGlobalRegister(TypeNumberOfLetters("QRBN")).m_b2Bit, 1);
    EXPECT_EQ(TGlobalRegister(TypeNumberOfLetters("QRB")).m_b2Bit, 0);
    // Runs of equal men are one digit only from four letters on.
    TGlobalRegister rr(TypeNumberOfLetters("RR"));
    EXPECT_FALSE(rr.SetCombinations(true));
    EXPECT_EQ(rr.m_bCombinations, 0);
    TGlobalRegister rrrr(TypeNumberOfLetters("RRRR"));
    ASSERT_TRUE(rrrr.SetCombinations(true));
    EXPECT_EQ(rrrr.m_vRunRadix[0], 635376u);
    EXPECT_EQ(rrrr.GetElementCount(), 10u * 64 * 635376);
    TGlobalRegister pppp(TypeNumberOfLetters("QPPP"));
    ASSERT_TRUE(pppp.SetCombinations(true));
    EXPECT_EQ(pppp.GetElementCount(), 32u * 64 * 64 * 17296); // C(48, 3)
}

TEST(TableIndex, FileNames)
{
    TDataFolder folder("names");
    TGlobalRegister qr(TypeNumberOfLetters("Qr"));
    EXPECT_EQ(qr.GetFileName(TTableFileKind::PackedLzw, false, false), folder.Precalc("Qr_.precalc.packed.lzw"));
    EXPECT_EQ(qr.GetFileName(TTableFileKind::Plain, true, false), folder.Precalc("Qr_.precalc.details"));
    EXPECT_EQ(qr.GetFileName(TTableFileKind::Plain, false, true), ""); // no PrecalcPath
    std::filesystem::create_directories(folder.Dir() / "Precalc" / "4pieces+pawns");
    TGlobalRegister rp(TypeNumberOfLetters("Rp"));
    EXPECT_EQ(rp.GetFileName(TTableFileKind::Lz4, false, false), folder.Precalc("4pieces+pawns/Rp_.precalc.lz4"));
    TGlobalRegister named(TypeNumberOfLetters("P"));
    named.m_sFileName = "CustomPrecalc/P_no_move.precalc";
    EXPECT_EQ(named.GetFileName(TTableFileKind::Plain, false, false), (folder.Dir() / named.m_sFileName).string());
    EXPECT_EQ(named.GetFileName(TTableFileKind::PackedLzw, false, false),
              (folder.Dir() / named.m_sFileName).string() + "_SKIPTHIS");
}

// The squares of a placement on a board of 64 codes.
void PutPlacement(const TTablePlacement& p, uint8_t* squares)
{
    std::fill(squares, squares + 64, 0);
    squares[p.m_whiteKing] = WHITE_KING;
    squares[p.m_blackKing] = BLACK_KING;
    for (int i = 0; i < p.m_nMen; ++i)
        squares[p.m_square[i]] = p.m_code[i];
}

bool EqualMenAscending(const TTablePlacement& p)
{
    for (int i = 1; i < p.m_nMen; ++i)
        if (p.m_code[i] == p.m_code[i - 1] && p.m_square[i] < p.m_square[i - 1])
            return false;
    return true;
}

// Every index a placement decodes to encodes back to itself (runs in
// combination mode are sets; without it equal men count in square order).
TEST(TableIndex, DecodeThenEncodeGivesTheIndex)
{
    struct Case {
        const char* type;
        bool bCombinations;
    };
    for (const Case c : {Case{"Q", false}, Case{"RR", false}, Case{"Pp", false}, Case{"Qr", false}, Case{"QRBN", false},
                         Case{"RRRR", true}, Case{"QPPp", true}, Case{"PPPPP", true}}) {
        TGlobalRegister reg(TypeNumberOfLetters(c.type));
        reg.SetCombinations(c.bCombinations);
        std::mt19937_64 rng(7);
        int accepted = 0;
        for (int k = 0; k < 20000; ++k) {
            const uint64_t i = k < 2000 ? static_cast<uint64_t>(k) : rng() % reg.GetElementCount();
            TTablePlacement p;
            if (!reg.PlacementOfIndex(i, p))
                continue;
            if (!c.bCombinations && !EqualMenAscending(p))
                continue;
            ++accepted;
            uint8_t squares[64];
            PutPlacement(p, squares);
            uint64_t back = 0;
            ASSERT_TRUE(reg.TryIndexOfSquares(squares, p.m_whiteKing, p.m_blackKing, back)) << c.type;
            ASSERT_EQ(back, i) << c.type;
        }
        EXPECT_GT(accepted, 500) << c.type;
        TTablePlacement p;
        EXPECT_FALSE(reg.PlacementOfIndex(0, p)); // both kings on a1
        EXPECT_FALSE(reg.PlacementOfIndex(reg.GetElementCount(), p));
    }
}

TEST(TableIndex, SymmetryFolding)
{
    const auto sq = [](int file, int rank) { return static_cast<uint8_t>(file + 8 * rank); };
    TGlobalRegister q(TypeNumberOfLetters("Q"));
    const auto index = [&](TGlobalRegister& reg, std::initializer_list<std::pair<uint8_t, uint8_t>> men, int wk, int bk) {
        uint8_t squares[64] = {};
        squares[wk] = WHITE_KING;
        squares[bk] = BLACK_KING;
        for (auto [s, code] : men)
            squares[s] = code;
        uint64_t i = 0;
        EXPECT_TRUE(reg.TryIndexOfSquares(squares, wk, bk, i));
        return i;
    };
    // c2 stays; e5 is mirrored both ways (to d4); b3 is transposed to c2;
    // g7 folds to b2.
    EXPECT_EQ(index(q, {{sq(0, 5), WHITE_QUEEN}}, sq(2, 1), sq(7, 7)) % 10, 5u);
    EXPECT_EQ(index(q, {{sq(7, 2), WHITE_QUEEN}}, sq(4, 4), sq(0, 0)), index(q, {{sq(0, 5), WHITE_QUEEN}}, sq(3, 3), sq(7, 7)));
    EXPECT_EQ(index(q, {{sq(4, 7), WHITE_QUEEN}}, sq(1, 2), sq(6, 0)), index(q, {{sq(7, 4), WHITE_QUEEN}}, sq(2, 1), sq(0, 6)));
    EXPECT_EQ(index(q, {{sq(0, 0), WHITE_QUEEN}}, sq(6, 6), sq(3, 0)) % 10, 4u);
    // With pawns only files are mirrored.
    TGlobalRegister p(TypeNumberOfLetters("P"));
    EXPECT_EQ(index(p, {{sq(7, 2), WHITE_PAWN}}, sq(7, 6), sq(0, 0)), index(p, {{sq(0, 2), WHITE_PAWN}}, sq(0, 6), sq(7, 0)));
    TTablePlacement a;
    ASSERT_TRUE(p.PlacementOfIndex(index(p, {{sq(7, 2), WHITE_PAWN}}, sq(7, 6), sq(0, 0)), a));
    EXPECT_EQ(a.m_whiteKing, sq(0, 6));
    EXPECT_EQ(a.m_square[0], sq(0, 2));
    // A pawn digit 0 is a2, 47 is h7; kings next to each other are no placement.
    ASSERT_TRUE(p.PlacementOfIndex(32 * 63 + 0 + 32ull * 64 * 47, a));
    EXPECT_EQ(a.m_square[0], sq(7, 6));
    EXPECT_FALSE(q.PlacementOfIndex(0 + 10ull * sq(1, 1), a));
    EXPECT_TRUE(q.PlacementOfIndex(0 + 10ull * sq(2, 2) + 640ull * sq(7, 7), a));
    // A board that is not of the type has no index.
    uint8_t squares[64] = {};
    squares[0] = WHITE_KING;
    squares[63] = BLACK_KING;
    squares[9] = WHITE_ROOK;
    uint64_t i = 0;
    EXPECT_FALSE(q.TryIndexOfSquares(squares, 0, 63, i));
}

} // namespace
