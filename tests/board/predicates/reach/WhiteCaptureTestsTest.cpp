#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "board/movegen/BoardScratch.h"
#include "board/texts/Fen.h"
#include "board/texts/RootPosition.h"
#include "board/predicates/reach/WhiteCaptureTests.h"
#include "board/predicates/reach/WhiteMenTakingOnSquare.h"
#include "support/RandomPlay.h"

namespace {

int Sq(const char* name) { return name[0] - 'a' + 8 * (name[1] - '1'); }

// Where White's legal move m takes the man on target: the target itself, or
// the square above it for en passant.
bool TakesOn(const TChessboard& node, const TMove& m, int target)
{
    if (m.m_to == target)
        return true;
    return node.m_squares[m.m_from] == WHITE_PAWN && node.m_squares[target] == BLACK_PAWN && m.m_to == target + 8 &&
           node.m_squares[m.m_to] == EMPTY && (m.m_from & 7) != (m.m_to & 7);
}

// Every white man on `from` that legally takes on target; after each such
// capture, whether some legal black move lands on the capturer's square.
struct TCaptureFacts {
    bool bAnyCapture = false;
    bool bCaptureFrom = false;
    bool bRecaptured = false;
};

TCaptureFacts LegalFacts(TChessboard& node, int target, int from)
{
    TCaptureFacts facts;
    for (TMove m : test_support::MovesAcceptedByMaker(node)) {
        if (!TakesOn(node, m, target))
            continue;
        facts.bAnyCapture = true;
        if (m.m_from != from)
            continue;
        facts.bCaptureFrom = true;
        TChessboard& child = CopyToChildSlot(node);
        if (!child.MakeWhiteMove(m))
            continue;
        for (const TMove& reply : test_support::MovesAcceptedByMaker(child))
            facts.bRecaptured |= reply.m_to == m.m_to;
    }
    return facts;
}

// The squares of the white men whose legal moves take the man on target.
std::set<int> LegalTakers(TChessboard& node, int target)
{
    std::set<int> from;
    for (const TMove& m : test_support::MovesAcceptedByMaker(node))
        if (TakesOn(node, m, target))
            from.insert(m.m_from);
    return from;
}

std::set<int> ListedTakers(TChessboard& node, int target)
{
    uint8_t out[MAX_ATTACKERS * 2];
    const uint8_t n = CanBlackPieceDefendSquareExt(node, target & 7, target >> 3, out);
    std::set<int> squares;
    for (uint8_t i = 0; i < n; ++i)
        squares.insert(out[i] & 63);
    EXPECT_EQ(squares.size(), n) << "a man listed twice";
    return squares;
}

} // namespace

// The fast tests against the legal moves of random positions: whatever they
// claim, a legal capture (without a legal take-back) bears out; the list of
// the men able to take names exactly those with a legal capture; and no test
// leaves a trace on the node.
TEST(WhiteCaptureTests, ClaimsAreBorneOutByTheLegalMovesOfRandomPositions)
{
    int nClaims = 0, nWins = 0, nListed = 0, nListedInCheck = 0;
    for (const std::string& fen : test_support::RandomPlayStartPositions()) {
        test_support::PlayRandomGames(fen, 6, 40, 17, [&](TChessboard& node) {
            // The move maker refuses moves that leave White too little to mate
            // with; with a queen, rook or pawn on the board it judges legality alone.
            if (!node.IsWhiteToMove() || node.m_nWhiteQueens + node.m_nWhiteRooks + node.m_nWhitePawns == 0)
                return;
            const TChessboard before = node;
            for (int s = 0; s < 64; ++s) {
                if (!IsBlackPiece(node.m_squares[s]) || s == node.BlackKingSquare())
                    continue;
                const int f = s & 7, r = s >> 3;
                const std::set<int> takers = ListedTakers(node, s);
                EXPECT_EQ(takers, LegalTakers(node, s)) << ToFen(node, false) << " on " << s;
                nListed += static_cast<int>(takers.size());
                nListedInCheck += node.m_whiteKingChecker != NO_CHECK && !takers.empty();
                if (CanWhiteCaptureOnSquare(node, f, r, NO_SQUARE)) {
                    ++nClaims;
                    EXPECT_TRUE(LegalFacts(node, s, -1).bAnyCapture) << ToFen(node, false) << " on " << s << " checker " << int(node.m_whiteKingChecker);
                }
                uint8_t winners[MOVE_LIST_SIZE];
                const uint8_t n = ListWhitePiecesWinningOnSquare(node, f, r, winners);
                uint8_t first = 0xFF;
                EXPECT_EQ(CanWhiteWinPieceOnSquare(node, f, r, &first), n > 0);
                if (n > 0) {
                    EXPECT_EQ(first, winners[0]);
                }
                for (int i = 0; i < n; ++i) {
                    ++nWins;
                    const TCaptureFacts facts = LegalFacts(node, s, winners[i] & 63);
                    EXPECT_TRUE(facts.bCaptureFrom) << "from " << (winners[i] & 63) << " on " << s;
                    EXPECT_FALSE(facts.bRecaptured) << "from " << (winners[i] & 63) << " on " << s;
                }
            }
            const uint8_t v = MaxCapturableBlackValue(node);
            if (v > 0) {
                bool bFound = false;
                for (int s = 0; s < 64 && !bFound; ++s)
                    if (IsBlackPiece(node.m_squares[s]) && board_scratch::PieceValueOf(node.m_squares[s]) == v)
                        bFound = LegalFacts(node, s, -1).bAnyCapture;
                EXPECT_TRUE(bFound) << "value " << int(v);
            }
            EXPECT_EQ(std::memcmp(&before, &node, sizeof node), 0);
        });
    }
    // The walk must have met both kinds of claim to mean anything.
    EXPECT_GT(nClaims, 100);
    EXPECT_GT(nWins, 20);
    EXPECT_GT(nListed, 200);
    EXPECT_GT(nListedInCheck, 5);
}

TEST(WhiteCaptureTests, InCheckOnlyTheCheckerOrTheKingsNeighbours)
{
    // The rook on a1 checks; the knight on e3 stands two squares from the
    // king: the c3 rook attacks it but may not take it.
    TRootPosition p("7k/8/8/8/8/2R1n3/8/r1K5 w - - 0 1");
    TChessboard& b = p.Root();
    EXPECT_FALSE(CanWhiteCaptureOnSquare(b, 4, 2, NO_SQUARE));
    TRootPosition checker("7k/8/8/8/8/R7/8/r1K5 w - - 0 1");
    EXPECT_TRUE(CanWhiteCaptureOnSquare(checker.Root(), 0, 0, NO_SQUARE));
}

TEST(WhiteCaptureTests, EnPassantOnlyAfterTheDoubleStepAndWithoutExposingTheKing)
{
    TRootPosition ep("7k/8/8/3Pp3/8/8/8/K7 w - e6 0 1");
    EXPECT_TRUE(CanWhiteCaptureOnSquare(ep.Root(), 4, 4, NO_SQUARE));
    TRootPosition late("7k/8/8/3Pp3/8/8/8/K7 w - - 0 1");
    EXPECT_FALSE(CanWhiteCaptureOnSquare(late.Root(), 4, 4, NO_SQUARE));
    // Both pawns leave the fifth rank open to the rook.
    TRootPosition exposed("7k/8/8/K2Pp2r/8/8/8/8 w - e6 0 1");
    EXPECT_FALSE(CanWhiteCaptureOnSquare(exposed.Root(), 4, 4, NO_SQUARE));
}

TEST(WhiteCaptureTests, WinningAManAndTheMostValuableCapture)
{
    // The knight on f7 stands next to the black king: taking it never wins.
    TRootPosition beside("6k1/5n2/8/8/8/8/5R2/K7 w - - 0 1");
    uint8_t out = 0;
    EXPECT_FALSE(CanWhiteWinPieceOnSquare(beside.Root(), 5, 6, &out));
    // A rook protected only by a bishop pinned against its king is won.
    TRootPosition pinned("8/8/2k5/3b4/8/3r4/3R1Q2/K7 w - - 0 1");
    EXPECT_TRUE(CanWhiteWinPieceOnSquare(pinned.Root(), 3, 2, &out));
    EXPECT_EQ(out & 63, Sq("d2"));
    // A black pawn away from the white king does not count; nothing else to take.
    TRootPosition pawns("7k/8/8/3p4/4P3/8/8/K7 w - - 0 1");
    EXPECT_EQ(MaxCapturableBlackValue(pawns.Root()), 0);
    TRootPosition rook("7k/8/8/3r4/8/8/3R4/K6n w - - 0 1");
    EXPECT_EQ(MaxCapturableBlackValue(rook.Root()), 5);
}

// Where the plain pin-aware capture list and the legal captures part.
TEST(WhiteMenTakingOnSquare, KingSafetyCheckAndEnPassant)
{
    struct TCase {
        const char* fen;
        const char* target;
        std::set<int> takers;
    } cases[] = {
        // The king beside a knight that a rook holds: only the bishop takes.
        {"4r2k/8/8/8/8/4n3/P2K4/6B1 w - - 0 1", "e3", {Sq("g1")}},
        // The king beside an undefended knight takes it, as does the bishop.
        {"7k/8/8/8/8/4n3/P2K4/6B1 w - - 0 1", "e3", {Sq("d2"), Sq("g1")}},
        // In check from the d8 rook: the knight beside the king may be taken
        // by the king alone, though the rook on e8 attacks it too.
        {"3rR3/7k/8/8/8/8/3Kn3/8 w - - 0 1", "e2", {Sq("d2")}},
        // The checker itself is taken by any man.
        {"7k/8/8/8/8/R7/8/r1K5 w - - 0 1", "a1", {Sq("a3")}},
        // A pawn just double-stepped beside the d5 pawn: taken en passant.
        {"7k/8/8/3Pp3/8/8/8/K7 w - e6 0 1", "e5", {Sq("d5")}},
        // Taking it would open the fifth rank to the rook.
        {"7k/8/8/K2Pp2r/8/8/8/8 w - e6 0 1", "e5", {}},
    };
    for (const TCase& c : cases) {
        TRootPosition p(c.fen);
        const int target = Sq(c.target);
        EXPECT_EQ(ListedTakers(p.Root(), target), c.takers) << c.fen;
        EXPECT_EQ(LegalTakers(p.Root(), target), c.takers) << c.fen << " (the fixture itself)";
    }
}
