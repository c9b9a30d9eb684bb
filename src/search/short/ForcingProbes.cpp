// The short forcing-mate probes of the position test and the node tests:
// White to move, a first move after which every Black reply is mated in one,
// or (the two wider probes) answered by a check that leaves at most two
// replies, each mated in one.  They read the main table of the temporary
// register first and store the mates they prove there.
//
// A mate is stored under the squares alone, so it must not lean on a
// heuristic: a legal Black reply that the move maker refuses (a marked pawn,
// a blocked-pawns ply) counts as an escape, never as a reply that need not be
// answered.  The probe over every White move stores its failure as "no mate
// in two", but only when no heuristic took part: such an escape was never
// tested, and in one-colour play the maker refuses White moves the rules
// allow.

#include "search/short/BlackDefenceTests.h"

#include "board/movegen/BoardScratch.h"
#include "board/movegen/LegalReplies.h"
#include "board/movegen/SideMoves.h"
#include "board/node/BoardGeometry.h"
#include "board/node/Chessboard.h"
#include "board/nodetests/EndgameMaterial.h"
#include "board/nodetests/SmallPositionTests.h"
#include "board/node/NodeStack.h"
#include "board/predicates/reach/KingApproachMoves.h"
#include "board/predicates/reach/KingLines.h"
#include "board/movegen/CoveringPieces.h"
#include "search/short/PatternMates.h"
#include "search/short/ShortSolverSupport.h"
#include "search/short/ShortSolvers.h"
#include "board/checks/CheckingMoves.h"
#include "board/movegen/AttackTests.h"
#include "board/movegen/LegalMoveFilters.h"
#include "board/movegen/MovesOntoSquare.h"

namespace {

enum class TProbeShape { Checks, Selected, Every };

// Black's replies as the probes try them: out of check the moves square by
// square (with a pass when the node allows one), in check the ways out.
uint8_t ListProbeReplies(TChessboard& node, TMove* out)
{
    if (node.m_blackKingChecker != NO_CHECK)
        return node.GenerateBlackMovesOutOfCheck(out);
    return GenerateBlackMovesBySquare(node, out);
}

// The move maker refused the reply: true when it is a legal move all the
// same, refused for a heuristic.
bool IsRefusedReplyLegal(TChessboard& node, const TMove& reply)
{
    if (reply.m_from == reply.m_to)
        return true; // the maker never refuses a pass it was offered
    TMove one[1] = {reply};
    return FilterLegalBlackMoves(node, one, 1) == 1;
}

// Barred: a legal reply the maker refused, an escape nobody tested.
enum class TReplyWalk { Mated, Escapes, Barred, Stalemate };

// Every reply at `node` (Black to move) answered by `answers`; a refused
// legal reply or one the maker answers with 255 escapes.
template <class F>
TReplyWalk WalkReplies(TChessboard& node, F&& answers)
{
    TMove replies[MOVE_LIST_SIZE];
    const uint8_t n = ListProbeReplies(node, replies);
    bool bPlayed = false;
    for (uint8_t i = 0; i < n; ++i) {
        TChessboard& child = CopyToChildSlot(node);
        TMove reply = replies[i];
        const TBlackMoveResult made = child.MakeBlackMove(reply, false);
        if (made == BLACK_MOVE_REFUSED) {
            if (IsRefusedReplyLegal(node, replies[i]))
                return TReplyWalk::Barred;
            continue;
        }
        if (made == BLACK_MOVE_REFUTES)
            return TReplyWalk::Escapes;
        bPlayed = true;
        if (!answers(child))
            return TReplyWalk::Escapes;
    }
    if (!bPlayed && node.m_blackKingChecker == NO_CHECK)
        return TReplyWalk::Stalemate;
    return TReplyWalk::Mated;
}

} // namespace

bool HasForcingContinuation(TChessboard& position)
{
    if (position.m_shPliesLeft < 2)
        return false;
    TMove checks[MOVE_LIST_SIZE];
    const uint8_t n = GenerateWhiteCheckingMoves(position, checks);
    for (TLegalWhiteMoves walk(position, checks, n); walk.Next();) {
        TChessboard& child = walk.Child();
        if (child.m_blackKingChecker == NO_CHECK)
            continue;
        TMove replies[MOVE_LIST_SIZE];
        uint8_t legal = FilterLegalBlackMoves(child, replies, ListProbeReplies(child, replies));
        if (legal > 2)
            continue;
        bool bMates = true;
        for (uint8_t k = 0; k < legal && bMates; ++k) {
            TChessboard& grandchild = CopyToChildSlot(child);
            TMove reply = replies[k];
            bMates = grandchild.MakeBlackMove(reply, false) == BLACK_MOVE_MADE && FindMateInOne(grandchild);
        }
        if (bMates)
            return true;
    }
    return false;
}

namespace {

bool IsListed(const TMove* moves, uint8_t upTo, const TMove& m)
{
    for (uint8_t i = 0; i < upTo; ++i)
        if (moves[i] == m)
            return true;
    return false;
}

// The white king's steps to squares two from the black king, when the kings
// are at most three apart, after the moves already listed.
uint8_t AddApproachMoves(const TChessboard& node, TMove* moves, uint8_t n)
{
    return SquareDistance(node.WhiteKingSquare(), node.BlackKingSquare()) <= 3 ? AddWhiteKingApproachMoves(node, moves, n) : n;
}

// After the checks already listed: the king's approach, then the moves of
// each white man that `keep` leaves in its list (it filters the list in
// place and gives the new count); none listed twice.
template <typename TKeep>
uint8_t AddSelectedMoves(TChessboard& node, TMove* moves, uint8_t n, TKeep keep)
{
    n = AddApproachMoves(node, moves, n);
    TMove own[MOVE_LIST_SIZE];
    const uint8_t before = n;
    for (int s = 0; s < 64; ++s) {
        if (!IsWhitePiece(node.m_squares[s]))
            continue;
        const uint8_t k = keep(own, node.GenerateWhiteMovesFromSquare(s, own));
        for (uint8_t i = 0; i < k && n < MAX_MOVES; ++i)
            if (!IsListed(moves, before, own[i]))
                moves[n++] = own[i];
    }
    return n;
}

// After the checks already listed: the king's approach, then White's
// captures of the black officers that defend the black king's zone.
uint8_t AddCapturesOfKingDefenders(TChessboard& node, TMove* moves, uint8_t n)
{
    return AddSelectedMoves(node, moves, n,
                            [&](TMove* own, uint8_t k) { return KeepCapturesOfBlackKingDefenders(node, own, k); });
}

uint8_t ListFirstMoves(TChessboard& node, TProbeShape shape, TMove* moves)
{
    if (shape == TProbeShape::Every)
        return node.m_whiteKingChecker != NO_CHECK ? node.GenerateWhiteMovesOutOfCheck(moves)
                                                   : GenerateWhiteMovesBySquare(node, moves);
    uint8_t n = GenerateWhiteCheckingMoves(node, moves);
    return shape == TProbeShape::Selected ? AddCapturesOfKingDefenders(node, moves, n) : n;
}

// In one-colour play the maker refuses White moves the rules allow: a
// failure over White's moves then proves nothing.
bool AreWhiteMovesUnrestricted(const TChessboard& node)
{
    return !(node.m_moveFlags & MF_ONE_COLOR_MASK);
}

bool Probe(TChessboard& node, TProbeShape shape)
{
    if (node.m_shPliesLeft < 3)
        return FindMateInOne(node);
    const uint16_t depth = shape == TProbeShape::Checks ? 3 : 5;
    const uint16_t lookUp = node.m_shPliesLeft < depth ? node.m_shPliesLeft : depth;
    const uint8_t known = short_solvers::LookUpResult(node, lookUp, lookUp);
    if (known != 255)
        return known == 1;
    TMove moves[MOVE_LIST_SIZE];
    const uint8_t n = ListFirstMoves(node, shape, moves);
    // Every move tried, no escape taken on trust and no White move refused
    // for a heuristic: the failure proves that White has no mate in two.
    bool bFailureProved = shape == TProbeShape::Every && n != 0 && AreWhiteMovesUnrestricted(node);
    for (TLegalWhiteMoves whiteWalk(node, moves, n); whiteWalk.Next();) {
        TChessboard& child = whiteWalk.Child();
        bool bContinued = false;
        const TReplyWalk walk = WalkReplies(child, [&](TChessboard& answer) {
            if (FindMateInOne(answer))
                return true;
            if (shape == TProbeShape::Checks || !HasForcingContinuation(answer))
                return false;
            bContinued = true;
            return true;
        });
        if (walk == TReplyWalk::Mated) {
            short_solvers::StoreResult(node, bContinued ? 5 : 3, true);
            return true;
        }
        bFailureProved = bFailureProved && walk != TReplyWalk::Barred;
    }
    if (bFailureProved)
        short_solvers::StoreResult(node, 3, false);
    return false;
}

// Checks, king approaches and captures of the black officers guarding the
// black king's zone.
uint8_t ListSelectiveFirstMoves(TChessboard& node, TMove* moves)
{
    return AddCapturesOfKingDefenders(node, moves, GenerateWhiteCheckingMoves(node, moves));
}

// Some first move of the list is answered by a mate in one after every
// Black reply (a stalemate is no mate).
bool MatesInTwoFromList(TChessboard& node, const TMove* moves, uint8_t n)
{
    for (TLegalWhiteMoves walk(node, moves, n); walk.Next();) {
        TChessboard& child = walk.Child();
        if (WalkReplies(child, [](TChessboard& answer) { return FindMateInOne(answer); }) == TReplyWalk::Mated)
            return true;
    }
    return false;
}

// A second White move admitted against a reply that escaped the mate in one:
// a check, a capture opening a line to the black king or aiming a line
// piece at it through one man, or a queen promotion Black cannot take.
bool IsSecondMoveAdmitted(const TChessboard& before, TChessboard& after, const TMove& move)
{
    if (after.m_blackKingChecker != NO_CHECK)
        return true;
    const int t = move.m_to;
    if (move.m_from != t && before.m_squares[t] != EMPTY) {
        if (IsSquareScreeningBlackKing(after, t))
            return true;
        const int kind = PieceKind(after.m_squares[t]);
        if ((kind == KIND_BISHOP || kind == KIND_ROOK || kind == KIND_QUEEN) && DoesLinePieceAimAtBlackKingThroughOne(after, t))
            return true;
    }
    if ((move.m_flags & MOVE_PROMOTION_MASK) == KIND_QUEEN) {
        const int bk = after.BlackKingSquare();
        uint8_t reach[64];
        if (SquareDistance(t, bk) == 1) {
            board_scratch::TSquareOverride lifted(after, bk, EMPTY);
            if (!IsSquareCoveredByWhite(after, t & 7, t >> 3))
                return false;
        }
        return !after.FindBlackPieceReachingSquare(t & 7, t >> 3, reach);
    }
    return false;
}

// White to move: a mate in two (one with a ply left), a refused legal reply
// counting as an escape.
bool MatesInTwo(TChessboard& position)
{
    if (position.m_shPliesLeft <= 1)
        return FindMateInOne(position);
    TMove moves[MOVE_LIST_SIZE];
    return MatesInTwoFromList(position, moves, ListFirstMoves(position, TProbeShape::Every, moves));
}

// Whether a heuristic may refuse a legal Black reply in a short search from
// the node: a marked pawn stands on the board, or the blocked-pawns ply is
// within its reach.
bool MayBarLegalReplies(const TChessboard& node)
{
    if (short_solvers::MayRestOnBarredReplies(node))
        return true;
    for (int s = 0; s < 64; ++s)
        if (node.m_squares[s] == BLOCKED_BLACK_PAWN)
            return true;
    return false;
}

// The four-move form's mate in two after a reply, by the mate-in-two search
// with its register probe and store.  That search passes over a legal reply
// the maker refuses, so where a heuristic may refuse one the probes' own
// search answers, which counts such a reply as an escape.
bool MatesInTwoAfterReply(TChessboard& answer)
{
    return MayBarLegalReplies(answer) ? MatesInTwo(answer) : FindMateInTwoCapped(answer);
}

// Black to move: every reply allows a mate in two (a stalemate does not),
// by the shared search of the replies, or where a heuristic may refuse a
// legal reply by the probes' own walk, which counts it as an escape.
bool DoesEveryReplyAllowMateInTwo(TChessboard& node)
{
    if (!MayBarLegalReplies(node))
        return AllBlackRepliesAllowMateInTwo(node);
    return WalkReplies(node, [](TChessboard& answer) { return MatesInTwo(answer); }) == TReplyWalk::Mated;
}

// The four-move form's answer to three or more legal replies after a quiet
// second move: each mated in one, by a pattern, or, when it checks White
// with a man White can take (or the escape did), by a mate in two.
bool AreManyRepliesAnswered(TChessboard& child, const TMove* replies, uint8_t legal, bool bCapturableCheck)
{
    for (uint8_t k = 0; k < legal; ++k) {
        TChessboard& answer = CopyToChildSlot(child);
        TMove reply = replies[k];
        if (answer.MakeBlackMove(reply, false) != BLACK_MOVE_MADE)
            return false;
        if (FindMateInOne(answer))
            continue;
        if (answer.m_shPliesLeft <= 1)
            return false;
        if (FindMateInTwoByPatterns(answer))
            continue;
        if (!(bCapturableCheck || CanWhiteCaptureChecker(answer)) || !MatesInTwoAfterReply(answer))
            return false;
    }
    return true;
}

// The reply position R (White to move) is answered: an admitted second move
// after which every legal reply is mated in one (in check at most two
// replies may be left).  The four-move form admits every move out of a
// check White can take, and answers three or more replies after a quiet
// second move more widely.
template <bool bFour>
bool AnswersEscape(TChessboard& position)
{
    if (position.m_shPliesLeft <= 1)
        return false;
    const bool bCapturableCheck = bFour && CanWhiteCaptureChecker(position);
    TMove candidates[MOVE_LIST_SIZE];
    uint8_t n = 0;
    if (bCapturableCheck) {
        n = position.GenerateWhiteMovesOutOfCheck(candidates);
    } else {
        n = GenerateWhiteCheckingMoves(position, candidates);
        TMove own[MOVE_LIST_SIZE];
        for (int s = 0; s < 64 && n < MAX_MOVES; ++s) {
            if (!IsWhitePiece(position.m_squares[s]))
                continue;
            const uint8_t k = position.GenerateWhiteMovesFromSquare(s, own);
            for (uint8_t i = 0; i < k && n < MAX_MOVES; ++i)
                if (IsBlackPiece(position.m_squares[own[i].m_to]))
                    candidates[n++] = own[i];
        }
    }
    for (TLegalWhiteMoves walk(position, candidates, n); walk.Next();) {
        TChessboard& child = walk.Child();
        const TMove& move = walk.Move();
        if (!bCapturableCheck && !IsSecondMoveAdmitted(position, child, move))
            continue;
        TMove replies[MOVE_LIST_SIZE];
        const uint8_t legal = FilterLegalBlackMoves(child, replies, ListProbeReplies(child, replies));
        if (legal == 0) {
            if (child.m_blackKingChecker != NO_CHECK)
                return true;
            continue;
        }
        if (legal > 2 && child.m_blackKingChecker != NO_CHECK)
            continue;
        if (bFour && legal > 2) {
            if (AreManyRepliesAnswered(child, replies, legal, bCapturableCheck))
                return true;
            continue;
        }
        bool bMated = true;
        for (uint8_t k = 0; k < legal && bMated; ++k) {
            TChessboard& answer = CopyToChildSlot(child);
            TMove reply = replies[k];
            bMated = answer.MakeBlackMove(reply, false) == BLACK_MOVE_MADE && FindMateInOne(answer);
        }
        if (bMated)
            return true;
    }
    return false;
}

// The one deferred check of a first move: White takes on its square and
// every reply allows a mate in two.
bool AnswersDeferredCheck(TChessboard& child, const TMove& deferred)
{
    TChessboard& position = CopyToChildSlot(child);
    TMove reply = deferred;
    if (position.MakeBlackMove(reply, false) != BLACK_MOVE_MADE)
        return false;
    // Every White capture of the checker, the en passant one of a pawn that
    // has just stepped twice included.
    TMove moves[MOVE_LIST_SIZE];
    const uint8_t n = GenerateWhiteMovesToSquare(position, deferred.m_to, moves);
    for (TLegalWhiteMoves walk(position, moves, n); walk.Next();)
        if (DoesEveryReplyAllowMateInTwo(walk.Child()))
            return true;
    return false;
}

// The selective mates of three and four moves: every first move; a reply
// that escapes the mate in one must be answered by a second move.  In the
// four-move form one escaping check White can take may wait for the end of
// the replies and be met by a capture on its square.
template <bool bFour>
bool FindSelectiveMate(TChessboard& node)
{
    if (node.m_shPliesLeft < 3)
        return FindMateInOne(node);
    constexpr uint16_t probeCap = bFour ? 9 : 5;
    const uint16_t cap = node.m_shPliesLeft < probeCap ? node.m_shPliesLeft : probeCap;
    const uint8_t known = short_solvers::LookUpResult(node, cap, cap);
    if (known != 255)
        return known == 1;
    TMove moves[MOVE_LIST_SIZE];
    const uint8_t n = ListFirstMoves(node, TProbeShape::Every, moves);
    bool bFailureProved = AreWhiteMovesUnrestricted(node);
    for (TLegalWhiteMoves whiteWalk(node, moves, n); whiteWalk.Next();) {
        TChessboard& child = whiteWalk.Child();
        bool bSecond = false;
        int deferred = 0;
        TMove deferredReply = {};
        const TReplyWalk walk = WalkReplies(child, [&](TChessboard& answer) {
            if (FindMateInOne(answer))
                return true;
            // No second move fits within the plies: the first move fails,
            // and no check is kept for later either.
            if (answer.m_shPliesLeft <= 1)
                return false;
            bSecond = true;
            if (AnswersEscape<bFour>(answer))
                return true;
            if (!bFour || !CanWhiteCaptureChecker(answer))
                return false;
            deferredReply = answer.m_lastMove;
            return ++deferred <= 1;
        });
        bFailureProved = bFailureProved && walk != TReplyWalk::Barred;
        if (walk != TReplyWalk::Mated || (deferred == 1 && !AnswersDeferredCheck(child, deferredReply)))
            continue;
        short_solvers::StoreResult(node, bSecond ? probeCap : 3, true);
        return true;
    }
    // Each first move left a reply without a mate in one: no mate in two.
    if (bFailureProved)
        short_solvers::StoreResult(node, 3, false);
    return false;
}

} // namespace

bool FindSelectiveMateInThree(TChessboard& node)
{
    return FindSelectiveMate<false>(node);
}

bool FindSelectiveMateInFour(TChessboard& node)
{
    return FindSelectiveMate<true>(node);
}

bool FindSelectiveMateInTwo(TChessboard& node)
{
    if (node.m_shPliesLeft < 3)
        return FindMateInOne(node);
    const uint8_t known = short_solvers::LookUpResult(node, 3, 3);
    if (known != 255)
        return known == 1;
    TMove moves[MOVE_LIST_SIZE];
    if (!MatesInTwoFromList(node, moves, ListSelectiveFirstMoves(node, moves)))
        return false;
    short_solvers::StoreResult(node, 3, true);
    return true;
}

bool FindMateInTwoByForcingCheck(TChessboard& node)
{
    if (node.m_shPliesLeft < 3)
        return FindMateInOne(node);
    const uint8_t known = short_solvers::LookUpResult(node, 3, 3);
    if (known != 255)
        return known == 1;
    TMove checks[MOVE_LIST_SIZE];
    const uint8_t n = GenerateWhiteCheckingMoves(node, checks);
    for (TLegalWhiteMoves walk(node, checks, n); walk.Next();) {
        TChessboard& child = walk.Child();
        TMove replies[MOVE_LIST_SIZE];
        const uint8_t legal = FilterLegalBlackMoves(child, replies, ListProbeReplies(child, replies));
        if (legal == 0) {
            if (child.m_blackKingChecker != NO_CHECK)
                return true; // the check mates
            continue;
        }
        const TMove& only = replies[0];
        if (legal > 1 || IsWhitePiece(child.m_squares[only.m_to]) ||
            (only.m_from == child.BlackKingSquare() && !endgame_material::IsCorner(only.m_to)))
            continue;
        // A legal reply the move maker refuses escapes.
        TChessboard& answer = CopyToChildSlot(child);
        TMove reply = only;
        if (answer.MakeBlackMove(reply, false) != BLACK_MOVE_MADE || !FindMateInOne(answer))
            continue;
        short_solvers::StoreResult(node, 3, true);
        return true;
    }
    return false;
}

bool ProbeNodeWithRegisterA(TChessboard& node)
{
    return Probe(node, TProbeShape::Checks);
}

bool ProbeThreePlies(TChessboard& node)
{
    if (node.m_shPliesLeft <= 1)
        return FindMateInOne(node);
    if (node.m_shPliesLeft <= 3)
        return ProbeNodeWithRegisterA(node);
    TChessboard& copy = node.m_pContext->Slot(node.m_shPliesLeft);
    copy = node;
    copy.m_pParent = node.m_pParent;
    copy.m_shPliesLeft = 3;
    return ProbeNodeWithRegisterA(copy);
}

bool ProbeNodeWithRegisterSelected(TChessboard& node)
{
    return Probe(node, TProbeShape::Selected);
}

uint8_t ProbeNodeWithRegisterB(TChessboard& node)
{
    return Probe(node, TProbeShape::Every) ? 1 : 0;
}
