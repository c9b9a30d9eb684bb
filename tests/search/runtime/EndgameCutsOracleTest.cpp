// The endgame cuts of the Black move maker (255: White can no longer force
// mate) against a plain exhaustive mate search that ignores every cut: in
// random minor-piece, wrong-bishop and pawn endings a cut reply must never
// leave White a mate within the plies that remain.

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "board/node/ChessException.h"
#include "board/texts/MoveText.h"
#include "search/runtime/SearchRoot.h"
#include "support/BoardFixtures.h"
#include "support/MateOracle.h"
#include "support/TestMoves.h"
#include "board/movegen/AttackTests.h"

using namespace test_support;

namespace {

// Men to place: a FEN letter and the squares it may take (any when empty).
struct TMan {
    char m_letter;
    std::vector<int> m_squares;
    int m_nNearBlackKing = 0; // > 0: at most this far from the black king, placed first
};

// A random legal position with Black to move holding the men (kings first).
std::string RandomPosition(std::mt19937& random, const std::vector<TMan>& men)
{
    for (;;) {
        char board[64] = {};
        bool ok = true;
        int blackKing = -1;
        for (const TMan& man : men) {
            const bool pawn = man.m_letter == 'P' || man.m_letter == 'p';
            int tries = 0, square;
            do {
                square = man.m_squares.empty() ? std::uniform_int_distribution<int>(0, 63)(random)
                                               : man.m_squares[std::uniform_int_distribution<size_t>(0, man.m_squares.size() - 1)(random)];
            } while ((board[square] || (pawn && (square < 8 || square >= 56)) ||
                      (man.m_nNearBlackKing && SquareDistance(square, blackKing) > man.m_nNearBlackKing)) &&
                     ++tries < 200);
            if (man.m_letter == 'k')
                blackKing = square;
            ok = ok && tries < 200;
            board[square] = man.m_letter;
        }
        int kings[2] = {-1, -1};
        for (int sq = 0; sq < 64; ++sq)
            if (board[sq] == 'K' || board[sq] == 'k')
                kings[board[sq] == 'k'] = sq;
        if (!ok || SquareDistance(kings[0], kings[1]) <= 1)
            continue;
        // White, not to move, must be out of check.
        const std::string fen = PlacementOf(board) + " b - - 0 1";
        try {
            TSearchRoot position(fen, 2);
            const TChessboard& b = position.Root();
            if (!IsSquareAttackedByBlack(b, b.m_whiteKingFile, b.m_whiteKingRank))
                return fen;
        } catch (const ChessException&) {
        }
    }
}

struct TCutTally {
    int m_nCuts = 0;
    int m_nKept = 0;
    int m_nMates = 0; // kept replies after which White still mates
};

// Every Black reply of the position: a cut one leaves no mate within the
// plies left.  plies: the node's plies left (Black to move).
void CheckCuts(const std::string& fen, int plies, uint16_t kingFlags, TCutTally& tally)
{
    TSearchRoot position(fen, plies);
    TChessboard& root = position.Root();
    root.m_kingFlags |= kingFlags;
    if (kingFlags & KF_WRONG_BISHOP) {
        // The flag belongs to a bishop that does not cover the promotion square.
        int bishop = -1, pawn = -1;
        for (int s = 0; s < 64; ++s) {
            bishop = root.m_squares[s] == WHITE_BISHOP && bishop < 0 ? s : bishop;
            pawn = root.m_squares[s] == WHITE_PAWN && pawn < 0 ? s : pawn;
        }
        if (SquareColor(bishop) == SquareColor(56 + (pawn & 7)))
            root.m_kingFlags &= static_cast<uint16_t>(~KF_WRONG_BISHOP);
    }
    TMove replies[1024];
    const int n = GeneratePseudoLegalMoves(root, replies);
    for (int i = 0; i < n; ++i) {
        TChessboard& child = CopyToChildSlot(root);
        const TBlackMoveResult answer = child.MakeBlackMove(replies[i], false);
        if (answer == BLACK_MOVE_REFUSED)
            continue;
        if (answer == BLACK_MOVE_MADE) {
            ++tally.m_nKept;
            tally.m_nMates += OracleMatesWithin(child, (child.m_shPliesLeft + 1) / 2, TCutPolicy::Ignored);
            continue;
        }
        ++tally.m_nCuts;
        TChessboard& rebuilt = RebuildAfterCut(CopyToChildSlot(root), replies[i]);
        ASSERT_FALSE(OracleMatesWithin(rebuilt, (rebuilt.m_shPliesLeft + 1) / 2, TCutPolicy::Ignored))
            << fen << " after " << MoveToCoordinates(replies[i]) << " with " << plies << " plies";
    }
}

std::vector<int> SquaresNearEdge(int radius)
{
    std::vector<int> squares;
    for (int s = 0; s < 64; ++s) {
        const int f = s & 7, r = s >> 3;
        const int df = f < 4 ? f : 7 - f, dr = r < 4 ? r : 7 - r;
        if (df <= radius || dr <= radius)
            squares.push_back(s);
    }
    return squares;
}

std::vector<int> FileSquares(int file)
{
    std::vector<int> squares;
    for (int r = 1; r <= 6; ++r)
        squares.push_back(file + 8 * r);
    return squares;
}

} // namespace

TEST(EndgameCutsOracle, CutsNeverHideAMate)
{
    const std::vector<int> onEdge = SquaresNearEdge(0);
    const std::vector<int> inFrontOfA = {40, 41, 48, 49, 56, 57}, inFrontOfH = {46, 47, 54, 55, 62, 63};
    // The black king on the edge, White's men close to it, Black's men
    // anywhere or (near) next to their king.  The ending is flagged, as after
    // the capture that brought it about, so that quiet replies are judged too.
    auto ending = [&](const std::string& white, const std::string& black, int blackNear) {
        std::vector<TMan> men = {{'k', onEdge}, {'K', {}, 3}};
        for (char c : white)
            men.push_back({c, {}, 3});
        for (char c : black)
            men.push_back({c, {}, blackNear});
        return men;
    };
    auto rookPawn = [&](bool aFile, const std::string& black) {
        std::vector<TMan> men = {{'k', aFile ? inFrontOfA : inFrontOfH}, {'K', {}, 3}, {'B', {}}, {'P', FileSquares(aFile ? 0 : 7)}};
        for (char c : black)
            men.push_back({c, {}});
        return men;
    };
    const struct {
        const char* m_name;
        std::vector<TMan> m_men;
        uint16_t m_kingFlags;
        int m_nPositions;
        int m_nMinKept; // replies that must survive: those with a mate to follow
    } endings[] = {
        {"two knights", ending("NN", "", 0), KF_KNIGHTS_ENDING, 800, 1},
        {"two knights and a black pawn", ending("NN", "p", 0), KF_KNIGHTS_ENDING, 60, 1},
        {"two knights against a queen", ending("NN", "q", 0), KF_KNIGHTS_ENDING, 150, 0},
        {"two knights against a rook", ending("NN", "r", 0), KF_KNIGHTS_ENDING, 150, 0},
        {"lone bishop", ending("B", "pp", 0), KF_KNIGHTS_ENDING, 100, 0},
        {"lone bishop against pieces", ending("B", "nr", 2), KF_KNIGHTS_ENDING, 150, 1},
        {"lone bishop boxing the king in", ending("B", "prp", 1), KF_KNIGHTS_ENDING, 200, 1},
        {"lone knight", ending("N", "pn", 0), KF_KNIGHTS_ENDING, 100, 1},
        {"lone knight against pieces", ending("N", "rb", 2), KF_KNIGHTS_ENDING, 150, 1},
        {"lone knight against a single piece", ending("N", "b", 1), KF_KNIGHTS_ENDING, 300, 1},
        {"lone knight against a single rook", ending("N", "r", 1), KF_KNIGHTS_ENDING, 300, 1},
        {"lone knight boxing the king in", ending("N", "rrb", 1), KF_KNIGHTS_ENDING, 200, 1},
        {"bishop and a-pawn", rookPawn(true, ""), KF_WRONG_BISHOP, 300, 1},
        {"bishop and h-pawn", rookPawn(false, ""), KF_WRONG_BISHOP, 150, 1},
        {"bishop and rook pawn against pawns", rookPawn(true, "pp"), KF_WRONG_BISHOP, 100, 1},
        // The pawns' play decides the fortress cut.
        {"bishop and h-pawn against three pawns", rookPawn(false, "ppp"), KF_WRONG_BISHOP, 200, 1},
        {"pawns alone", ending("PP", "n", 0), KF_KNIGHTS_ENDING, 150, 1},
    };
    std::mt19937 random(20261217);
    for (const auto& e : endings) {
        SCOPED_TRACE(e.m_name);
        TCutTally tally;
        for (int i = 0; i < e.m_nPositions; ++i) {
            const std::string fen = RandomPosition(random, e.m_men);
            CheckCuts(fen, 4, e.m_kingFlags, tally);
            if (i % 4 == 0)
                CheckCuts(fen, 6, e.m_kingFlags, tally);
            if (HasFatalFailure())
                return;
        }
        EXPECT_GT(tally.m_nCuts, 0);
        EXPECT_GE(tally.m_nKept, e.m_nMinKept);
    }
}

