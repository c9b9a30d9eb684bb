// The key-structure analysis at the root: which White first move leads to a
// sea-snake structure, and the defence tests it uses.

#include "search/heuristics/seasnake/SeaSnakeKeyStructure.h"

#include <algorithm>

#include "board/movegen/BoardScratch.h"
#include "board/predicates/figures/ScratchPlyChecks.h"
#include "board/movegen/LegalReplies.h"
#include "board/node/Chessboard.h"
#include "board/node/NodeStack.h"
#include "board/movegen/SideMoves.h"
#include "board/node/SpecialHeuristics.h"
#include "board/predicates/figures/SeaSnakePredicates.h"
#include "search/heuristics/positiontest/PositionTest.h"
#include "search/heuristics/seasnake/OfficerMobility.h"
#include "search/heuristics/seasnake/ReducedPositions.h"
#include "search/heuristics/seasnake/SeaSnakeFinder.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchProblem.h"
#include "search/short/BlackDefenceTests.h"
#include "search/short/ShortSolvers.h"
#include "search/short/SingleDefence.h"
#include "search/short/SingleEscape.h"
#include "board/predicates/figures/NodePredicates.h"
#include "board/movegen/LegalMoveFilters.h"
#include "board/makers/HeurParams.h"

namespace {

// A stop for all threads, confirmed under the problem's spin byte.
bool IsStopRequested(const TChessboard& node)
{
    TSearchProblem* problem = node.m_pProblem;
    if (!problem || problem->m_nCommand.load() != CMD_STOP || problem->m_shSelector.load() != ALL_WORKERS)
        return false;
    problem->LockSpin();
    const bool bStop = problem->m_nCommand.load() >= CMD_STOP && problem->m_shSelector.load() == ALL_WORKERS;
    problem->UnlockSpin();
    return bStop;
}

// After a made reply (White to move): White mates quickly.
bool IsReplyRefuted(TChessboard& child)
{
    if (FindMateInOne(child))
        return true;
    const uint16_t p = child.m_shPliesLeft;
    if (p <= 1)
        return false;
    if (p <= 3)
        return FindMateInTwo(child);
    return ProbeNodeWithRegisterB(CappedCopy(child, 5)) != 0;
}

// Same white pieces, each with the same black figures and, for each, the
// same guarded squares in the same order.
bool EqualDuties(const TGuardDutyMap& a, const TGuardDutyMap& b)
{
    if (a.size() != b.size())
        return false;
    for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib) {
        if (ia->first != ib->first || ia->second.size() != ib->second.size())
            return false;
        for (auto ja = ia->second.begin(), jb = ib->second.begin(); ja != ia->second.end(); ++ja, ++jb)
            if (ja->first != jb->first || ja->second.m_nCount != jb->second.m_nCount ||
                !std::equal(ja->second.m_squares, ja->second.m_squares + ja->second.m_nCount, jb->second.m_squares))
                return false;
    }
    return true;
}

// What an adoption keeps, to be written back at the end.
struct TAdopted {
    bool bAny = false;
    uint8_t nBestCount = 0;
    TSquareList64 tied;
    TSquareList guards, pawnBlockers, pawnPushes;
    TGuardDutyMap duties;
};

// The leading steps of the escort route whose bishop squares accept the
// escort bishop traced to the node; -1 when the bishop is gone.
int CountAcceptingSteps(const TChessboard& n, const TSeaSnakeRecord& record, const TSeaSnakeEscortRoute& escort)
{
    int bishop = record.m_sqEscortBishop;
    if (n.m_shPliesLeft != n.m_shPliesAtRoot && bishop < 64)
        bishop = n.TraceSquareThroughHistory(bishop);
    if (bishop >= 64)
        return -1;
    int c = 0;
    while (c < escort.m_nCount &&
           (escort.m_steps[c].m_lstBishopSquares.m_nCount == 0 || escort.m_steps[c].m_lstBishopSquares.Holds(static_cast<uint8_t>(bishop))))
        ++c;
    return c;
}

// The adoption rule for the structure found at n after first move `move`.
bool ShouldAdopt(TChessboard& board, TChessboard& n, const TSeaSnakeRecord& record, const TSeaSnakeEscortRoute& escort,
                 const TMove& move, TAdopted& adopted, bool& bEmptySet)
{
    bEmptySet = false;
    if (!adopted.bAny)
        return true;
    TSearchProblem& problem = *board.m_pProblem;
    if (record.m_sqGuardRook != NO_SQUARE) {
        const int c = CountAcceptingSteps(n, record, escort);
        if (c < 0 || c <= adopted.nBestCount)
            return false;
        bEmptySet = true;
        return true;
    }
    const TSolveState& st = SolveStateOf(board);
    bool bSame = st.m_lstTiedFigures.m_nCount == adopted.tied.m_nCount && st.m_lstNetGuards.EqualsAsSet(adopted.guards) &&
                 EqualDuties(SeaSnakeDataOf(problem).m_mapGuardDuties, adopted.duties);
    for (int i = 0; i < adopted.tied.m_nCount && bSame; ++i)
        bSame = st.m_lstTiedFigures.Holds(adopted.tied.m_squares[i]);
    if (bSame)
        return true;
    // Distances from the king of the analysed position, before the first move.
    const int wk = board.WhiteKingSquare();
    const int d1 = problem.m_setRestrictedMoves.empty() ? 0 : SquareDistance(wk, problem.m_setRestrictedMoves.begin()->m_to);
    const int d2 = SquareDistance(wk, move.m_to);
    if (d1 > d2)
        return false;
    bEmptySet = true;
    return true;
}

void Adopt(TChessboard& board, TChessboard& n, const TSeaSnakeRecord& record, const TSeaSnakeEscortRoute& escort,
           const TMove& move, TAdopted& adopted)
{
    TSearchProblem& problem = *board.m_pProblem;
    TSolveState& st = SolveStateOf(board);
    if (record.m_sqGuardRook != NO_SQUARE) {
        const int c = CountAcceptingSteps(n, record, escort);
        adopted.nBestCount = static_cast<uint8_t>(c < 0 ? 0 : c);
    }
    problem.m_setRestrictedMoves.insert(move);
    st.m_SeaSnake = record;
    st.m_vecEscortRoute = escort;
    adopted.bAny = true;
    adopted.tied = st.m_lstTiedFigures;
    adopted.guards = st.m_lstNetGuards;
    adopted.pawnBlockers = st.m_lstPawnBlockers;
    adopted.pawnPushes = st.m_lstPawnPushSquares;
    adopted.duties = SeaSnakeDataOf(problem).m_mapGuardDuties;
}

// The back-and-forth rule: a white man that just stepped without taking does
// not simply step back after a quiet black move.
bool IsStepBack(const TChessboard& board, const TMove& move)
{
    const TChessboard* parent = board.m_pParent;
    if (!parent || !parent->m_pParent)
        return false;
    const TMove& black = board.m_lastMove;
    const TMove& white = parent->m_lastMove;
    const bool bQuietBlack = black.m_from == black.m_to || parent->m_squares[black.m_to] == EMPTY;
    if (!bQuietBlack || move.m_from != white.m_to || move.m_to != white.m_from || (white.m_flags & 0x1F) != 0)
        return false;
    return white.m_from == white.m_to || parent->m_pParent->m_squares[white.m_to] == EMPTY;
}

bool FailsProblemConditions(TChessboard& board)
{
    if (!board.m_pContext || !board.m_pProblem)
        return true;
    const TSolveState& st = SolveStateOf(board);
    if (st.m_bPreliminaryRun || st.m_byRunState == 2 || board.m_shPliesLeft < 15)
        return true;
    const int heavy = board.m_nWhiteQueens + board.m_nWhiteRooks + board.m_nBlackQueens + board.m_nBlackRooks;
    const int all = heavy + board.m_nWhiteBishops + board.m_nWhiteKnights + board.m_nWhitePawns + board.m_nBlackBishops +
                    board.m_nBlackKnights + board.m_nBlackPawns;
    return heavy == all;
}

// The first move played, then Black's single defence to it: the node after
// that defence, or null when there is no single defence.
TChessboard* PlayMoveAndSingleDefence(TChessboard& board, const TMove& move)
{
    TChessboard& child = CopyToChildSlot(board);
    TMove m = move;
    TMove reply{};
    if (!child.MakeWhiteMove(m) || !HasSingleDefence(child, &reply))
        return nullptr;
    TChessboard& grandchild = CopyToChildSlot(child);
    return grandchild.MakeBlackMove(reply, false) == BLACK_MOVE_REFUSED ? nullptr : &grandchild;
}

} // namespace

uint8_t FindSingleDefenceDeep(TChessboard& node, TMove* pReply)
{
    return FindSingleEscape(node, pReply, [](TChessboard& child) {
        return IsReplyRefuted(child) || FindMateInFour(child) || TestMateByChecksShallow(child, 7);
    });
}

bool HasSingleDefence(TChessboard& node, TMove* pReply)
{
    TMove replies[MOVE_LIST_SIZE];
    const int n = GenerateBlackMovesBySquare(node, replies);
    int defences = 0;
    TLegalBlackReplies walk(node, replies, n);
    while (walk.Next()) {
        TChessboard& child = walk.Child();
        if (IsReplyRefuted(child) || CompareCaptureValue(child))
            continue;
        if (++defences > 1)
            return false;
        if (pReply)
            *pReply = walk.Reply();
    }
    return !walk.Refuted() && defences == 1;
}

uint8_t CountUnrefutedBlackPieces(TChessboard& node)
{
    if (!node.m_pContext)
        return 0;
    if (node.IsWhiteToMove()) {
        TChessboard& passed = board_scratch::MakePassChild(node, node.WhiteKingSquare());
        passed.m_blackKingChecker = node.m_blackKingChecker;
        return CountUnrefutedBlackPieces(passed);
    }
    const bool bAfterPass = node.m_pParent && node.m_lastMove.m_from == node.m_lastMove.m_to && node.m_pParent->m_whiteKingChecker >= 0;
    uint8_t count = 0;
    for (int s = 0; s < 64; ++s) {
        const TPieceCode code = node.m_squares[s];
        if (!IsBlackPiece(code) || code == BLACK_PAWN)
            continue;
        bool bCounts = bAfterPass && s == node.m_pParent->m_whiteKingChecker;
        if (!bCounts) {
            TMove moves[MOVE_LIST_SIZE];
            const uint8_t k = FilterLegalBlackMoves(node, moves, node.GenerateBlackMovesFromSquare(s, moves));
            for (int i = 0; i < k && !bCounts; ++i) {
                if (bAfterPass) {
                    bCounts = true;
                    break;
                }
                TChessboard& child = CopyToChildSlot(node);
                TMove m = moves[i];
                const TBlackMoveResult made = child.MakeBlackMove(m, false);
                bCounts = made == BLACK_MOVE_REFUTES || (made == BLACK_MOVE_MADE && !FindMateInOne(child));
            }
        }
        if (bCounts && ++count > 1)
            return 2;
    }
    return count;
}

bool HasBlackMatingReply(TChessboard& node)
{
    if (!node.m_pContext)
        return false;
    const uint32_t mask = node.m_specialHeuristics, params = node.m_heurParams;
    node.m_specialHeuristics = 0;
    node.m_heurParams = 0;
    bool bMating = false;
    TMove replies[MOVE_LIST_SIZE];
    const int n = GenerateBlackMovesBySquare(node, replies);
    TLegalBlackReplies walk(node, replies, n);
    while (!bMating && walk.Next()) {
        TChessboard& child = walk.Child();
        if (child.m_whiteKingChecker < 0)
            continue;
        TMove answers[MOVE_LIST_SIZE];
        const int k = child.GenerateWhiteMovesOutOfCheck(answers);
        TLegalWhiteMoves answer(child, answers, k);
        bMating = !answer.Next();
    }
    if (walk.Refuted())
        bMating = true;
    node.m_specialHeuristics = mask;
    node.m_heurParams = params;
    return bMating;
}

bool AnalyzeKeyStructure(TChessboard& board, uint8_t n, const TMove* moves)
{
    if (FailsProblemConditions(board))
        return false;
    // The callers ask with White to move.
    if (!board.IsWhiteToMove())
        return false;
    if (HasBlackPawnRunner(board) || !HasMobileBlackOfficer(board) || CanBlackKeepCheckingWhiteKing(board))
        return false;
    TSolveState& st = SolveStateOf(board);
    TSearchProblem& problem = *board.m_pProblem;
    const uint32_t mask = board.m_specialHeuristics, params = board.m_heurParams;
    board.m_specialHeuristics &= ~SH_DONTLETFIGUREUNBLOCK;
    board.m_heurParams = ComputeHeurParams(board);
    TAdopted adopted;
    for (int i = 0; i < n; ++i) {
        if (IsStopRequested(board))
            break;
        if (IsStepBack(board, moves[i]))
            continue;
        TChessboard& child = CopyToChildSlot(board);
        TMove m = moves[i];
        if (!child.MakeWhiteMove(m) || HasBlackMatingReply(child))
            continue;
        TSeaSnakeRecord record;
        TSeaSnakeEscortRoute escort;
        TChessboard* found = nullptr;
        bool bTryReply = child.m_blackKingChecker >= 0;
        if (!bTryReply) {
            FindSeaSnake(child, record, st.m_SeaSnakeRoute, escort);
            if (record.m_sqKeyFigure < 64) {
                found = &child;
            } else {
                TChessboard& passed = CopyToChildSlot(child);
                bTryReply = passed.MakeBlackPassMove() && FindMateInOne(passed);
            }
        }
        if (!found && bTryReply) {
            TMove reply{};
            const uint8_t single = child.m_shPliesLeft > 15 ? FindSingleDefenceDeep(child, &reply) : FindSingleBlackDefence(child, &reply);
            if (single != 1)
                continue;
            TChessboard& grandchild = CopyToChildSlot(child);
            TMove r = reply;
            if (grandchild.MakeBlackMove(r, false) != BLACK_MOVE_MADE)
                continue;
            escort.m_nCount = 0;
            FindSeaSnake(grandchild, record, st.m_SeaSnakeRoute, escort);
            if (record.m_sqKeyFigure >= 64)
                continue;
            found = &grandchild;
        }
        if (!found)
            continue;
        bool bEmptySet = false;
        if (!ShouldAdopt(board, *found, record, escort, moves[i], adopted, bEmptySet))
            continue;
        if (bEmptySet)
            problem.m_setRestrictedMoves.clear();
        Adopt(board, *found, record, escort, moves[i], adopted);
    }
    if (adopted.bAny) {
        st.m_lstTiedFigures = adopted.tied;
        st.m_lstNetGuards = adopted.guards;
        st.m_lstPawnBlockers = adopted.pawnBlockers;
        st.m_lstPawnPushSquares = adopted.pawnPushes;
        SetGuardDuties(board, adopted.duties);
        CollectPawnsBesideLockedBishop(board);
    }
    board.m_specialHeuristics = mask;
    board.m_heurParams = params;
    return adopted.bAny;
}

uint8_t ListSingleDefenceKeyMoves(TChessboard& board, TMove* out)
{
    TMove moves[MOVE_LIST_SIZE];
    const int n = GenerateWhiteMovesBySquare(board, moves);
    uint8_t kept = 0;
    for (int i = 0; i < n; ++i) {
        if (IsStopRequested(board))
            break;
        TChessboard* after = PlayMoveAndSingleDefence(board, moves[i]);
        if (after && CountUnrefutedBlackPieces(*after) == 1)
            out[kept++] = moves[i];
    }
    return kept;
}

bool AnalyzeKeyStructureAfterDefence(TChessboard& board)
{
    if (FailsProblemConditions(board))
        return false;
    TMove keys[MOVE_LIST_SIZE];
    const uint8_t k = ListSingleDefenceKeyMoves(board, keys);
    TSearchProblem& problem = *board.m_pProblem;
    for (int i = 0; i < k; ++i) {
        if (IsStopRequested(board))
            return false;
        TChessboard* after = PlayMoveAndSingleDefence(board, keys[i]);
        if (!after)
            continue;
        TMove second[MOVE_LIST_SIZE];
        const uint8_t n = GenerateWhiteMovesBySquare(*after, second);
        if (AnalyzeKeyStructure(*after, n, second)) {
            problem.m_setMainSearchMoves = problem.m_setRestrictedMoves;
            problem.m_setRestrictedMoves.clear();
            problem.m_setRestrictedMoves.insert(keys[i]);
            return true;
        }
    }
    return false;
}
