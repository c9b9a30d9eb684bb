#include "search/heuristics/movetrial/MoveTrial.h"

#include "board/predicates/figures/BlackMobility.h"
#include "board/predicates/pawns/PromotionPatterns.h"
#include "search/heuristics/positiontest/PositionTest.h"

#include <algorithm>
#include <cstring>

#include "board/predicates/figures/GuardedFigureLines.h"
#include "board/movegen/BoardScratch.h"
#include "board/node/Chessboard.h"
#include "board/node/SquareList.h"
#include "board/nodetests/EndgameMaterial.h"
#include "board/nodetests/HeuristicQueries.h"
#include "board/node/SpecialHeuristics.h"
#include "board/predicates/reach/CapturePredicates.h"
#include "board/predicates/figures/FigureMobility.h"
#include "board/predicates/figures/PieceWinsAndHistory.h"
#include "board/predicates/combined/PositionPatterns.h"
#include "board/predicates/figures/TrappedWhitePieces.h"
#include "endgame/GlobalRegisterManager.h"
#include "endgame/TableProbe.h"
#include "registers/TemporaryRegister.h"
#include "search/heuristics/movetrial/BlockedBlackFigures.h"
#include "search/heuristics/movetrial/TrialReplyTests.h"
#include "search/heuristics/common/WhiteMovesVariant.h"
#include "search/heuristics/movetrial/HeavyPieceLines.h"
#include "search/short/ShortRegisterSolvers.h"
#include "search/heuristics/common/BlackAnswerOnSquare.h"
#include "search/runtime/MarkedPositions.h"
#include "search/runtime/Repetition.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchEntries.h"
#include "search/runtime/SearchProblem.h"
#include "search/short/ForcingChecks.h"
#include "search/short/ShortSolverSupport.h"
#include "search/short/ShortSolvers.h"
#include "board/checks/NodeSafeChecks.h"
#include "board/nodetests/RegisterKey.h"
#include "board/nodetests/SmallPositionTests.h"
#include "board/predicates/reach/LastMoveThreats.h"
#include "board/predicates/scans/BlackKingFlightSquares.h"
#include "board/predicates/scans/BlockedFigurePredicates.h"
#include "board/predicates/figures/ScratchPlyChecks.h"
#include "search/runtime/CommandControl.h"
#include "board/movegen/AttackTests.h"
#include "board/movegen/LegalMoveFilters.h"
#include "board/makers/HeurParams.h"

using namespace geometry;

void TMoveTrial::Reset()
{
    const TMove move = m_Move;
    const uint8_t mode = m_byCallerMode, pawn = m_byWatchedPawn;
    const uint16_t value = m_wCallerValue;
    std::vector<std::array<uint8_t, 64>>* positions = m_pReplyPositions;
    *this = TMoveTrial{};
    m_pReplyPositions = positions;
    m_Move = move;
    m_byCallerMode = mode;
    m_byWatchedPawn = pawn;
    m_wCallerValue = value;
}

namespace {

constexpr uint8_t DEEP = 255;

// Values by kind (king 10) and the coarser classes of the only-defence rule.
int ValueOf(TPieceCode code)
{
    switch (code & KIND_MASK) {
    case KIND_KING: return 10;
    case KIND_PAWN: return 1;
    case KIND_BISHOP: return 3;
    case KIND_ROOK: return 5;
    case KIND_QUEEN: return 9;
    case KIND_KNIGHT: return 3;
    default: return 0;
    }
}

using endgame_material::WhiteOfficers;

bool IsWhiteOfficer(TPieceCode code)
{
    return (code & COLOR_WHITE) && code != WHITE_KING && code != WHITE_PAWN;
}

bool IsRoot(const TChessboard& b)
{
    return b.m_shPliesLeft == b.m_shPliesAtRoot;
}

// The node's last move can never be undone (a pawn moved or a man was taken).
bool IsIrreversible(const TChessboard& b)
{
    const TMove& m = b.m_lastMove;
    if (!b.m_pParent || m.m_from == m.m_to)
        return false;
    return (b.m_squares[m.m_to] & KIND_MASK) == KIND_PAWN || b.m_pParent->m_squares[m.m_to] != EMPTY;
}

// The tempo test: the position of x with the other side to move, three to
// nine plies up.  A match within the search length gives its plies (or 1),
// running past the ninth ancestor gives 1, anything else 0.
uint16_t TempoValue(const TChessboard& x, bool bPlies)
{
    bool passed = false;
    const TChessboard* match = x.FindRepeatedAncestor(3, 9, &passed);
    if (!match)
        return passed ? 1 : 0;
    const uint16_t plies = match->m_shPliesLeft;
    if (((plies ^ x.m_shPliesLeft) & 1) == 0 || plies == 0 || plies > RepetitionHorizon(x))
        return 0;
    return bPlies ? plies : 1;
}

// The node in slot `slot` with `plies` plies left and parent `parent`: g
// itself when it has them already.
TChessboard& WithPlies(TChessboard& g, TChessboard& parent, uint16_t slot, uint16_t plies)
{
    if (g.m_shPliesLeft == plies)
        return g;
    TChessboard& f = g.m_pContext->Slot(slot);
    f = g;
    f.m_pParent = &parent;
    TBoardSolveFields& fields = g.m_pContext->Fields();
    fields.m_NeededDepth[plies] = fields.m_NeededDepth[g.m_shPliesLeft];
    f.m_shPliesLeft = plies;
    return f;
}

bool IsEdgeSquare(int s)
{
    return (s & 7) == 0 || (s & 7) == 7 || s < 9 || s > 54;
}

// The statistics of a refuted reply (G the position after it): a capture of
// the moved man away from the black king, and under the sweeping rook a
// mate that the recording tests found for a rook leaving White's first rank
// off the black king's lines.
void NoteRefutedReply(TMoveTrial& T, const TChessboard& N, const TChessboard& G, const TMove& b, int t)
{
    if (b.m_to == t && SquareDistance(t, N.BlackKingSquare()) > 1)
        ++T.m_nFarCapturesOfMovedPiece;
    if (!(N.m_specialHeuristics & SH_SWEEPINGWHITEROOK))
        return;
    const TMove& mate = SolveStateOf(N).m_moveMateFound;
    const int f = mate.m_from, g = mate.m_to;
    if (f < 8 && G.m_squares[f] == WHITE_ROOK && (f >> 3) != G.m_blackKingRank && (f & 7) != G.m_blackKingFile &&
        g >= 8 && g < 64 && G.m_squares[g] == EMPTY)
        ++T.m_nRookMates;
}

// Counts that a defence adds by the man that stands on its destination.
struct TDefenceKind {
    bool pawn = false, king = false, unblocking = false, kingToEdge = false;
};

TDefenceKind KindOfDefence(TChessboard& N, TChessboard& G, const TMove& b)
{
    TDefenceKind k;
    const TPieceCode man = G.m_squares[b.m_to];
    if (man == BLACK_PAWN) {
        k.pawn = true;
        k.unblocking = (N.m_specialHeuristics & SH_DONTLETFIGUREUNBLOCK) && CanGuardedFigureReachSquare(N, b.m_from);
    } else if (man == BLACK_KING) {
        k.king = true;
        const int to = b.m_to, from = b.m_from;
        const bool corner = from == 0 || from == 7 || from == 56 || from == 63;
        k.kingToEdge = ((to >> 3) == 0 || (to >> 3) == 7 || (to & 7) == 0 || (to & 7) == 7) && !corner;
    }
    return k;
}

template <TTrialVariant V>
void NoteDefence(TMoveTrial& T, TChessboard& N, TChessboard& C, TChessboard& G, const TMove& b, int t, int v,
                 bool fewOfficers, bool checkReplies)
{
    if (b.m_to == t) {
        ++T.m_nCapturesOfMovedPiece;
        if (SquareDistance(t, N.BlackKingSquare()) > 1)
            ++T.m_nFarCapturesOfMovedPiece;
    }
    const int d = b.m_to;
    if (b.m_flags & MOVE_PROMOTION_MASK) {
        ++T.m_nPromotionDefences;
        if (!IsSquareAttackedByWhite(G, d & 7, d >> 3) || IsSquareAttackedByBlack(G, d & 7, d >> 3))
            ++T.m_nSafePromotions;
    }
    T.m_LastDefence = b;
    const int16_t k = static_cast<int16_t>(G.CountWhiteControlNearBlackKing(0, 0));
    T.m_nMinKingControl = std::min(T.m_nMinKingControl, k);
    if (b.m_to == t)
        T.m_nMinKingControlOnCapture = std::min(T.m_nMinKingControlOnCapture, k);

    const TDefenceKind kind = KindOfDefence(N, G, b);
    if (kind.pawn) {
        ++T.m_nPawnDefences;
        T.m_nUnblockingPawnDefences += kind.unblocking;
    } else if (kind.king) {
        ++T.m_nKingDefences;
        T.m_nKingToEdgeDefences += kind.kingToEdge;
    } else {
        if ((N.m_specialHeuristics & SH_SWEEPINGWHITEROOK) && d < 8 && N.m_squares[b.m_from] != BLACK_PAWN) {
            int R = -1;
            for (int s = 0; s < 64 && R < 0; ++s)
                if (G.m_squares[s] == WHITE_ROOK)
                    R = s;
            if (R >= 0 && R < 8 && R != d) {
                const int step = d > R ? 1 : -1;
                bool open = true;
                for (int s = R + step; s != d; s += step)
                    open = open && G.m_squares[s] == EMPTY;
                uint8_t black;
                const bool pinned = attacker_scan::IsPinnedFor<true>(G, R, d);
                if (open && !pinned && !GetBlackPiecesReachingSquareWithout(G, d & 7, d >> 3, &black, R) &&
                    (SquareDistance(d, G.BlackKingSquare()) > 1 || IsAttackedWithSquareVacated(G, d & 7, d >> 3, R)))
                    ++T.m_nRookTakesDefences;
            }
        }
        constexpr bool everyStrong = V == TTrialVariant::C || V == TTrialVariant::D;
        if (everyStrong || T.m_nStrongDefences == 0) {
            if (v > 1 || (!G.CanWhitePawnCaptureOn(d & 7, d >> 3) &&
                          (!IsSquareAttackedByWhite(G, d & 7, d >> 3) || IsSquareAttackedByBlack(G, d & 7, d >> 3))))
                ++T.m_nStrongDefences;
        }
    }
    if (N.m_specialHeuristics & SH_DONTLETFIGUREUNBLOCK) {
        const uint8_t i = FindGuardedFigureIndex(C, b.m_from);
        if (i < 8) {
            const TBoardSolveFields& fields = N.m_pContext->Fields();
            const int s = fields.m_guardedFigures.m_currentSquares[i];
            const bool away = SolveStateOf(N).m_bRelaxationFlag ? SquareDistance(d, s) > 1 : d != s;
            if (away && !TestWhiteKingNeighbourhoodForSquare(G, d))
                ++T.m_nGuardedFigureDefences;
        }
    }
    if (!T.m_bQueenCheckDefence) {
        const int q = C.m_blackKingChecker;
        if (q >= 0 && q < 64 && C.m_squares[q] == WHITE_QUEEN && fewOfficers && d != q &&
            G.m_squares[d] != BLACK_QUEEN && G.CanPieceReach(q, d) && IsSquareSafeFromBlack(C, q)) {
            uint8_t found;
            uint8_t reaching[32];
            const bool held = G.FindBlackPieceReachingSquare(d & 7, d >> 3, &found) ||
                              (SquareDistance(d, G.BlackKingSquare()) == 1 &&
                               GetWhitePiecesReachingSquare(C, d & 7, d >> 3, reaching) <= 1);
            if (held && !CanWhitePieceGiveSafeCheck(G, q, RepetitionHorizon(G)) && !CanWhitePieceWinMaterial(G, q) &&
                DidBlackFreeRimPiece(G))
                T.m_bQueenCheckDefence = 1;
        }
    }
    if (G.m_whiteKingChecker != NO_CHECK) {
        T.m_bCheckDefence = 1;
        if (!kind.pawn) {
            T.m_bPieceCheckDefence = 1;
            if (checkReplies && V != TTrialVariant::E && !T.m_bSafeCheckDefence)
                T.m_bSafeCheckDefence = !DoesLastMoveHangPiece(G);
        }
    }
    if (IsWhiteOfficer(C.m_squares[d]))
        ++T.m_nOfficerCaptureDefences;
    const int w = T.m_byWatchedPawn;
    if (w != 255 && T.m_Move.m_from != w) {
        if (d == w) {
            T.m_bWatchedPawnTaken = 1;
        } else if (!T.m_bWatchedPawnStopped && kind.king && w + 8 < 64 && SquareDistance(d, w + 8) <= 1 &&
                   !IsSquareAttackedByWhite(G, (w + 8) & 7, (w + 8) >> 3)) {
            // On the seventh rank the pawn may still promote by a capture.
            T.m_bWatchedPawnStopped =
                w < 48 || G.m_squares[w] != WHITE_PAWN || !CanSeventhRankPawnPromoteSafely(G, w, true);
        }
    }
}

// A capturing defence that the sub-search then refutes gives back its counts.
void UndoDefence(TMoveTrial& T, TChessboard& N, TChessboard& G, const TMove& b)
{
    if (T.m_nOfficerCaptureDefences)
        --T.m_nOfficerCaptureDefences;
    const TDefenceKind kind = KindOfDefence(N, G, b);
    if (kind.pawn) {
        --T.m_nPawnDefences;
        T.m_nUnblockingPawnDefences -= kind.unblocking;
    } else if (kind.king) {
        --T.m_nKingDefences;
        T.m_nKingToEdgeDefences -= kind.kingToEdge;
    }
}

constexpr TTrialVariant RecursiveVariant(TTrialVariant V)
{
    return V == TTrialVariant::C ? TTrialVariant::A : V == TTrialVariant::D ? TTrialVariant::B : V;
}

// The pawn that just reached t (seventh rank) promotes next move on a free,
// safe square with an open line to the black king behind it.
bool IsPromotionLineOpen(TChessboard& C, int t)
{
    if (t < 48 || C.m_squares[t + 8] != EMPTY || !IsSquareSafeFromBlack(C, t))
        return false;
    const int q = t + 8, k = C.BlackKingSquare();
    if (C.IsSquareAttackedByBlackPieceWithout(q & 7, q >> 3, t))
        return false;
    if (SquareDistance(k, q) <= 1 && !IsAttackedWithSquareVacated(C, q & 7, q >> 3, t))
        return false;
    const int dir = g_Direction[q][k];
    if (dir == DIR_NONE)
        return false;
    for (int s = q + kDirStep[dir]; s != k; s += kDirStep[dir])
        if (s != t && C.m_squares[s] != EMPTY)
            return false;
    return true;
}

// How deep the trial searches for White's mate after each reply to the move
// (C the node after it, n Black's replies): DEEP or a number of plies.  Noted
// in the solving state as the last trial depth.
template <TTrialVariant V>
uint8_t ChooseTrialDepth(TChessboard& N, TChessboard& C, const TMoveTrial& T, const TMove& move, bool quick,
                         bool pawnMove, bool promotionThreat, bool capturedBefore, int officers, int n)
{
    TSolveState& state = SolveStateOf(N);
    const TSearchProblem* problem = N.m_pProblem;
    const uint16_t r = N.m_shPliesLeft;
    const int t = move.m_to;
    const bool captured = move.m_from != move.m_to && N.m_squares[t] != EMPTY;
    const uint16_t cPlies = C.m_shPliesLeft;
    const int kingDistance = SquareDistance(N.WhiteKingSquare(), N.BlackKingSquare());
    uint8_t d;
    const int allOfficers = officers + N.m_nBlackQueens + N.m_nBlackRooks + N.m_nBlackBishops + N.m_nBlackKnights;
    if ((pawnMove && IsPromotionLineOpen(C, t)) || (C.m_nWhiteQueens >= 4 && (N.m_squares[t] & KIND_ROOK))) {
        d = static_cast<uint8_t>(std::min<int>(cPlies - 1, 7));
    } else if ((N.m_squares[t] & KIND_MASK) >= KIND_BISHOP && kingDistance == 2 && officers <= 2 &&
               state.m_LooseBlackPieces.m_nCount != 0 && IsGuardedFigureOnLooseList(N, t) &&
               IsSquareSafeFromBlack(C, t)) {
        d = 7;
    } else if (quick) {
        d = promotionThreat ? 3 : 1;
    } else if (r >= 62 || (V == TTrialVariant::E && allOfficers >= 11 && r >= 13)) {
        d = capturedBefore ? 7 : 5;
    } else if (IsRoot(N)) {
        if (N.m_shPliesAtRoot >= 21 && !T.m_bGivesCheck && n <= 10)
            d = DEEP;
        else if (N.m_shPliesAtRoot >= 23 && kingDistance == 2 && N.m_nWhiteQueens + N.m_nWhiteRooks >= 2 &&
                 N.m_nWhiteQueens + N.m_nBlackQueens == 0 && CountHeavyPieceLinesAtBlackKing(N) >= 2)
            d = 7;
        else
            d = 3;
    } else {
        d = 3;
    }
    if (captured && d < 5 && !IsSquareAttackedByBlack(C, t & 7, t >> 3) && r >= 13) {
        d += 2;
        if (d < 5 && r + 2 == N.m_shPliesAtRoot)
            d += 2;
    }
    if (d > 3 && (((N.m_specialHeuristics & SH_ONECOLORPLAYPOSSIBLE) && (N.m_moveFlags & MF_ONE_COLOR_MASK)) ||
                  (problem && problem->m_bTrialDepthCap.load())))
        d = 3;
    state.m_nLastTrialDepth = d == DEEP ? 9 : d;
    return d;
}

// What the trial knows of the move beside the node and its child.
struct TTrialFacts {
    TMove move;
    bool pass;
    bool capturedBefore; // the node's own move took a man
    int officers;        // White's
    bool fewOfficers;    // at most two of them can act
    bool pawnMove;
    bool promotionThreat;
    uint16_t tempoChild;
    uint16_t tempoParent;
};

// Whether White mates after Black's reply b (made on *pG, the child C's
// child) within the trial depth d; a reply that leaves a piece hanging in a
// position with tempo is searched deeper.  The reply test of the ply slot is
// made once per trial (cachedReplyTest) and the reply made again after it.
template <bool kRecording>
bool IsReplyMatedWithinTrial(TChessboard& N, TChessboard& C, TChessboard*& pG, const TMove& b, uint8_t d,
                             const TTrialFacts& facts, int& cachedReplyTest)
{
    TSolveState& state = SolveStateOf(N);
    const uint16_t r = N.m_shPliesLeft;
    const uint16_t fSlot = static_cast<uint16_t>(r - 2);
    const uint16_t tempoChild = facts.tempoChild, tempoParent = facts.tempoParent;
    const TMove& move = facts.move;
    const bool pawnMove = facts.pawnMove;
    const int officers = facts.officers;
    bool refuted;
    uint8_t dd = d;
    if (r > 16 && (tempoChild || tempoParent) && !state.m_bQuickerMateMode &&
        C.m_squares[b.m_from] != BLACK_PAWN && dd < 7 && DoesLastMoveHangPiece(*pG)) {
        if (cachedReplyTest < 0) {
            cachedReplyTest = TestBlackRepliesOnPlySlot(C);
            pG = &CopyToChildSlot(C);
            TMove made = b;
            pG->MakeBlackMove(made, false);
        }
        if (cachedReplyTest <= 1)
            dd = static_cast<uint8_t>(7 + 2 * tempoParent);
    }
    TChessboard& g = *pG;
    // A search never looks beyond the plies the reply leaves: a copy below
    // G with more plies than G would build its children in the slots of G
    // and C, which the trial still reads.
    if (dd != DEEP && dd > g.m_shPliesLeft)
        dd = static_cast<uint8_t>(g.m_shPliesLeft);
    const int played = N.m_shPliesAtRoot - r;
    const bool nearRoot =
        (dd == 1 && (played <= 2 || (r >= 23 && (played <= 4 || UsesDeepForcedMateKind(N))))) ||
        (pawnMove && move.m_to == move.m_from + 16);
    bool first;
    if constexpr (kRecording)
        first = nearRoot ? FindMateInOneWithMove(g) : FindMateInOneRecordingMove(g);
    else
        first = nearRoot ? SearchWhiteMovesVariant(g) : FindMateInOne(g);
    if (dd == 1 || first) {
        refuted = first;
    } else if (dd == 3 || g.m_shPliesLeft <= 3) {
        if (g.m_shPliesLeft == 1) {
            refuted = FindMateInOne(g);
        } else {
            TChessboard& f = g.m_shPliesLeft <= 3 ? g : WithPlies(g, C, fSlot, 3);
            refuted = kRecording ? SolveShortWithRegister(f) : FindMateInTwo(f);
        }
    } else {
        const uint16_t plies = dd == DEEP ? 9 : dd;
        TChessboard& f = WithPlies(g, C, fSlot, std::min<uint16_t>(plies, g.m_shPliesLeft));
        if (dd == DEEP) {
            uint8_t flights;
            {
                board_scratch::TLiftedMan king(N, N.BlackKingSquare());
                flights = CountBlackKingFlightSquares(N);
            }
            if (flights < 2 && officers > 1) {
                f.m_specialHeuristics |= SH_ASSERTBLACKKINGSURROUNDED;
                f.m_heurParams = ComputeHeurParams(f);
            }
        }
        // The sweeping-rook variants count the rook mates by the move the
        // search names: no precalculated mate, and none for a register mate.
        refuted = (kRecording ? FindMateRecordingMove(f) : FindMate(f, 1)) == 1;
    }
    return refuted;
}

// A deep trial whose move gives no check and leaves no answer on its square:
// the black pawns beside the king that can move are mated at once, and the
// king or some other man can still move usefully: the pawns form a wall
// (with the squares behind those noted as stuck).
void TestPawnWall(TMoveTrial& T, TChessboard& C, TMove* replies, int n)
{
    if (!FindMateInOne(board_scratch::MakePassChild(C, C.BlackKingSquare()))) {
        const int legal = FilterLegalBlackMoves(C, replies, static_cast<uint8_t>(n));
        const int bk = C.BlackKingSquare();
        bool failed = false, useful = false;
        for (int i = 0; i < legal && !failed; ++i) {
            const TMove e = replies[i];
            if (C.m_squares[e.m_from] == BLACK_PAWN &&
                (SquareDistance(e.m_from, bk) == 1 || SquareDistance(e.m_to, bk) == 1)) {
                TChessboard& g = CopyToChildSlot(C);
                TMove m = e;
                if (g.MakeBlackMove(m, false) != BLACK_MOVE_MADE || !FindMateInOne(g))
                    failed = true;
            }
            if (!useful && (e.m_from == bk || !IsBlackFigureBoxedIn(C, e.m_from, true, true)))
                useful = true;
        }
        if (!failed && useful) {
            T.m_bPawnWall = 1;
            TSquareList& list = T.m_PawnSquares;
            for (int i = 0; i < list.m_nCount && list.m_nCount < TSquareList::CAPACITY; ++i) {
                const int q = list.m_squares[i] + 8;
                if (q < 64 && C.m_squares[q] == BLACK_PAWN && !list.Holds(static_cast<uint8_t>(q)))
                    list.m_squares[list.m_nCount++] = static_cast<uint8_t>(q);
            }
        }
    }
}

// One trial under way: the node, its record, the child after the move, what
// is known of the move, Black's replies and the defences counted so far.
struct TTrial {
    TChessboard& N;
    TMoveTrial& T;
    TChessboard& C;
    TTrialFacts facts;
    TMove replies[MOVE_LIST_SIZE];
    int n = 0;
    uint8_t d = 0; // the trial depth, DEEP or plies
    uint16_t result = 0; // the defences found
    bool allRefuted = true;
    bool movedPieceStays = true;
    uint8_t defences[MOVE_LIST_SIZE]; // the defences' indexes in the reply list

    TTrial(TChessboard& node, TMoveTrial& trial, TChessboard& child, const TTrialFacts& known)
        : N(node), T(trial), C(child), facts(known)
    {
    }
};

// What the trial knows of the node before its move: whether the node's own
// move took a man, White's officers and whether few of them can act.
TTrialFacts GatherNodeFacts(TChessboard& N, const TMove& move)
{
    TTrialFacts facts{};
    facts.move = move;
    facts.pass = move.m_from == move.m_to;
    facts.capturedBefore =
        N.m_pParent && N.m_lastMove.m_from != N.m_lastMove.m_to && N.m_pParent->m_squares[N.m_lastMove.m_to] != EMPTY;
    facts.officers = WhiteOfficers(N);
    facts.fewOfficers =
        facts.officers <= 2 ||
        (facts.officers == 3 && 3 - CountImmobileWhitePieces(N) - (AreBlackSecondRankPawnsBlocked(N) ? 1 : 0) <= 2);
    return facts;
}

// The child with the move made, its check flags, the white king's zone and
// the repetition of the move.  Null with the trial's answer when the move
// cannot be tried.
TChessboard* PlayTrialMove(TChessboard& N, TMoveTrial& T, const TTrialFacts& facts, bool zone, uint16_t& answer)
{
    const TSearchProblem* problem = N.m_pProblem;
    const int t = facts.move.m_to;
    TChessboard& C = CopyToChildSlot(N);
    T.m_pChild = &C;
    answer = TRIAL_UNPLAYABLE;
    if (facts.pass) {
        if (!MakeWhitePassOnChild(C))
            return nullptr;
    } else {
        TMove m = facts.move;
        if (!C.MakeWhiteMove(m))
            return nullptr;
    }
    T.m_bGivesCheck = C.m_blackKingChecker != NO_CHECK;
    if (T.m_bGivesCheck && C.m_blackKingChecker != t)
        T.m_bDiscoveredCheck = 1;
    if (zone) {
        TSquareList pinned;
        CollectPinnedWhitePieces(C, pinned);
        T.m_nKingZone = pinned.m_nCount;
    }
    if ((N.m_passState >= PASS_FINAL || (problem && problem->m_bRepetitionTest.load())) && RepeatsEarlierPosition(C)) {
        T.m_bRepeatsPosition = 1;
        answer = TRIAL_REPEATS;
        return nullptr;
    }
    return &C;
}

// The pawn move's threats or the piece move's, and the tempo values of the
// child and of the node's parent.
void AnalyseTrialMove(TTrial& x)
{
    TChessboard &N = x.N, &C = x.C;
    TTrialFacts& facts = x.facts;
    const int t = facts.move.m_to;
    facts.pawnMove = !facts.pass && C.m_squares[t] == WHITE_PAWN;
    if (facts.pawnMove) {
        x.T.m_bQueenCheck = CanBlackWinLoneMajorPiece(C) != 0;
        facts.promotionThreat = t >= 48 && HasSafeWhitePromotion(C);
    } else {
        AnalyseWhiteMoveThreats(N, x.T, facts.move, C);
    }
    const bool moveIrreversible = facts.pawnMove || (!facts.pass && N.m_squares[t] != EMPTY);
    facts.tempoChild = moveIrreversible ? 0 : TempoValue(C, true);
    facts.tempoParent = 0;
    if (facts.tempoChild == 0 && N.m_pParent) {
        const TChessboard& X = *N.m_pParent;
        if (IsRoot(X) || !IsIrreversible(X))
            facts.tempoParent = TempoValue(X, false);
    }
}

// Black's replies in the child; at the root only the legal ones.
void GenerateTrialReplies(TTrial& x)
{
    x.n = GenerateBlackMovesBySquare(x.C, x.replies);
    if (IsRoot(x.N))
        x.n = FilterLegalBlackMoves(x.C, x.replies, static_cast<uint8_t>(x.n));
}

// One ply: Black's replies cannot be made within the search; each legal one
// is a defence.
uint16_t CountOnePlyDefences(TTrial& x)
{
    const int legal = FilterLegalBlackMoves(x.C, x.replies, static_cast<uint8_t>(x.n));
    x.T.m_nLegalReplies = static_cast<uint8_t>(legal);
    x.T.m_bMate = legal == 0 && x.C.m_blackKingChecker != NO_CHECK;
    return static_cast<uint16_t>(legal);
}

// The precalculated table of the material after a reply: an escape ends the
// trial, a known mate passes over the reply.
enum class TTableAnswer { None, Mated, Escapes };

TTableAnswer AskTableAfterReply(const TChessboard& N, TChessboard& G)
{
    const TSearchProblem* problem = N.m_pProblem;
    if (!(G.m_nodeFlags & NF_PRECALCULATED) || (problem && (problem->m_nOptions & OPT_NOGLOBREG)) ||
        !HasNoCastlingOrPassRights(G))
        return TTableAnswer::None;
    int16_t v = -1;
    TGlobalRegisterUse table;
    if (LookupGlobalRegister(G, table)) {
        const uint16_t answer = table->IsMateByIndex(G);
        if (answer != TABLE_NO_ANSWER)
            v = static_cast<int16_t>(answer);
    }
    if (v == 0 || v > static_cast<int16_t>(N.m_shPliesLeft))
        return TTableAnswer::Escapes;
    return v > 0 ? TTableAnswer::Mated : TTableAnswer::None;
}

// The reply repeats a position, or the position test holds it for Black.
bool IsDrawingReply(const TChessboard& N, TChessboard& G)
{
    return RepeatsEarlierPosition(G) || (N.m_passState <= PASS_HEURISTICS && TestPositionByHeuristics<false>(G, nullptr) > 0);
}

// The temporary register may be asked about the position after the reply.
bool IsRegisterKeyUsable(TChessboard& N, TChessboard& G)
{
    const TSolveState& state = SolveStateOf(N);
    const TSearchProblem* problem = N.m_pProblem;
    return G.m_shPliesAtRoot > 9 &&
           (G.m_shPliesLeft >= 3 || (state.m_bQuickerMateMode && state.m_shQuickerMateShortening)) &&
           IsRegisterKeyComplete(G) && problem && problem->m_TempRegister;
}

// In the precalculation the register's mate under the heuristics refutes the
// reply.
bool IsRegisterMateAfterReply(TMoveTrial& T, TSearchProblem* problem, TChessboard& G, bool registerKeyUsable)
{
    if (!(problem && problem->m_bPrecalcMode.load() && registerKeyUsable))
        return false;
    TPassMarkerGuard marker(G);
    if (!marker.IsKeyComplete() ||
        problem->m_TempRegister->LookUp(G.m_shPliesLeft, G.m_squares, G.m_specialHeuristics, G.m_heurParams) != REGISTER_MATE)
        return false;
    T.m_bRegisterMate = 1;
    return true;
}

// A reply that White does not mate within the trial is a defence (v the
// value of the man it takes): it is counted, and a deep trial goes on deep only while the defending pawns are
// stuck.
template <TTrialVariant V>
void CountDefence(TTrial& x, TChessboard& G, const TMove& b, int i, int v, bool checkReplies)
{
    TMoveTrial& T = x.T;
    const int t = x.facts.move.m_to;
    x.allRefuted = false;
    if (b.m_to == t)
        x.movedPieceStays = false;
    x.defences[x.result] = static_cast<uint8_t>(i);
    ++x.result;
    NoteDefence<V>(T, x.N, x.C, G, b, t, v, x.facts.fewOfficers, checkReplies);
    if (x.d == DEEP) {
        if (IsBlackPawnBlockedForGood(G, b.m_to, true) && T.m_PawnSquares.m_nCount < TSquareList::CAPACITY) {
            if (!T.m_PawnSquares.Holds(b.m_from))
                T.m_PawnSquares.m_squares[T.m_PawnSquares.m_nCount++] = b.m_from;
        } else {
            x.d = 3;
            SolveStateOf(x.N).m_nLastTrialDepth = 3;
        }
    }
}

// The register's note of a known mate after a defence, outside the
// precalculation and below the root.
void NoteRegisterMate(TTrial& x, TChessboard& G, bool registerKeyUsable)
{
    TSearchProblem* problem = x.N.m_pProblem;
    if (IsRoot(x.N) || !problem || problem->m_bPrecalcMode.load() || !registerKeyUsable)
        return;
    TPassMarkerGuard marker(G);
    if (!marker.IsKeyComplete())
        return;
    const TRegisterDepthWord word = problem->m_TempRegister->GetDepthWord(G.m_squares);
    const uint16_t m = MateDepth(word);
    if (word && m != 0 && m <= G.m_shPliesLeft && m > 3)
        x.T.m_bRegisterMate = 1;
}

// Every reply of Black in turn: made, asked of the tables, tested for a draw,
// then searched within the trial depth; the replies White does not mate are
// the defences.  True with the trial's answer when a reply ends the trial
// (it escapes for certain or draws).
template <TTrialVariant V>
bool EndsInReplies(TTrial& x, bool checkReplies, uint16_t& answer)
{
    TMoveTrial& T = x.T;
    TChessboard &N = x.N, &C = x.C;
    constexpr bool kRecording = V == TTrialVariant::A || V == TTrialVariant::C;
    const int t = x.facts.move.m_to;
    T.m_bPromotionStays = 1;
    T.m_PawnSquares.m_nCount = 0;
    int cachedReplyTest = -1;
    for (int i = 0; i < x.n; ++i) {
        const TMove b = x.replies[i];
        TChessboard* pG = &CopyToChildSlot(C);
        TMove made = b;
        const TBlackMoveResult step = pG->MakeBlackMove(made, false);
        if (step == BLACK_MOVE_REFUSED)
            continue;
        ++T.m_nLegalReplies;
        if (step != BLACK_MOVE_MADE) {
            T.m_bEscapes = 1;
            T.m_bPromotionStays = 0;
            answer = static_cast<uint16_t>(x.result + TRIAL_ESCAPE_OFFSET);
            return true;
        }
        TChessboard& G = *pG;
        if (T.m_bPromotionStays && (b.m_to == t || !CanWhitePawnPromoteOnNextMove(G)))
            T.m_bPromotionStays = 0;
        const TTableAnswer table = AskTableAfterReply(N, G);
        if (table == TTableAnswer::Escapes) {
            T.m_bEscapes = 1;
            answer = static_cast<uint16_t>(x.result + TRIAL_ESCAPE_OFFSET);
            return true;
        }
        if (table == TTableAnswer::Mated)
            continue;
        const int v = ValueOf(C.m_squares[b.m_to]);
        if (IsDrawingReply(N, G)) {
            T.m_bDrawingReply = T.m_bPieceCheckDefence = T.m_bCheckDefence = 1;
            ++T.m_nStrongDefences;
            ++T.m_nDrawingReplies;
            answer = static_cast<uint16_t>(x.result + TRIAL_DRAWING_OFFSET);
            return true;
        }

        const bool registerKeyUsable = IsRegisterKeyUsable(N, G);
        const bool refuted = IsRegisterMateAfterReply(T, N.m_pProblem, G, registerKeyUsable) ||
                             IsReplyMatedWithinTrial<kRecording>(N, C, pG, b, x.d, x.facts, cachedReplyTest);
        TChessboard& G2 = *pG;
        if (refuted) {
            NoteRefutedReply(T, N, G2, b, t);
            continue;
        }
        CountDefence<V>(x, G2, b, i, v, checkReplies);
        NoteRegisterMate(x, G2, registerKeyUsable);
    }
    return false;
}

// The only defence: a capture of a white officer makes the move's check on
// the queen doubtful; on White's second move it may lead to a marked
// position; and whether the guarded figures still hold after it.
void WeighOnlyDefence(TTrial& x)
{
    TMoveTrial& T = x.T;
    TChessboard &N = x.N, &C = x.C;
    const TMove& move = x.facts.move;
    const TMove b = x.replies[x.defences[0]];
    const TPieceCode taken = C.m_squares[b.m_to];
    if (b.m_from != b.m_to && IsWhiteOfficer(taken)) {
        const bool promotionRetaken =
            (move.m_flags & MOVE_PROMOTION_MASK) && C.CanWhitePawnCaptureOn(b.m_to & 7, b.m_to >> 3);
        if (!promotionRetaken && !(IsEdgeSquare(b.m_to) && b.m_from == C.BlackKingSquare() &&
                                   ValueLeftHangingByKingCapture(C, b.m_to & 7, b.m_to >> 3) != 0))
            T.m_bQueenCheck = 1;
        x.movedPieceStays = false;
    }
    const TSearchProblem* problem = N.m_pProblem;
    if (N.m_shPliesLeft + 2 == N.m_shPliesAtRoot && problem && marked_positions::HasAny(problem)) {
        TChessboard& g = CopyToChildSlot(C);
        TMove m = b;
        if (g.MakeBlackMove(m, false) == BLACK_MOVE_MADE && marked_positions::Holds(problem, g.m_squares))
            x.result = TRIAL_MARKED;
    }
    // Behind a first move with one defence, the positions after White's
    // second move that leave Black one defence again.
    if (T.m_pReplyPositions && IsRoot(N)) {
        TChessboard& g = CopyToChildSlot(C);
        TMove m = b;
        if (g.MakeBlackMove(m, false) == BLACK_MOVE_MADE)
            CollectPositionsAfterOnlyReply(g, *T.m_pReplyPositions, true);
    }
    const bool captured = !x.facts.pass && N.m_squares[move.m_to] != EMPTY;
    if (captured) {
        T.m_bOnlyDefenceHolds = 0;
    } else {
        TChessboard& g = CopyToChildSlot(C);
        TMove m = b;
        const TBlackMoveResult answer = g.MakeBlackMove(m, false);
        T.m_bOnlyDefenceHolds = answer == BLACK_MOVE_REFUTES ? 1 : (answer == BLACK_MOVE_MADE && TestGuardedFiguresAfterReply(g) != 0);
    }
}

// Two defences in a full position with the black king hemmed in by its own
// men may come down to one.
bool HasTwoDefencesToWeigh(const TTrial& x)
{
    const TChessboard& N = x.N;
    return x.result == 2 && (N.m_kingFlags & 0x0004) && !(N.m_nodeFlags & 0x0002) &&
           x.facts.officers + N.m_nBlackQueens + N.m_nBlackRooks + N.m_nBlackBishops + N.m_nBlackKnights +
                   N.m_nWhitePawns + N.m_nBlackPawns >=
               10;
}

// Of two defences, a capture of a white officer that a sub-search then
// refutes is no defence; two king moves where one scores by the heuristics
// may leave a mate by forcing checks.
void WeighTwoDefences(TTrial& x)
{
    TMoveTrial& T = x.T;
    TChessboard &N = x.N, &C = x.C;
    const uint16_t r = N.m_shPliesLeft;
    int around = 0;
    const int bk = C.BlackKingSquare();
    for (int s = 0; s < 64; ++s)
        if (s != bk && SquareDistance(s, bk) == 1 && (C.m_squares[s] & COLOR_BLACK))
            ++around;
    if (around < 2)
        return;
    const TMove b1 = x.replies[x.defences[0]], b2 = x.replies[x.defences[1]];
    const bool c1 = IsWhiteOfficer(C.m_squares[b1.m_to]), c2 = IsWhiteOfficer(C.m_squares[b2.m_to]);
    if (c1 || c2) {
        if (x.facts.officers - CountShutInWhitePieces(N) - (AreBlackSecondRankPawnsBlocked(N) ? 1 : 0) > 2)
            return;
        for (const TMove& b : {b1, b2}) {
            if (!IsWhiteOfficer(C.m_squares[b.m_to]))
                continue;
            TChessboard& g = CopyToChildSlot(C);
            TMove m = b;
            if (g.MakeBlackMove(m, false) != BLACK_MOVE_MADE)
                continue;
            const TJumpWatch jumps(g);
            if (!SubSearchStep<2>(g, r >= 30 ? 8 : 6))
                continue;
            // The sub-search also answers 1 for a jump, pending or carried
            // out and withdrawn below it: only a mate it proved is kept for
            // the register.
            if (IsRoot(N) && N.m_pProblem && !jumps.SawJump())
                N.m_pProblem->AddProvenPosition(g, r >= 30 ? 15 : 11);
            const bool wasTwo = x.result == 2;
            --x.result;
            if (wasTwo && T.m_LastDefence == b)
                T.m_LastDefence = b == b1 ? b2 : b1;
            UndoDefence(T, N, g, b);
        }
    } else if (b1.m_from == b2.m_from && b1.m_from == bk && !(N.m_specialHeuristics & SH_DONTLETFIGUREUNBLOCK)) {
        const int h1 = FindBlockedBlackFiguresAfterBlackMove(C, b1), h2 = FindBlockedBlackFiguresAfterBlackMove(C, b2);
        if (h1 || h2) {
            const TMove better = h2 >= h1 ? b1 : b2, other = h2 >= h1 ? b2 : b1;
            TChessboard& g = CopyToChildSlot(C);
            TMove m = better;
            if (g.MakeBlackMove(m, false) == BLACK_MOVE_MADE && FindMateByForcingChecks(g, other.m_to))
                T.m_bKingPairMate = 1;
        }
    }
}

// No defence, then the final checks: the queen check that holds no more, all
// replies refuted, and the pawn wall of a deep quiet trial.
uint16_t FinishTrial(TTrial& x)
{
    TMoveTrial& T = x.T;
    TChessboard& C = x.C;
    const int t = x.facts.move.m_to;
    if (x.result == 0 && T.m_nLegalReplies == 0 && C.m_blackKingChecker != NO_CHECK)
        T.m_bMate = 1;
    if (T.m_bQueenCheck && x.movedPieceStays && CanBlackWinLoneMajorPiece(C) < 2)
        T.m_bQueenCheck = 0;
    if (x.allRefuted)
        return 0;
    if (x.d == DEEP && !T.m_bQueenCheck && C.m_blackKingChecker == NO_CHECK && !CanBlackAnswerOnSquare(C, t & 7, t >> 3))
        TestPawnWall(T, C, x.replies, x.n);
    return x.result;
}

} // namespace

bool IsGuardedFigureOnLooseList(TChessboard& node, int square)
{
    const TBoardSolveFields& fields = node.m_pContext->Fields();
    const TSquareList& loose = SolveStateOf(node).m_LooseBlackPieces;
    const int c = std::min<int>(fields.m_guardedFigures.m_nCount, 8);
    for (int i = 0; i < c; ++i)
        if (node.m_dontLetFigureUnblockSquares[i] == square)
            return loose.Holds(fields.m_guardedFigures.m_currentSquares[i]);
    return false;
}

template <TTrialVariant V>
uint16_t TryMove(TChessboard& N, TMoveTrial& T, bool quick, bool zone, bool reserved, bool checkReplies)
{
    // The node's facts, then the child with the move made.
    const TTrialFacts known = GatherNodeFacts(N, T.m_Move);
    uint16_t unplayable;
    TChessboard* pC = PlayTrialMove(N, T, known, zone, unplayable);
    if (!pC)
        return unplayable;
    TTrial x(N, T, *pC, known);
    AnalyseTrialMove(x);

    // Black's replies, and how deep White's mate after each is looked for.
    GenerateTrialReplies(x);
    if (N.m_shPliesLeft < 2)
        return CountOnePlyDefences(x);
    const TTrialFacts& f = x.facts;
    x.d = ChooseTrialDepth<V>(N, *pC, T, f.move, quick, f.pawnMove, f.promotionThreat, f.capturedBefore, f.officers, x.n);
    uint16_t ended;
    if (EndsInReplies<V>(x, checkReplies, ended))
        return ended;

    // After the last reply.
    if (x.result == 1) {
        WeighOnlyDefence(x);
    } else if (x.result == 2 && quick) {
        // Two defences in a quick trial: the full trial decides.
        T.Reset();
        constexpr TTrialVariant R = RecursiveVariant(V);
        if constexpr (V == TTrialVariant::E)
            return TryMove<R>(N, T, false, zone, false, false);
        else
            return TryMove<R>(N, T, false, zone, reserved, checkReplies);
    } else if (HasTwoDefencesToWeigh(x)) {
        WeighTwoDefences(x);
    }
    return FinishTrial(x);
}

template uint16_t TryMove<TTrialVariant::A>(TChessboard&, TMoveTrial&, bool, bool, bool, bool);
template uint16_t TryMove<TTrialVariant::B>(TChessboard&, TMoveTrial&, bool, bool, bool, bool);
template uint16_t TryMove<TTrialVariant::C>(TChessboard&, TMoveTrial&, bool, bool, bool, bool);
template uint16_t TryMove<TTrialVariant::D>(TChessboard&, TMoveTrial&, bool, bool, bool, bool);
template uint16_t TryMove<TTrialVariant::E>(TChessboard&, TMoveTrial&, bool, bool, bool, bool);
