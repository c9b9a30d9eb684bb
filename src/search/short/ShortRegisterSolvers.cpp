#include "search/short/ShortRegisterSolvers.h"

#include <algorithm>

#include "board/movegen/BoardScratch.h"
#include "board/node/Chessboard.h"
#include "board/predicates/reach/KingLines.h"
#include "board/movegen/LegalReplies.h"
#include "search/runtime/SearchContext.h"
#include "search/short/PatternMates.h"
#include "search/short/ShortSolverSupport.h"
#include "search/short/ShortSolvers.h"
#include "board/checks/CheckingMoves.h"
#include "board/nodetests/SmallPositionTests.h"
#include "board/movegen/CoveringPieces.h"
#include "board/movegen/AttackTests.h"
#include "board/movegen/LegalMoveFilters.h"
#include "board/movegen/MovesOntoSquare.h"

using namespace geometry;

namespace {

// MateInTwo: no continuation, every reply must be mated at once.
enum class TSolver : uint8_t { MateInTwo, ByChecks, Ex2, Ex };

// White's continuation candidates at g: checks, then (Ex2, Ex) the captures
// of every white man; after a reply that checks with a man White can take
// (Ex), every White move.  The list never passes its capacity.
int ContinuationCandidates(TChessboard& g, TSolver solver, bool u, TMove* out)
{
    if (solver == TSolver::Ex && u)
        return GenerateWhiteMovesBySquare(g, out);
    int n = GenerateWhiteCheckingMoves(g, out);
    if (solver == TSolver::ByChecks)
        return n;
    for (int s = 0; s < 64 && n + 8 <= MOVE_LIST_SIZE; ++s)
        if (g.m_squares[s] & COLOR_WHITE)
            n += g.GenerateCapturesOfWhitePiece(s, out + n);
    return n;
}

bool IsAdmitted(TChessboard& g, TChessboard& S, const TMove& m, TSolver solver, bool u)
{
    if (S.m_blackKingChecker != NO_CHECK)
        return true;
    if (solver == TSolver::ByChecks)
        return false;
    const int to = m.m_to;
    const TPieceCode man = S.m_squares[to];
    if (g.m_squares[to] != EMPTY && m.m_from != to &&
        (IsSquareScreeningBlackKing(S, to) ||
         ((man & (KIND_BISHOP | KIND_ROOK)) && DoesLinePieceAimAtBlackKingThroughOne(S, to))))
        return true;
    if (solver == TSolver::Ex && u)
        return true;
    if ((m.m_flags & MOVE_PROMOTION_MASK) == KIND_QUEEN) {
        const int k = S.BlackKingSquare();
        uint8_t taker;
        if (SquareDistance(to, k) == 1 && !IsAttackedWithSquareVacated(S, to & 7, to >> 3, k))
            return false;
        return !S.FindBlackPieceReachingSquare(to & 7, to >> 3, &taker);
    }
    return false;
}

// The test an answer at T must pass when Black had more than two.
bool AnswerPasses(TChessboard& T, TSolver solver, bool u)
{
    if (FindMateInOne(T))
        return true;
    if (solver != TSolver::Ex || T.m_shPliesLeft <= 1)
        return false;
    if (FindMateInTwoByPatterns(T))
        return true;
    if (!CanWhiteCaptureChecker(T) && !u)
        return false;
    return FindMateInTwoCapped(T);
}

// The reply at g is refuted by a continuation.
bool IsRefutedByContinuation(TChessboard& g, TSolver solver)
{
    const bool u = solver == TSolver::Ex && CanWhiteCaptureChecker(g);
    TMove candidates[MOVE_LIST_SIZE];
    const int n = ContinuationCandidates(g, solver, u, candidates);
    for (TLegalWhiteMoves whiteWalk(g, candidates, n); whiteWalk.Next();) {
        TChessboard& S = whiteWalk.Child();
        const TMove& m = whiteWalk.Move();
        if (!IsAdmitted(g, S, m, solver, u))
            continue;
        TMove answers[MOVE_LIST_SIZE];
        int k = GenerateBlackMovesBySquare(S, answers);
        k = FilterLegalBlackMoves(S, answers, static_cast<uint8_t>(k));
        const bool inCheck = S.m_blackKingChecker != NO_CHECK;
        if (k == 0) {
            if (inCheck)
                return true;
            continue;
        }
        if (k > 2 && (solver == TSolver::ByChecks || inCheck))
            continue;
        TLegalBlackReplies walk(S, answers, k);
        bool fails = false;
        while (!fails && walk.Next()) {
            TChessboard& T = walk.Child();
            fails = !(k <= 2 ? FindMateInOne(T) : AnswerPasses(T, solver, u));
        }
        if (!fails && !walk.Refuted() && (walk.AnyMade() || inCheck))
            return true;
    }
    return false;
}

// Exactly one deferred checking reply: White takes the checker and every
// answer allows a mate in two.
bool IsDeferredReplyAnswered(TChessboard& C, const TMove& reply)
{
    TChessboard& g = CopyToChildSlot(C);
    TMove r = reply;
    if (g.MakeBlackMove(r, false) != BLACK_MOVE_MADE)
        return false;
    TMove captures[MOVE_LIST_SIZE];
    // The captures of the checker, an en-passant capture of a pawn that has
    // just stepped twice among them.
    const int n = GenerateWhiteMovesToSquare(g, reply.m_to, captures);
    for (TLegalWhiteMoves walk(g, captures, n); walk.Next();) {
        TChessboard& S = walk.Child();
        if (AllBlackRepliesAllowMateInTwo(S))
            return true;
    }
    return false;
}

template <TSolver kSolver>
bool SolveShortWithRegister(TChessboard& N)
{
    if (N.m_shPliesLeft < 3)
        return FindMateInOne(N);
    TMove moves[MOVE_LIST_SIZE];
    const int n = GenerateWhiteMovesBySquare(N, moves);
    for (TLegalWhiteMoves walk(N, moves, n); walk.Next();) {
        TChessboard& C = walk.Child();
        const int i = walk.Index();
        bool continued = false, made = false, fails = false;
        TMove replies[MOVE_LIST_SIZE];
        const int k = GenerateBlackMovesBySquare(C, replies);
        TMove deferred[2];
        int nDeferred = 0;
        TLegalBlackReplies answers(C, replies, k);
        while (!fails && answers.Next()) {
            TChessboard& G = answers.Child();
            if (!FindMateInOne(G)) {
                if (kSolver == TSolver::MateInTwo || G.m_shPliesLeft <= 1) {
                    fails = true;
                } else {
                    continued = true;
                    if (!IsRefutedByContinuation(G, kSolver)) {
                        if (kSolver == TSolver::Ex && CanWhiteCaptureChecker(G) && nDeferred < 2)
                            deferred[nDeferred++] = answers.Reply();
                        else
                            fails = true;
                    }
                }
            }
        }
        fails = fails || answers.Refuted();
        made = answers.AnyMade();
        if (fails || nDeferred > 1 || (nDeferred == 1 && !IsDeferredReplyAnswered(C, deferred[0])))
            continue;
        if (!made && C.m_blackKingChecker == NO_CHECK)
            continue; // stalemate
        const uint16_t depth = !continued ? 3 : kSolver == TSolver::Ex ? 9 : 5;
        short_solvers::StoreResult(N, depth, true);
        TMove& field = SolveStateOf(N).m_moveMateFound;
        field.m_from = moves[i].m_from;
        field.m_to = moves[i].m_to;
        field.m_flags = moves[i].m_flags;
        return true;
    }
    short_solvers::StoreResult(N, 3, false);
    return false;
}

} // namespace

bool SolveShortWithRegister(TChessboard& node)
{
    return SolveShortWithRegister<TSolver::MateInTwo>(node);
}

bool SolveShortWithRegisterByChecks(TChessboard& node)
{
    return SolveShortWithRegister<TSolver::ByChecks>(node);
}

bool SolveShortWithRegisterEx2(TChessboard& node)
{
    return SolveShortWithRegister<TSolver::Ex2>(node);
}

bool SolveShortWithRegisterEx(TChessboard& node)
{
    return SolveShortWithRegister<TSolver::Ex>(node);
}
