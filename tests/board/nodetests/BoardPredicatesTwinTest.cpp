// The board predicates against the slow way to the same answer: all legal
// moves made by the move makers.  Positions come from random play (the
// shared start positions, a few positions built around en passant and pins,
// and the mates-in-1-to-4 corpus).  Every call must leave the node byte for
// byte as it found it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>

#include "board/checks/BlackQueenChecks.h"
#include "board/node/BoardGeometry.h"
#include "board/nodetests/HeuristicQueries.h"
#include "board/predicates/reach/ReachingLists.h"
#include "board/predicates/reach/BlackMovesToSquare.h"
#include "board/predicates/reach/CheckAnswers.h"
#include "board/predicates/figures/KingForks.h"
#include "board/movegen/PinAwareMobility.h"
#include "board/predicates/figures/WhitePieceSafeMoves.h"
#include "board/predicates/figures/MovesCoveringSquare.h"
#include "board/texts/Fen.h"
#include "board/texts/MoveText.h"
#include "board/texts/RootPosition.h"
#include "support/BruteForce.h"
#include "support/MateCorpus.h"
#include "support/RandomPlay.h"
#include "support/TestMoves.h"
#include "board/checks/CheckingMoveExistence.h"
#include "board/checks/SingleMoveChecks.h"
#include "board/checks/SinglePieceChecks.h"
#include "board/nodetests/FlightSquares.h"
#include "board/nodetests/SquareReach.h"
#include "board/predicates/scans/BlackKingFlightSquares.h"
#include "board/predicates/figures/ScratchPlyChecks.h"
#include "board/makers/QuickWhiteMoves.h"
#include "board/movegen/WhitePawnCaptures.h"
#include "board/movegen/AttackTests.h"
#include "board/movegen/PieceMoveGenerators.h"

using namespace test_support;

namespace {

// Positions that random play rarely reaches: en-passant captures next to
// pinning lines and kings, and crowded positions around both kings.
const std::vector<std::string>& ExtraStartPositions()
{
    static const std::vector<std::string> positions = {
        "8/8/8/K2pP2r/8/8/8/7k w - d6 0 1",
        "8/8/8/3pP3/8/2K5/8/6bk w - d6 0 1",
        "3r4/8/8/3Pp3/8/8/8/3K3k w - e6 0 1",
        "8/8/8/R3pP1k/8/8/8/K7 w - e6 0 1",
        "8/6k1/8/3pP3/8/2B5/8/K7 w - d6 0 1",
        "k7/8/8/8/2pP4/8/8/4K2R b - d3 0 1",
        "7K/8/8/8/R1pP3k/8/8/8 b - d3 0 1",
        "4k3/8/8/8/3pP3/8/8/2K2R2 b - e3 0 1",
        "r3k2r/ppn2ppp/2p1b3/q2pP3/3P4/2N1BQ2/PPP2PPP/R3K2R w KQkq d6 0 1",
        "r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/2NP1N2/PPP2PPP/R1BQK2R b KQkq - 0 1",
        "2kr3r/ppp2ppp/2n5/2b1p3/4P1q1/2NP4/PPPBQPPP/R3KB1R w KQ - 0 1",
        "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1",
        "3k4/3p4/8/1B6/8/8/8/3RK3 b - - 0 1",
    };
    return positions;
}

// Visits the nodes of random games from every source of positions.
template <class F>
void ForTestNodes(int games, int plies, F&& check)
{
    uint32_t seed = 7;
    auto play = [&](const std::string& fen, int g, int p) {
        SCOPED_TRACE(fen);
        PlayRandomGames(fen, g, p, seed++, [&](TChessboard& node) { check(node); });
    };
    for (const std::string& fen : RandomPlayStartPositions())
        play(fen, games, plies);
    for (const std::string& fen : ExtraStartPositions())
        play(fen, games, plies);
    static const std::vector<std::string> corpus = CorpusFens();
    EXPECT_GT(corpus.size(), 100u);
    for (const std::string& fen : corpus)
        play(fen, 1, 12);
}

struct TMade {
    TMove m_move;
    uint8_t m_answer;
    TChessboard* m_pChild; // valid until the next move is made
};

// Makes the move on the child slot with the maker of the side to move.
TMade Make(TChessboard& node, const TMove& move)
{
    TChessboard& child = CopyToChildSlot(node);
    TMove m = move;
    TBlackMoveResult answer = node.IsWhiteToMove() ? (child.MakeWhiteMove(m) ? BLACK_MOVE_MADE : BLACK_MOVE_REFUSED) : child.MakeBlackMove(m, false);
    return {move, answer, &child};
}

bool GivesCheck(TChessboard& node, const TMove& move)
{
    TMade made = Make(node, move);
    if (!made.m_answer)
        return false;
    return node.IsWhiteToMove() ? made.m_pChild->m_blackKingChecker >= 0 : made.m_pChild->m_whiteKingChecker >= 0;
}

bool IsEnPassant(const TChessboard& node, const TMove& m)
{
    return (node.m_squares[m.m_from] & KIND_MASK) == KIND_PAWN && ((m.m_from ^ m.m_to) & 7) && node.m_squares[m.m_to] == EMPTY;
}

// The black king's steps that the Black move maker accepts: its flight
// squares with the king lifted.
int AcceptedKingSteps(TChessboard& node)
{
    int bk = node.BlackKingSquare(), n = 0;
    for (int s = 0; s < 64; ++s) {
        if (!geometry::IsAdjacent(s, bk) || (node.m_squares[s] & COLOR_BLACK))
            continue;
        TChessboard& child = CopyToChildSlot(node);
        TMove m = PackMove(static_cast<uint8_t>(bk), static_cast<uint8_t>(s));
        n += child.MakeBlackMove(m, false) != BLACK_MOVE_REFUSED;
    }
    return n;
}

std::string Dump(const TChessboard& b)
{
    std::string s;
    for (int r = 7; r >= 0; --r) {
        for (int f = 0; f < 8; ++f) {
            TPieceCode c = b.m_squares[f + 8 * r];
            s += c ? g_LetterFromPiece[c] : '.';
        }
        s += '/';
    }
    return s + (b.IsWhiteToMove() ? " w" : " b") + " chk " + std::to_string(b.m_whiteKingChecker) + "," + std::to_string(b.m_blackKingChecker);
}

std::set<int> Squares(const uint8_t* list, int n, int below)
{
    std::set<int> squares;
    for (int i = 0; i < n; ++i)
        if (list[i] < below)
            squares.insert(list[i]);
    return squares;
}

} // namespace

TEST(BoardPredicatesTwin, CheckingMoveExistence)
{
    int withCheck = 0, withoutCheck = 0, evasions = 0;
    ForTestNodes(6, 50, [&](TChessboard& node) {
        bool white = node.IsWhiteToMove();
        if (white && MayRefuseForMaterial(node))
            return;
        bool expected = false;
        for (const TMove& m : MovesAcceptedByMaker(node))
            expected = expected || GivesCheck(node, m);
        (expected ? withCheck : withoutCheck)++;
        if (white) {
            ASSERT_EQ(Unchanged(node, [&] { return HasWhiteCheckingMove(node); }), expected);
            if (node.m_whiteKingChecker >= 0) {
                ++evasions;
                ASSERT_EQ(Unchanged(node, [&] { return HasWhiteCheckingEvasion(node); }), expected);
            }
        } else {
            ASSERT_EQ(Unchanged(node, [&] { return HasBlackCheckingMove(node); }), expected);
            if (node.m_blackKingChecker >= 0) {
                ++evasions;
                ASSERT_EQ(Unchanged(node, [&] { return HasBlackCheckingEvasion(node); }), expected);
            }
        }
    });
    EXPECT_GT(withCheck, 1000);
    EXPECT_GT(withoutCheck, 300);
    EXPECT_GT(evasions, 100);
}

TEST(BoardPredicatesTwin, FlightSquares)
{
    int confining = 0, roaming = 0;
    ForTestNodes(4, 50, [&](TChessboard& node) {
        int kf = node.m_blackKingFile, kr = node.m_blackKingRank;
        // With the king lifted: the king steps the maker accepts.
        int lifted = AcceptedKingSteps(node);
        ASSERT_EQ(Unchanged(node, [&] { return CountBlackKingFlightSquaresAround(node, kf, kr); }), lifted);
        ASSERT_EQ(Unchanged(node, [&] { return HasKingFlightSquare(node, kf, kr); }), lifted > 0);
        // With the king on its square.
        std::vector<int> free;
        for (int df = -1; df <= 1; ++df)
            for (int dr = -1; dr <= 1; ++dr) {
                int f = kf + df, r = kr + dr;
                if ((df || dr) && f >= 0 && f < 8 && r >= 0 && r < 8 && !(node.m_squares[f + 8 * r] & COLOR_BLACK) &&
                    !AttackedByMoves(node, f + 8 * r, true))
                    free.push_back(f + 8 * r);
            }
        ASSERT_EQ(Unchanged(node, [&] { return CountBlackKingFlightSquares(node); }), free.size());
        ASSERT_EQ(Unchanged(node, [&] { return CollectBlackKingFlightSquares(node); }), free.size());
        const uint8_t* collected = node.m_pContext->Fields().m_blackKingFlightSquares;
        ASSERT_TRUE(std::equal(free.begin(), free.end(), collected));
        ASSERT_GE(free.size(), static_cast<size_t>(lifted));

        std::vector<TMove> legal = MovesAcceptedByMaker(node);
        int most = 0;
        bool cut = false;
        for (const TMove& m : legal) {
            TMade made = Make(node, m);
            uint8_t expected = made.m_answer == 255 ? 8 : AcceptedKingSteps(*made.m_pChild);
            if (made.m_answer == 1)
                most = std::max<int>(most, expected);
            cut = cut || made.m_answer == 255;
            ASSERT_EQ(Unchanged(node, [&] { return TryMoveAndCountFlightSquares(node, m); }), expected);
        }
        if (!node.IsWhiteToMove()) {
            ASSERT_EQ(Unchanged(node, [&] { return GetMaxBlackKingFlightsAfterReply(node); }), cut ? 9 : most);
        } else if (!MayRefuseForMaterial(node)) {
            // Some legal White move leaves the black king no free inner
            // neighbour (files and ranks b to g) that White does not attack.
            bool confines = false;
            for (const TMove& m : legal) {
                const TChessboard& child = *Make(node, m).m_pChild;
                bool inner = false;
                for (int s = 0; s < 64; ++s) {
                    const int f = s & 7, r = s >> 3;
                    inner = inner || (geometry::IsAdjacent(s, child.BlackKingSquare()) && f >= 1 && f <= 6 && r >= 1 &&
                                      r <= 6 && !(child.m_squares[s] & COLOR_BLACK) && !AttackedByMoves(child, s, true));
                }
                confines = confines || !inner;
            }
            ++(confines ? confining : roaming);
            ASSERT_EQ(Unchanged(node, [&] { return HasWhiteMoveConfiningBlackKingToEdge(node); }), confines) << Dump(node);
        }
    });
    EXPECT_GT(confining, 100);
    EXPECT_GT(roaming, 100);
}

TEST(BoardPredicatesTwin, AttackersOfASquare)
{
    int lowSquaresReached = 0;
    ForTestNodes(4, 50, [&](TChessboard& node) {
        for (int s = 0; s < 64; ++s) {
            int f = s & 7, r = s >> 3;
            ASSERT_EQ(Unchanged(node, [&] { return IsSquareCoveredByWhite(node, f, r); }), IsSquareAttackedByWhite(node, f, r)) << s;
        }
        bool white = node.IsWhiteToMove();
        if ((white ? node.m_whiteKingChecker : node.m_blackKingChecker) >= 0 || (white && MayRefuseForMaterial(node)))
            return;
        std::vector<TMove> legal = MovesAcceptedByMaker(node);
        int king = white ? node.WhiteKingSquare() : node.BlackKingSquare();
        TPieceCode enemy = white ? COLOR_BLACK : COLOR_WHITE;
        for (int t = 0; t < 64; ++t) {
            TPieceCode target = node.m_squares[t];
            if (!(target & enemy) || (target & KIND_MASK) == KIND_KING)
                continue;
            int f = t & 7, r = t >> 3;
            std::set<int> capturers;
            for (const TMove& m : legal)
                if (m.m_to == t && m.m_from != king)
                    capturers.insert(m.m_from);
            bool kingNear = SquareDistance(king, t) == 1;
            uint8_t list[64], first = 255;
            if (white) {
                int n = Unchanged(node, [&] { return node.ListWhitePiecesAttackingSquareDirect(f, r, list); });
                ASSERT_EQ(Squares(list, n, 256), capturers) << t;
                n = Unchanged(node, [&] { return ListWhitePiecesReachingSquareExt(node, f, r, list); });
                ASSERT_EQ(Squares(list, n, 256), capturers) << t;
                bool found = Unchanged(node, [&] { return node.FindWhitePieceAttackingSquare(f, r, &first); });
                ASSERT_EQ(found, n > 0);
                if (found) {
                    ASSERT_EQ(first, list[0]);
                }
                n = Unchanged(node, [&] { return node.ListWhitePiecesAttackingSquareDeep(f, r, list); });
                ASSERT_EQ(Squares(list, n, 64), capturers) << t;
                n = Unchanged(node, [&] { return node.ListWhitePiecesAttackingSquareExt(f, r, list); });
                std::set<int> expected = capturers;
                if (kingNear)
                    expected.insert(king);
                ASSERT_EQ(Squares(list, n, 64), expected) << t;
                n = Unchanged(node, [&] { return node.ListWhitePiecesAbleToCapture(f, r, list); });
                ASSERT_EQ(Squares(list, n, 256), expected) << t;
            } else {
                int n = Unchanged(node, [&] { return node.ListBlackPiecesAttackingSquareDirect(f, r, list); });
                ASSERT_EQ(Squares(list, n, 256), capturers) << t;
                n = Unchanged(node, [&] { return ListBlackPiecesReachingSquareExt(node, f, r, list); });
                ASSERT_EQ(Squares(list, n, 256), capturers) << t;
                bool found = Unchanged(node, [&] { return node.FindBlackPieceAttackingSquare(f, r, &first); });
                ASSERT_EQ(found, n > 0);
                if (found) {
                    ASSERT_EQ(first, list[0]);
                }
                uint8_t withKing = 255;
                found = Unchanged(node, [&] { return node.FindBlackAttackerIncludingKing(f, r, &withKing); });
                ASSERT_EQ(found, n > 0 || kingNear);
                if (kingNear) {
                    ASSERT_EQ(withKing, king);
                }
                n = Unchanged(node, [&] { return node.ListBlackPiecesAttackingSquareDeep(f, r, list); });
                ASSERT_EQ(Squares(list, n, 64), capturers) << t;
                std::set<int> expected = capturers;
                if (kingNear)
                    expected.insert(king);
                n = Unchanged(node, [&] { return node.ListBlackPiecesAttackingSquare(f, r, list); });
                ASSERT_EQ(Squares(list, n, 64), expected) << t;
                n = Unchanged(node, [&] { return node.ListBlackPiecesAttackingSquareExt(f, r, list); });
                ASSERT_EQ(Squares(list, n, 64), expected) << t;
                n = Unchanged(node, [&] { return node.ListBlackPiecesAbleToCapture(f, r, list); });
                ASSERT_EQ(Squares(list, n, 256), expected) << t;
            }
        }
        // The men with a move onto a square, whatever stands there: the
        // list the reply ordering asks for.
        if (!white)
            return;
        for (int t = 0; t < 64; ++t) {
            std::set<int> movers;
            for (const TMove& m : legal)
                if (m.m_to == t && m.m_from != king)
                    movers.insert(m.m_from);
            uint8_t list[64];
            const int n =
                Unchanged(node, [&] { return ListWhitePiecesReachingSquareForOrdering(node, t & 7, t >> 3, list); });
            ASSERT_EQ(Squares(list, n, 256), movers) << t << " " << Dump(node);
            lowSquaresReached += t < 16 && !movers.empty();
        }
    });
    EXPECT_GT(lowSquaresReached, 50);
}

TEST(BoardPredicatesTwin, EnPassantLines)
{
    int captures = 0;
    ForTestNodes(8, 40, [&](TChessboard& node) {
        bool white = node.IsWhiteToMove();
        if ((white ? node.m_whiteKingChecker : node.m_blackKingChecker) >= 0 || (white && MayRefuseForMaterial(node)))
            return;
        TChessboard scratch = node;
        TMove moves[64];
        for (int s = 0; s < 64; ++s) {
            if (node.m_squares[s] != (white ? WHITE_PAWN : BLACK_PAWN))
                continue;
            int n = white ? GenerateWhitePawnMoves(scratch, s & 7, s >> 3, moves) : GenerateBlackPawnMoves(scratch, s & 7, s >> 3, moves);
            for (int i = 0; i < n; ++i) {
                TMove m = moves[i];
                if (!IsEnPassant(node, m))
                    continue;
                ++captures;
                TMade made = Make(node, m);
                int checker = made.m_answer ? (white ? made.m_pChild->m_blackKingChecker : made.m_pChild->m_whiteKingChecker) : NO_CHECK;
                bool discovered = checker == DOUBLE_CHECK || (checker >= 0 && checker != m.m_to);
                int f = s & 7, r = s >> 3;
                if (white) {
                    ASSERT_EQ(Unchanged(node, [&] { return node.IsWhiteEnPassantIllegal(m); }), !made.m_answer) << s;
                    if (!made.m_answer)
                        continue;
                    ASSERT_EQ(Unchanged(node, [&] { return node.DoesWhiteEnPassantDiscoverCheck(m); }), discovered);
                    ASSERT_EQ(Unchanged(node, [&] { return node.DoesWhiteEnPassantDiscoverCheck(f, r); }), discovered);
                    ASSERT_EQ(Unchanged(node, [&] { return IsEnPassantDiscoveredCheck(node, m); }), checker >= 0);
                    ASSERT_EQ(Unchanged(node, [&] { return DoesWhiteMoveGiveCheck(node, m); }), checker >= 0);
                    uint8_t found = Unchanged(node, [&] { return node.FindEnPassantDiscoveredChecker(m); });
                    ASSERT_EQ(found != 255, discovered);
                } else {
                    ASSERT_EQ(Unchanged(node, [&] { return node.IsBlackEnPassantIllegal(m); }), !made.m_answer) << s;
                    if (made.m_answer) {
                        ASSERT_EQ(Unchanged(node, [&] { return node.DoesBlackEnPassantDiscoverCheck(f, r); }), discovered);
                    }
                }
            }
        }
    });
    EXPECT_GT(captures, 100);
}

TEST(BoardPredicatesTwin, SquareReach)
{
    ForTestNodes(3, 40, [&](TChessboard& node) {
        bool white = node.IsWhiteToMove();
        if (white && MayRefuseForMaterial(node))
            return;
        std::vector<TMove> legal = MovesAcceptedByMaker(node);
        TPieceCode enemy = white ? COLOR_BLACK : COLOR_WHITE;
        for (int t = 0; t < 64; ++t) {
            TPieceCode target = node.m_squares[t];
            if (!(target & enemy) || (target & KIND_MASK) == KIND_KING)
                continue;
            bool expected = false;
            for (const TMove& m : legal)
                expected = expected || m.m_to == t || (IsEnPassant(node, m) && (m.m_to & 7) == (t & 7) && (m.m_from >> 3) == (t >> 3));
            int f = t & 7, r = t >> 3;
            if (white) {
                ASSERT_EQ(Unchanged(node, [&] { return ScoreBlackKingMobility(node, f, r, NO_SQUARE); }), expected) << t;
            }
            else {
                ASSERT_EQ(Unchanged(node, [&] { return IsBlackMoveLegal(node, f, r, NO_SQUARE); }), expected) << t;
            }
        }
        if (!white)
            return;
        // Black's answers after each White move, the move played in place.
        for (const TMove& m : legal) {
            TMade made = Make(node, m);
            TChessboard& child = *made.m_pChild;
            std::vector<TMove> replies = MovesAcceptedByMaker(child);
            for (int t = 0; t < 64; ++t) {
                TPieceCode code = child.m_squares[t];
                if (!(code & COLOR_WHITE) || code == WHITE_KING)
                    continue;
                bool expected = false;
                for (const TMove& reply : replies)
                    expected = expected || (reply.m_to == t && !IsEnPassant(child, reply));
                ASSERT_EQ(Unchanged(node, [&] { return CanBlackReachSquareAfterWhiteMove(node, t, m); }), expected)
                    << int(m.m_from) << "-" << int(m.m_to) << " kind " << int(m.m_flags) << " onto " << t << " " << Dump(node);
            }
        }
    });
}

// White's reach after a move of its own, played without side effects: the
// squares the moves of the position after it (White to move again) go to,
// quiet moves onto empty squares and captures of black men alike.  A black
// pawn that has just made its double step may still be taken en passant.
TEST(BoardPredicatesTwin, WhiteReachAfterItsOwnMove)
{
    int compared = 0;
    ForTestNodes(2, 40, [&](TChessboard& node) {
        if (!node.IsWhiteToMove() || node.m_whiteKingChecker != NO_CHECK)
            return;
        const int doubleStep = node.m_lastMove.m_to;
        const bool bDoubleStep = node.m_pParent && node.m_squares[doubleStep] == BLACK_PAWN &&
                                 IsLastMoveFromTo(node, doubleStep + 16, doubleStep);
        for (const TMove& m : MovesAcceptedByMaker(node)) {
            const TPieceCode mover = node.m_squares[m.m_from];
            if ((m.m_flags & MOVE_PROMOTION_MASK) || IsEnPassant(node, m) ||
                (mover == WHITE_KING && std::abs(m.m_to - m.m_from) == 2) || GivesCheck(node, m) ||
                (bDoubleStep && (m.m_to == doubleStep + 8 || m.m_to == doubleStep + 16)))
                continue;
            TChessboard& child = *Make(node, m).m_pChild;
            std::string passed = "-";
            if (bDoubleStep && child.m_squares[doubleStep] == BLACK_PAWN)
                passed = std::string{static_cast<char>('a' + (doubleStep & 7)), '6'};
            TRootPosition after(ToFenPlacement(child, true, 0) + " w - " + passed + " 0 1", 41);
            if (MayRefuseForMaterial(after.Root()))
                continue;
            std::set<int> reached;
            for (const TMove& next : MovesAcceptedByMaker(after.Root()))
                if (IsEnPassant(after.Root(), next))
                    reached.insert(next.m_to - 8);
                else if (!(after.Root().m_squares[next.m_from] == WHITE_KING && std::abs(next.m_to - next.m_from) == 2))
                    reached.insert(next.m_to);
            for (int t = 0; t < 64; ++t) {
                const TPieceCode code = child.m_squares[t];
                if ((code & COLOR_WHITE) || code == BLACK_KING)
                    continue;
                ASSERT_EQ(Unchanged(node, [&] { return CanWhiteReachSquareAfterMove(node, t, m); }), reached.count(t) == 1)
                    << int(m.m_from) << "-" << int(m.m_to) << " onto " << t << " " << Dump(node);
                ++compared;
            }
        }
    });
    EXPECT_GT(compared, 10000);
}

TEST(BoardPredicatesTwin, PawnMovesAndCaptures)
{
    ForTestNodes(4, 50, [&](TChessboard& node) {
        std::vector<TMove> legal = MovesAcceptedByMaker(node);
        if (!node.IsWhiteToMove()) {
            bool inCheck = node.m_blackKingChecker >= 0;
            int pawnMoves = 0;
            for (const TMove& m : legal)
                if (node.m_squares[m.m_from] == BLACK_PAWN && (inCheck || !IsEnPassant(node, m)))
                    ++pawnMoves;
            ASSERT_EQ(Unchanged(node, [&] { return node.CountAllBlackPawnMoves(); }), pawnMoves);
            if (!inCheck) {
                ASSERT_EQ(Unchanged(node, [&] { return node.HasSingleBlackLegalMove(); }), legal.size() == 1);
            }
            return;
        }
        if (node.m_whiteKingChecker >= 0 || MayRefuseForMaterial(node))
            return;
        // Officers' moves judged by pins alone.
        std::set<std::pair<int, int>> officerMoves;
        for (const TMove& m : legal)
            officerMoves.insert({m.m_from, m.m_to});
        for (int from = 0; from < 64; ++from) {
            TPieceCode code = node.m_squares[from];
            if (code != WHITE_ROOK && code != WHITE_BISHOP && code != WHITE_QUEEN && code != WHITE_KNIGHT)
                continue;
            for (int to = 0; to < 64; ++to) {
                if (node.m_squares[to] == BLACK_KING)
                    continue;
                ASSERT_EQ(node.IsWhitePieceMoveLegal(from, to), officerMoves.count({from, to}) > 0) << from << "-" << to;
            }
        }
        std::set<int> mobile;
        for (const TMove& m : legal)
            if (node.m_squares[m.m_from] == WHITE_PAWN && !IsEnPassant(node, m) && node.m_squares[m.m_to] != BLACK_KING)
                mobile.insert(m.m_from);
        ASSERT_EQ(Unchanged(node, [&] { return CountWhitePawnsWithLegalMove(node); }), mobile.size());
        for (int t = 0; t < 64; ++t) {
            if (!(node.m_squares[t] & COLOR_BLACK) || node.m_squares[t] == BLACK_KING)
                continue;
            std::set<int> pawns, bishops;
            for (const TMove& m : legal) {
                if (m.m_to != t)
                    continue;
                if (node.m_squares[m.m_from] == WHITE_PAWN)
                    pawns.insert(m.m_from);
                if (node.m_squares[m.m_from] == WHITE_BISHOP)
                    bishops.insert(m.m_from);
            }
            int f = t & 7, r = t >> 3;
            ASSERT_EQ(Unchanged(node, [&] { return node.CanWhitePawnCaptureOn(f, r); }), !pawns.empty()) << t;
            uint8_t expected = pawns.empty() ? 255 : pawns.size() == 2 ? 64 : *pawns.begin();
            ASSERT_EQ(Unchanged(node, [&] { return node.FindWhitePawnCapturingOn(f, r); }), expected) << t;
            ASSERT_EQ(Unchanged(node, [&] { return node.CanWhiteBishopCaptureOn(f, r); }), !bishops.empty()) << t;
        }
    });
}

TEST(BoardPredicatesTwin, ChecksOfSingleMoves)
{
    ForTestNodes(4, 50, [&](TChessboard& node) {
        bool white = node.IsWhiteToMove();
        if ((white ? node.m_whiteKingChecker : node.m_blackKingChecker) >= 0 || (white && MayRefuseForMaterial(node)))
            return;
        std::vector<TMove> legal = MovesAcceptedByMaker(node);
        int king = white ? node.BlackKingSquare() : node.WhiteKingSquare();
        bool officerChecks = false;
        std::set<int> queenChecks;
        for (const TMove& m : legal) {
            TMade made = Make(node, m);
            TPieceCode piece = node.m_squares[m.m_from];
            bool direct = made.m_pChild->CanPieceReach(king, m.m_to);
            if (!white) {
                int kind = piece & KIND_MASK;
                if (kind != KIND_PAWN && kind != KIND_KING && direct)
                    officerChecks = true;
            } else {
                bool checks = made.m_pChild->m_blackKingChecker >= 0;
                bool expected = piece == WHITE_QUEEN && !(m.m_flags & MOVE_PROMOTION_MASK) ? direct : checks;
                ASSERT_EQ(Unchanged(node, [&] { return DoesWhiteMoveGiveCheck(node, m); }), expected) << int(m.m_from) << "-" << int(m.m_to);
            }
            if ((piece & KIND_MASK) == KIND_QUEEN && direct)
                queenChecks.insert(m.m_from);
        }
        for (int s = 0; s < 64; ++s) {
            if (node.m_squares[s] == WHITE_QUEEN && white) {
                ASSERT_EQ(Unchanged(node, [&] { return CanWhiteQueenCheckFromSquare(node, s); }), queenChecks.count(s) > 0) << s;
            }
            if (node.m_squares[s] == BLACK_QUEEN && !white) {
                ASSERT_EQ(Unchanged(node, [&] { return HasBlackQueenCheckingMove(node, s); }), queenChecks.count(s) > 0) << s;
            }
        }
        if (!white) {
            ASSERT_EQ(Unchanged(node, [&] { return CanBlackPieceGiveCheck(node); }), officerChecks);
        }
    });
}

TEST(BoardPredicatesTwin, QuickWhiteMoveAndMateTests)
{
    int mates = 0, inPlace = 0, queensInPlace = 0, capturesInPlace = 0;
    ForTestNodes(4, 50, [&](TChessboard& node) {
        if (!node.IsWhiteToMove() || MayRefuseForMaterial(node))
            return;
        std::vector<TMove> legal = MovesAcceptedByMaker(node);
        for (const TMove& m : legal) {
            TMade made = Make(node, m);
            TChessboard full = *made.m_pChild;
            bool mate = full.m_blackKingChecker >= 0 && !made.m_pChild->CanBlackEscapeCheck();
            mates += mate;
            TChessboard& quick = CopyToChildSlot(node);
            TMove q = m;
            ASSERT_TRUE(quick.MakeWhiteMoveQuick(q));
            EXPECT_EQ(std::memcmp(quick.m_squares, full.m_squares, 64), 0);
            EXPECT_EQ(std::memcmp(&quick.m_whiteKingFile, &full.m_whiteKingFile, 6), 0) << "kings and checkers";
            EXPECT_EQ(std::memcmp(&quick.m_nWhiteQueens, &full.m_nWhiteQueens, 18), 0) << "counters and tracked squares";
            EXPECT_EQ(quick.m_lastMove.AsWord(), full.m_lastMove.AsWord());
            EXPECT_EQ(quick.m_shPliesLeft, full.m_shPliesLeft);
            EXPECT_EQ(quick.m_moveFlags, full.m_moveFlags);

            int kind = m.m_flags & MOVE_PROMOTION_MASK;
            bool castling = node.m_squares[m.m_from] == WHITE_KING && (m.m_to - m.m_from == 2 || m.m_from - m.m_to == 2);
            bool answer = castling ? IsMateByCastling(node, m.m_to)
                          : kind   ? IsMateByMoveWithPromotion(node, m.m_from, m.m_to, static_cast<uint8_t>(kind))
                                   : IsMateByMove(node, m.m_from, m.m_to);
            ASSERT_EQ(answer, mate) << int(m.m_from) << "-" << int(m.m_to);
            if (!kind) {
                ASSERT_EQ(IsMateByMoveSquares(node, m.m_from & 7, m.m_from >> 3, m.m_to & 7, m.m_to >> 3), mate);
            }

            // Direct checks of a queen, rook, bishop or knight off its checking
            // line, captures among them.
            TPieceCode piece = node.m_squares[m.m_from];
            int bk = node.BlackKingSquare();
            if ((piece != WHITE_ROOK && piece != WHITE_BISHOP && piece != WHITE_KNIGHT && piece != WHITE_QUEEN) ||
                !full.CanPieceReach(bk, m.m_to))
                continue;
            if (piece != WHITE_KNIGHT && geometry::g_Direction[m.m_to][bk] == geometry::g_Direction[m.m_from][bk])
                continue;
            ++inPlace;
            capturesInPlace += node.m_squares[m.m_to] != EMPTY;
            int ff = m.m_from & 7, fr = m.m_from >> 3, tf = m.m_to & 7, tr = m.m_to >> 3;
            bool place = Unchanged(node, [&] {
                return piece == WHITE_ROOK     ? IsMateByRookMove(node, ff, fr, tf, tr)
                       : piece == WHITE_BISHOP ? IsMateByBishopMove(node, ff, fr, tf, tr)
                       : piece == WHITE_QUEEN  ? IsMateByQueenMove(node, m.m_from, m.m_to)
                                               : IsMateByKnightMove(node, ff, fr, tf, tr);
            });
            ASSERT_EQ(place, mate) << int(m.m_from) << "-" << int(m.m_to);
            queensInPlace += piece == WHITE_QUEEN ? 1 : 0;
        }
    });
    EXPECT_GT(queensInPlace, 50);
    EXPECT_GT(capturesInPlace, 30);
    EXPECT_GT(mates, 50);
    EXPECT_GT(inPlace, 300);
}

// White's answers to a check and Black's men with a legal move, against the
// moves the makers accept; DoesWhiteMoveCheckIndirectly against the made
// move, where the moving man itself does not check.
TEST(BoardPredicatesTwin, CheckAnswersAndMobileMen)
{
    int inCheck = 0, indirect = 0, mobileLists = 0;
    ForTestNodes(6, 50, [&](TChessboard& node) {
        if (node.IsWhiteToMove()) {
            if (MayRefuseForMaterial(node))
                return;
            const std::vector<TMove> moves = MovesAcceptedByMaker(node);
            if (node.m_whiteKingChecker != NO_CHECK) {
                ++inCheck;
                EXPECT_EQ(Unchanged(node, [&] { return CanWhiteAnswerCheck(node); }), !moves.empty()) << Dump(node);
                return;
            }
            for (const TMove& m : moves) {
                // Castling and the moving man's own check (a double check
                // among them) are not what the test looks at.
                const bool bKing = node.m_squares[m.m_from] == WHITE_KING;
                if (bKing && SquareDistance(m.m_from, m.m_to) == 2)
                    continue;
                TChessboard& child = CopyToChildSlot(node);
                TMove made = m;
                ASSERT_TRUE(child.MakeWhiteMove(made));
                const int checker = child.m_blackKingChecker;
                if (checker == DOUBLE_CHECK || (checker == m.m_to && m.PromotionKind() == 0))
                    continue;
                indirect += checker != NO_CHECK;
                EXPECT_EQ(Unchanged(node, [&] { return DoesWhiteMoveCheckIndirectly(node, m); }) != 0, checker != NO_CHECK)
                    << Dump(node) << " " << int(m.m_from) << "-" << int(m.m_to);
            }
            return;
        }
        std::set<int> expected;
        for (const TMove& m : MovesAcceptedByMaker(node))
            if (m.m_from != m.m_to)
                expected.insert(m.m_from);
        TSquareList mobile;
        const int n = Unchanged(node, [&] { return ListMobileBlackPieces(node, &mobile); });
        EXPECT_EQ(Squares(mobile.m_squares, mobile.m_nCount, 64), expected) << Dump(node);
        EXPECT_EQ(n, static_cast<int>(expected.size()));
        ++mobileLists;
    });
    EXPECT_GT(inCheck, 100);
    EXPECT_GT(indirect, 20);
    EXPECT_GT(mobileLists, 1000);
}

// One man's moves off a line, the knights' mobility and Black's legal moves
// onto a square, against the moves the makers accept; the attack test after
// a move against the attack test on the child the maker made.
TEST(BoardPredicatesTwin, SingleManMovesAndMovesOntoASquare)
{
    int offLine = 0, onto = 0, after = 0;
    ForTestNodes(4, 50, [&](TChessboard& node) {
        const std::vector<TMove> moves = MovesAcceptedByMaker(node);
        if (node.IsWhiteToMove()) {
            if (node.m_whiteKingChecker != NO_CHECK || MayRefuseForMaterial(node))
                return;
            for (int s = 0; s < 64; ++s) {
                if (node.m_squares[s] != WHITE_KNIGHT)
                    continue;
                const bool bMoves = std::any_of(moves.begin(), moves.end(), [&](const TMove& m) { return m.m_from == s; });
                EXPECT_EQ(HasWhiteKnightLegalMove(node, s & 7, s >> 3), bMoves) << Dump(node);
            }
            for (size_t i = 0; i < moves.size(); i += 3) {
                TChessboard& child = CopyToChildSlot(node);
                TMove m = moves[i];
                ASSERT_TRUE(child.MakeWhiteMove(m));
                for (int s = 0; s < 64; s += 5)
                    EXPECT_EQ(Unchanged(node, [&] { return IsSquareAttackedByBlackAfterMove(node, s & 7, s >> 3, moves[i]); }),
                              IsSquareAttackedByBlack(child, s & 7, s >> 3))
                        << Dump(node) << " " << int(moves[i].m_from) << "-" << int(moves[i].m_to) << " at " << s;
                ++after;
            }
            return;
        }
        // Onto every square without a black man: the same moves, kinds too.
        for (int s = 0; s < 64; ++s) {
            if (IsBlackPiece(node.m_squares[s]))
                continue;
            std::set<uint32_t> expected, listed;
            for (const TMove& m : moves)
                if (m.m_to == s && m.m_from != s && !(node.m_squares[m.m_from] == BLACK_KING && SquareDistance(m.m_from, s) == 2))
                    expected.insert(m.m_from | m.m_to << 8 | m.PromotionKind() << 16);
            TMove list[32];
            const int n = Unchanged(node, [&] { return ListLegalBlackMovesToSquare(node, s, list); });
            ASSERT_LE(n, 25);
            for (int i = 0; i < n; ++i)
                listed.insert(list[i].m_from | list[i].m_to << 8 | list[i].PromotionKind() << 16);
            EXPECT_EQ(listed, expected) << Dump(node) << " onto " << s;
            EXPECT_EQ(static_cast<size_t>(n), listed.size()) << "a move listed twice";
            ++onto;
        }
        if (node.m_blackKingChecker != NO_CHECK)
            return;
        // With no line left out, a man's moves are its legal moves (a pawn:
        // its captures, without promotion kinds; the king: no castling).
        for (int s = 0; s < 64; ++s) {
            const TPieceCode code = node.m_squares[s];
            if (!IsBlackPiece(code) || code == BLOCKED_BLACK_PAWN)
                continue;
            std::set<int> expected;
            for (const TMove& m : moves) {
                if (m.m_from != s || m.m_to == s || (code == BLACK_KING && SquareDistance(s, m.m_to) == 2))
                    continue;
                if (code == BLACK_PAWN && (SquareFile(m.m_to) == SquareFile(s) || node.m_squares[m.m_to] == EMPTY))
                    continue;
                expected.insert(m.m_to);
            }
            TMove list[64];
            const int n = Unchanged(node, [&] { return ListBlackPieceMovesOffLine(node, s & 7, s >> 3, 0, 0, list); });
            std::set<int> listed;
            for (int i = 0; i < n; ++i)
                listed.insert(list[i].m_to);
            EXPECT_EQ(listed, expected) << Dump(node) << " from " << s;
            EXPECT_EQ(Unchanged(node, [&] { return HasBlackPieceMoveOffLine(node, s & 7, s >> 3, 0, 0); }), !expected.empty())
                << Dump(node) << " from " << s;
            if (code == BLACK_KNIGHT) {
                EXPECT_EQ(CanBlackKnightMove(node, s & 7, s >> 3), !expected.empty()) << Dump(node);
            }
            // Along the rank left out: the moves that leave it remain.
            if ((code & 0x88) == 0x88 || code == BLACK_BISHOP || code == BLACK_KING) {
                std::set<int> offRank;
                for (int t : expected)
                    if (SquareRank(t) != SquareRank(s))
                        offRank.insert(t);
                const int k = ListBlackPieceMovesOffLine(node, s & 7, s >> 3, 1, 0, list);
                std::set<int> listedOff;
                for (int i = 0; i < k; ++i)
                    listedOff.insert(list[i].m_to);
                EXPECT_EQ(listedOff, offRank) << Dump(node) << " from " << s;
            }
            ++offLine;
        }
    });
    EXPECT_GT(offLine, 1000);
    EXPECT_GT(onto, 1000);
    EXPECT_GT(after, 1000);
}

// White's moves that attack a square: every listed move the maker makes
// leaves the square attacked (a move onto the square, or castling onto it,
// aside), the test members answer as the lists do, and a single move said
// to cover a square does so once made.
TEST(BoardPredicatesTwin, WhiteMovesAttackingASquare)
{
    int listed = 0, covers = 0;
    ForTestNodes(3, 40, [&](TChessboard& node) {
        if (!node.IsWhiteToMove() || MayRefuseForMaterial(node))
            return;
        for (int t = 0; t < 64; t += 3) {
            TMove moves[MOVE_LIST_SIZE], nonKing[MOVE_LIST_SIZE];
            const int n = Unchanged(node, [&] { return GenerateWhiteMovesAttackingSquare(node, t & 7, t >> 3, moves); });
            const bool bAny = Unchanged(node, [&] { return CanWhiteCoverSquareInOneMove(node, t & 7, t >> 3); });
            EXPECT_EQ(bAny, n > 0) << Dump(node) << " at " << t;
            if (t < 8) {
                const int k = GenerateWhiteNonKingMovesAttackingSquare(node, t, nonKing);
                for (int i = 0; i < k; ++i)
                    EXPECT_NE(node.m_squares[nonKing[i].m_from], WHITE_KING);
            }
            int nonKingMoves = 0;
            for (int i = 0; i < n; ++i) {
                const TMove& m = moves[i];
                nonKingMoves += node.m_squares[m.m_from] != WHITE_KING;
                const bool bCastles = node.m_squares[m.m_from] == WHITE_KING && SquareDistance(m.m_from, m.m_to) == 2;
                if (m.m_to == t || (bCastles && t == (m.m_to == 6 ? 5 : 3)))
                    continue;
                TChessboard& child = CopyToChildSlot(node);
                TMove made = m;
                if (!child.MakeWhiteMove(made))
                    continue;
                EXPECT_TRUE(IsSquareAttackedByWhite(child, t & 7, t >> 3))
                    << Dump(node) << " " << MoveToCoordinates(m) << " does not attack " << t;
                ++listed;
            }
            EXPECT_EQ(Unchanged(node, [&] { return CanWhiteMoveAttackSquare(node, t & 7, t >> 3); }), nonKingMoves > 0)
                << Dump(node) << " at " << t;
        }
        for (const TMove& m : MovesAcceptedByMaker(node)) {
            TChessboard& child = CopyToChildSlot(node);
            TMove made = m;
            ASSERT_TRUE(child.MakeWhiteMove(made));
            for (int t = 0; t < 64; ++t) {
                if (t == m.m_to || t == m.m_from || node.m_squares[t] != EMPTY || !DoesWhiteMoveCoverSquare(node, m, t))
                    continue;
                const bool bCastles = node.m_squares[m.m_from] == WHITE_KING && SquareDistance(m.m_from, m.m_to) == 2;
                if (bCastles && t == (m.m_to == 6 ? 5 : 3))
                    continue;
                EXPECT_TRUE(IsSquareAttackedByWhite(child, t & 7, t >> 3))
                    << Dump(node) << " " << MoveToCoordinates(m) << " said to cover " << t;
                ++covers;
            }
        }
    });
    EXPECT_GT(listed, 1000);
    EXPECT_GT(covers, 1000);
}

// Black's covers: every listed move of a black man that the maker makes
// leaves the square attacked by Black, and so does every move the single
// move test says covers it; the safe list keeps only listed moves.
TEST(BoardPredicatesTwin, BlackMovesCoveringASquare)
{
    int listed = 0, covers = 0;
    ForTestNodes(3, 40, [&](TChessboard& node) {
        if (node.IsWhiteToMove() || node.m_blackKingChecker != NO_CHECK)
            return;
        const std::vector<TMove> accepted = MovesAcceptedByMaker(node);
        auto made = [&](const TMove& m) -> TChessboard* {
            TChessboard& child = CopyToChildSlot(node);
            TMove copy = m;
            return child.MakeBlackMove(copy, false) == BLACK_MOVE_REFUSED ? nullptr : &child;
        };
        for (int t = 0; t < 64; t += 5) {
            for (int s = 0; s < 64; ++s) {
                if (!IsBlackPiece(node.m_squares[s]))
                    continue;
                TMove moves[MOVE_LIST_SIZE];
                const int n = Unchanged(node, [&] { return ListBlackMovesToCoverSquare(node, s, t, moves); });
                for (int i = 0; i < n; ++i) {
                    const TMove& m = moves[i];
                    const bool bCastles = node.m_squares[m.m_from] == BLACK_KING && SquareDistance(m.m_from, m.m_to) == 2;
                    if (m.m_to == t || (bCastles && t == (m.m_to == 62 ? 61 : 59)))
                        continue;
                    TChessboard* child = made(m);
                    if (!child)
                        continue;
                    EXPECT_TRUE(IsSquareAttackedByBlack(*child, t & 7, t >> 3)) << Dump(node) << " " << MoveToCoordinates(m) << " at " << t;
                    ++listed;
                }
            }
            TMove safe[MOVE_LIST_SIZE];
            const int k = Unchanged(node, [&] { return ListSafeBlackMovesToCoverSquare(node, t & 7, t >> 3, safe, 255); });
            for (int i = 0; i < k; ++i) {
                TMove own[MOVE_LIST_SIZE];
                const int n = ListBlackMovesToCoverSquare(node, safe[i].m_from, t, own);
                EXPECT_TRUE(std::any_of(own, own + n, [&](const TMove& m) { return m == safe[i]; })) << Dump(node);
            }
        }
        for (const TMove& m : accepted) {
            if (m.m_from == m.m_to)
                continue;
            TChessboard* child = made(m);
            if (!child)
                continue;
            for (int t = 0; t < 64; ++t) {
                if (t == m.m_to || t == m.m_from || node.m_squares[t] != EMPTY || !DoesBlackMoveCoverSquare(node, m, t))
                    continue;
                const bool bCastles = node.m_squares[m.m_from] == BLACK_KING && SquareDistance(m.m_from, m.m_to) == 2;
                if (bCastles && t == (m.m_to == 62 ? 61 : 59))
                    continue;
                EXPECT_TRUE(IsSquareAttackedByBlack(*child, t & 7, t >> 3)) << Dump(node) << " " << MoveToCoordinates(m) << " said to cover " << t;
                ++covers;
            }
        }
    });
    EXPECT_GT(listed, 1000);
    EXPECT_GT(covers, 1000);
}

// One white man's step and safe move against the moves the maker accepts:
// a step exactly where the man has an accepted move of its kind next door
// (White out of check), and a safe move or an answer to a check only where
// the man has some accepted move.
TEST(BoardPredicatesTwin, WhiteManStepsAndSafeMoves)
{
    int steps = 0, safe = 0;
    ForTestNodes(4, 50, [&](TChessboard& node) {
        if (!node.IsWhiteToMove() || MayRefuseForMaterial(node))
            return;
        const std::vector<TMove> moves = MovesAcceptedByMaker(node);
        for (int s = 0; s < 64; ++s) {
            const TPieceCode code = node.m_squares[s];
            if (!IsWhitePiece(code))
                continue;
            bool bAny = false, bStep = false;
            for (const TMove& m : moves) {
                if (m.m_from != s)
                    continue;
                bAny = true;
                // En passant is not a step here.
                const bool bEnPassant = code == WHITE_PAWN && SquareFile(s) != SquareFile(m.m_to) && node.m_squares[m.m_to] == EMPTY;
                if (code == WHITE_KNIGHT || (SquareDistance(s, m.m_to) == 1 && !bEnPassant))
                    bStep = true;
            }
            if (node.m_whiteKingChecker == NO_CHECK) {
                EXPECT_EQ(Unchanged(node, [&] { return CanWhitePieceStep(node, s); }), bStep) << Dump(node) << " from " << s;
                ++steps;
            }
            if (code != WHITE_KING && Unchanged(node, [&] { return HasWhitePieceSafeMove(node, s); })) {
                EXPECT_TRUE(bAny) << Dump(node) << " from " << s;
                ++safe;
            }
        }
    });
    EXPECT_GT(steps, 1000);
    EXPECT_GT(safe, 300);
}

// Black's counter-chances by check: some legal Black move checks and is cut,
// or leaves White no legal move onto the checker's square (en passant of a
// checking pawn included); in a double check the moved man is the one the
// king would have to take.
TEST(BoardPredicatesTwin, BlackCounterChecks)
{
    int chances = 0, none = 0;
    ForTestNodes(6, 50, [&](TChessboard& node) {
        if (node.IsWhiteToMove() || node.m_shPliesLeft < 2)
            return;
        bool expected = false, skip = false;
        for (const TMove& m : MovesAcceptedByMaker(node)) {
            TMade made = Make(node, m);
            TChessboard& child = *made.m_pChild;
            const int checker = child.m_whiteKingChecker;
            if (!made.m_answer || checker == NO_CHECK)
                continue;
            if (made.m_answer == BLACK_MOVE_REFUTES) {
                expected = true;
                break;
            }
            const int target = checker == DOUBLE_CHECK ? m.m_to : checker;
            if (MayRefuseForMaterial(child)) {
                skip = true;
                break;
            }
            bool taken = false;
            for (const TMove& w : MovesAcceptedByMaker(child)) {
                const bool bEnPassantOfChecker = IsEnPassant(child, w) && w.m_to == target + 8;
                taken = taken || w.m_to == target || bEnPassantOfChecker;
            }
            if (!taken) {
                expected = true;
                break;
            }
        }
        if (skip)
            return;
        (expected ? chances : none)++;
        ASSERT_EQ(Unchanged(node, [&] { return HasUncapturableBlackCheck(node); }), expected) << Dump(node);
    });
    EXPECT_GT(chances, 500);
    EXPECT_GT(none, 1000);
}

// Black's legal captures on a square: the moves the maker accepts that end
// there, en passant onto the square behind a white pawn included.
TEST(BoardPredicatesTwin, BlackCapturesOnASquare)
{
    int squares = 0;
    ForTestNodes(3, 40, [&](TChessboard& node) {
        if (node.IsWhiteToMove())
            return;
        const std::vector<TMove> legal = MovesAcceptedByMaker(node);
        for (int t = 0; t < 64; ++t) {
            if (!IsWhitePiece(node.m_squares[t]) || node.m_squares[t] == WHITE_KING)
                continue;
            std::set<uint32_t> expected;
            for (const TMove& m : legal) {
                const bool bEnPassant = IsEnPassant(node, m) && m.m_to + 8 == t;
                if (m.m_to == t || bEnPassant)
                    expected.insert(m.AsWord() & 0x1FFFFF);
            }
            TMove out[MOVE_LIST_SIZE];
            const uint8_t n = Unchanged(node, [&] { return ListBlackCapturesOnSquare(node, t, out); });
            std::set<uint32_t> got;
            for (uint8_t i = 0; i < n; ++i)
                got.insert(out[i].AsWord() & 0x1FFFFF);
            ASSERT_EQ(got, expected) << Dump(node) << " on " << t;
            ++squares;
        }
    });
    EXPECT_GT(squares, 3000);
}
