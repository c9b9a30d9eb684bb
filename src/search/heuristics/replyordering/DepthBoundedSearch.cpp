// The depth-bounded mate search: a light relative of the main search with
// its own result convention, register use under the heuristics key, and a
// horizon that only the caller's choice turns into a heuristic one.

#include "search/heuristics/replyordering/DepthBoundedSearch.h"

#include "board/node/Chessboard.h"
#include "board/node/NodeStack.h"
#include "board/movegen/LegalReplies.h"
#include "board/movegen/SideMoves.h"
#include "board/node/SpecialHeuristics.h"
#include "board/node/SquareList.h"
#include "endgame/GlobalRegisterManager.h"
#include "platform/Ticks.h"
#include "registers/TemporaryRegister.h"
#include "search/heuristics/common/KeyFigureFilter.h"
#include "search/heuristics/common/MoveCutoffs.h"
#include "search/heuristics/replyordering/VerificationNodeServices.h"
#include "search/heuristics/positiontest/PositionTest.h"
#include "search/heuristics/replyordering/ReplyOrdering.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchProblem.h"
#include "search/runtime/SearchResults.h"
#include "search/runtime/WorkerHold.h"
#include "search/runtime/CommandControl.h"
#include "search/runtime/ShownPlyEntry.h"
#include "search/short/RegisterProbes.h"
#include "search/short/ShortSolverSupport.h"
#include "search/short/ShortSolvers.h"
#include "search/short/WhiteMoveScoring.h"
#include "search/runtime/Repetition.h"
#include "board/nodetests/RepetitionTest.h"

#include <algorithm>
#include <optional>

namespace {

// The horizon is heuristic where the caller judges by it, except in the
// exact pass: there a bounded mate must be a mate.  Outside that pass a
// bounded mate proves nothing, so the horizon judges there under safe mode
// too; what safe mode changes (the exact pass's repetition rules, the
// ordering's heuristic exits) its own callers decide.
bool IsHeuristicHorizon(const TChessboard& node, TBoundedHorizon horizon)
{
    return horizon == TBoundedHorizon::Heuristic && node.m_passState < PASS_FINAL;
}

// A Black node's escape at the depth searched, in the sub-register of the
// node's key, the empty mask's among them, as the White step keeps its
// results.
void StoreEscape(TChessboard& node, uint16_t plies)
{
    short_solvers::StoreUnderHeuristicsAt(node, plies, true, short_solvers::TEmptyMask::StoresToo);
}

// The White step's result, by the same store rule.  A node without
// heuristics stores under the empty mask's key too, which exact searches
// never read and the register file does not keep.
void StoreWhiteResult(TChessboard& W, uint16_t plies, bool bNoMate)
{
    if (TAggregatedTemporaryChessboardRegister* pRegister = short_solvers::RegisterForStore(W, false))
        StoreInTemporaryRegister1(*pRegister, plies, W, W.m_specialHeuristics, W.m_heurParams, bNoMate);
}

// While a move of the key figure is searched, the recorded square is the one
// the figure moved to; the node's own square again for the next move.
class TKeyFigureSquareFollowing {
public:
    TKeyFigureSquareFollowing(TSolveState& st, uint8_t key, const TMove& move) : m_st(st), m_key(key)
    {
        if (key < 64 && move.m_from == key)
            m_st.m_sqKeyLinePiece = move.m_to;
    }
    ~TKeyFigureSquareFollowing() { m_st.m_sqKeyLinePiece = m_key; }
    TKeyFigureSquareFollowing(const TKeyFigureSquareFollowing&) = delete;
    TKeyFigureSquareFollowing& operator=(const TKeyFigureSquareFollowing&) = delete;

private:
    TSolveState& m_st;
    uint8_t m_key;
};

TControlPoll Poll(TChessboard& node)
{
    return node.m_pProblem ? PollSearchControl(*node.m_pProblem, SolveStateOf(node)) : TControlPoll::Run;
}

// A repetition met below asks the nodes above for `need` plies: the node of
// the level above learns it through the per-ply needed depth.
void PassNeedUp(TSolveState& st, const TChessboard& node, int need)
{
    const int slot = node.m_shPliesLeft + 1;
    if (slot < SEARCH_STACK_SLOTS)
        st.m_NeededDepth[slot] = static_cast<int16_t>(need);
}

// A Black node whose reply led back to a position above it stays unsettled
// (the need is passed up); one that is itself the repeated position, or lies
// below it, has met a line that gains nothing: the reply escapes here.
uint8_t SettleNeedAtBlackNode(TSolveState& st, const TChessboard& B)
{
    const int need = st.m_NeededDepth[B.m_shPliesLeft];
    if (need <= B.m_shPliesLeft)
        return BOUNDED_ESCAPE;
    PassNeedUp(st, B, need);
    return BOUNDED_UNSETTLED;
}

// True also when White has no legal move.  Black's replies are only
// counted, by the rules of chess (the child may have no ply left to make
// one in), so a reply a heuristic of the move maker would refuse keeps the
// node from counting as a stalemate.
bool DoesEveryWhiteMoveStalemate(TChessboard& W)
{
    TMove moves[MOVE_LIST_SIZE];
    const int n = GenerateWhiteMovesBySquare(W, moves);
    for (TLegalWhiteMoves walk(W, moves, n); walk.Next();) {
        TChessboard& child = walk.Child();
        if (child.OneColorPlayMode() != 0 || !IsBlackStalematedOnBoard(child))
            return false;
    }
    return true;
}

} // namespace

uint8_t FindMateWithinDepth(TChessboard& W, uint16_t d, TBoundedHorizon horizon)
{
    if (!W.m_pContext)
        return BOUNDED_UNSETTLED;
    TSolveState& st = SolveStateOf(W);
    st.m_nBoundedSearchDepth = d;
    // The bound never reaches below the node's own plies: the per-ply tables
    // and the child slots end there.
    if (d + 1 > W.m_shPliesLeft)
        d = W.m_shPliesLeft > 0 ? static_cast<uint16_t>(W.m_shPliesLeft - 1) : 0;
    if (const int16_t m = LookUpTableMateLength(W); m >= 0)
        return m == 0 || m > W.m_shPliesLeft ? BOUNDED_NO_MATE : BOUNDED_MATE;
    if (const int8_t known = LookUpChildInRegister(W, W.m_shPliesLeft); known != REGISTER_NOT_KNOWN)
        return known > 0 ? BOUNDED_MATE : BOUNDED_ESCAPE;
    if (MayLookUpInRegister(W)) {
        TPassMarkerGuard marker(W);
        if (marker.IsKeyComplete() &&
            W.m_pProblem->m_TempRegister->FindShortestMateDepth(d + 1, W.m_squares, W.m_specialHeuristics, W.m_heurParams) > 0 &&
            !((W.m_specialHeuristics & SH_KEEPKINGONTHEEDGE) && !st.m_bKingOnEdgePreTry && W.BlackKingEdgeDistance() != 0))
            return BOUNDED_MATE;
    }
    // What the table and the register know answers first.  Below two the
    // Black node would get d - 1 plies: none at d = 1, a wrapped count at
    // d = 0.  Mate in one is then the whole answer; a move that is no mate
    // leaves Black a reply, which escapes, or stalemates, which skips
    // nothing, as no legal move at all does.
    if (d < 2) {
        if (FindMateInOne(W))
            return BOUNDED_MATE;
        return DoesEveryWhiteMoveStalemate(W) ? BOUNDED_NO_MATE : BOUNDED_ESCAPE;
    }
    TMove moves[MOVE_LIST_SIZE];
    // Under the forced-mate heuristic, deep enough for its kind, only the
    // kind's candidates are tried, and a failure then proves nothing.
    const bool bRestricted = (W.m_specialHeuristics & SH_FINDFORCEDMATE) && d + 2 >= st.m_nFFMKind && st.m_bFFMCycleTwice == 0;
    uint8_t n = bRestricted ? GenerateFFMMovesForVerification(W, moves, IsPositionRepeated(W, 8))
                            : GenerateWhiteMovesBySquare(W, moves);
    // Deeper searches try the moves that keep the black king confined first.
    if (d > 3 && n > 0)
        n = ScoreAndSortWhiteMoves(W, moves, n);
    // The key figure as this node finds it, when the context has a key
    // square (else the square recorded before stands): the moves below keep
    // it on its line.
    const bool bKeyFigure = (W.m_specialHeuristics & SH_KEYWHITEFIGURE) != 0;
    if (bKeyFigure && st.m_keyFigure.m_sqKey < 64)
        st.m_sqKeyLinePiece = FindKeyLinePiece(W).m_square;
    const uint8_t key = st.m_sqKeyLinePiece;
    if (n == 0)
        return bRestricted ? BOUNDED_ESCAPE : BOUNDED_NO_MATE;
    bool bLegal = false, bSkipped = bRestricted;
    int need = 0; // the deepest ply a repetition below asked for
    for (int i = 0; i < n; ++i) {
        if (Poll(W) != TControlPoll::Run)
            return BOUNDED_UNSETTLED;
        TChessboard& child = CopyToChildSlot(W);
        TMove move = moves[i];
        if (!child.MakeWhiteMove(move))
            continue;
        bLegal = true;
        // A move back into an earlier position of the line decides nothing
        // here; the node that holds that position judges it.
        if (const TChessboard* x = FindRepeatedPosition(child)) {
            need = std::max<int>(need, x->m_shPliesLeft);
            continue;
        }
        if (FindHeuristicCut(W, child, move) != 0 || (bKeyFigure && DoesMoveLeaveKeyFigureLine(W, key, move))) {
            bSkipped = true;
            continue;
        }
        // The key figure's square follows it into the line below.
        TKeyFigureSquareFollowing following(st, key, move);
        switch (FindMateWithinDepthForAllReplies(child, static_cast<uint16_t>(d - 1), horizon)) {
        case BOUNDED_MATE:
            StoreWhiteResult(W, static_cast<uint16_t>(d + 1), false);
            return BOUNDED_MATE;
        case BOUNDED_ESCAPE:
            bSkipped = true;
            break;
        case BOUNDED_UNSETTLED: {
            if (IsJumpAboveOrderingRoot(W))
                return BOUNDED_UNSETTLED;
            if (Poll(W) == TControlPoll::Stop) {
                PassNeedUp(st, W, W.m_shPliesAtRoot);
                return BOUNDED_UNSETTLED;
            }
            need = std::max<int>(need, st.m_NeededDepth[W.m_shPliesLeft]);
            // Unsettled below, the move proves no no-mate even when it asked
            // for no ply: the command that left it so may have gone.
            bSkipped = true;
            break;
        }
        default:
            break;
        }
    }
    if (!bLegal)
        return BOUNDED_NO_MATE;
    if (need > W.m_shPliesLeft) {
        PassNeedUp(st, W, need);
        return BOUNDED_UNSETTLED;
    }
    // What was searched is a mate within d + 1 plies, not the node's plies.
    StoreWhiteResult(W, static_cast<uint16_t>(d + 1), true);
    return bSkipped || need ? BOUNDED_ESCAPE : BOUNDED_NO_MATE;
}

uint8_t FindMateWithinDepthForAllReplies(TChessboard& B, uint16_t t, TBoundedHorizon horizon)
{
    if (!B.m_pContext)
        return BOUNDED_UNSETTLED;
    TSolveState& st = SolveStateOf(B);
    st.m_nBoundedSearchDepth = t;
    if (t + 1 > B.m_shPliesLeft)
        t = B.m_shPliesLeft > 0 ? static_cast<uint16_t>(B.m_shPliesLeft - 1) : 0;
    // A held worker waits; an abort or a stop met while held leaves the node
    // unsettled, so that the White step above never takes it for a mate.
    if (!WaitWhileHeld(B.m_pProblem, st))
        return BOUNDED_UNSETTLED;

    // Black's pass, where Black may pass, is one of the replies, ordered and
    // searched like the others.
    TMove replies[MOVE_LIST_SIZE];
    uint8_t n = GenerateBlackMovesBySquare(B, replies);
    if (n == 0)
        return B.m_blackKingChecker != NO_CHECK ? BOUNDED_MATE : BOUNDED_NO_MATE;
    bool bOrdered = false;
    if (t > 1) {
        const int ordered = OrderMovesByHeuristics(B, n, replies);
        // The ordering found a reply that escapes; below -2 its trials were
        // cut short, and the need the levels below left judges the node.
        if (ordered < 0)
            return ordered >= -2 ? uint8_t{BOUNDED_ESCAPE} : SettleNeedAtBlackNode(st, B);
        n = static_cast<uint8_t>(ordered);
        bOrdered = true;
    }
    const bool bHeuristic = IsHeuristicHorizon(B, horizon);
    bool bLegal = false;
    // The reply list goes to the progress display only once a jump reorders
    // it, and the display gets its entry back when the node returns.
    std::optional<TShownPlyEntry> shown;
    for (int j = 0; j < n; ++j) {
        // A jump at or below this node postpones the reply searched last and
        // is consumed here; one aimed above it, or a stop, ends the node.
        const TControlPoll poll = Poll(B);
        if (poll == TControlPoll::Stop)
            return BOUNDED_UNSETTLED;
        if (poll == TControlPoll::Jump) {
            if (!shown)
                shown.emplace(st, B.m_shPliesLeft);
            if (!FollowJumpAtNode(B, replies, n, j))
                return BOUNDED_UNSETTLED;
        }
        TChessboard& child = CopyToChildSlot(B);
        TMove reply = replies[j];
        const TBlackMoveResult made = child.MakeBlackMove(reply, bOrdered && reply.m_from != reply.m_to);
        if (made == BLACK_MOVE_REFUSED)
            continue;
        bLegal = true;
        if (made == BLACK_MOVE_REFUTES)
            return BOUNDED_NO_MATE;
        if (FindMateInOne(child))
            continue;
        uint8_t escape;
        if (t <= 1) {
            if (const TChessboard* x = FindRepeatedPosition(child)) {
                PassNeedUp(st, B, x->m_shPliesLeft);
                return BOUNDED_UNSETTLED;
            }
            // At the horizon an escape is answered at once: one ply proves
            // too little to be worth keeping.
            if (!bHeuristic)
                return BOUNDED_ESCAPE;
            // The test judges the reply as a probe does: no reply to mark,
            // and no deadline of the line above moved.  Only its proof is a
            // no-mate: its callers take one for the whole line, and an end
            // test's distances are a judgement.
            const int8_t verdict = TestPositionByHeuristics<false>(child, nullptr);
            if (verdict <= 0)
                continue; // refuted under the heuristics of the node
            return static_cast<uint8_t>(ProvesNoMate(verdict) ? BOUNDED_NO_MATE : BOUNDED_ESCAPE);
        } else {
            // What the register knows of the reply within the plies searched
            // below it, under its heuristics key.
            const int8_t known = LookUpChildInRegister(child, static_cast<uint16_t>(t - 1));
            if (known > 0)
                continue;
            if (known != REGISTER_NOT_KNOWN) {
                escape = BOUNDED_ESCAPE;
            } else {
                const uint8_t r = FindMateWithinDepth(child, static_cast<uint16_t>(t - 1), horizon);
                if (r == BOUNDED_MATE)
                    continue;
                if (r == BOUNDED_UNSETTLED)
                    return IsJumpAboveOrderingRoot(B) ? uint8_t{BOUNDED_UNSETTLED} : SettleNeedAtBlackNode(st, B);
                escape = r;
            }
        }
        // The child escapes within the plies searched (t), under its key.
        StoreEscape(child, t);
        return escape;
    }
    return bLegal || B.m_blackKingChecker != NO_CHECK ? BOUNDED_MATE : BOUNDED_NO_MATE;
}

void StoreInTemporaryRegister1(TAggregatedTemporaryChessboardRegister& reg, uint16_t plies, TChessboard& node, uint32_t nMask,
                               uint32_t nHeurParams, bool bNoMate)
{
    // A register without a limit keeps no results of the bounded search.
    if (reg.m_nMaxElements.load(std::memory_order_relaxed) == 0)
        return;
    TPassMarkerGuard marker(node);
    if (marker.IsKeyComplete())
        reg.InsertSection(plies, node.m_squares, nMask, nHeurParams, bNoMate);
}

bool MatchesIndicationEntry(const TChessboard& node)
{
    const TSearchProblem* pProblem = node.m_pProblem;
    const TChessboard* parent = node.m_pParent;
    if (!pProblem || !parent || !pProblem->HasFirstMoveEntries())
        return false;
    const TMove& key = parent->m_lastMove;
    const uint8_t from = node.m_lastMove.m_from;
    bool bMatch = false;
    // The map is filled before the workers start and only read afterwards.
    pProblem->VisitFirstMoveEntries([&](const TMove& move, const TChessboard&, const TSquareList& squares) {
        bMatch = bMatch || (move == key && squares.Holds(from));
    });
    return bMatch;
}
