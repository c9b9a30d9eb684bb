#include "search/heuristics/preselection/FirstPassReach.h"

#include <cstdlib>

#include "board/movegen/LegalReplies.h"
#include "board/node/BoardGeometry.h"
#include "board/node/Chessboard.h"
#include "board/node/NodeStack.h"
#include "board/predicates/reach/CapturePredicates.h"
#include "search/short/ShortSolvers.h"
#include "board/predicates/figures/NodePredicates.h"
#include "board/movegen/AttackTests.h"

using geometry::DIR_NONE;
using geometry::g_Direction;
using geometry::IsLineClear;

namespace {

bool IsNotBlack(const TChessboard& b, int f, int r) { return !IsBlackPiece(b.m_squares[MakeSquare(f, r)]); }

bool TouchesKing(int f, int r, int kf, int kr) { return std::abs(f - kf) <= 1 && std::abs(r - kr) <= 1 && (f != kf || r != kr); }

// Walks from (f, r) by (df, dr): a square within one line of the king on
// the walk's axis that holds no black man answers true; the walk stops after
// the first occupied square.
bool WalkReachesKingSide(const TChessboard& b, int f, int r, int df, int dr, int kf, int kr)
{
    for (f += df, r += dr; OnBoard(f, r); f += df, r += dr) {
        const bool bNear = df != 0 ? std::abs(f - kf) <= 1 : std::abs(r - kr) <= 1;
        if (bNear && IsNotBlack(b, f, r))
            return true;
        if (b.m_squares[MakeSquare(f, r)] != EMPTY)
            return false;
    }
    return false;
}

bool AreBetweenEmpty(const TChessboard& b, int f0, int r0, int f1, int r1)
{
    const int df = Sign(f1 - f0), dr = Sign(r1 - r0);
    for (int f = f0 + df, r = r0 + dr; f != f1 || r != r1; f += df, r += dr)
        if (b.m_squares[MakeSquare(f, r)] != EMPTY)
            return false;
    return true;
}

} // namespace

bool CanBlackPieceGuardKing(const TChessboard& b, int file, int rank)
{
    const TPieceCode code = b.m_squares[MakeSquare(file, rank)];
    if (!IsBlackPiece(code))
        return false;
    const int kf = b.m_blackKingFile, kr = b.m_blackKingRank;
    if (code == BLACK_KNIGHT) {
        const int dx = std::abs(file - kf), dy = std::abs(rank - kr);
        if (std::max(dx, dy) > 3 || (dx > 2 && dy > 2))
            return false;
        static const int jumps[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
        for (const auto& j : jumps) {
            const int f = file + j[0], r = rank + j[1];
            if (OnBoard(f, r) && IsNotBlack(b, f, r) && TouchesKing(f, r, kf, kr))
                return true;
        }
        return false;
    }
    if (PieceKind(code) == KIND_KING || PieceKind(code) == KIND_PAWN)
        return false;
    if (code & KIND_ROOK) {
        if (std::abs(file - kf) <= 1) {
            if (std::abs(rank - kr) <= 1 &&
                (file == kf || rank == kr || IsNotBlack(b, file, kr) || IsNotBlack(b, kf, rank)))
                return true;
            if (rank != kr && WalkReachesKingSide(b, file, rank, 0, Sign(kr - rank), kf, kr))
                return true;
        }
        if (std::abs(rank - kr) <= 1 && file != kf && WalkReachesKingSide(b, file, rank, Sign(kf - file), 0, kf, kr))
            return true;
        if (!(code & KIND_BISHOP))
            return false;
    }
    const int m = Sign(kf - file), h = Sign(kr - rank);
    if (file == kf) {
        if (std::abs(rank - kr) > 2)
            return false;
        return (file > 0 && OnBoard(file - 1, rank + h) && IsNotBlack(b, file - 1, rank + h)) ||
               (file < 7 && OnBoard(file + 1, rank + h) && IsNotBlack(b, file + 1, rank + h));
    }
    if (rank == kr) {
        if (std::abs(file - kf) > 2)
            return false;
        return (rank > 0 && OnBoard(file + m, rank - 1) && IsNotBlack(b, file + m, rank - 1)) ||
               (rank < 7 && OnBoard(file + m, rank + 1) && IsNotBlack(b, file + m, rank + 1));
    }
    for (int f = file + m, r = rank + h; OnBoard(f, r); f += m, r += h) {
        if (std::max(std::abs(f - kf), std::abs(r - kr)) < 2 && IsNotBlack(b, f, r))
            return true;
        if (b.m_squares[MakeSquare(f, r)] != EMPTY)
            return false;
    }
    return false;
}

bool IsRookFileEntryOpen(const TChessboard& b, int square)
{
    const int c = SquareFile(square), r = SquareRank(square);
    const int kf = b.m_blackKingFile, kr = b.m_blackKingRank;
    if (std::abs(c - kf) < 2)
        return false;
    const int step = Sign(kr - r), inner = Sign(kf - c);
    for (int g = r + step; OnBoard(c, g) && step != 0; g += step) {
        const TPieceCode code = b.m_squares[MakeSquare(c, g)];
        uint8_t found[2];
        if (std::abs(g - kr) <= 1 && !IsWhitePiece(code) && !b.FindBlackPieceReachingSquare(c, g, found)) {
            for (int f = c + inner; OnBoard(f, g); f += inner) {
                const TPieceCode x = b.m_squares[MakeSquare(f, g)];
                if (std::abs(f - kf) <= 1 && IsBlackPiece(x) && PieceKind(x) != KIND_PAWN && PieceKind(x) != KIND_KING)
                    return true;
                if (x != EMPTY)
                    break;
            }
        }
        if (code != EMPTY)
            break;
    }
    return false;
}

bool HasDiagonalDetourToSquare(const TChessboard& b, int target, int from)
{
    const int c = SquareFile(target), d = SquareRank(target), f = SquareFile(from), g = SquareRank(from);
    const int kf = b.m_blackKingFile, kr = b.m_blackKingRank;
    if (c == kf) {
        for (int i = 0; i < 8; ++i)
            if (std::abs(kf - i) == std::abs(kr - d) && std::abs(f - i) == std::abs(g - d) &&
                AreBetweenEmpty(b, i, d, c, d) && AreBetweenEmpty(b, i, d, f, g))
                return true;
        return false;
    }
    if (d == kr) {
        for (int i = 0; i < 8; ++i)
            if (std::abs(kr - i) == std::abs(kf - c) && std::abs(g - i) == std::abs(f - c) &&
                AreBetweenEmpty(b, c, i, c, d) && AreBetweenEmpty(b, c, i, f, g))
                return true;
    }
    return false;
}

bool WasMovePossibleTwoPliesAgo(const TChessboard& e, const TMove& move)
{
    const int from = move.m_from, to = move.m_to;
    const TPieceCode piece = e.m_squares[from];
    if (IsWhitePiece(e.m_squares[to]) || !IsWhitePiece(piece))
        return false;
    if (g_Direction[from][to] != DIR_NONE && !IsLineClear(e.m_squares, from, to))
        return false;
    if (piece == WHITE_KING)
        return !IsSquareAttackedByBlack(e, SquareFile(to), SquareRank(to));
    const int king = e.WhiteKingSquare();
    const int d = g_Direction[king][from];
    if (d == DIR_NONE || g_Direction[king][to] == d)
        return true;
    const int f = SquareFile(from), r = SquareRank(from);
    if ((f == 0 || f == 7) && SquareFile(king) != f)
        return true;
    if ((r == 0 || r == 7) && SquareRank(king) != r)
        return true;
    return !IsPinnedToWhiteKing(e, f, r);
}

int ListBlackRepliesSquareBySquare(TChessboard& node, TMove* out, bool& bPass)
{
    bPass = false;
    if (node.m_blackKingChecker != NO_CHECK)
        return node.GenerateBlackMovesOutOfCheck(out);
    int n = 0;
    for (int sq = 0; sq < 64; ++sq)
        if (IsBlackPiece(node.m_squares[sq]))
            n += node.GenerateBlackMovesFromSquare(sq, out + n);
    bPass = node.OneColorPlayMode() != 0;
    return n;
}

TBlackMoveResult MakeListedReply(TChessboard& node, const TMove* replies, int count, int i, TChessboard*& pAfter)
{
    TChessboard& after = CopyToChildSlot(node);
    pAfter = &after;
    if (i == count)
        return after.MakeBlackPassMove() ? BLACK_MOVE_MADE : BLACK_MOVE_REFUSED;
    TMove reply = replies[i];
    return after.MakeBlackMove(reply, false);
}

bool DoAllBlackRepliesLose(TChessboard& child)
{
    TMove replies[MOVE_LIST_SIZE];
    bool bPass = false;
    const int n = ListBlackRepliesSquareBySquare(child, replies, bPass);
    for (int i = 0; i < n + (bPass ? 1 : 0); ++i) {
        TChessboard* pAfter = nullptr;
        const TBlackMoveResult answer = MakeListedReply(child, replies, n, i, pAfter);
        TChessboard& after = *pAfter;
        if (answer == BLACK_MOVE_REFUTES)
            return false;
        if (answer == BLACK_MOVE_REFUSED || FindMateInOne(after))
            continue;
        if (after.m_shPliesLeft < 2 || (!FindMateInTwoCapped(after) && !FindMateInThree(after)))
            return false;
    }
    return true;
}

TPassThreat TestThreatAfterBlackPass(TChessboard& child)
{
    if (child.m_blackKingChecker != NO_CHECK)
        return TPassThreat::NoPass;
    if (child.m_shPliesLeft < 2)
        return TPassThreat::NoThreat;
    TChessboard& passed = CopyToChildSlot(child);
    if (!passed.MakeBlackPassMove())
        return TPassThreat::NoPass;
    const bool bThreat = FindMateInOne(passed) || (passed.m_shPliesLeft >= 2 && FindMateInTwoCapped(passed)) ||
                         FindMateInThree(passed) || FindMateInFour(passed);
    return bThreat ? TPassThreat::Threat : TPassThreat::NoThreat;
}

bool HasThreatAfterBlackPass(TChessboard& child) { return TestThreatAfterBlackPass(child) == TPassThreat::Threat; }

bool CanPawnBesideKingPromote(TChessboard& child)
{
    const int W = child.WhiteKingSquare(), e = SquareFile(W);
    const TChessboard* before = child.m_pParent;
    if (SquareRank(W) < 6 || !before)
        return false;
    for (int side : {-1, 1}) {
        const int f = e + side;
        if (f < 0 || f > 7 || child.m_squares[MakeSquare(f, 6)] != WHITE_PAWN)
            continue;
        const int Q = MakeSquare(f, 7);
        const int beyond = e + 2 * side;
        if (IsWhitePiece(child.m_squares[Q]) || (beyond >= 0 && beyond <= 7 && IsBlackPiece(child.m_squares[MakeSquare(beyond, 7)])) ||
            IsBlackPiece(child.m_squares[MakeSquare(e, 7)]))
            continue;
        // The king already stood beside the promotion square.
        if (SquareDistance(before->WhiteKingSquare(), Q) < 2)
            continue;
        bool bStopped;
        if (IsBlackPiece(child.m_squares[Q])) {
            bStopped = IsSquareAttackedByBlack(child, f, 7) || TestSquareCoverage(child, f, 7);
        } else {
            uint8_t attackers[MAX_ATTACKERS * 2];
            if (child.ListBlackPiecesAttackingSquare(f, 7, attackers) != 1)
                continue;
            // The one attacker stops the pawn when it can move onto the square.
            const int a = attackers[0] & 63;
            TMove moves[MOVE_LIST_SIZE];
            const int n = child.GenerateBlackMovesFromSquare(a, moves);
            bStopped = false;
            for (int i = 0; i < n && !bStopped; ++i) {
                if (moves[i].m_to != Q)
                    continue;
                TChessboard& after = CopyToChildSlot(child);
                TMove move = moves[i];
                bStopped = after.MakeBlackMove(move, false) != BLACK_MOVE_REFUSED;
            }
        }
        if (!bStopped)
            return true;
    }
    return false;
}

bool HasPieceSurvivingMove(TChessboard& board, int square)
{
    TMove moves[MOVE_LIST_SIZE];
    const int n = board.GenerateBlackMovesFromSquare(square, moves);
    const bool bPawn = PieceKind(board.m_squares[square]) == KIND_PAWN;
    TLegalBlackReplies walk(board, moves, n);
    while (walk.Next()) {
        TChessboard& after = walk.Child();
        const bool bFails = (!bPawn && after.m_whiteKingChecker != NO_CHECK) || IsSingleBlackQueenOnLastMoveDiagonal(after) ||
                            (!bPawn && CompareCaptureValue(after)) || FindMateInOne(after);
        if (!bFails)
            return true;
    }
    return walk.Refuted();
}

bool HasBlackPawnUsefulMove(TChessboard& board, int square)
{
    if (!board.IsWhiteToMove())
        return HasPieceSurvivingMove(board, square);
    if (board.m_whiteKingChecker == NO_CHECK) {
        TChessboard& passed = CopyToChildSlot(board);
        if (!passed.MakeWhitePassMove())
            return false;
        return HasPieceSurvivingMove(passed, square);
    }
    TMove moves[MOVE_LIST_SIZE];
    const int n = board.GenerateWhiteMovesOutOfCheck(moves);
    for (TLegalWhiteMoves walk(board, moves, n); walk.Next();) {
        TChessboard& after = walk.Child();
        const TMove& move = walk.Move();
        if (move.m_to == square || !HasPieceSurvivingMove(after, square))
            return false;
    }
    return true;
}

bool HasMobileBlackPawnNearKing(TChessboard& child)
{
    const int K = child.BlackKingSquare();
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            const int f = SquareFile(K) + df, r = SquareRank(K) + dr;
            if ((df == 0 && dr == 0) || !OnBoard(f, r))
                continue;
            const int s = MakeSquare(f, r);
            if (child.m_squares[s] == BLACK_PAWN && HasBlackPawnUsefulMove(child, s))
                return true;
        }
    return false;
}
