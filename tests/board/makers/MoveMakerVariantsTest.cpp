// The display and table-look-ahead move makers against the checked maker on
// random play: the same moves are legal, and a made move leaves the same
// position, checkers and last move whichever maker made it.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>

#include "board/makers/MoveMakerSteps.h"
#include "board/texts/MoveText.h"
#include "board/node/NodeStack.h"
#include "support/BruteForce.h"
#include "support/RandomPlay.h"

namespace {

// What every maker must agree on once a move is made.
void ExpectSamePosition(const TChessboard& a, const TChessboard& b, const char* maker)
{
    SCOPED_TRACE(maker);
    EXPECT_EQ(std::memcmp(a.m_squares, b.m_squares, sizeof a.m_squares), 0);
    EXPECT_EQ(a.m_shPliesLeft, b.m_shPliesLeft);
    EXPECT_EQ(a.m_blackKingChecker, b.m_blackKingChecker);
    EXPECT_EQ(a.m_whiteKingChecker, b.m_whiteKingChecker);
    EXPECT_TRUE(a.m_lastMove == b.m_lastMove && a.m_lastMove.m_score == b.m_lastMove.m_score);
    EXPECT_EQ(a.m_nWhitePawns + a.m_nWhiteKnights + a.m_nWhiteBishops + a.m_nWhiteRooks + a.m_nWhiteQueens,
              b.m_nWhitePawns + b.m_nWhiteKnights + b.m_nWhiteBishops + b.m_nWhiteRooks + b.m_nWhiteQueens);
    EXPECT_EQ(a.m_nBlackPawns + a.m_nBlackKnights + a.m_nBlackBishops + a.m_nBlackRooks + a.m_nBlackQueens,
              b.m_nBlackPawns + b.m_nBlackKnights + b.m_nBlackBishops + b.m_nBlackRooks + b.m_nBlackQueens);
}

} // namespace

TEST(MoveMakerVariants, AgreeWithTheCheckedMakerOnRandomPlay)
{
    int nMade = 0, nRegisterCuts = 0;
    for (const std::string& fen : test_support::RandomPlayStartPositions()) {
        test_support::PlayRandomGames(fen, 4, 40, 71, [&](TChessboard& node) {
            if (node.m_shPliesLeft == 0)
                return;
            const bool bWhite = node.IsWhiteToMove();
            TChessboard checked, display, reg;
            for (int s = 0; s < 64; ++s) {
                if (bWhite ? !IsWhitePiece(node.m_squares[s]) : !IsBlackPiece(node.m_squares[s]))
                    continue;
                TMove moves[MOVE_LIST_SIZE];
                const int n = bWhite ? node.GenerateWhiteMovesFromSquare(s, moves) : node.GenerateBlackMovesFromSquare(s, moves);
                for (int i = 0; i < n; ++i) {
                    auto make = [&](TChessboard& child, auto&& maker) {
                        child = node;
                        child.m_pParent = &node;
                        TMove m = moves[i];
                        return maker(child, m);
                    };
                    const bool bChecked = make(checked, [](TChessboard& c, TMove& m) { return c.MakeMoveChecked(m); });
                    const bool bDisplay = make(display, [](TChessboard& c, TMove& m) { return c.MakeMoveForDisplay(m); });
                    const int nRegister = make(reg, [&](TChessboard& c, TMove& m) {
                        return bWhite ? int{c.ApplyWhiteMoveForGlobalRegister(m)} : int{c.ApplyBlackMoveForGlobalRegister(m)};
                    });
                    ASSERT_EQ(bDisplay, bChecked) << MoveToCoordinates(moves[i]);
                    if (!bChecked) {
                        // A refused move is illegal for every maker.
                        EXPECT_EQ(nRegister, 0) << MoveToCoordinates(moves[i]);
                        continue;
                    }
                    ++nMade;
                    ExpectSamePosition(display, checked, "display");
                    if (nRegister == 1)
                        ExpectSamePosition(reg, checked, "register");
                    else
                        ++nRegisterCuts; // a knights-only or minor-piece ending
                }
            }
        });
    }
    EXPECT_GT(nMade, 5000);
    EXPECT_LT(nRegisterCuts, nMade / 10);
}

namespace {

// The board after `move` on the node, written square by square: the man (or
// the piece a pawn becomes), a pawn taken en passant, a castling rook.
void PlaceMoveByHand(const TChessboard& node, const TMove& move, TChessboard& out)
{
    out = node;
    TPieceCode* sq = out.m_squares;
    const int from = move.m_from, to = move.m_to;
    const TPieceCode piece = sq[from];
    const bool white = IsWhitePiece(piece);
    if ((piece & KIND_MASK) == KIND_PAWN && ((from ^ to) & 7) && sq[to] == EMPTY)
        sq[white ? to - 8 : to + 8] = EMPTY;
    const int promotion = move.m_flags & MOVE_PROMOTION_MASK;
    sq[to] = promotion ? static_cast<TPieceCode>((white ? COLOR_WHITE : COLOR_BLACK) | promotion) : piece;
    sq[from] = EMPTY;
    if ((piece & KIND_MASK) == KIND_KING) {
        if ((to & 7) - (from & 7) == 2 || (from & 7) - (to & 7) == 2) {
            const int corner = (to & 7) == 6 ? to + 1 : to - 2, rookTo = (from + to) / 2;
            sq[rookTo] = sq[corner];
            sq[corner] = EMPTY;
        }
        (white ? out.m_whiteKingFile : out.m_blackKingFile) = static_cast<int8_t>(to & 7);
        (white ? out.m_whiteKingRank : out.m_blackKingRank) = static_cast<int8_t>(to >> 3);
    }
}

int CheckerOf(uint64_t attackers)
{
    if (!attackers)
        return NO_CHECK;
    return (attackers & (attackers - 1)) ? DOUBLE_CHECK : std::countr_zero(attackers);
}

} // namespace

// The search makers (and White's quick one) against moves placed by hand:
// a move is refused exactly when it leaves the mover's king attacked, the
// board after it is the one placed by hand, and the checker of the other
// king is the one that brute force finds.  Castling refusals for the corner
// rules and the bare-king material cut are left out.
TEST(MoveMakerVariants, SearchMakersAgreeWithMovesPlacedByHand)
{
    int nMade = 0, nRefused = 0, nChecks = 0, nDoubleChecks = 0, nMismatches = 0;
    auto check = [&](TChessboard& node) {
        if (node.m_shPliesLeft == 0 || test_support::MayRefuseForMaterial(node))
            return;
        const bool bWhite = node.IsWhiteToMove();
        const int enemyKing = bWhite ? node.BlackKingSquare() : node.WhiteKingSquare();
        for (const TMove& move : test_support::MovesOfferedToMaker(node)) {
            if (move.m_from == move.m_to)
                continue;
            TChessboard byHand;
            PlaceMoveByHand(node, move, byHand);
            const int ownKing = bWhite ? byHand.WhiteKingSquare() : byHand.BlackKingSquare();
            const bool bExpectMade = !test_support::AttackedByMoves(byHand, ownKing, !bWhite);
            const int expectedChecker = CheckerOf(test_support::AttackersByMoves(byHand, enemyKing, bWhite));
            const bool bCastling = PieceKind(node.m_squares[move.m_from]) == KIND_KING &&
                                   ((move.m_to & 7) - (move.m_from & 7) == 2 || (move.m_from & 7) - (move.m_to & 7) == 2);
            auto compare = [&](const char* maker, bool bMade, const TChessboard& child, int checker) {
                if (!bMade && bCastling)
                    return;
                if (bMade != bExpectMade) {
                    if (++nMismatches <= 5)
                        ADD_FAILURE() << maker << " " << MoveToCoordinates(move) << " made " << bMade;
                    return;
                }
                if (!bMade)
                    return;
                if (std::memcmp(child.m_squares, byHand.m_squares, 64) != 0 || checker != expectedChecker) {
                    if (++nMismatches <= 5)
                        ADD_FAILURE() << maker << " " << MoveToCoordinates(move) << " checker " << checker << " expected "
                                      << expectedChecker;
                }
            };
            TChessboard& child = CopyToChildSlot(node);
            TMove m = move;
            if (bWhite) {
                const bool bMade = child.MakeWhiteMove(m);
                compare("search", bMade, child, child.m_blackKingChecker);
                TChessboard& quick = CopyToChildSlot(node);
                m = move;
                const bool bQuick = quick.MakeWhiteMoveQuick(m);
                compare("quick", bQuick, quick, quick.m_blackKingChecker);
            } else {
                const TBlackMoveResult answer = child.MakeBlackMove(m, false);
                if (answer == BLACK_MOVE_REFUTES)
                    continue;
                compare("search", answer == BLACK_MOVE_MADE, child, child.m_whiteKingChecker);
            }
            if (bExpectMade) {
                ++nMade;
                nChecks += expectedChecker != NO_CHECK;
                nDoubleChecks += expectedChecker == DOUBLE_CHECK;
            } else {
                ++nRefused;
            }
        }
    };
    uint32_t seed = 907;
    for (const std::string& fen : test_support::RandomPlayStartPositions())
        test_support::PlayRandomGames(fen, 6, 60, seed++, check);
    EXPECT_EQ(nMismatches, 0);
    EXPECT_GT(nMade, 50000);
    EXPECT_GT(nRefused, 5000);
    EXPECT_GT(nChecks, 3000);
    EXPECT_GT(nDoubleChecks, 0);
}

// The refusal told from the board before a Black move against the search
// maker itself: never a move the maker makes, and every move of a man but
// the king, out of no check and not a promotion, that the maker refuses.
TEST(MoveMakerVariants, BlackRefusalBeforeTheMoveAgreesWithTheMaker)
{
    int nRefused = 0, nMade = 0;
    auto check = [&](TChessboard& node) {
        if (node.m_shPliesLeft == 0 || node.IsWhiteToMove())
            return;
        move_maker::TBlackRefusalTest refusals(node); // one for all the node's moves
        for (const TMove& move : test_support::MovesOfferedToMaker(node)) {
            const bool bUnmade = refusals.Refuses(move);
            TChessboard& child = CopyToChildSlot(node);
            TMove m = move;
            const bool bRefused = child.MakeBlackMove(m, false) == BLACK_MOVE_REFUSED;
            const bool bTold = (node.m_squares[move.m_from] & KIND_MASK) != KIND_KING && node.m_blackKingChecker < 0 &&
                               !(move.m_flags & MOVE_PROMOTION_MASK) && move.m_from != move.m_to;
            if (bUnmade) {
                EXPECT_TRUE(bRefused) << MoveToCoordinates(move);
            } else if (bTold) {
                EXPECT_FALSE(bRefused) << MoveToCoordinates(move);
            }
            if (bTold)
                ++(bRefused ? nRefused : nMade);
        }
    };
    uint32_t seed = 311;
    for (const std::string& fen : test_support::RandomPlayStartPositions())
        test_support::PlayRandomGames(fen, 6, 60, seed++, check);
    EXPECT_GT(nRefused, 500);
    EXPECT_GT(nMade, 20000);
}

namespace {

// The child of `node` after `move` made by `maker` on a copy whose every
// byte, padding too, started out zero, so that two children compare whole.
template <class Maker>
int MakeOnZeroedCopy(const TChessboard& node, const TMove& move, TChessboard& child, Maker&& maker)
{
    std::memset(static_cast<void*>(&child), 0, sizeof child);
    child = node;
    child.m_pParent = const_cast<TChessboard*>(&node);
    TMove m = move;
    return maker(child, m);
}

} // namespace

// A search maker handed the occupied squares of the node it copies makes the
// very child, byte for byte, that it makes when it reads them itself.  Some
// nodes play the root move of one-colour play, which takes a black bishop
// off before the move: the squares handed in no longer hold then.
TEST(MoveMakerVariants, MakersHandedTheOccupiedSquaresMakeTheSameChild)
{
    int nMade = 0, nBishopsTaken = 0;
    uint32_t visit = 0;
    auto check = [&](TChessboard& played) {
        if (played.m_shPliesLeft == 0)
            return;
        TChessboard node = played;
        const bool bWhite = node.IsWhiteToMove();
        if (bWhite && node.m_nBlackBishops > 0 && ++visit % 3 == 0) {
            node.m_moveFlags = static_cast<uint8_t>(node.m_moveFlags | MF_ONE_COLOR_MASK);
            node.m_shPliesAtRoot = node.m_shPliesLeft;
        }
        const uint64_t occupied = geometry::OccupiedSquares(node.m_squares);
        for (const TMove& move : test_support::MovesOfferedToMaker(node)) {
            if (!bWhite && move.m_from == move.m_to)
                continue;
            // Either way of the side's maker, for both legality modes of Black's.
            for (bool bSkipLegality : {false, true}) {
                if (bWhite && bSkipLegality)
                    break;
                auto make = [&](TChessboard& child, uint64_t given) {
                    return MakeOnZeroedCopy(node, move, child, [&](TChessboard& c, TMove& m) {
                        if (bWhite)
                            return int{given ? c.MakeWhiteMove(m, given) : c.MakeWhiteMove(m)};
                        return int{given ? c.MakeBlackMove(m, bSkipLegality, given) : c.MakeBlackMove(m, bSkipLegality)};
                    });
                };
                TChessboard read, handed;
                const int made = make(read, 0);
                ASSERT_EQ(made, make(handed, occupied)) << MoveToCoordinates(move);
                if (made == 0) // refused: the child is left half-changed
                    continue;
                ++nMade;
                nBishopsTaken += bWhite && read.m_nBlackBishops < node.m_nBlackBishops && node.m_squares[move.m_to] == EMPTY;
                ASSERT_EQ(std::memcmp(static_cast<const void*>(&read), static_cast<const void*>(&handed), sizeof read), 0)
                    << MoveToCoordinates(move);
            }
        }
    };
    uint32_t seed = 523;
    for (const std::string& fen : test_support::RandomPlayStartPositions())
        test_support::PlayRandomGames(fen, 4, 50, seed++, check);
    EXPECT_GT(nMade, 20000);
    EXPECT_GT(nBishopsTaken, 100);
}

// A man the refusal test passes over as frozen by its pin, against the maker
// on random play: every move of a frozen man is refused, and a man other
// than a pawn or the king whose moves (one at least) are all refused is
// frozen.  Out of check nothing else refuses such a man's move.  The same
// test object tells the moves of the men it did not pass over, as in the
// search, so a pin it found for one man is never lent to the next.
TEST(MoveMakerVariants, FrozenMenHaveOnlyRefusedMoves)
{
    int nFrozen = 0;
    auto check = [&](TChessboard& node) {
        if (node.m_shPliesLeft == 0 || node.IsWhiteToMove())
            return;
        move_maker::TBlackRefusalTest refusals(node);
        for (uint64_t men = geometry::SquaresWithBit(node.m_squares, COLOR_BLACK); men; men &= men - 1) {
            const int s = std::countr_zero(men);
            const bool bFrozen = refusals.IsFrozenByPin(s);
            TMove moves[MOVE_LIST_SIZE];
            const int n = node.GenerateBlackMovesFromSquare(s, moves);
            bool bAllRefused = true;
            for (int i = 0; i < n; ++i) {
                TChessboard& child = CopyToChildSlot(node);
                TMove m = moves[i];
                const bool bRefused = child.MakeBlackMove(m, false) == BLACK_MOVE_REFUSED;
                bAllRefused = bAllRefused && bRefused;
                if (!bFrozen && node.m_blackKingChecker < 0 && !(moves[i].m_flags & MOVE_PROMOTION_MASK) &&
                    (node.m_squares[s] & KIND_MASK) != KIND_KING)
                    EXPECT_EQ(refusals.Refuses(moves[i]), bRefused) << MoveToCoordinates(moves[i]);
            }
            const int kind = node.m_squares[s] & KIND_MASK;
            const bool bOfficer = kind != KIND_PAWN && kind != KIND_KING;
            if (node.m_blackKingChecker >= 0) {
                EXPECT_FALSE(bFrozen) << "in check, " << s;
                continue;
            }
            if (bFrozen)
                EXPECT_TRUE(bAllRefused) << "frozen man on " << s << " has a move";
            else if (bOfficer && n > 0)
                EXPECT_FALSE(bAllRefused) << "man on " << s << " is frozen but moves";
            nFrozen += bFrozen;
        }
    };
    uint32_t seed = 523;
    for (const std::string& fen : test_support::RandomPlayStartPositions())
        test_support::PlayRandomGames(fen, 6, 60, seed++, check);
    EXPECT_GT(nFrozen, 20);
}

// The search's White maker takes a quiet move (no capture, no king move, no
// promotion, out of check) by a shorter way of its own: the child it makes
// is, byte for byte, the one the checked maker makes by the full way, with
// the singled-out mark (which keeps the fresh-node bit) and without it.  The
// search also cuts some captures and king moves the checked maker makes;
// those are never quiet.
TEST(MoveMakerVariants, SearchWhiteMakerMakesTheCheckedMakersChild)
{
    int nQuiet = 0;
    auto check = [&](TChessboard& node) {
        if (node.m_shPliesLeft == 0 || !node.IsWhiteToMove())
            return;
        for (const TMove& offered : test_support::MovesOfferedToMaker(node)) {
            const TPieceCode moving = node.m_squares[offered.m_from];
            const bool bQuiet = node.m_squares[offered.m_to] == EMPTY && PieceKind(moving) != KIND_KING &&
                                !(offered.m_flags & MOVE_PROMOTION_MASK) && node.m_whiteKingChecker < 0 &&
                                !(PieceKind(moving) == KIND_PAWN && ((offered.m_from ^ offered.m_to) & 7));
            for (const uint8_t mark : {uint8_t{0}, uint8_t{MOVE_MARK_SINGLED_OUT}}) {
                TMove move = offered;
                move.m_flags = static_cast<uint8_t>(move.m_flags | mark);
                TChessboard search, checked;
                const bool bSearch = MakeOnZeroedCopy(node, move, search, [](TChessboard& c, TMove& m) { return c.MakeWhiteMove(m); });
                const bool bChecked =
                    MakeOnZeroedCopy(node, move, checked, [](TChessboard& c, TMove& m) { return c.MakeWhiteMoveChecked(m); });
                if (!bSearch) {
                    EXPECT_FALSE(bChecked && bQuiet) << MoveToCoordinates(move);
                    continue;
                }
                ASSERT_TRUE(bChecked) << MoveToCoordinates(move);
                ASSERT_EQ(std::memcmp(static_cast<const void*>(&search), static_cast<const void*>(&checked), sizeof search), 0)
                    << MoveToCoordinates(move) << (mark ? " singled out" : "");
                nQuiet += bQuiet;
            }
        }
    };
    uint32_t seed = 613;
    for (const std::string& fen : test_support::RandomPlayStartPositions())
        test_support::PlayRandomGames(fen, 4, 50, seed++, check);
    EXPECT_GT(nQuiet, 20000);
}

// The search's Black maker, told a reply is legal, takes a quiet one (no
// capture, no king move, no promotion, no pawn held back) by a shorter way of
// its own: every legal reply, told so, makes byte for byte the child and the
// answer the maker makes when it tests the reply itself by the full way.
TEST(MoveMakerVariants, BlackMakerToldALegalReplyMakesTheTestedChild)
{
    int nQuiet = 0;
    auto check = [&](TChessboard& node) {
        if (node.m_shPliesLeft == 0 || node.IsWhiteToMove())
            return;
        for (const TMove& move : test_support::MovesOfferedToMaker(node)) {
            TChessboard tested, told;
            const int answer = MakeOnZeroedCopy(node, move, tested, [](TChessboard& c, TMove& m) { return int{c.MakeBlackMove(m, false)}; });
            if (answer == BLACK_MOVE_REFUSED)
                continue;
            ASSERT_EQ(answer, MakeOnZeroedCopy(node, move, told, [](TChessboard& c, TMove& m) { return int{c.MakeBlackMove(m, true)}; }))
                << MoveToCoordinates(move);
            ASSERT_EQ(std::memcmp(static_cast<const void*>(&tested), static_cast<const void*>(&told), sizeof told), 0)
                << MoveToCoordinates(move);
            const TPieceCode moving = node.m_squares[move.m_from];
            nQuiet += node.m_squares[move.m_to] == EMPTY && PieceKind(moving) != KIND_KING && move.m_from != move.m_to &&
                      !(move.m_flags & MOVE_PROMOTION_MASK) && !(PieceKind(moving) == KIND_PAWN && ((move.m_from ^ move.m_to) & 7));
        }
    };
    uint32_t seed = 701;
    for (const std::string& fen : test_support::RandomPlayStartPositions())
        test_support::PlayRandomGames(fen, 4, 50, seed++, check);
    EXPECT_GT(nQuiet, 10000);
}
