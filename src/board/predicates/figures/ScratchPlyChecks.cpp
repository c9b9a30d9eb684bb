#include "board/predicates/figures/ScratchPlyChecks.h"

#include "board/predicates/reach/SafeReplies.h"

#include "board/movegen/BoardScratch.h"
#include "board/movegen/LegalReplies.h"
#include "board/node/BoardSolveFields.h"
#include "board/node/Chessboard.h"
#include "board/node/NodeStack.h"
#include "board/node/SpecialHeuristics.h"
#include "board/node/SquareList.h"
#include "board/predicates/figures/SeaSnakePredicates.h"
#include "board/checks/CheckingMoves.h"
#include "board/checks/NodeSafeChecks.h"
#include "board/predicates/reach/BlackTakesWithout.h"
#include "board/predicates/reach/LastMoveThreats.h"
#include "board/movegen/AttackTests.h"
#include "board/movegen/LegalMoveFilters.h"

namespace {

// White's one-square king move is a true discovered check: the king stood on
// a line of the black king with nothing between, leaves that line, and a
// white line piece of the line's kind stands behind it.
bool IsDiscoveringKingStep(const TChessboard& b, const TMove& move)
{
    return board_scratch::DoesMoveUncover(b.m_squares, b.BlackKingSquare(), move.m_from, move.m_to, COLOR_WHITE);
}

bool IsOneSquareWhiteKingMove(const TChessboard& b, const TMove& move)
{
    return b.m_squares[move.m_from] == WHITE_KING && SquareDistance(move.m_from, move.m_to) == 1;
}

// The scratch ply with the side to move passed, or null when that side is in
// check (it cannot pass, and asking again would copy the node forever).
TChessboard* PassOnScratchPly(TChessboard& node)
{
    TChessboard& copy = CopyToChildSlot(node);
    if (node.IsWhiteToMove())
        return copy.MakeWhitePassMove() ? &copy : nullptr;
    return copy.MakeBlackPassMove() ? &copy : nullptr;
}

// Black to move: the question asked for White after a Black pass; false when
// Black is in check and cannot pass.
template <class F>
bool AskWhiteAfterBlackPass(TChessboard& node, F&& ask)
{
    if (node.m_blackKingChecker != NO_CHECK)
        return false;
    TChessboard* passed = PassOnScratchPly(node);
    return passed && ask(*passed);
}

} // namespace

bool HasUncapturableWhiteCheck(TChessboard& node)
{
    if (!node.IsWhiteToMove())
        return AskWhiteAfterBlackPass(node, [](TChessboard& b) { return HasUncapturableWhiteCheck(b); });
    TMove checks[MOVE_LIST_SIZE];
    const uint8_t n = FilterLegalWhiteMoves(node, checks, GenerateWhiteCheckingMoves(node, checks));
    for (uint8_t i = 0; i < n; ++i) {
        if (IsOneSquareWhiteKingMove(node, checks[i]) && !IsDiscoveringKingStep(node, checks[i]))
            continue;
        if (!CanBlackTakeOnSquareWithout(node, checks[i].m_to & 7, checks[i].m_to >> 3, checks[i].m_from))
            return true;
    }
    return false;
}

namespace {

// Black's checks that White cannot answer by taking the checker (a move after
// which White cannot force mate counts too, and a move may count twice); with
// bFirstOnly the count stops at the first.
int CountBlackChecksNotTaken(TChessboard& node, bool bFirstOnly)
{
    if (node.IsWhiteToMove()) {
        if (node.m_whiteKingChecker != NO_CHECK)
            return 1;
        TChessboard* passed = PassOnScratchPly(node);
        return passed ? CountBlackChecksNotTaken(*passed, bFirstOnly) : 0;
    }
    TMove checks[MOVE_LIST_SIZE];
    const uint8_t n = GenerateBlackCheckingMoves(node, checks);
    int count = 0;
    for (uint8_t i = 0; i < n; ++i) {
        TChessboard& copy = CopyToChildSlot(node);
        TMove move = checks[i];
        const TBlackMoveResult made = copy.MakeBlackMove(move, false);
        if (made == BLACK_MOVE_REFUSED)
            continue;
        if (made == BLACK_MOVE_REFUTES && (++count, bFirstOnly))
            return count;
        int checking = copy.m_whiteKingChecker;
        if (checking == NO_CHECK)
            continue;
        uint8_t found[2];
        if (checking == DOUBLE_CHECK)
            checking = checks[i].m_to;
        else if (copy.FindWhitePieceAttackingSquare(checking & 7, checking >> 3, found))
            continue;
        if (SquareDistance(copy.WhiteKingSquare(), checking) > 1 || copy.FindBlackPieceCoveringSquare(checking & 7, checking >> 3, found))
            if (++count, bFirstOnly)
                return count;
    }
    return count;
}

} // namespace

bool HasUncapturableBlackCheck(TChessboard& node)
{
    return CountBlackChecksNotTaken(node, true) > 0;
}

uint8_t CountUncapturableBlackChecks(TChessboard& node)
{
    return static_cast<uint8_t>(CountBlackChecksNotTaken(node, false));
}

bool HasMobileBlackOfficer(TChessboard& node)
{
    return CountMobileBlackOfficersUpTo(node, 1, true) != 0;
}

bool HasUncapturableWhiteCheckAfterMove(TChessboard& node)
{
    if (!node.IsWhiteToMove())
        return AskWhiteAfterBlackPass(node, [](TChessboard& b) { return HasUncapturableWhiteCheckAfterMove(b); });
    TMove checks[MOVE_LIST_SIZE];
    const uint8_t n = GenerateWhiteCheckingMoves(node, checks);
    const int bk = node.BlackKingSquare();
    for (uint8_t i = 0; i < n; ++i) {
        if (IsOneSquareWhiteKingMove(node, checks[i]) && !IsDiscoveringKingStep(node, checks[i]))
            continue;
        TChessboard& copy = CopyToChildSlot(node);
        TMove move = checks[i];
        if (!copy.MakeWhiteMove(move))
            continue;
        const int t = checks[i].m_to;
        auto coveredWithKingLifted = [&] {
            board_scratch::TSquareOverride lifted(copy, bk, EMPTY);
            return IsSquareCoveredByWhite(copy, t & 7, t >> 3);
        };
        if (copy.m_blackKingChecker == NO_CHECK || copy.m_blackKingChecker == t) {
            uint8_t taker[2];
            const bool bKingTakes = SquareDistance(bk, t) == 1 && !coveredWithKingLifted();
            const bool bManTakes = copy.FindBlackPieceAttackingSquare(t & 7, t >> 3, taker);
            if (bKingTakes || bManTakes || CanBlackTakeEnPassantOn(copy, t))
                continue;
            return true;
        }
        if (SquareDistance(bk, t) > 1 || coveredWithKingLifted())
            return true;
    }
    return false;
}

namespace {

// Black men of the kind (all but pawns, or officers only) counted while a
// reply of theirs holds, up to `limit`.  The guarded figures count only as
// `admit` lets them.
template <class F>
uint8_t CountBlackMenWithSafeReply(TChessboard& b, bool bOfficersOnly, int limit, F&& admit)
{
    if (b.IsWhiteToMove()) {
        TChessboard& copy = CopyToChildSlot(b);
        copy.MakeWhitePassMove();
        return CountBlackMenWithSafeReply(copy, bOfficersOnly, limit, admit);
    }
    const TChessboard* parent = b.m_pParent;
    const int passedChecker =
        parent && b.m_lastMove.m_from == b.m_lastMove.m_to && parent->m_whiteKingChecker != NO_CHECK ? parent->m_whiteKingChecker : -1;
    uint8_t count = 0;
    for (int s = 0; s < 64 && count < limit; ++s) {
        const TPieceCode code = b.m_squares[s];
        const int kind = code & KIND_MASK;
        if (!(code & COLOR_BLACK) || kind == KIND_PAWN || kind == 0 || (bOfficersOnly && kind == KIND_KING))
            continue;
        if (!admit(s))
            continue;
        if (s == passedChecker) {
            ++count;
            continue;
        }
        TMove moves[32];
        const uint8_t n = b.GenerateBlackMovesFromSquare(s, moves);
        TLegalBlackReplies walk(b, moves, n);
        bool bHolds = false;
        while (!bHolds && walk.Next()) {
            TChessboard& copy = walk.Child();
            bHolds = !b.m_pContext->MatesInOne(copy) && !DoesLastMoveHangPiece(copy);
        }
        if (bHolds || walk.Refuted())
            ++count;
    }
    return count;
}

} // namespace

uint8_t TestBlackRepliesOnPlySlot(TChessboard& node)
{
    return CountBlackMenWithSafeReply(node, false, 2, [](int) { return true; });
}

uint8_t CountBlackOfficersWithSafeReply(TChessboard& b, const TSquareList* pKeySquares)
{
    const bool bGuarded = (b.m_specialHeuristics & SH_DONTLETFIGUREUNBLOCK) != 0 && b.m_pContext;
    return CountBlackMenWithSafeReply(b, true, 64, [&](int s) {
        if (!bGuarded)
            return true;
        const TGuardedFigureList& list = b.m_pContext->Fields().m_guardedFigures;
        for (int i = 0; i < 8; ++i) {
            if (b.m_dontLetFigureUnblockSquares[i] != s)
                continue;
            return i < list.m_nCount && pKeySquares && pKeySquares->Holds(list.m_currentSquares[i]);
        }
        return true;
    });
}
