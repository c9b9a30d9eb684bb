// The promotion estimates and the material-gain search on small fixtures.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "board/node/NodeStack.h"
#include "board/texts/RootPosition.h"
#include "board/predicates/combined/MaterialGain.h"
#include "board/predicates/pawns/PromotionValues.h"

namespace {

struct TEstimateCase {
    const char* fen;
    int file, rank, tf, tr;
    TPromotionEstimate simple, refined;
};

// Counts the positions the gain test is asked about and answers as told.
std::vector<TChessboard> g_Asked;
bool g_bApprove = true;
bool RecordingGainTest(TChessboard& b)
{
    g_Asked.push_back(b);
    return g_bApprove;
}

// Installs the recording test for one search and puts the old one back.
class TGainTest {
public:
    TGainTest(TChessboard& b, bool bApprove) : m_fields(b.m_pContext->Fields()), m_previous(m_fields.m_pfnGainTest)
    {
        g_Asked.clear();
        g_bApprove = bApprove;
        m_fields.m_pfnGainTest = &RecordingGainTest;
    }
    ~TGainTest() { m_fields.m_pfnGainTest = m_previous; }

private:
    TBoardSolveFields& m_fields;
    bool (*m_previous)(TChessboard&);
};

} // namespace

TEST(PromotionValues, PushesAndCapturesAgainstTakersAndDefenders)
{
    const TEstimateCase cases[] = {
        // b1 empty and out of White's reach: a full promotion.
        {"7k/8/8/8/8/8/1p6/7K b - - 0 1", 1, 1, 1, 0, {1, 8}, {1, 8}},
        // The rook on a1 takes the new queen on b1 and nothing takes back.
        {"7k/8/8/8/8/8/1p6/R6K b - - 0 1", 1, 1, 1, 0, {0, 0}, {0, 0}},
        // A black rook behind the pawn takes back: the rook is won (5 - 1).
        {"1r5k/8/8/8/8/8/1p6/R6K b - - 0 1", 1, 1, 1, 0, {0, 0}, {1, 4}},
        // The white king next to b1: it takes unless Black covers b1.
        {"7k/8/8/8/8/8/1p6/K7 b - - 0 1", 1, 1, 1, 0, {0, 0}, {0, 0}},
        {"1r5k/8/8/8/8/8/1p6/K7 b - - 0 1", 1, 1, 1, 0, {1, 8}, {1, 8}},
        // Pinned by the bishop on c1: no push, but the capture along the pin.
        {"8/8/8/8/8/k7/1p6/2B4K b - - 0 1", 1, 1, 1, 0, {0, 0}, {0, 0}},
        {"8/8/8/8/8/k7/1p6/2B4K b - - 0 1", 1, 1, 2, 0, {1, 8}, {1, 8}},
    };
    for (const auto& c : cases) {
        TRootPosition p(c.fen, 2);
        TChessboard& b = p.Root();
        const TChessboard before = b;
        const TPromotionEstimate simple = EvaluateBlackPromotionSimple(b, c.file, c.rank, c.tf, c.tr);
        const TPromotionEstimate refined = EvaluateBlackPromotion(b, c.file, c.rank, c.tf, c.tr);
        EXPECT_EQ(std::memcmp(&before, &b, sizeof before), 0) << c.fen;
        EXPECT_EQ(simple.m_bOk, c.simple.m_bOk) << c.fen;
        EXPECT_EQ(simple.m_nGain, c.simple.m_nGain) << c.fen;
        EXPECT_EQ(refined.m_bOk, c.refined.m_bOk) << c.fen;
        EXPECT_EQ(refined.m_nGain, c.refined.m_nGain) << c.fen;
    }
    // The best gain adds a captured man's value: bxa1 wins the rook.
    TRootPosition takes("7k/8/8/8/8/8/1p6/R6K b - - 0 1", 2);
    EXPECT_EQ(GetBestBlackPromotionGain(takes.Root()), 13);
    EXPECT_EQ(GetBestBlackPromotionGainSimple(takes.Root()), 13);
    TRootPosition none("7k/8/8/8/8/8/8/R6K b - - 0 1", 2);
    EXPECT_EQ(GetBestBlackPromotionGain(none.Root()), 0);
    // White's mirror: a8 free, then taken by the black rook unless defended.
    TRootPosition white("7k/P7/8/8/8/8/8/7K w - - 0 1", 1);
    EXPECT_EQ(EvaluateWhitePromotion(white.Root(), 0, 6, 0, 7).m_nGain, 8);
    TRootPosition taken("1r5k/P7/8/8/8/8/8/7K w - - 0 1", 1);
    EXPECT_EQ(EvaluateWhitePromotion(taken.Root(), 0, 6, 0, 7).m_bOk, 0);
    TRootPosition defended("1r5k/P7/8/8/8/8/8/R6K w - - 0 1", 1);
    const TPromotionEstimate e = EvaluateWhitePromotion(defended.Root(), 0, 6, 0, 7);
    EXPECT_EQ(e.m_bOk, 1);
    EXPECT_EQ(e.m_nGain, 4);
}

// Rxa8 wins a rook (5) and bxc3 takes back a knight (3): two points net, so
// the gain test decides.  With a rook to take back instead, it is not asked.
TEST(MaterialGain, NetGainAsksTheGainTest)
{
    TRootPosition p("r7/8/7k/8/1p6/2N5/8/R5K1 w - - 0 1", 5);
    TChessboard& b = p.Root();
    const TChessboard before = b;
    {
        TGainTest test(b, true);
        EXPECT_TRUE(CanWhiteWinMaterial(b, 1, 0));
        ASSERT_EQ(g_Asked.size(), 1u);
        EXPECT_EQ(g_Asked[0].m_squares[56], WHITE_ROOK);
    }
    {
        TGainTest test(b, false);
        EXPECT_FALSE(CanWhiteWinMaterial(b, 1, 0));
    }
    EXPECT_EQ(std::memcmp(&before, &b, sizeof before), 0);
    TRootPosition retaken("r1r5/8/7k/8/8/8/8/R5K1 w - - 0 1", 5);
    TGainTest test(retaken.Root(), true);
    EXPECT_FALSE(CanWhiteWinMaterial(retaken.Root(), 1, 0));
    EXPECT_TRUE(g_Asked.empty());
}

TEST(MaterialGain, PromotionsCountForBothSides)
{
    // a8=Q gains 7 at once.
    TRootPosition white("8/P7/7k/8/8/8/8/6K1 w - - 0 1", 5);
    EXPECT_TRUE(CanWhiteWinMaterial(white.Root(), 1, 0));
    // Rxh3 gains 3, but Black's b-pawn promotes (8): not a gain, neither at
    // once nor after Black's reply; without the pawn it is.
    TRootPosition black("6k1/8/8/8/4K3/7n/1p6/7R w - - 0 1", 5);
    EXPECT_FALSE(CanWhiteWinMaterial(black.Root(), 3, 0));
    TRootPosition quiet("6k1/8/8/8/4K3/7n/8/7R w - - 0 1", 5);
    EXPECT_TRUE(CanWhiteWinMaterial(quiet.Root(), 3, 0));
    // One ply: only White's immediate captures.
    TRootPosition none("8/8/7k/8/8/8/8/K6R w - - 0 1", 5);
    EXPECT_FALSE(CanWhiteWinMaterial(none.Root(), 1, 0));
}

TEST(MaterialGain, BlacksTurnEndsAndPawnLosses)
{
    // Checkmated on its turn: won; stalemated: lost.
    TRootPosition mate("k7/1Q6/1K6/8/8/8/8/8 b - - 0 1", 4);
    EXPECT_TRUE(CanWhiteWinMaterial(mate.Root(), 2, 0));
    TRootPosition stalemate("k7/P7/1K6/8/8/8/8/8 b - - 0 1", 4);
    EXPECT_FALSE(CanWhiteWinMaterial(stalemate.Root(), 2, 0));
    // Kxg7 is Black's only move; the pawn on the seventh rank costs White 2,
    // so Rxa4 (3) nets 2 only from a balance of 1.
    TRootPosition seventh("R6k/6P1/8/8/n7/8/2B5/2K5 b - - 0 1", 4);
    EXPECT_FALSE(CanWhiteWinMaterial(seventh.Root(), 2, 0));
    EXPECT_TRUE(CanWhiteWinMaterial(seventh.Root(), 2, 1));
    // Black's pass takes nothing: Bxb7 wins the knight after it as after Ka7.
    for (uint8_t flags : {uint8_t{0}, uint8_t{3}}) {
        TRootPosition knight("k7/1nK5/8/3B4/8/8/8/8 b - - 0 1", 4);
        knight.Root().m_moveFlags |= flags;
        EXPECT_TRUE(CanWhiteWinMaterial(knight.Root(), 2, 2)) << int(flags);
    }
}

// Whether a white pawn will promote: the free step from the seventh rank,
// the race against a bare king, Black's pieces and pawns in the way, and
// the escort by two officers.
TEST(MaterialGain, WhitePawnPromotion)
{
    const struct {
        const char* fen;
        const char* pawn;
        int plies;
        bool promotes;
    } cases[] = {
        // h8 free and out of Black's reach: whatever the moves left.
        {"k7/7P/8/8/8/8/8/K7 w - - 0 1", "h7", 1, true},
        {"k7/7P/8/8/8/8/8/K7 w - - 0 1", "h7", 41, true},
        // The black king covers the square ahead, but the rook on g8 is
        // loose and the pawn takes it.
        {"6rk/7P/8/8/8/8/8/K7 w - - 0 1", "h7", 1, false},
        {"6r1/7P/7k/8/8/8/8/K7 w - - 0 1", "h7", 1, true},
        // A pawn on e2 against a bare king behind it: the race is long enough
        // with 11 plies, not with 5.
        {"8/8/8/8/8/8/4P3/K3k3 w - - 0 1", "e2", 11, true},
        {"8/8/8/8/8/8/4P3/K3k3 w - - 0 1", "e2", 5, false},
        // One black officer still lets the king's race be counted; two stop it.
        {"r7/8/8/8/8/8/4P3/K3k3 w - - 0 1", "e2", 41, true},
        {"rr6/8/8/8/8/8/4P3/K3k3 w - - 0 1", "e2", 41, false},
        // A black pawn ahead: two officers escort a centre pawn against one
        // pawn, a lone king cannot.
        {"k7/8/4p3/8/4P3/8/8/K7 w - - 0 1", "e4", 41, false},
        {"k7/8/4p3/8/4P3/8/8/KRN5 w - - 0 1", "e4", 41, true},
    };
    for (const auto& c : cases) {
        TRootPosition p(c.fen, c.plies);
        TChessboard& b = p.Root();
        const TChessboard before = b;
        const int square = (c.pawn[0] - 'a') + 8 * (c.pawn[1] - '1');
        EXPECT_EQ(CanWhitePawnPromote(b, square), c.promotes) << c.fen << " " << c.plies;
        EXPECT_EQ(std::memcmp(&before, &b, sizeof before), 0) << c.fen;
    }
    // The path test: a black pawn on the file ahead or beside it higher up.
    TRootPosition path("k7/8/8/3p4/8/4P3/8/K7 w - - 0 1", 1);
    EXPECT_TRUE(IsBlackPawnPathFree(path.Root(), 4, 2));
    EXPECT_FALSE(IsBlackPawnPathFree(path.Root(), 4, 4));
}
