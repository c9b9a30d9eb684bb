// Black's counterplay tests of the move preselection on hand positions.

#include <gtest/gtest.h>

#include "board/texts/RootPosition.h"
#include "board/predicates/figures/BlackCounterplay.h"
#include "board/node/NodeStack.h"
#include "board/texts/Fen.h"
#include "board/texts/SquareNames.h"
#include "support/RandomPlay.h"
#include "support/BoardFixtures.h"
#include "support/BruteForce.h"
#include "support/TestMoves.h"

using namespace test_support;

TEST(BlackCounterplay, SafePawnMove)
{
    struct TCase {
        const char* fen;
        bool safe;
    } cases[] = {
        {"4k3/8/8/8/8/8/8/4K3 b", false},          // no black pawns
        {"2n1k3/3p4/8/1B6/8/8/8/6K1 b", false},    // pinned on a diagonal: no push
        {"3nk3/4p3/8/8/8/8/8/4R1K1 b", true},      // pinned along its file: the defended push
        {"4k3/p7/8/2N5/8/8/8/4K3 b", false},       // the push square is covered
        {"r3k3/p7/8/2N5/8/8/8/4K3 b", true},       // ... and defended through the lifted pawn
        {"4k3/p7/1P6/2N5/8/8/8/4K3 b", true},      // a capture
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.fen);
        TChessboard b = BoardFromFen(c.fen);
        EXPECT_EQ(Unchanged(b, [&] { return HasBlackSafePawnMove(b); }), c.safe);
    }
}

TEST(BlackCounterplay, ContestSquare)
{
    struct TCase {
        const char* fen;
        const char* square;
        bool contested;
    } cases[] = {
        // A square a black rook attacks stays attacked after a king move.
        {"r3k3/8/8/8/8/8/8/4K3 b", "a4", true},
        // The knight's steps reach no square White contests or Black holds.
        {"7k/8/8/8/8/8/8/n3K3 b", "a1", false},
        // It steps to b3, attacked by the rook on b1 and defended from b8.
        {"1r5k/8/8/8/8/8/8/nR2K3 b", "a1", true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.fen);
        TRootPosition root(c.fen);
        TChessboard& node = root.Root();
        EXPECT_EQ(Unchanged(node, [&] { return CanBlackContestSquare(node, SquareOf(c.square)); }), c.contested);
    }
}

namespace {

// Black man on p may take a white man on s: a move of its own onto s that
// does not leave its king attacked.
bool BlackManTakesOn(const TChessboard& node, int p, int s)
{
    TChessboard scratch = node;
    scratch.m_squares[s] = WHITE_KNIGHT;
    scratch.m_whiteKingChecker = NO_CHECK;
    scratch.m_blackKingChecker = NO_CHECK;
    TMove moves[64];
    const int n = scratch.GenerateBlackMovesFromSquare(p, moves);
    bool bReaches = false;
    for (int i = 0; i < n && !bReaches; ++i)
        bReaches = moves[i].m_to == s && ((moves[i].m_from ^ s) & 7 || PieceKind(node.m_squares[p]) != KIND_PAWN);
    if (!bReaches)
        return false;
    scratch.m_squares[s] = scratch.m_squares[p];
    scratch.m_squares[p] = EMPTY;
    return !AttackedByMoves(scratch, node.BlackKingSquare(), true);
}

// After some Black move the black king stands on or beside s, or a black man
// may take on it; a move that ends White's chances contests every square.
bool ContestedByBruteForce(TChessboard& node, int s)
{
    for (const TMove& move : MovesAcceptedByMaker(node)) {
        TChessboard& child = CopyToChildSlot(node);
        TMove made = move;
        if (child.MakeBlackMove(made, false) == BLACK_MOVE_REFUTES)
            return true;
        if (SquareDistance(child.BlackKingSquare(), s) <= 1)
            return true;
        for (int p = 0; p < 64; ++p)
            if (IsBlackPiece(child.m_squares[p]) && child.m_squares[p] != BLACK_KING && BlackManTakesOn(child, p, s))
                return true;
    }
    return false;
}

} // namespace

// On squares no black man stands on, contesting is attacking after one move;
// the test and a brute-force twin agree on random-play nodes.
TEST(BlackCounterplay, ContestSquareAgreesWithBruteForceOnRandomPlay)
{
    int compared = 0, contested = 0, mismatches = 0;
    auto check = [&](TChessboard& node) {
        if (node.IsWhiteToMove() || MayRefuseForMaterial(node))
            return;
        for (int s = 0; s < 64; s += 3) {
            if (IsBlackPiece(node.m_squares[s]))
                continue;
            const bool bExpected = ContestedByBruteForce(node, s);
            const bool bGot = Unchanged(node, [&] { return CanBlackContestSquare(node, s); });
            ++compared;
            contested += bGot;
            if (bGot != bExpected && ++mismatches <= 5)
                ADD_FAILURE() << SquareName(s) << " expected " << bExpected << " in " << ToFen(node, false);
        }
    };
    uint32_t seed = 4242;
    for (const std::string& fen : RandomPlayStartPositions())
        PlayRandomGames(fen, 6, 60, seed++, check);
    EXPECT_EQ(mismatches, 0);
    EXPECT_GT(compared, 1000);
    EXPECT_GT(contested, 100);
    EXPECT_LT(contested, compared) << "every square contested";
}
