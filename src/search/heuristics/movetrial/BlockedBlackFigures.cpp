#include "search/heuristics/movetrial/BlockedBlackFigures.h"
#include <algorithm>
#include <cmath>

#include "board/movegen/BoardScratch.h"
#include "board/node/BoardGeometry.h"
#include "board/node/Chessboard.h"
#include "board/nodetests/HeuristicQueries.h"
#include "board/predicates/reach/CheckAnswers.h"
#include "board/predicates/reach/ContactAttacks.h"
#include "search/heuristics/common/GuardedListScope.h"
#include "board/movegen/LegalReplies.h"
#include "board/node/NodeStack.h"
#include "board/movegen/SideMoves.h"
#include "board/node/SpecialHeuristics.h"
#include "board/predicates/scans/BlockedFigurePredicates.h"
#include "board/predicates/figures/EscapeDirections.h"
#include "board/predicates/combined/ExtraGuardedFigures.h"
#include "board/predicates/figures/FigureMobility.h"
#include "board/predicates/scans/FigureTraps.h"
#include "board/predicates/figures/FreePieces.h"
#include "board/predicates/scans/GuardedFigureList.h"
#include "board/predicates/combined/RelaxationPredicates.h"
#include "search/heuristics/movetrial/ReplyProbes.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchEntries.h"
#include "search/runtime/SearchProblem.h"
#include "search/runtime/SearchResults.h"
#include "search/short/ShortSolvers.h"
#include "board/nodetests/FlightSquares.h"

namespace {

inline bool IsCorner(int file, int rank) { return (file == 0 || file == 7) && (rank == 0 || rank == 7); }
inline int BlackKing(const TChessboard& b) { return MakeSquare(b.m_blackKingFile, b.m_blackKingRank); }

constexpr int kOrthogonal[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
constexpr int kDiagonal[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
constexpr int kKnightJumps[8][2] = {{-1, -2}, {1, -2}, {-2, -1}, {2, -1}, {-2, 1}, {2, 1}, {-1, 2}, {1, 2}};

template <class Steps>
bool HasFreeNeighbour(const TChessboard& b, int s, const Steps& steps)
{
    for (const auto& d : steps) {
        const int f = (s & 7) + d[0], r = (s >> 3) + d[1];
        if (OnBoard(f, r) && !IsBlackPiece(b.m_squares[MakeSquare(f, r)]))
            return true;
    }
    return false;
}

// The blocked figures this call met in its listing passes, kept apart from
// the root's record so that calls during the search do not add to what the
// root found. Every meeting counts, so a figure met in both passes counts
// twice; the squares are kept while there is room, the count goes on (at
// most two passes over fifteen figures: it stays within its byte).
struct TBlockedRecord {
    uint8_t m_nCount = 0;
    uint8_t m_squares[THeuristicState::BLOCKED_FIGURES_CAPACITY] = {};
    void Add(uint8_t square)
    {
        if (m_nCount < THeuristicState::BLOCKED_FIGURES_CAPACITY)
            m_squares[m_nCount] = square;
        ++m_nCount;
    }
};

// Black castling state of a position: 0 unless the black king stands on e8
// as at the root with a rook in a corner and no move of the chain reached e8;
// else 2 for a8 and 1 for h8 under the same rule.
int BlackCastlingState(const TChessboard& p)
{
    const TChessboard* root = p.m_pContext ? p.m_pContext->Fields().m_pRootBoard : nullptr;
    if (!root || p.m_squares[60] != BLACK_KING || root->m_squares[60] != BLACK_KING ||
        (p.m_squares[56] != BLACK_ROOK && p.m_squares[63] != BLACK_ROOK))
        return 0;
    auto reached = [&](int square) {
        for (const TChessboard* q = &p; q && q->m_pParent; q = q->m_pParent)
            if (q->m_lastMove.m_to == square)
                return true;
        return false;
    };
    if (reached(60))
        return 0;
    int state = 0;
    if (p.m_squares[56] == BLACK_ROOK && root->m_squares[56] == BLACK_ROOK && !reached(56))
        state += 2;
    if (p.m_squares[63] == BLACK_ROOK && root->m_squares[63] == BLACK_ROOK && !reached(63))
        state += 1;
    return state;
}

bool IsIrreversible(const TChessboard& node)
{
    const TMove& m = node.m_lastMove;
    if ((node.m_squares[m.m_to] & 0x3F) == KIND_PAWN)
        return true;
    return m.m_from != m.m_to && node.m_pParent && node.m_pParent->m_squares[m.m_to] != EMPTY;
}

uint16_t ProblemPlies(const TChessboard& node)
{
    const TChessboard* p = &node;
    while (p->m_pParent)
        p = p->m_pParent;
    return p->m_shPliesAtRoot;
}

} // namespace

bool IsRepeatedForProbe(const TChessboard& g)
{
    const TChessboard* p = &g;
    int distance = 0;
    const uint16_t plies = ProblemPlies(g);
    const int castling = BlackCastlingState(g);
    for (;;) {
        if (!p->m_pParent || IsIrreversible(*p))
            return false;
        p = p->m_pParent;
        ++distance;
        if (distance < 4 || (distance & 1))
            continue;
        if (!geometry::AreSquaresEqual(p->m_squares, g.m_squares) || BlackCastlingState(*p) != castling)
            continue;
        return p->m_shPliesLeft != 0 && p->m_shPliesLeft <= plies && ((p->m_shPliesLeft ^ g.m_shPliesLeft) & 1) == 0;
    }
}

void ListBlackFigureTargets(TChessboard& node, TSquareList64& targets, int square)
{
    targets.m_nCount = 0;
    if (!node.m_pContext || node.m_shPliesLeft < 1)
        return;
    if (node.m_shPliesLeft & 1) {
        if (node.m_whiteKingChecker < 0) {
            TChessboard& child = board_scratch::MakePassChild(node, MakeSquare(node.m_whiteKingFile, node.m_whiteKingRank));
            ListBlackFigureTargets(child, targets, square);
            return;
        }
        TMove moves[MAX_MOVES];
        const uint8_t n = node.GenerateWhiteMovesOutOfCheck(moves);
        TLegalWhiteMoves walk(node, moves, n);
        if (walk.Next())
            ListBlackFigureTargets(walk.Child(), targets, square);
        return;
    }
    TMove moves[MAX_MOVES];
    const uint8_t n = node.GenerateBlackMovesFromSquare(square, moves);
    for (int i = 0; i < n; ++i) {
        TChessboard& child = CopyToChildSlot(node);
        if (child.MakeBlackMove(moves[i], false) != BLACK_MOVE_REFUSED && !targets.Holds(moves[i].m_to) && targets.m_nCount < 64)
            targets.m_squares[targets.m_nCount++] = moves[i].m_to;
    }
}

uint8_t FindWhiteMoveForcingKingReply(TChessboard& node, TMove& move)
{
    if (!node.m_pContext || node.m_shPliesLeft <= 1)
        return 0;
    TMove moves[MAX_MOVES];
    const uint8_t n = GenerateWhiteMovesBySquare(node, moves);
    const int bk = BlackKing(node);
    for (TLegalWhiteMoves walk(node, moves, n); walk.Next();) {
        TChessboard& child = walk.Child();
        TMove reply {};
        if (child.m_blackKingChecker < 0) {
            const uint8_t answer = FindSingleBlackDefenceWithChecks(child, &reply);
            if (answer == 2 || (answer == 1 && reply.m_from == bk)) {
                move = walk.Move();
                return 1;
            }
            continue;
        }
        const uint8_t answer = FindSingleBlackDefence(child, &reply);
        if (answer == 0)
            continue;
        if (answer == 2) {
            move = walk.Move();
            return 1;
        }
        if (child.m_shPliesLeft < 2)
            continue;
        TChessboard& grandchild = CopyToChildSlot(child);
        const TBlackMoveResult made = grandchild.MakeBlackMove(reply, false);
        if (made == BLACK_MOVE_REFUSED || made == BLACK_MOVE_REFUTES || IsRepeatedForProbe(grandchild))
            continue;
        TMove deeper {};
        if (FindWhiteMoveForcingKingReply(grandchild, deeper)) {
            move = walk.Move();
            return 1;
        }
    }
    return 0;
}

namespace {

// What the first pass over Black's figures found: which are blocked, the
// free ones by kind, each free rook's reply, and the lists the trap tests
// keep; with the material and the black king's square the later passes read.
struct TFigureSurvey {
    int W = 0, B = 0; // White's and Black's material
    int bk = 0, kf = 0, kr = 0;
    uint8_t blocked[64] = {};
    uint8_t rookReply[64];
    int freeQueens = 0, freeRooks = 0, freeRooksWithReply = 0, freeBishops = 0, freeKnights = 0;
    TSquareList escapes, guards;

    explicit TFigureSurvey(const TChessboard& node)
        : W(WhiteMaterial(node)), B(BlackMaterial(node)), bk(BlackKing(node)), kf(node.m_blackKingFile),
          kr(node.m_blackKingRank)
    {
        std::fill(rookReply, rookReply + 64, 1);
    }
};

// The list being written: up to eight squares, the figures recorded as
// blocked on the way, and the protected figures that may leave it again.
struct TFigureList {
    uint8_t* out;
    int count = 0;
    TBlockedRecord record;
    TSquareList protectedFigures;

    explicit TFigureList(uint8_t* squares) : out(squares) {}
    void Add(int s)
    {
        if (count < 8)
            out[count++] = static_cast<uint8_t>(s);
    }
};

// Under SH_KEYWHITEFIGURE a figure the key white figure pins is not counted
// as free.
bool IsPinnedByKeyFigure(TChessboard& node, int s)
{
    return IsPinnedByKeyWhiteFigure(node, s & 7, s >> 3);
}

// A queen with no free square beside it, trapped, or without a reply that
// escapes mate in one and with at most one safe move.
bool IsQueenBlocked(TChessboard& node, int s, TFigureSurvey& survey)
{
    AppendSquareOnce(survey.escapes, static_cast<uint8_t>(s));
    const TSquareList savedGuards = survey.guards;
    if (!HasFreeNeighbour(node, s, kOrthogonal) && !HasFreeNeighbour(node, s, kDiagonal))
        return true;
    if (IsBlackQueenTrapped(node, s & 7, s >> 3, survey.escapes, survey.guards) != 0)
        return true;
    survey.guards = savedGuards;
    return !HasPieceReplyNotMatedInOne(node, s) && CountBlackQueenSafeMoves(node, s) <= 1;
}

// A rook with no free square beside it on its lines, or trapped.
bool IsRookBlocked(TChessboard& node, int s, TFigureSurvey& survey)
{
    const TSquareList savedGuards = survey.guards;
    if (!HasFreeNeighbour(node, s, kOrthogonal))
        return true;
    uint8_t nSafe = 0;
    if (IsBlackRookTrapped(node, s & 7, s >> 3, nSafe, survey.guards) != 0)
        return true;
    survey.guards = savedGuards;
    return false;
}

// A bishop whose every tested way out leaves it trapped; beside a king in
// the corner, also one whose only target is next to the king.
bool IsBishopBlocked(TChessboard& node, int s, TFigureSurvey& survey)
{
    const int f = s & 7, r = s >> 3;
    bool bBlocked = true;
    for (const auto& d : kDiagonal) {
        const int nf = f + d[0], nr = r + d[1];
        if (!OnBoard(nf, nr) || IsBlackPiece(node.m_squares[MakeSquare(nf, nr)]))
            continue;
        if (node.m_squares[MakeSquare(nf, nr)] == WHITE_PAWN && IsWhitePawnBlocking(node, nf, nr))
            continue;
        const TSquareList savedGuards = survey.guards;
        uint8_t nSafe = 0;
        if (!IsBlackBishopTrapped(node, f, r, nSafe, survey.guards, true)) {
            survey.guards = savedGuards;
            bBlocked = false;
            break;
        }
    }
    const int bk = survey.bk, kf = survey.kf, kr = survey.kr;
    if (!bBlocked && IsCorner(kf, kr) && SquareDistance(s, bk) == 1 && (f == kf || r == kr)) {
        TSquareList64 targets;
        ListBlackFigureTargets(node, targets, s);
        bBlocked = targets.m_nCount == 1 && SquareDistance(targets.m_squares[0], bk) == 1;
    }
    return bBlocked;
}

// A knight with no free jump; Black's only figure on the rim with no black
// pawn on its second rank is also blocked when it has no safe jump now or
// after some White move.
bool IsKnightBlocked(TChessboard& node, int s, int figures)
{
    const int f = s & 7, r = s >> 3;
    if (!HasFreeNeighbour(node, s, kKnightJumps))
        return true;
    if (figures != 1 || !(f == 0 || f == 7 || r == 0 || r == 7))
        return false;
    for (int p = 8; p < 16; ++p)
        if (node.m_squares[p] == BLACK_PAWN)
            return false;
    bool bBlocked = IsBlackKnightWithoutSafeMove(node, f, r);
    TMove moves[MAX_MOVES];
    const uint8_t n = bBlocked ? 0 : GenerateWhiteMovesBySquare(node, moves);
    for (int i = 0; i < n && !bBlocked; ++i) {
        if (moves[i].m_to == s)
            continue;
        TChessboard& child = CopyToChildSlot(node);
        bBlocked = child.MakeWhiteMove(moves[i]) && IsBlackKnightWithoutSafeMove(child, f, r);
    }
    return bBlocked;
}

// The first pass: the blocked map and the free figures.
void MapBlockedFigures(TChessboard& node, int figures, TFigureSurvey& survey)
{
    for (int s = 0; s < 64; ++s) {
        const TPieceCode code = node.m_squares[s];
        if (code == BLACK_QUEEN) {
            const bool bBlocked = IsQueenBlocked(node, s, survey);
            survey.blocked[s] = bBlocked;
            survey.freeQueens += !bBlocked;
        } else if (code == BLACK_ROOK) {
            const bool bBlocked = IsRookBlocked(node, s, survey);
            survey.blocked[s] = bBlocked;
            if (!bBlocked && !IsPinnedByKeyFigure(node, s)) {
                ++survey.freeRooks;
                if (!IsBlackRookNearlyBoxed(node, s & 7, s >> 3)) {
                    survey.rookReply[s] = HasPieceReplyNotMatedInOne(node, s) ? 1 : 0;
                    survey.freeRooksWithReply += survey.rookReply[s];
                }
            }
        } else if (code == BLACK_BISHOP) {
            const bool bBlocked = IsBishopBlocked(node, s, survey);
            survey.blocked[s] = bBlocked;
            if (!bBlocked && !IsPinnedByKeyFigure(node, s))
                ++survey.freeBishops;
        } else if (code == BLACK_KNIGHT) {
            const bool bBlocked = IsKnightBlocked(node, s, figures);
            survey.blocked[s] = bBlocked;
            if (!bBlocked && !IsPinnedByKeyFigure(node, s))
                ++survey.freeKnights;
        }
    }
}

// A rook goes on the list when blocked, or without a reply against much
// more black material; with a free queen only when a blocked figure defends
// it, and with free rooks that have replies only when protected.
void ListRook(TChessboard& node, TSolveState& st, const TFigureSurvey& survey, int s, TFigureList& list)
{
    const int f = s & 7, r = s >> 3;
    if (survey.freeQueens > 0 && !IsDefendedByBlockedFigure(node, f, r, survey.blocked))
        return;
    if (survey.freeRooksWithReply > 0 &&
        (survey.freeBishops + survey.freeKnights > 0 ||
         (node.BlackKingEdgeDistance() == 0 && SquareDistance(s, survey.bk) == 1 && !HasKingFlightSquare(node, survey.kf, survey.kr)))) {
        if (!IsPieceAttackedByMarkedPiece(node, s, survey.blocked))
            return;
        AppendSquareOnce(st.m_lstProtectedBlockedRooks, static_cast<uint8_t>(s));
    }
    if (survey.blocked[s] || (survey.rookReply[s] == 0 && survey.B > static_cast<int>(std::trunc(1.5 * survey.W))))
        list.Add(s);
}

// A blocked bishop or knight in the second pass: directly when no free
// heavy figure is about, or beside a cornered king with all its targets next
// to the king; else only when a blocked figure defends it, and then it is a
// protected figure too while Black has a rook or a queen.
void ListMinorFigure(TChessboard& node, const TFigureSurvey& survey, int s, TFigureList& list)
{
    const int f = s & 7, r = s >> 3, bk = survey.bk;
    bool bDirect = survey.freeQueens == 0 && survey.freeRooksWithReply == 0 &&
                   (IsDefendedByBlockedFigure(node, f, r, survey.blocked) || survey.freeBishops + survey.freeKnights <= 2);
    if (!bDirect && IsCorner(survey.kf, survey.kr) && SquareDistance(s, bk) == 1 && (f == survey.kf || r == survey.kr)) {
        TSquareList64 targets;
        ListBlackFigureTargets(node, targets, s);
        bDirect = true;
        for (int i = 0; i < targets.m_nCount; ++i)
            bDirect = bDirect && SquareDistance(targets.m_squares[i], bk) == 1;
    }
    if (bDirect) {
        list.Add(s);
    } else if (IsPieceAttackedByMarkedPiece(node, s, survey.blocked)) {
        list.Add(s);
        if (node.m_nBlackRooks + node.m_nBlackQueens > 0)
            AppendSquareOnce(list.protectedFigures, static_cast<uint8_t>(s));
    }
}

// The second pass (and the third, which lets blocked minor figures in
// while the black king has a flight and Black is not behind in material):
// the list, with every blocked figure recorded.
void ListBlockedFigures(TChessboard& node, TSolveState& st, const TFigureSurvey& survey, int pass, TFigureList& list)
{
    for (int s = 0; s < 64 && list.count < 8; ++s) {
        const TPieceCode code = node.m_squares[s];
        if (code != BLACK_QUEEN && code != BLACK_ROOK && code != BLACK_BISHOP && code != BLACK_KNIGHT)
            continue;
        if (survey.blocked[s])
            list.record.Add(static_cast<uint8_t>(s));
        if (code == BLACK_QUEEN) {
            if (survey.blocked[s])
                list.Add(s);
        } else if (code == BLACK_ROOK) {
            ListRook(node, st, survey, s, list);
        } else if (survey.blocked[s]) {
            if (pass == 2)
                ListMinorFigure(node, survey, s, list);
            else if (survey.freeQueens == 0 && HasKingFlightSquare(node, survey.kf, survey.kr) && survey.W <= survey.B)
                list.Add(s);
        }
    }
}

// The extension: when every listed figure stands next to the king, the
// figures freed by a forcing White move join the list, but for the one that
// makes Black's only saving reply.
void AddFiguresFreedByForcingMove(TChessboard& node, TFigureList& list, int bk)
{
    bool bAllNextToKing = list.count >= 1 && list.count <= 7;
    for (int i = 0; i < list.count && bAllNextToKing; ++i)
        bAllNextToKing = SquareDistance(list.out[i], bk) == 1;
    if (!bAllNextToKing)
        return;
    TMove forcing {};
    if (!FindWhiteMoveForcingKingReply(node, forcing))
        return;
    TChessboard& child = CopyToChildSlot(node);
    if (!child.MakeWhiteMove(forcing))
        return;
    TMove reply {};
    const uint8_t answer =
        child.m_blackKingChecker >= 0 ? FindSingleBlackDefence(child, &reply) : FindSingleBlackDefenceWithChecks(child, &reply);
    const int excluded = answer == 1 && reply.m_from != bk ? reply.m_from : -1;
    uint8_t* out = list.out;
    for (int s = 0; s < 64 && list.count < 8; ++s) {
        if (!IsBlackOfficer(node.m_squares[s]) || s == excluded || std::find(out, out + list.count, s) != out + list.count)
            continue;
        out[list.count++] = static_cast<uint8_t>(s);
    }
}

// The protected figures leave the list when no rook or queen is in it.
void DropProtectedFigures(const TChessboard& node, TFigureList& list)
{
    uint8_t* out = list.out;
    bool bHeavyInList = false;
    for (int i = 0; i < list.count; ++i)
        bHeavyInList = bHeavyInList || (node.m_squares[out[i]] & KIND_ROOK);
    if (list.protectedFigures.m_nCount == 0 || bHeavyInList)
        return;
    for (int i = 0; i < list.protectedFigures.m_nCount; ++i) {
        uint8_t* found = std::find(out, out + list.count, list.protectedFigures.m_squares[i]);
        if (found != out + list.count) {
            std::copy(found + 1, out + list.count, found);
            out[--list.count] = 0;
        }
    }
}

// At the root the analysis leaves its counts for the selection and the
// relaxation, and analyses the blocked structure.
void RecordRootStatistics(TChessboard& node, TSolveState& st, const TFigureSurvey& survey, TFigureList& list, int figures)
{
    const TBlockedRecord& record = list.record;
    st.m_nBlockedBlackQueens = static_cast<uint8_t>(node.m_nBlackQueens - survey.freeQueens);
    st.m_nBlockedBlackRooks = static_cast<uint8_t>(node.m_nBlackRooks - survey.freeRooks);
    st.m_nBlockedBlackBishops = static_cast<uint8_t>(node.m_nBlackBishops - survey.freeBishops);
    st.m_nBlockedBlackKnights = static_cast<uint8_t>(node.m_nBlackKnights - survey.freeKnights);
    // The same four counts are the root's confined figures that the deep
    // guarded-figure counts and the lone-queen rules start from.
    const uint8_t blocked[4] = {st.m_nBlockedBlackQueens, st.m_nBlockedBlackRooks, st.m_nBlockedBlackBishops,
                                st.m_nBlockedBlackKnights};
    for (int k = 0; k < 4; ++k) {
        st.m_rootConfinedGuardedCounts[k] = blocked[k];
        st.m_anRootLimits[k] = static_cast<int8_t>(blocked[k]);
    }
    st.m_nFreeBlackFigures = static_cast<uint8_t>(figures - record.m_nCount);
    // The relaxation and the extra guarded figures ask how many black
    // figures the analysis left out of its list, as a signed count.
    st.m_nUnrecordedBlackFigures = static_cast<int8_t>(figures - record.m_nCount);
    st.m_nImmobileWhiteFigures = CountImmobileWhitePieces(node);
    AnalyzeBlockedFigureStructure(node, list.out, static_cast<uint8_t>(list.count));
}

// Every black figure listed and none of them able to move would stalemate
// Black: the knight farthest from the king leaves the list.
void DropKnightAgainstStalemate(TChessboard& node, TFigureList& list, int figures)
{
    const int count = list.count;
    if (!(count > 5 && count == figures && node.m_nWhiteQueens + node.m_nWhiteRooks + node.m_nWhiteBishops + node.m_nWhiteKnights >= 4))
        return;
    bool bAllBlack = true;
    for (int i = 0; i < count; ++i)
        bAllBlack = bAllBlack && IsBlackOfficer(node.m_squares[list.out[i]]);
    if (!bAllBlack || TestBlackLegalOnPlySlot(node) != 0)
        return;
    uint8_t kept = static_cast<uint8_t>(count);
    RemoveFarthestKnightFromFigureList(node, list.out, &kept);
    list.count = kept;
    std::fill(list.out + list.count, list.out + 8, 0);
}

} // namespace

uint8_t FindBlockedBlackFigures(TChessboard& node, uint8_t* out, bool bExtend)
{
    std::fill(out, out + 8, 0);
    if (!node.m_pContext)
        return 0;
    TSolveState& st = SolveStateOf(node);
    const bool bRoot = node.m_shPliesLeft == node.m_shPliesAtRoot;
    if (bRoot)
        st.m_bBlockedFiguresAtRoot = 1;
    const int figures = node.m_nBlackQueens + node.m_nBlackRooks + node.m_nBlackBishops + node.m_nBlackKnights;

    TFigureSurvey survey(node);
    MapBlockedFigures(node, figures, survey);
    TFigureList list(out);
    ListBlockedFigures(node, st, survey, 2, list);
    if (list.record.m_nCount != 0 && list.count <= list.protectedFigures.m_nCount) {
        ListBlockedFigures(node, st, survey, 3, list);
        if (list.count > 0)
            st.m_bGuardedFiguresRelaxable = 1;
    }
    // Every call leaves the figures it found blocked, at the root or deeper:
    // the relaxation and the fixed-man tests read the latest analysis.
    st.m_nBlockedFigures = list.record.m_nCount;
    std::copy(list.record.m_squares, list.record.m_squares + THeuristicState::BLOCKED_FIGURES_CAPACITY,
              st.m_sqBlockedFigures);
    if (bExtend)
        AddFiguresFreedByForcingMove(node, list, survey.bk);
    DropProtectedFigures(node, list);
    if (bRoot)
        RecordRootStatistics(node, st, survey, list, figures);
    DropKnightAgainstStalemate(node, list, figures);
    return static_cast<uint8_t>(list.count);
}

uint8_t FindBlockedBlackFiguresAfterBlackMove(TChessboard& node, const TMove& move)
{
    if (!node.m_pContext)
        return 0;
    TChessboard& child = CopyToChildSlot(node);
    TMove m = move;
    const TBlackMoveResult made = child.MakeBlackMove(m, false);
    if (made == BLACK_MOVE_REFUSED || made == BLACK_MOVE_REFUTES)
        return 0;
    // The guarded-figure list the search works with comes back as it was;
    // what the analysis learns of blocked rooks and of the list's
    // relaxability stays for the relaxation to use.
    TGuardedListScope guards(SolveStateOf(node), GUARDED_LIST_ORIGIN);
    uint8_t squares[8];
    return FindBlockedBlackFigures(child, squares, false);
}

void KeepOnlyGuardedFigure(TChessboard& node, uint8_t square)
{
    if (!node.m_pContext)
        return;
    TGuardedFigureList& list = SolveStateOf(node).m_guardedFigures;
    int kept = 0;
    for (int i = 0; i < list.m_nCount && i < 8; ++i) {
        if (node.m_dontLetFigureUnblockSquares[i] != square)
            continue;
        list.m_currentSquares[kept] = list.m_currentSquares[i];
        list.m_rootSquares[kept] = list.m_rootSquares[i];
        node.m_dontLetFigureUnblockSquares[kept] = node.m_dontLetFigureUnblockSquares[i];
        ++kept;
    }
    list.m_nCount = static_cast<uint8_t>(kept);
    for (int i = kept; i < 8; ++i)
        list.m_currentSquares[i] = list.m_rootSquares[i] = node.m_dontLetFigureUnblockSquares[i] = NO_SQUARE;
}
