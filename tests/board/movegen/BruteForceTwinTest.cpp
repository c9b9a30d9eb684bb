// The fast predicates against the slow way to the same answer (moves made by
// the move makers) over positions from random play.  Every predicate must
// also leave the node byte for byte as it found it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>

#include "board/node/BoardGeometry.h"
#include "board/movegen/KingNeighbours.h"
#include "support/BruteForce.h"
#include "support/RandomPlay.h"
#include "support/TestMoves.h"
#include "board/nodetests/MaterialDrawTests.h"
#include "board/nodetests/NodePawnTests.h"
#include "board/movegen/AttackTests.h"
#include "board/movegen/LegalMoveFilters.h"

using namespace test_support;

namespace {

using TMoveSet = std::set<std::pair<int, int>>; // (from, to); promotions collapse

TMoveSet AsSet(const std::vector<TMove>& moves)
{
    TMoveSet set;
    for (const TMove& m : moves)
        set.insert({m.m_from, m.m_to * 32 + (m.m_flags & MOVE_PROMOTION_MASK)});
    return set;
}

TMoveSet AsSet(const TMove* moves, int n)
{
    return AsSet(std::vector<TMove>(moves, moves + n));
}

std::vector<TMove> PseudoLegalWhiteMoves(TChessboard& node)
{
    std::vector<TMove> all;
    TMove moves[MOVE_LIST_SIZE];
    uint8_t count = 0, next = 0;
    TChessboard scratch = node;
    scratch.m_whiteKingChecker = NO_CHECK;
    while (scratch.GenerateWhiteMovesFrom(moves, count, next))
        all.insert(all.end(), moves, moves + count);
    // Castling is generated only when legal; the scratch copy forgot the check.
    if (node.m_whiteKingChecker >= 0)
        std::erase_if(all, [&](const TMove& m) { return m.m_from == 4 && node.m_squares[4] == WHITE_KING && (m.m_to == 2 || m.m_to == 6); });
    return all;
}

// A capture that the White move maker refuses for the material left: Black
// bare, White with bishops of one colour at most; or a knights-only ending
// (checked on its own by the maker's endgame step).
bool RefusedForMaterial(TChessboard& node, const TMove& move)
{
    TChessboard& child = CopyToChildSlot(node);
    TMove m = move;
    if (child.MakeWhiteMove(m))
        return false;
    TChessboard probe = node;
    probe.m_squares[move.m_to] = EMPTY;
    if (probe.m_squares[move.m_from] == WHITE_PAWN && ((move.m_from ^ move.m_to) & 7))
        probe.m_squares[move.m_to - 8] = EMPTY;
    probe.RecountPieces(false);
    int black = probe.m_nBlackPawns + probe.m_nBlackBishops + probe.m_nBlackRooks + probe.m_nBlackQueens + probe.m_nBlackKnights;
    int white = probe.m_nWhitePawns + probe.m_nWhiteRooks + probe.m_nWhiteQueens + probe.m_nWhiteKnights;
    if (black == 0 && white == 0 && !AreWhiteBishopsOnDifferentColors(probe))
        return true;
    return probe.m_nWhitePawns + probe.m_nBlackPawns == 0 && probe.m_nWhiteBishops + probe.m_nWhiteRooks + probe.m_nWhiteQueens == 0 &&
           probe.m_nWhiteKnights <= 2 && probe.m_nBlackBishops + probe.m_nBlackKnights == 0;
}

void CheckNodeInvariants(const TChessboard& node)
{
    TChessboard recount = node;
    ASSERT_TRUE(recount.RecountPieces(false));
    EXPECT_EQ(std::memcmp(&recount.m_nWhiteQueens, &node.m_nWhiteQueens, 10), 0) << "piece counters";
    EXPECT_EQ(recount.WhiteKingSquare(), node.WhiteKingSquare());
    EXPECT_EQ(recount.BlackKingSquare(), node.BlackKingSquare());
    EXPECT_EQ(recount.BlackKingEdgeDistance(), node.BlackKingEdgeDistance());
    EXPECT_EQ(recount.m_whiteKingChecker, node.m_whiteKingChecker);
    EXPECT_EQ(recount.m_blackKingChecker, node.m_blackKingChecker);
    if (node.m_bWhitePieceSquaresValid) {
        auto tracked = [&](TPieceCode code, const uint8_t* slots, int count) {
            std::multiset<int> onBoard, inSlots;
            for (int s = 0; s < 64; ++s)
                if (node.m_squares[s] == code)
                    onBoard.insert(s);
            for (int i = 0; i < count && i < 2; ++i)
                inSlots.insert(slots[i]);
            EXPECT_EQ(onBoard, inSlots) << "tracked squares of 0x" << std::hex << int(code);
        };
        tracked(WHITE_ROOK, node.m_whiteRookSquares, node.m_nWhiteRooks);
        tracked(WHITE_BISHOP, node.m_whiteBishopSquares, node.m_nWhiteBishops);
        tracked(WHITE_KNIGHT, node.m_whiteKnightSquares, node.m_nWhiteKnights);
        tracked(WHITE_QUEEN, &node.m_whiteQueenSquare, node.m_nWhiteQueens);
        if (node.m_nWhiteBishops == 2) {
            EXPECT_NE(SquareColor(node.m_whiteBishopSquares[0]), SquareColor(node.m_whiteBishopSquares[1]));
        }
    }
}

// Runs `check` on every node of random games from every start position.
template <class F>
void ForRandomPositions(int games, int plies, F&& check)
{
    uint32_t seed = 1;
    for (const std::string& fen : RandomPlayStartPositions()) {
        SCOPED_TRACE(fen);
        PlayRandomGames(fen, games, plies, seed++, [&](TChessboard& node) { check(node); });
    }
}

// Every move the makers accept at the node: the check they leave on the
// king of the side to move (worked out from the lines the move opens and
// closes) is the one a recount of the board finds, and the quick White maker
// leaves the board and the check of the full one.  Counts the checks seen.
int CheckMadeMovesAgainstARecount(TChessboard& node)
{
    int checks = 0;
    if (node.m_shPliesLeft == 0)
        return 0;
    const bool white = node.IsWhiteToMove();
    for (const TMove& move : MovesAcceptedByMaker(node)) {
        SCOPED_TRACE(testing::Message() << int(move.m_from) << "-" << int(move.m_to) << " flags " << int(move.m_flags));
        TChessboard& child = CopyToChildSlot(node);
        TMove m = move;
        if (white ? !child.MakeWhiteMove(m) : child.MakeBlackMove(m, false) != BLACK_MOVE_MADE)
            continue;
        const TChessboard made = child;
        TChessboard recount = made;
        EXPECT_TRUE(recount.RecountPieces(false));
        const int8_t checker = white ? made.m_blackKingChecker : made.m_whiteKingChecker;
        EXPECT_EQ(checker, white ? recount.m_blackKingChecker : recount.m_whiteKingChecker);
        checks += checker != NO_CHECK;
        if (!white)
            continue;
        TChessboard& quick = CopyToChildSlot(node);
        TMove q = move;
        if (!quick.MakeWhiteMoveQuick(q))
            continue;
        EXPECT_EQ(std::memcmp(quick.m_squares, made.m_squares, sizeof made.m_squares), 0);
        EXPECT_EQ(quick.m_blackKingChecker, made.m_blackKingChecker);
    }
    return checks;
}

} // namespace

TEST(BruteForceTwin, NodesStayConsistentAlongRandomLines)
{
    int nodes = 0;
    ForRandomPositions(12, 60, [&](TChessboard& node) {
        ++nodes;
        CheckNodeInvariants(node);
    });
    EXPECT_GT(nodes, 3000);
}

// Every move of random play, not only the one a line goes on with.  En
// passant, castling rooks and promotions come from the start positions.
TEST(BruteForceTwin, MakersLeaveTheCheckThatARecountFinds)
{
    int checks = 0;
    ForRandomPositions(6, 40, [&](TChessboard& node) { checks += CheckMadeMovesAgainstARecount(node); });
    EXPECT_GT(checks, 100);
}

// The checks random play hardly gives: a line opened only by the pawn taken
// en passant, and a castling rook that checks.  White keeps mating material,
// so that no Black move is cut for the ending it leaves.
TEST(BruteForceTwin, MakersLeaveRareChecksThatARecountFinds)
{
    struct TCase {
        const char* fen;
        std::initializer_list<const char*> line;
    };
    const TCase cases[] = {
        {"k7/3p4/8/4P3/8/8/6B1/4K3 b - - 0 1", {"d7d5"}},    // exd6 opens g2-a8 through d5
        {"4k3/7K/8/8/3p4/8/4P3/Rb6 w - - 0 1", {"e2e4"}},    // dxe3 opens b1-h7 through e4
        {"5k2/8/8/8/8/8/8/4K2R w K - 0 1", {}},              // O-O checks from f1
        {"r3k3/8/8/8/8/8/8/3K4 b q - 0 1", {}},              // O-O-O checks from d8
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.fen);
        // Plies to spare, their parity the side to move.
        TRootPosition root(c.fen, std::string_view(c.fen).find(" w ") != std::string_view::npos ? 9 : 10);
        TChessboard* node = PlayLine(root.Root(), c.line);
        ASSERT_NE(node, nullptr);
        EXPECT_GT(CheckMadeMovesAgainstARecount(*node), 0);
    }
}

TEST(BruteForceTwin, AttackTestsMatchTheMovesOfTheMen)
{
    ForRandomPositions(4, 40, [&](TChessboard& node) {
        TChessboard untracked = node;
        untracked.m_bWhitePieceSquaresValid = 0;
        for (int s = 0; s < 64; ++s) {
            // A king "attacks" its own square in these tests, which nobody asks.
            if (node.m_squares[s] == WHITE_KING || node.m_squares[s] == BLACK_KING)
                continue;
            int f = s & 7, r = s >> 3;
            bool byBlack = Unchanged(node, [&] { return IsSquareAttackedByBlack(node, f, r); });
            bool byWhite = Unchanged(node, [&] { return IsSquareAttackedByWhite(node, f, r); });
            ASSERT_EQ(byBlack, AttackedByMoves(node, s, false, true)) << "black attacks " << s;
            ASSERT_EQ(IsSquareAttackedByBlackExceptKing(node, f, r), AttackedByMoves(node, s, false, false)) << s;
            ASSERT_EQ(byWhite, AttackedByMoves(node, s, true, true)) << "white attacks " << s;
            ASSERT_EQ(IsSquareAttackedByWhite(untracked, f, r), byWhite) << s;
        }
        // The set form answers every square as the one-square test does,
        // kings' squares included, with and without the tracked sliders.
        for (const TChessboard* b : {&node, &untracked}) {
            uint64_t one = 0;
            for (int s = 0; s < 64; ++s)
                if (IsSquareAttackedByWhite(*b, s & 7, s >> 3))
                    one |= uint64_t{1} << s;
            ASSERT_EQ(SquaresAttackedByWhiteAmong(*b, ~uint64_t{0}), one);
            const uint64_t zone = uint64_t{0x070507} << 8 * 2 << 2; // the ring around d4
            ASSERT_EQ(SquaresAttackedByWhiteAmong(*b, zone), one & zone);
            // The black king's ring, the set its flight tests ask about: few
            // squares, so that most lines of the sliders hold none of them.
            const uint64_t ring = king_neighbours::kKingStepSets[b->BlackKingSquare()];
            ASSERT_EQ(SquaresAttackedByWhiteAmong(*b, ring), one & ring);
        }
        uint64_t byBlack = 0;
        for (int s = 0; s < 64; ++s)
            if (IsSquareAttackedByBlack(node, s & 7, s >> 3))
                byBlack |= uint64_t{1} << s;
        ASSERT_EQ(SquaresAttackedByBlackAmong(node, ~uint64_t{0}), byBlack);
        const uint64_t whiteRing = king_neighbours::kKingStepSets[node.WhiteKingSquare()];
        ASSERT_EQ(SquaresAttackedByBlackAmong(node, whiteRing, geometry::OccupiedSquares(node.m_squares)), byBlack & whiteRing);
    });
}

// The attacker lists against a square-by-square walk from every man: the
// same men (the king only in the answer), the answer the single attacker's
// square, or DOUBLE_CHECK for two.
TEST(BruteForceTwin, AttackerListsMatchAWalkFromEveryMan)
{
    auto attacks = [](const TChessboard& b, int p, int s) {
        const TPieceCode code = b.m_squares[p];
        const int df = (s & 7) - (p & 7), dr = (s >> 3) - (p >> 3);
        const int kind = code & KIND_MASK;
        if (kind == KIND_PAWN)
            return (df == 1 || df == -1) && dr == ((code & COLOR_WHITE) ? 1 : -1) && (code == WHITE_PAWN || code == BLACK_PAWN);
        if (kind == KIND_KNIGHT)
            return df * df + dr * dr == 5;
        const bool straight = df == 0 || dr == 0, diagonal = df == dr || df == -dr;
        if (p == s || !((straight && (kind & KIND_ROOK)) || (diagonal && !straight && (kind & KIND_BISHOP))))
            return false;
        const int step = (dr > 0 ? 8 : dr < 0 ? -8 : 0) + (df > 0 ? 1 : df < 0 ? -1 : 0);
        for (int x = p + step; x != s; x += step)
            if (b.m_squares[x])
                return false;
        return true;
    };
    int doubles = 0;
    ForRandomPositions(4, 40, [&](TChessboard& node) {
        for (int s = 0; s < 64; ++s) {
            for (const bool white : {true, false}) {
                const TPieceCode colour = white ? COLOR_WHITE : COLOR_BLACK;
                const int king = white ? node.WhiteKingSquare() : node.BlackKingSquare();
                std::set<int> expected;
                for (int p = 0; p < 64; ++p)
                    if ((node.m_squares[p] & colour) && (node.m_squares[p] & KIND_MASK) != KIND_KING && attacks(node, p, s))
                        expected.insert(p);
                const bool byKing = SquareDistance(king, s) <= 1;
                const size_t total = expected.size() + (byKing ? 1 : 0);
                const int answer = total == 0 ? NO_CHECK : total > 1 ? DOUBLE_CHECK : byKing ? king : *expected.begin();
                TAttackerSquare list[MAX_ATTACKERS];
                uint64_t count = 0;
                const int8_t found = white ? node.FindWhiteAttackers(s & 7, s >> 3, list, &count)
                                           : node.FindBlackAttackers(s & 7, s >> 3, list, &count);
                std::set<int> listed;
                for (uint64_t i = 0; i < count; ++i)
                    listed.insert(list[i].m_file + 8 * list[i].m_rank);
                ASSERT_EQ(listed, expected) << s << (white ? " white" : " black");
                ASSERT_EQ(count, expected.size()) << s;
                ASSERT_EQ(found, answer) << s << (white ? " white" : " black");
                doubles += found == DOUBLE_CHECK;
            }
        }
    });
    EXPECT_GT(doubles, 1000);
}

namespace {

// The pseudo-legal moves of the black man on `s` in the generators' order,
// found by stepping over files and ranks: a pawn's push (promotions queen,
// rook, bishop, knight) and double step, then towards the a-file and the
// h-file its capture and its en-passant capture; a knight's and a king's
// targets in the order of their tables (castling from e8 last); the rays of
// a rook up, down, right, left; of a bishop up-right, up-left, down-right,
// down-left; a queen's rook rays, then its bishop rays.
std::vector<TMove> BlackMovesInOrder(const TChessboard& b, int s)
{
    std::vector<TMove> out;
    const TPieceCode* sq = b.m_squares;
    const int f = s & 7, r = s >> 3;
    auto add = [&](int to, int flags = 0) { out.push_back(TMove{uint8_t(s), uint8_t(to), uint8_t(flags), 0}); };
    auto addPawn = [&](int to) {
        if (r == 1) {
            for (int kind : {KIND_QUEEN, KIND_ROOK, KIND_BISHOP, KIND_KNIGHT})
                add(to, kind);
        } else {
            add(to);
        }
    };
    auto ray = [&](int df, int dr) {
        for (int tf = f + df, tr = r + dr; tf >= 0 && tf < 8 && tr >= 0 && tr < 8; tf += df, tr += dr) {
            const TPieceCode code = sq[tf + 8 * tr];
            if (code == EMPTY || (code & COLOR_WHITE))
                add(tf + 8 * tr);
            if (code != EMPTY)
                break;
        }
    };
    switch (sq[s]) {
    case BLACK_PAWN:
        if (sq[s - 8] == EMPTY) {
            addPawn(s - 8);
            if (r == 6 && sq[s - 16] == EMPTY)
                add(s - 16);
        }
        for (int side : {-1, 1}) {
            if (f + side < 0 || f + side > 7)
                continue;
            if (sq[s - 8 + side] & COLOR_WHITE)
                addPawn(s - 8 + side);
            if (r == 3 && sq[s + side] == WHITE_PAWN && b.m_pParent && b.m_lastMove.m_from == s + side - 16 &&
                b.m_lastMove.m_to == s + side)
                add(s - 8 + side);
        }
        break;
    case BLACK_KNIGHT:
        for (int i = 0; i < geometry::g_KnightTargets[s].m_nTargets; ++i)
            if (!(sq[geometry::g_KnightTargets[s].m_targets[i]] & COLOR_BLACK))
                add(geometry::g_KnightTargets[s].m_targets[i]);
        break;
    case BLACK_KING:
        if (s == 60) { // castling too
            TMove moves[16];
            out.assign(moves, moves + b.GenerateBlackKingMoves(f, r, moves));
            break;
        }
        for (int i = 0; i < geometry::g_KingTargets[s].m_nTargets; ++i)
            if (!(sq[geometry::g_KingTargets[s].m_targets[i]] & COLOR_BLACK))
                add(geometry::g_KingTargets[s].m_targets[i]);
        break;
    case BLACK_ROOK:
    case BLACK_QUEEN:
        ray(0, 1), ray(0, -1), ray(1, 0), ray(-1, 0);
        if (sq[s] == BLACK_ROOK)
            break;
        [[fallthrough]];
    case BLACK_BISHOP: ray(1, 1), ray(-1, 1), ray(1, -1), ray(-1, -1); break;
    default: break;
    }
    return out;
}

} // namespace

// Black's moves square by square, as the search takes them, against the
// stepped list move for move and in order over random play.  The generator
// leaves the score byte it writes over and nothing past its count; a man
// with a mark bit (a blocked pawn and the like), a white man and an empty
// square give no moves.
TEST(BruteForceTwin, BlackMovesBySquareInTheSteppedOrder)
{
    int listed = 0;
    ForRandomPositions(12, 60, [&](TChessboard& node) {
        for (int s = 0; s < 64; ++s) {
            SCOPED_TRACE(testing::Message() << "square " << s << " code 0x" << std::hex << int(node.m_squares[s]));
            const std::vector<TMove> expected = BlackMovesInOrder(node, s);
            for (bool marked : {false, true}) {
                if (marked && !(node.m_squares[s] & COLOR_BLACK))
                    continue;
                TChessboard probe = node;
                if (marked)
                    probe.m_squares[s] |= 0x20;
                TMove moves[MOVE_LIST_SIZE];
                std::memset(moves, 0xA5, sizeof moves);
                const int n = probe.GenerateBlackMovesFromSquare(s, moves);
                ASSERT_EQ(n, marked ? 0 : static_cast<int>(expected.size()));
                for (int i = 0; i < n; ++i) {
                    EXPECT_EQ(moves[i].AsWord() & 0xFFFFFFu, expected[i].AsWord() & 0xFFFFFFu) << "move " << i;
                    EXPECT_EQ(moves[i].m_score, 0xA5) << "move " << i;
                }
                EXPECT_EQ(moves[n].AsWord(), 0xA5A5A5A5u) << "written past the count";
                listed += n;
            }
        }
    });
    EXPECT_GT(listed, 20000);
}

TEST(BruteForceTwin, GeneratedMovesMatchTheMakers)
{
    ForRandomPositions(12, 60, [&](TChessboard& node) {
        TMoveSet slow = AsSet(MovesAcceptedByMaker(node));
        TMove moves[MOVE_LIST_SIZE];
        if (!node.IsWhiteToMove()) {
            int n = Unchanged(node, [&] { return node.GenerateBlackMoves(moves); });
            ASSERT_EQ(AsSet(moves, n), slow);
            if (node.m_blackKingChecker >= 0) {
                int k = Unchanged(node, [&] { return node.GenerateBlackMovesOutOfCheck(moves); });
                std::vector<TMove> made;
                for (int i = 0; i < k; ++i) {
                    TChessboard& child = CopyToChildSlot(node);
                    TMove m = moves[i];
                    if (child.MakeBlackMove(m, false))
                        made.push_back(moves[i]);
                }
                ASSERT_EQ(AsSet(made), slow) << "out of check";
                ASSERT_EQ(Unchanged(node, [&] { return node.CanBlackEscapeCheck(); }), !slow.empty());
            }
            return;
        }
        std::vector<TMove> pseudo = PseudoLegalWhiteMoves(node);
        std::vector<TMove> filtered = pseudo;
        filtered.resize(Unchanged(node, [&] { return FilterLegalWhiteMoves(node, filtered.data(), static_cast<uint8_t>(filtered.size())); }));
        std::vector<TMove> madeFiltered;
        for (const TMove& m : filtered)
            if (!RefusedForMaterial(node, m))
                madeFiltered.push_back(m);
        ASSERT_EQ(AsSet(madeFiltered), slow) << "filter";
        if (node.m_whiteKingChecker >= 0) {
            int k = Unchanged(node, [&] { return node.GenerateWhiteMovesOutOfCheck(moves); });
            std::vector<TMove> made;
            for (int i = 0; i < k; ++i) {
                TChessboard& child = CopyToChildSlot(node);
                TMove m = moves[i];
                if (child.MakeWhiteMove(m))
                    made.push_back(moves[i]);
            }
            ASSERT_EQ(AsSet(made), slow) << "out of check";
        }
    });
}

// The interposer lists (pins not looked at) against the men's own moves onto
// each empty square, and the colour sets against a square walk.  The white
// list is asked with and without the tracked squares.
TEST(BruteForceTwin, InterposerListsAndColourSetsMatchTheMen)
{
    int listed = 0;
    ForRandomPositions(4, 60, [&](TChessboard& node) {
        for (TPieceCode bit : {COLOR_WHITE, COLOR_BLACK, PIECE_MARK, KIND_PAWN}) {
            uint64_t walk = 0;
            for (int s = 0; s < 64; ++s)
                if (node.m_squares[s] & bit)
                    walk |= uint64_t{1} << s;
            ASSERT_EQ(geometry::SquaresWithBit(node.m_squares, bit), walk) << "bit " << int(bit);
        }
        TChessboard scratch = node;
        scratch.m_whiteKingChecker = NO_CHECK; // White's pawn moves ignore the check
        TChessboard untracked = scratch;
        untracked.m_bWhitePieceSquaresValid = 0;
        for (bool white : {true, false}) {
            const TPieceCode king = white ? WHITE_KING : BLACK_KING;
            std::set<int> onto[64];
            for (int s = 0; s < 64; ++s) {
                if (scratch.m_squares[s] == king)
                    continue;
                TMove moves[32];
                const int n = white ? scratch.GenerateWhiteMovesFromSquare(s, moves) : scratch.GenerateBlackMovesFromSquare(s, moves);
                for (int i = 0; i < n; ++i) {
                    const int to = moves[i].m_to;
                    const bool enPassant = (scratch.m_squares[s] & KIND_MASK) == KIND_PAWN && ((s ^ to) & 7);
                    if (scratch.m_squares[to] == EMPTY && !enPassant)
                        onto[to].insert(s);
                }
            }
            for (TChessboard* b : {&scratch, &untracked}) {
                if (!white && b == &untracked)
                    continue;
                for (int t = 0; t < 64; ++t) {
                    if (b->m_squares[t] != EMPTY)
                        continue;
                    TAttackerSquare list[32];
                    const int n = Unchanged(*b, [&] {
                        return white ? b->ListWhitePiecesForInterposition(t & 7, t >> 3, list) : b->ListBlackPiecesForInterposition(t & 7, t >> 3, list);
                    });
                    std::set<int> got;
                    for (int i = 0; i < n; ++i)
                        got.insert(list[i].m_file + 8 * list[i].m_rank);
                    ASSERT_EQ(static_cast<int>(got.size()), n) << "a man listed twice onto " << t;
                    ASSERT_EQ(got, onto[t]) << (white ? "white" : "black") << " onto " << t << (b == &untracked ? " untracked" : "");
                    listed += n;
                }
            }
        }
    });
    EXPECT_GT(listed, 1000);
}

TEST(BruteForceTwin, IsMoveValidMatchesTheGenerators)
{
    ForRandomPositions(2, 50, [&](TChessboard& node) {
        bool white = node.IsWhiteToMove();
        TChessboard scratch = node;
        scratch.m_whiteKingChecker = NO_CHECK;
        scratch.m_blackKingChecker = NO_CHECK;
        std::set<std::pair<int, int>> generated;
        TMove moves[64];
        for (int s = 0; s < 64; ++s) {
            int n = white ? scratch.GenerateWhiteMovesFromSquare(s, moves) : scratch.GenerateBlackMovesFromSquare(s, moves);
            for (int i = 0; i < n; ++i)
                generated.insert({moves[i].m_from, moves[i].m_to});
        }
        for (int from = 0; from < 64; ++from) {
            if (node.m_squares[from] == EMPTY && from != node.BlackKingSquare() + 1)
                continue; // one empty square is enough to ask about
            for (int to = 0; to < 64; ++to) {
                TMove m = PackMove(static_cast<uint8_t>(from), static_cast<uint8_t>(to));
                bool valid = Unchanged(node, [&] { return node.IsMoveValid(m); });
                bool expected = generated.count({from, to}) > 0;
                TPieceCode piece = node.m_squares[from];
                bool castling = (piece & KIND_MASK) == KIND_KING && from == (white ? 4 : 60) && (to == from + 2 || to == from - 2);
                if (castling) {
                    int corner = to > from ? from + 3 : from - 4;
                    expected = node.m_squares[corner] == (white ? WHITE_ROOK : BLACK_ROOK) &&
                               geometry::IsLineClear(node.m_squares, from, corner);
                }
                if (from == to)
                    expected = false;
                ASSERT_EQ(valid, expected) << from << "-" << to;
            }
        }
    });
}

// The white pawns' least promotion distance against a walk of the squares:
// a pawn with a black pawn ahead on its file (up to the seventh rank) and
// none on the files beside counts two ranks more.
TEST(BruteForceTwin, PawnPromotionDistanceMatchesASquareWalk)
{
    int raised = 0; // positions whose answer the black pawns ahead change
    auto walk = [&](const TChessboard& b) {
        int best = 0xFFFF, plain = 0xFFFF;
        for (int s = 0; s < 64; ++s) {
            if (b.m_squares[s] != WHITE_PAWN)
                continue;
            const int f = s & 7, r = s >> 3;
            auto ahead = [&](int file) {
                for (int u = std::min(r + 1, 6); file >= 0 && file < 8 && u <= 6; ++u)
                    if (b.m_squares[file + 8 * u] == BLACK_PAWN)
                        return true;
                return false;
            };
            best = std::min(best, ahead(f) && !ahead(f - 1) && !ahead(f + 1) ? 9 - r : 7 - r);
            plain = std::min(plain, 7 - r);
        }
        raised += best != plain;
        return best;
    };
    ForRandomPositions(6, 60, [&](TChessboard& node) { ASSERT_EQ(GetMinWhitePawnPromotionDistance(node), walk(node)); });
    EXPECT_GT(raised, 0);
}

TEST(BruteForceTwin, PinsAndReachMatchTheMakers)
{
    ForRandomPositions(4, 60, [&](TChessboard& node) {
        // A man on a line with its king is pinned when lifting it exposes the king.
        if (node.m_blackKingChecker < 0) {
            for (int s = 0; s < 64; ++s) {
                if (geometry::g_Direction[node.BlackKingSquare()][s] == geometry::DIR_NONE)
                    continue;
                TChessboard lifted = node;
                lifted.m_squares[s] = EMPTY;
                bool exposed = IsSquareAttackedByWhite(lifted, lifted.m_blackKingFile, lifted.m_blackKingRank);
                ASSERT_EQ(Unchanged(node, [&] { return IsPinnedToBlackKing(node, s & 7, s >> 3); }), exposed) << s;
            }
        }
        if (node.m_whiteKingChecker < 0) {
            for (int s = 0; s < 64; ++s) {
                if (geometry::g_Direction[node.WhiteKingSquare()][s] == geometry::DIR_NONE)
                    continue;
                TChessboard lifted = node;
                lifted.m_squares[s] = EMPTY;
                bool exposed = IsSquareAttackedByBlack(lifted, lifted.m_whiteKingFile, lifted.m_whiteKingRank);
                ASSERT_EQ(Unchanged(node, [&] { return IsPinnedToWhiteKing(node, s & 7, s >> 3); }), exposed) << s;
            }
        }

        std::vector<TMove> legal = MovesAcceptedByMaker(node);
        if (!node.IsWhiteToMove() && node.m_blackKingChecker < 0) {
            // Blocking moves onto empty squares (no king, no en passant).
            std::set<int> reached;
            for (const TMove& m : legal)
                if (node.m_squares[m.m_from] != BLACK_KING && node.m_squares[m.m_to] == EMPTY &&
                    !((node.m_squares[m.m_from] & KIND_MASK) == KIND_PAWN && ((m.m_from ^ m.m_to) & 7)))
                    reached.insert(m.m_to);
            for (int t = 0; t < 64; ++t) {
                if (node.m_squares[t] != EMPTY)
                    continue;
                uint8_t found[2];
                bool any = Unchanged(node, [&] { return FindUnpinnedBlackPieceReachingSquare(node, t & 7, t >> 3, found); });
                ASSERT_EQ(any, reached.count(t) > 0) << t;
            }
        }
        if (node.IsWhiteToMove() && node.m_whiteKingChecker < 0) {
            // Captures by men other than the king.
            for (int s = 0; s < 64; ++s) {
                if (!(node.m_squares[s] & COLOR_BLACK) || node.m_squares[s] == BLACK_KING)
                    continue;
                std::set<int> capturers, listed, listed2;
                for (const TMove& m : legal)
                    if (m.m_to == s && node.m_squares[m.m_from] != WHITE_KING)
                        capturers.insert(m.m_from);
                uint8_t out[40];
                int n = Unchanged(node, [&] { return GetWhitePiecesReachingSquare(node, s & 7, s >> 3, out); });
                auto refused = [&](int from) { return RefusedForMaterial(node, PackMove(static_cast<uint8_t>(from), static_cast<uint8_t>(s))); };
                for (int i = 0; i < n; ++i)
                    if (!(out[i] & 0xC0) && out[i] != node.WhiteKingSquare() && !refused(out[i]))
                        listed.insert(out[i]);
                n = Unchanged(node, [&] { return GetWhitePiecesReachingSquare2(node, s & 7, s >> 3, out); });
                for (int i = 0; i < n; ++i) {
                    EXPECT_FALSE(out[i] & 0x80);
                    if (!(out[i] & 0x40) && out[i] != node.WhiteKingSquare() && !refused(out[i]))
                        listed2.insert(out[i]);
                }
                ASSERT_EQ(listed, capturers) << s;
                ASSERT_EQ(listed2, capturers) << s;
            }
        }
        // The white king's steps (a capture that leaves White too little
        // material is refused by the maker; such endings are left out).
        int blackMen = node.m_nBlackPawns + node.m_nBlackBishops + node.m_nBlackRooks + node.m_nBlackQueens + node.m_nBlackKnights;
        if (blackMen <= 1 && node.m_nWhitePawns + node.m_nWhiteRooks + node.m_nWhiteQueens + node.m_nWhiteKnights == 0)
            return;
        if (node.m_nWhitePawns + node.m_nWhiteBishops + node.m_nWhiteRooks + node.m_nWhiteQueens == 0 && node.m_nWhiteKnights <= 2 &&
            node.m_nBlackPawns + node.m_nBlackBishops + node.m_nBlackKnights <= 1)
            return;
        TChessboard steps = node;
        steps.m_whiteKingChecker = NO_CHECK;
        TMove king[16];
        int n = steps.GenerateWhiteKingMoves(node.m_whiteKingFile, node.m_whiteKingRank, king);
        bool flight = false;
        for (int i = 0; i < n; ++i) {
            int df = (king[i].m_to & 7) - node.m_whiteKingFile;
            if (df < -1 || df > 1)
                continue;
            TChessboard& child = CopyToChildSlot(node);
            child.m_whiteKingChecker = NO_CHECK;
            TMove m = king[i];
            flight |= child.MakeWhiteMove(m);
        }
        ASSERT_EQ(Unchanged(node, [&] { return HasWhiteKingFlightSquare(node); }), flight);
    });
}
