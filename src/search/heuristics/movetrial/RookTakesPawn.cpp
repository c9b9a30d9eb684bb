#include "search/heuristics/movetrial/RookTakesPawn.h"

#include <algorithm>
#include <cstdlib>

#include "board/movegen/BoardScratch.h"
#include "board/node/Chessboard.h"
#include "board/movegen/SideMoves.h"
#include "board/predicates/reach/BlackLineMoves.h"
#include "board/predicates/reach/ForcingMovePredicates.h"
#include "search/heuristics/movetrial/ForcingMoves.h"
#include "search/heuristics/common/BlackAnswerOnSquare.h"
#include "search/heuristics/common/BlackKingRoom.h"
#include "search/runtime/SearchContext.h"
#include "search/short/ShortSolvers.h"
#include "board/movegen/AttackTests.h"

namespace {

// The square of the rook the test lifts: the first tracked one, or with
// untrusted tracking the first white rook of the board; -1 for none.
int RookToLift(const TChessboard& node)
{
    if (node.m_bWhitePieceSquaresValid) {
        const int r = node.m_whiteRookSquares[0];
        return r < 64 && node.m_squares[r] == WHITE_ROOK ? r : -1;
    }
    for (int s = 0; s < 64; ++s)
        if (node.m_squares[s] == WHITE_ROOK)
            return s;
    return -1;
}

// The black pawn of lowest square other than `except`, after `after`; -1 none.
int NextBlackPawn(const TChessboard& node, int except, int after)
{
    for (int s = after + 1; s < 64; ++s)
        if (node.m_squares[s] == BLACK_PAWN && s != except)
            return s;
    return -1;
}

// The capture is good without playing it: the black king on the pawn's
// file, or nothing but one loose black man between them on the rank, or no
// black pawn near promotion.  False also where a promotion threat beside
// the file calls for the full test.
bool IsGoodAtOnce(TChessboard& node, int s, int p)
{
    const int f = s & 7, r = s >> 3;
    for (const int side : {-1, 1}) {
        const int nf = f + side;
        if (nf < 0 || nf > 7 || node.m_squares[nf + 16] != BLACK_PAWN || IsWhitePiece(node.m_squares[nf + 8]))
            continue;
        const int next = p >= 0 ? NextBlackPawn(node, s, p) : -1;
        if (IsSquareAttackedByBlack(node, nf, 2) || (next >= 0 && (next >> 3) <= 2))
            return false;
    }
    const int kf = node.m_blackKingFile;
    if (kf == f)
        return true;
    int occupied = 0, last = -1;
    for (int x = std::min(f, kf) + 1; x < std::max(f, kf); ++x)
        if (node.m_squares[x + 8 * r] != EMPTY) {
            ++occupied;
            last = x + 8 * r;
        }
    if (occupied == 0 ||
        (occupied == 1 && IsBlackPiece(node.m_squares[last]) && !IsSquareAttackedByBlack(node, last & 7, last >> 3)))
        return true;
    return !HasBlackPawnNearPromotion(node, f);
}

// The steps before the capture is played: 1 the capture is good at once, 0
// it is not, -1 play it and search.
int QuickVerdict(TChessboard& node, int s)
{
    const int p = NextBlackPawn(node, s, -1);
    // A black pawn on White's second rank: straight to the checks.
    if (!(p >= 0 && (p >> 3) == 1) && IsGoodAtOnce(node, s, p))
        return 1;
    if (!node.IsWhiteToMove() && node.m_blackKingChecker != NO_CHECK)
        return 1;
    if (node.m_whiteKingChecker != NO_CHECK)
        return 0;
    return -1;
}

// With the rook on s checking along an open line: Black cannot escape.
bool DoesRookCheckMate(TChessboard& node, int s)
{
    TChessboard* pos = &node;
    if (node.IsWhiteToMove()) {
        pos = &board_scratch::CopyToChildSlot(node);
        if (!pos->MakeWhitePassMove())
            return false;
    }
    pos->m_blackKingChecker = static_cast<int8_t>(s);
    return !pos->CanBlackEscapeCheck();
}

// A forcing continuation after the capture that Black cannot parry.
bool HasUnparriedForcingMove(TChessboard& node)
{
    TChessboard* pos = &node;
    if (!node.IsWhiteToMove()) {
        pos = &board_scratch::CopyToChildSlot(node);
        if (!pos->MakeBlackPassMove())
            return false;
    }
    TChessboard& n1 = *pos;
    TMove forcing[MOVE_LIST_SIZE];
    const uint8_t count = CollectForcingWhiteMoves(n1, forcing);
    for (uint8_t i = 0; i < count; ++i) {
        const int t = forcing[i].m_to;
        if (CanBlackAnswerOnSquare(n1, t & 7, t >> 3))
            continue;
        TChessboard& c = board_scratch::CopyToChildSlot(n1);
        TMove move = forcing[i];
        if (!c.MakeWhiteMove(move) || !AllBlackRepliesAllowMateInOne(c) || CanBlackGuardSquareAvoidingMate(c, t))
            continue;
        if (c.m_blackKingChecker == NO_CHECK && !RecordMateInOneAfterBlackPass(c))
            continue;
        if (!CanBlackReplyAttackSquare(c, SolveStateOf(c).m_moveMateFound.m_to, t))
            return true;
    }
    return false;
}

} // namespace

uint8_t TestRookTakesPawnOnFile(TChessboard& node, int square)
{
    if (square < 0 || square > 63)
        return 0;
    int s = -1;
    for (int x = square + 8; x < 64 && s < 0; x += 8)
        if (node.m_squares[x] != EMPTY)
            s = x;
    if (s < 0 || s > 55 || node.m_squares[s] != BLACK_PAWN || node.m_nWhiteRooks == 0 ||
        IsSquareAttackedByBlack(node, s & 7, s >> 3))
        return 0;
    const int verdict = QuickVerdict(node, s);
    if (verdict >= 0)
        return verdict ? static_cast<uint8_t>(s) : 0;
    const int rook = RookToLift(node);
    if (rook < 0)
        return 0;
    bool bGood;
    {
        // Every square and field the capture changes comes back as it was.
        board_scratch::TSavedNode saved(node);
        node.m_squares[rook] = EMPTY;
        node.m_squares[s] = WHITE_ROOK;
        // Only the two squares and the tracked rook square change: the
        // piece counts stay those of the position before the capture.
        if (node.m_bWhitePieceSquaresValid)
            node.m_whiteRookSquares[0] = static_cast<uint8_t>(s);
        bGood = DoesRookOnSquareWin(node, s);
    }
    return bGood ? static_cast<uint8_t>(s) : 0;
}

bool DoesRookOnSquareWin(TChessboard& node, int s)
{
    const int king = node.BlackKingSquare();
    const bool bOnLine = ((s & 7) == (king & 7) || (s >> 3) == (king >> 3)) &&
                         geometry::IsLineClear(node.m_squares, s, king);
    return bOnLine ? DoesRookCheckMate(node, s) : HasUnparriedForcingMove(node);
}

bool RecordMateInOneAfterBlackPass(TChessboard& node)
{
    TChessboard& child = board_scratch::CopyToChildSlot(node);
    if (node.m_blackKingChecker == NO_CHECK && !child.MakeBlackPassMove())
        return false;
    return FindMateInOneRecordingMove(child);
}

bool CanBlackReplyAttackSquare(TChessboard& node, int a, int stop)
{
    if (a < 0 || a > 63)
        return false;
    TMove replies[MOVE_LIST_SIZE];
    const uint8_t n = GenerateBlackMovesBySquare(node, replies);
    for (uint8_t i = 0; i < n; ++i) {
        if (replies[i].m_to == stop)
            return false;
        TChessboard& c = board_scratch::CopyToChildSlot(node);
        TMove reply = replies[i];
        const TBlackMoveResult made = c.MakeBlackMove(reply, false);
        if (made == BLACK_MOVE_REFUSED)
            continue;
        uint8_t found[2];
        if (made == BLACK_MOVE_REFUTES || c.FindBlackPieceReachingSquare(a & 7, a >> 3, found))
            return true;
        TChessboard& r = board_scratch::MakePassChild(c, c.WhiteKingSquare());
        TMove blocking[MOVE_LIST_SIZE];
        if (ListBlackMovesBlockingLine(r, replies[i].m_to, a, blocking) > 0)
            return true;
    }
    return false;
}

