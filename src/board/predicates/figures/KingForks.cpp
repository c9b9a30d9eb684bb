#include "board/predicates/figures/KingForks.h"

#include <cstdlib>

#include "board/checks/BlackQueenChecks.h"
#include "board/node/BoardGeometry.h"
#include "board/movegen/BoardScratch.h"
#include "board/node/Chessboard.h"
#include "board/nodetests/HeuristicQueries.h"
#include "board/predicates/reach/ReachingLists.h"
#include "board/node/NodeStack.h"
#include "board/movegen/SideMoves.h"
#include "board/predicates/reach/BlackLineMoves.h"
#include "board/predicates/reach/BlackMovesToSquare.h"
#include "board/predicates/reach/WhiteCaptureTests.h"
#include "board/checks/SingleMoveChecks.h"
#include "board/movegen/AttackTests.h"
#include "board/movegen/LegalMoveFilters.h"

using namespace geometry;

namespace {

// The legal moves of the black man on the square.
uint8_t LegalMovesOf(TChessboard& b, int square, TMove* out)
{
    const uint8_t n = b.GenerateBlackMovesFromSquare(square, out);
    return FilterLegalBlackMoves(b, out, n);
}

// White can occupy the square the move goes to, with the mover lifted.
bool CanWhiteAnswerOn(TChessboard& b, const TMove& move)
{
    return CanWhiteCaptureOnSquare(b, SquareFile(move.m_to), SquareRank(move.m_to), move.m_from);
}

// The man moving from `from` attacks `target` from `to` by itself.
bool AttacksFrom(const TChessboard& b, TPieceCode code, int from, int to, int target)
{
    if (code == BLACK_KNIGHT)
        return IsKnightJump(to, target);
    const int d = g_Direction[to][target];
    return d != DIR_NONE && (code & SliderBit(d)) && IsOpenLineBetween(b.m_squares, to, target, from);
}

// A black bishop, rook or knight on the square checks the white king by a
// legal move onto a square White cannot occupy with the checker's old square
// lifted.
bool HasSafeCheck(TChessboard& b, int square)
{
    const TPieceCode code = b.m_squares[square];
    const int king = b.WhiteKingSquare();
    TMove moves[32];
    const uint8_t n = LegalMovesOf(b, square, moves);
    for (uint8_t i = 0; i < n; ++i)
        if (AttacksFrom(b, code, square, moves[i].m_to, king) && !CanWhiteAnswerOn(b, moves[i]))
            return true;
    return false;
}

bool IsPromotionTarget(const TChessboard& b, int t)
{
    return SquareRank(t) == 7 && !IsBlackPiece(b.m_squares[t]) && b.m_squares[t - 8] == WHITE_PAWN;
}

// Black takes the unguarded white pawn below the promotion square with the
// officer, or so that the officer stays covered.
bool SavesByTakingThePawn(TChessboard& b, int officer, int promotion)
{
    const int w = promotion - 8;
    if (b.m_squares[w] != WHITE_PAWN || b.CanWhitePawnCaptureOn(SquareFile(w), SquareRank(w)))
        return false;
    uint8_t list[64];
    if (ListWhitePiecesReachingSquareExt(b, SquareFile(w), SquareRank(w), list) != 0)
        return false;
    if (SquareDistance(b.WhiteKingSquare(), w) <= 1 && b.ListBlackPiecesAttackingSquareExt(SquareFile(w), SquareRank(w), list) <= 1)
        return false;
    TMove captures[MOVE_LIST_SIZE];
    const uint8_t n = ListBlackCapturesOnSquare(b, w, captures);
    for (uint8_t i = 0; i < n; ++i)
        if (captures[i].m_from == officer ||
            IsSquareAttackedByBlackAfterMove(b, SquareFile(officer), SquareRank(officer), captures[i]))
            return true;
    return false;
}

// A checking move White cannot answer on its square that also guards the
// officer (the white king's byte emptied for the line test).
bool SavesByCheckGuarding(TChessboard& b, int officer)
{
    TMove moves[MOVE_LIST_SIZE];
    uint8_t n = GenerateBlackMovesBySquare(b, moves);
    if (n > 0 && moves[n - 1].m_from == moves[n - 1].m_to)
        --n; // a pass gives no check
    n = FilterLegalBlackMoves(b, moves, n);
    const int king = b.WhiteKingSquare();
    for (uint8_t i = 0; i < n; ++i) {
        if (!DoesBlackMoveAttackSquare(b, king, moves[i]) || CanWhiteAnswerOn(b, moves[i]))
            continue;
        board_scratch::TSquareOverride lifted(b, king, EMPTY);
        if (DoesBlackMoveAttackSquare(b, officer, moves[i]))
            return true;
    }
    return false;
}

} // namespace

uint8_t ListBlackCapturesOnSquare(TChessboard& b, int square, TMove* out)
{
    uint8_t count = 0;
    for (int s = 0; s < 64; ++s) {
        if (!IsBlackPiece(b.m_squares[s]))
            continue;
        TMove moves[32];
        const uint8_t n = LegalMovesOf(b, s, moves);
        for (uint8_t i = 0; i < n; ++i) {
            const bool bEnPassant = b.m_squares[s] == BLACK_PAWN && SquareFile(moves[i].m_to) != SquareFile(s) &&
                                    b.m_squares[moves[i].m_to] == EMPTY && moves[i].m_to + 8 == square;
            if (moves[i].m_to == square || bEnPassant)
                out[count++] = moves[i];
        }
    }
    return count;
}

uint8_t ListMutualProtectionMoves(TChessboard& b, int a, int target, TMove* out)
{
    uint8_t count = 0;
    for (const auto& [from, to] : {std::pair{a, target}, std::pair{target, a}}) {
        if (!IsBlackPiece(b.m_squares[from]))
            continue;
        TMove moves[32];
        const uint8_t n = LegalMovesOf(b, from, moves);
        for (uint8_t i = 0; i < n; ++i)
            if (DoesBlackMoveAttackSquare(b, to, moves[i]))
                out[count++] = moves[i];
    }
    return count;
}

uint8_t CanBlackDefendForkTargets(TChessboard& b, uint8_t count, const uint8_t* targets)
{
    if (count != 2)
        return 0;
    int ordinary[2], promotion[2], nOrdinary = 0, nPromotion = 0;
    for (uint8_t i = 0; i < count; ++i) {
        if (IsPromotionTarget(b, targets[i]))
            promotion[nPromotion++] = targets[i];
        else
            ordinary[nOrdinary++] = targets[i];
    }
    TMove moves[3 * 64];
    auto anyUnanswered = [&](uint8_t n) {
        for (uint8_t i = 0; i < n; ++i)
            if (!CanWhiteAnswerOn(b, moves[i]))
                return true;
        return false;
    };
    if (nOrdinary == 2) {
        const int t0 = ordinary[0], t1 = ordinary[1];
        uint8_t n = ListBlackMovesBlockingLine(b, t0, t1, moves);
        n = static_cast<uint8_t>(n + ListBlackMovesBlockingLine(b, t1, t0, moves + n));
        n = static_cast<uint8_t>(n + ListMutualProtectionMoves(b, t0, t1, moves + n));
        return anyUnanswered(n) ? 1 : 0;
    }
    if (nPromotion == 2)
        return 0;
    const int t = ordinary[0], p = promotion[0];
    const TPieceCode officer = b.m_squares[t];
    if (officer == BLACK_QUEEN ? HasBlackQueenCheckingMove(b, t)
                               : (officer == BLACK_BISHOP || officer == BLACK_ROOK || officer == BLACK_KNIGHT) && HasSafeCheck(b, t))
        return 1;
    if (SavesByTakingThePawn(b, t, p))
        return 1;
    if (anyUnanswered(ListMutualProtectionMoves(b, t, p, moves)))
        return 1;
    return SavesByCheckGuarding(b, t) ? 1 : 0;
}

uint8_t DoesWhiteMoveLeaveForkDefended(TChessboard& b, uint8_t count, const uint8_t* targets, const TMove& move)
{
    board_scratch::TSavedNode saved(b);
    const TPieceCode mover = b.m_squares[move.m_from];
    board_scratch::RemoveMan(b, move.m_to);
    if (mover == WHITE_KING) {
        b.m_squares[move.m_from] = EMPTY;
        b.SetSquare(move.m_to, WHITE_KING);
        b.m_whiteKingChecker = NO_CHECK;
    } else {
        board_scratch::RemoveMan(b, move.m_from);
        b.SetSquare(move.m_to, mover);
    }
    if (IsSquareAttackedByWhite(b, b.m_blackKingFile, b.m_blackKingRank))
        return 0;
    return CanBlackDefendForkTargets(b, count, targets);
}

bool DoesWhiteKingStepFork(TChessboard& b, int file, int rank)
{
    const int square = MakeSquare(file, rank), king = b.WhiteKingSquare();
    uint8_t targets[8];
    uint8_t count = 0;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            const int f = file + df, r = rank + dr;
            if ((!df && !dr) || !OnBoard(f, r))
                continue;
            const int t = MakeSquare(f, r);
            const TPieceCode code = b.m_squares[t];
            if (IsBlackOfficer(code) && SquareDistance(t, king) > 1) {
                board_scratch::TSquareOverride lifted(b, king, EMPTY);
                if (!IsSquareAttackedByBlack(b, f, r))
                    targets[count++] = static_cast<uint8_t>(t);
            } else if (IsPromotionTarget(b, t) && code == EMPTY) {
                // The king leaves its square: a black line through it reaches t.
                board_scratch::TSquareOverride lifted(b, king, EMPTY);
                uint8_t attackers[64];
                if (b.ListBlackPiecesAttackingSquare(f, r, attackers) == 1)
                    targets[count++] = static_cast<uint8_t>(t);
            }
        }
    if (count < 2)
        return false;
    if ((count >= 3 && b.m_nBlackQueens == 0) || count >= 4)
        return true;
    const TMove step = PackMove(static_cast<uint8_t>(king), static_cast<uint8_t>(square));
    return DoesWhiteMoveLeaveForkDefended(b, count, targets, step) == 0;
}

uint8_t CanWhiteKingForkBlackPieces(TChessboard& b)
{
    const int king = b.WhiteKingSquare();
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            const int f = b.m_whiteKingFile + df, r = b.m_whiteKingRank + dr;
            if ((!df && !dr) || !OnBoard(f, r) || IsWhitePiece(b.m_squares[MakeSquare(f, r)]))
                continue;
            bool bAttacked;
            {
                board_scratch::TSquareOverride lifted(b, king, EMPTY);
                bAttacked = IsSquareAttackedByBlack(b, f, r);
            }
            if (!bAttacked && DoesWhiteKingStepFork(b, f, r))
                return 1;
        }
    return 0;
}
