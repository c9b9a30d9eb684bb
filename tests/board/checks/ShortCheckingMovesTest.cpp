#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "board/checks/CheckingMoveScan.h"
#include "board/node/QueenCheckTable.h"
#include "board/texts/MoveText.h"
#include "board/texts/RootPosition.h"
#include "support/BoardFixtures.h"
#include "support/MateOracle.h"
#include "support/RandomPlay.h"
#include "support/TestMoves.h"
#include "board/checks/CheckingMoves.h"
#include "board/movegen/AttackTests.h"

using namespace test_support;

namespace {

bool GivesCheck(const TChessboard& child, bool bWhiteMoved)
{
    return bWhiteMoved ? IsSquareAttackedByWhite(child, child.m_blackKingFile, child.m_blackKingRank)
                       : IsSquareAttackedByBlack(child, child.m_whiteKingFile, child.m_whiteKingRank);
}

// Makes the move on the child slot; true when the maker accepts it.
bool Make(TChessboard& node, TMove move, TChessboard*& pChild)
{
    TChessboard& child = CopyToChildSlot(node);
    pChild = &child;
    return node.IsWhiteToMove() ? child.MakeWhiteMove(move) : child.MakeBlackMove(move, false) != BLACK_MOVE_REFUSED;
}

std::set<std::string> Texts(const std::vector<TMove>& moves)
{
    std::set<std::string> texts;
    for (const TMove& m : moves)
        texts.insert(MoveToCoordinates(m));
    return texts;
}

// The generator of the side to move against generate-make-test: every legal
// checking move once, and nothing legal that does not check.
void ExpectCheckingMovesExact(TChessboard& node, const std::string& where)
{
    const bool bWhite = node.IsWhiteToMove();
    TMove all[1024];
    const int n = GeneratePseudoLegalMoves(node, all);
    std::vector<TMove> expected;
    for (int i = 0; i < n; ++i) {
        TChessboard* child;
        if (Make(node, all[i], child) && GivesCheck(*child, bWhite))
            expected.push_back(all[i]);
    }
    TMove listed[MOVE_LIST_SIZE];
    const int k = bWhite ? GenerateWhiteCheckingMoves(node, listed) : GenerateBlackCheckingMoves(node, listed);
    std::vector<TMove> legal, all_listed(listed, listed + k);
    for (int i = 0; i < k; ++i) {
        ASSERT_TRUE(node.IsMoveValid(listed[i])) << where << " " << MoveToCoordinates(listed[i]);
        TChessboard* child;
        if (!Make(node, listed[i], child))
            continue;
        EXPECT_TRUE(GivesCheck(*child, bWhite)) << where << " " << MoveToCoordinates(listed[i]);
        legal.push_back(listed[i]);
    }
    if (bWhite)
        EXPECT_EQ(Texts(all_listed).size(), all_listed.size()) << where << ": a move is listed twice";
    EXPECT_EQ(Texts(legal), Texts(expected)) << where;
}

// The position with colours swapped and the board turned, Black to move.
std::string Mirrored(const std::string& fen)
{
    std::string placement = fen.substr(0, fen.find(' '));
    std::vector<std::string> ranks;
    size_t start = 0;
    for (size_t slash; (slash = placement.find('/', start)) != std::string::npos; start = slash + 1)
        ranks.push_back(placement.substr(start, slash - start));
    ranks.push_back(placement.substr(start));
    std::string out;
    for (int i = static_cast<int>(ranks.size()) - 1; i >= 0; --i) {
        for (char c : ranks[i])
            out += static_cast<char>(std::isupper(static_cast<unsigned char>(c)) ? std::tolower(c) : std::toupper(c));
        if (i)
            out += '/';
    }
    return out + " b - -";
}

std::string RandomPosition(std::mt19937& random)
{
    for (;;) {
        std::string pieces = "KkQRRBBNNPPPPqrrbbnnpppp";
        std::string board(64, '.');
        std::shuffle(pieces.begin(), pieces.end(), random);
        const int count = std::uniform_int_distribution<int>(4, 18)(random);
        for (int i = 0, placed = 0; i < static_cast<int>(pieces.size()) && placed < count; ++i) {
            const char c = pieces[i];
            const int s = std::uniform_int_distribution<int>(0, 63)(random);
            if (board[s] != '.' || ((c == 'P' || c == 'p') && (s < 8 || s >= 56)))
                continue;
            board[s] = c;
            ++placed;
        }
        if (board.find('K') == std::string::npos || board.find('k') == std::string::npos)
            continue;
        const std::string fen = PlacementOf(board.data()) + " w - -";
        try {
            TRootPosition position(fen, 1);
            if (position.Root().m_blackKingChecker < 0)
                return fen;
        } catch (const std::exception&) {
        }
    }
}

// The queen's checks off its line to the king as a walk of the check
// table's list: direction by direction from the queen outwards, each square
// that shares a line with the king and sees it, until a man stops the
// queen (an enemy man taken, an own man not).
std::vector<std::string> QueenChecksByTable(const TChessboard& b, int q, int K, bool bWhite)
{
    std::vector<std::string> found;
    const uint16_t entry = QueenCheckIndex[K * 64 + q];
    if (entry == QUEEN_CHECK_NO_LIST)
        return found;
    const uint64_t occupied = geometry::OccupiedSquares(b.m_squares);
    const TPieceCode own = bWhite ? COLOR_WHITE : COLOR_BLACK;
    const uint8_t* list = &QueenCheckSquares[entry & QUEEN_CHECK_OFFSET_MASK];
    bool stopped = false;
    for (int i = 1; i <= list[0]; ++i) {
        const int x = list[i] & QUEEN_CHECK_SQUARE_MASK;
        if (list[i] & QUEEN_CHECK_FIRST_IN_DIRECTION)
            stopped = false;
        const int d = geometry::g_Direction[q][x];
        if (stopped || (occupied & geometry::SquaresBetween(q, x, d)) || (b.m_squares[x] & own))
            continue;
        if (!(occupied & geometry::SquaresBetween(x, K, geometry::g_Direction[x][K])))
            found.push_back(MoveToCoordinates(PackMove(static_cast<uint8_t>(q), static_cast<uint8_t>(x))));
        stopped = b.m_squares[x] != EMPTY;
    }
    return found;
}

// Every queen of the side to move offers its checks off the line to the
// king in the table's order.
void ExpectQueenChecksInTableOrder(const TChessboard& b, int& offers, const std::string& where)
{
    const bool bWhite = b.IsWhiteToMove();
    const int K = bWhite ? b.BlackKingSquare() : b.WhiteKingSquare();
    const TPieceCode queen = bWhite ? WHITE_QUEEN : BLACK_QUEEN;
    const uint64_t occupied = geometry::OccupiedSquares(b.m_squares);
    for (int q = 0; q < 64; ++q) {
        if (b.m_squares[q] != queen)
            continue;
        std::vector<std::string> scanned;
        auto note = [&](const TMove& m) {
            // The capture of the one man between queen and king comes first
            // and is not in the table.
            if (scanned.empty() && geometry::g_Direction[q][K] != geometry::DIR_NONE &&
                geometry::g_Direction[q][m.m_to] == geometry::g_Direction[q][K])
                return false;
            scanned.push_back(MoveToCoordinates(m));
            return false;
        };
        if (bWhite)
            checking_moves::VisitQueenChecks<true>(b, q, K, occupied, note);
        else
            checking_moves::VisitQueenChecks<false>(b, q, K, occupied, note);
        EXPECT_EQ(scanned, QueenChecksByTable(b, q, K, bWhite)) << where;
        offers += static_cast<int>(scanned.size());
    }
}

} // namespace

TEST(ShortCheckingMoves, QueenChecksFollowTheTableOrder)
{
    std::mt19937 random(17);
    int offers = 0;
    for (int i = 0; i < 20000; ++i) {
        const std::string fen = RandomPosition(random);
        TRootPosition white(fen, 1);
        ExpectQueenChecksInTableOrder(white.Root(), offers, fen);
        const std::string mirrored = Mirrored(fen);
        TRootPosition black(mirrored, 2);
        if (black.Root().m_whiteKingChecker < 0)
            ExpectQueenChecksInTableOrder(black.Root(), offers, mirrored);
    }
    EXPECT_GT(offers, 20000);
}

TEST(ShortCheckingMoves, BothColoursEqualBruteForceInRandomPlay)
{
    uint32_t seed = 100;
    int nodes = 0;
    for (const std::string& fen : RandomPlayStartPositions())
        PlayRandomGames(fen, 20, 80, seed++, [&](TChessboard& node) {
            ++nodes;
            ExpectCheckingMovesExact(node, "random play");
        });
    EXPECT_GT(nodes, 5000);
}

TEST(ShortCheckingMoves, BothColoursEqualBruteForceInRandomPositions)
{
    std::mt19937 random(5);
    for (int i = 0; i < 20000; ++i) {
        const std::string fen = RandomPosition(random);
        TRootPosition white(fen, 1);
        ExpectCheckingMovesExact(white.Root(), fen);
        const std::string mirrored = Mirrored(fen);
        TRootPosition black(mirrored, 2);
        if (black.Root().m_whiteKingChecker < 0)
            ExpectCheckingMovesExact(black.Root(), mirrored);
    }
}

// Castling, en passant and promotions, where the checks are rarest.
TEST(ShortCheckingMoves, SpecialMovesEqualBruteForce)
{
    const char* fens[] = {
        "3k4/8/8/8/8/8/8/R3K3 w Q - 0 1",
        "8/8/8/8/8/8/6k1/R3K3 w Q - 0 1",
        "8/8/8/8/8/8/8/k3K2R w K - 0 1",
        "8/8/8/8/8/5k2/8/4K2R w K - 0 1",
        "7k/8/8/7N/8/8/8/K6R w - - 0 1",
        "8/8/8/k2pP1RR/8/8/8/4K3 w - d6 0 2",
        "8/8/8/1k1pP3/8/8/8/4K1B1 w - d6 0 2",
        "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 2",
        "7k/5P2/8/8/8/8/8/K7 w - - 0 1",
        "k7/2P5/8/8/8/8/8/4K3 w - - 0 1",
        "1n2k3/P7/8/8/8/8/8/4K3 w - - 0 1",
        "4n3/5P2/R7/6pk/7p/5P2/8/2K5 w - - 0 1",
        "r3k2r/8/8/8/8/8/8/3K4 b kq - 0 1",
        "r3k3/8/8/8/8/8/8/3K4 b q - 0 1",
        "4k2r/8/8/8/8/8/8/K7 b k - 0 1",
        "4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1",
        "4k3/8/8/8/K2pP1r1/8/8/8 b - e3 0 1",
        "4k3/8/8/8/8/8/2p5/K7 b - - 0 1",
        "4k3/8/8/8/8/8/4p3/2K5 b - - 0 1",
    };
    for (const char* fen : fens) {
        TRootPosition position(fen);
        ExpectCheckingMovesExact(position.Root(), fen);
    }
}

TEST(ShortCheckingMoves, ListsDiscoveredAndDirectChecksOnce)
{
    // Black king h8, rook h1 behind the knight h4: all knight moves check,
    // and Ng6 also checks directly.
    TRootPosition position("7k/8/8/8/7N/8/8/K6R w - - 0 1");
    TMove moves[MOVE_LIST_SIZE];
    const int n = GenerateWhiteCheckingMoves(position.Root(), moves);
    std::vector<std::string> texts;
    for (int i = 0; i < n; ++i)
        if (moves[i].m_from == SquareOf("h4"))
            texts.push_back(MoveToCoordinates(moves[i]));
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (std::vector<std::string>{"h4f3", "h4f5", "h4g2", "h4g6"}));

    // Pawn g7 with the king on h8: promotions to queen and rook, no knight.
    TRootPosition promotion("7k/6P1/8/8/8/8/8/K7 w - - 0 1");
    const int k = GenerateWhiteCheckingMoves(promotion.Root(), moves);
    std::set<std::string> listed;
    for (int i = 0; i < k; ++i)
        listed.insert(MoveToCoordinates(moves[i]));
    EXPECT_EQ(listed, (std::set<std::string>{"g7g8q", "g7g8r"}));
}

// Black's list writes a move that checks both directly and by uncovering
// the rook twice; each other knight move once.
TEST(ShortCheckingMoves, BlackListsDoubleWayChecksTwice)
{
    TRootPosition position("k6r/8/8/7n/8/8/8/7K b - - 0 1", 2);
    TMove moves[MOVE_LIST_SIZE];
    const int n = GenerateBlackCheckingMoves(position.Root(), moves);
    std::multiset<std::string> texts;
    for (int i = 0; i < n; ++i)
        if (moves[i].m_from == SquareOf("h5"))
            texts.insert(MoveToCoordinates(moves[i]));
    EXPECT_EQ(texts, (std::multiset<std::string>{"h5f4", "h5f6", "h5g3", "h5g3", "h5g7"}));
}

TEST(ShortCheckingMoves, NoCheckingManGivesEmptyList)
{
    TRootPosition position("7k/8/8/8/8/8/8/K7 w - - 0 1");
    TMove moves[MOVE_LIST_SIZE];
    EXPECT_EQ(GenerateWhiteCheckingMoves(position.Root(), moves), 0);
    EXPECT_EQ(GenerateWhiteCheckingMovesOfPiece(position.Root(), SquareOf("a1"), moves), 0);
}
