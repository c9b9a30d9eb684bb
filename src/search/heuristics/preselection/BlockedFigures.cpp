#include "search/heuristics/preselection/BlockedFigures.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "board/BoardScratch.h"
#include "board/Chessboard.h"
#include "board/HeuristicQueries.h"
#include "board/LegalReplies.h"
#include "board/NodeStack.h"
#include "board/SideMoves.h"
#include "board/SpecialHeuristics.h"
#include "board/predicates/scans/BlockedFigurePredicates.h"
#include "board/predicates/figures/EscapeDirections.h"
#include "board/predicates/combined/ExtraGuardedFigures.h"
#include "board/predicates/scans/FigureTraps.h"
#include "board/predicates/figures/FreePieces.h"
#include "board/predicates/scans/GuardedFigureList.h"
#include "board/predicates/combined/RelaxationPredicates.h"
#include "search/heuristics/common/MoveTrialQueries.h"
#include "search/heuristics/preselection/Preselection.h"
#include "search/heuristics/movetrial/ReplyProbes.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchEntries.h"
#include "search/runtime/SearchProblem.h"
#include "search/short/ShortSolvers.h"

namespace {

inline bool OnBoard(int file, int rank) { return static_cast<unsigned>(file) < 8 && static_cast<unsigned>(rank) < 8; }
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

// The figures this call found blocked, kept apart from the root's record so
// that calls during the search do not add to what the root found.
struct TBlockedRecord {
    uint8_t m_nCount = 0;
    uint8_t m_squares[THeuristicState::BLOCKED_FIGURES_CAPACITY] = {};
    void Add(uint8_t square)
    {
        for (int i = 0; i < m_nCount; ++i)
            if (m_squares[i] == square)
                return;
        if (m_nCount < THeuristicState::BLOCKED_FIGURES_CAPACITY)
            m_squares[m_nCount++] = square;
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
        if (std::memcmp(p->m_squares, g.m_squares, 64) != 0 || BlackCastlingState(*p) != castling)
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
        for (int i = 0; i < n; ++i) {
            TChessboard& child = CopyToChildSlot(node);
            if (child.MakeWhiteMove(moves[i])) {
                ListBlackFigureTargets(child, targets, square);
                return;
            }
        }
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
    for (int i = 0; i < n; ++i) {
        TChessboard& child = CopyToChildSlot(node);
        if (!child.MakeWhiteMove(moves[i]))
            continue;
        TMove reply {};
        if (child.m_blackKingChecker < 0) {
            const uint8_t answer = FindSingleBlackDefenceWithChecks(child, &reply);
            if (answer == 2 || (answer == 1 && reply.m_from == bk)) {
                move = moves[i];
                return 1;
            }
            continue;
        }
        const uint8_t answer = FindSingleBlackDefence(child, &reply);
        if (answer == 0)
            continue;
        if (answer == 2) {
            move = moves[i];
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
            move = moves[i];
            return 1;
        }
    }
    return 0;
}

uint8_t TryQuickSolveWithPreselection(TChessboard& node, uint16_t depth, bool bTop)
{
    if (!node.m_pContext)
        return 0;
    TSolveState& st = SolveStateOf(node);
    TChessboard saved;
    uint8_t savedDlfu = 0;
    if (bTop) {
        if (FindMateInOne(node))
            return 1;
        saved = node;
        savedDlfu = st.m_bDlfuAppliedDynamically;
        node.m_specialHeuristics |= SH_ASSERTBLACKKINGSURROUNDED;
        node.m_heurParams = node.ComputeHeurParams();
    } else if (LookForQuickerMate<3>(node)) {
        return 1;
    }
    auto finish = [&](uint8_t result) {
        if (bTop) {
            node = saved;
            st.m_bDlfuAppliedDynamically = savedDlfu;
        }
        return result;
    };
    TMove moves[MAX_MOVES];
    const uint8_t count = GenerateWhiteMovesBySquare(node, moves);
    uint8_t proved = 0, unused = 0;
    const uint8_t kept = PreselectWhiteMoves(node, count, moves, &proved, &unused, 0, nullptr);
    if (node.m_specialHeuristics & SH_KEYSQUARE)
        return finish(1);
    if (depth == 0 || node.m_shPliesLeft < 3)
        return finish(0);
    for (int i = 0; i < kept; ++i) {
        TChessboard& child = CopyToChildSlot(node);
        if (!child.MakeWhiteMove(moves[i]))
            continue;
        TMove replies[MAX_MOVES];
        const uint8_t nReplies = GenerateBlackMovesBySquare(child, replies);
        TLegalBlackReplies walk(child, replies, nReplies);
        bool bFailed = false;
        while (!bFailed && walk.Next()) {
            TChessboard& grandchild = walk.Child();
            bFailed = IsRepeatedForProbe(grandchild) || !TryQuickSolveWithPreselection(grandchild, depth - 1, false);
        }
        if (bFailed || walk.Refuted() || (!walk.AnyMade() && child.m_blackKingChecker < 0))
            continue;
        return finish(bTop ? st.m_bDlfuAppliedDynamically : 1);
    }
    return finish(0);
}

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
    const int W = WhiteMaterial(node), B = BlackMaterial(node);
    const int bk = BlackKing(node), kf = node.m_blackKingFile, kr = node.m_blackKingRank;

    uint8_t blocked[64] = {};
    uint8_t rookReply[64];
    std::fill(rookReply, rookReply + 64, 1);
    int freeQueens = 0, freeRooks = 0, freeRooksWithReply = 0, freeBishops = 0, freeKnights = 0;
    TSquareList escapes, guards, protectedFigures;

    auto keyFigureException = [&](int s) { return IsPinnedByKeyWhiteFigure(node, s & 7, s >> 3); };

    // Pass 1: the blocked map and the free figures.
    for (int s = 0; s < 64; ++s) {
        const TPieceCode code = node.m_squares[s];
        const int f = s & 7, r = s >> 3;
        if (code == BLACK_QUEEN) {
            AppendSquareOnce(escapes, static_cast<uint8_t>(s));
            const TSquareList savedGuards = guards;
            bool bBlocked = !HasFreeNeighbour(node, s, kOrthogonal) && !HasFreeNeighbour(node, s, kDiagonal);
            if (!bBlocked) {
                bBlocked = IsBlackQueenTrapped(node, f, r, escapes, guards) != 0;
                if (!bBlocked) {
                    guards = savedGuards;
                    bBlocked = !HasPieceReplyNotMatedInOne(node, s) && CountBlackQueenSafeMoves(node, s) <= 1;
                }
            }
            blocked[s] = bBlocked;
            freeQueens += !bBlocked;
        } else if (code == BLACK_ROOK) {
            const TSquareList savedGuards = guards;
            bool bBlocked = !HasFreeNeighbour(node, s, kOrthogonal);
            if (!bBlocked) {
                uint8_t nSafe = 0;
                bBlocked = IsBlackRookTrapped(node, f, r, nSafe, guards) != 0;
                if (!bBlocked)
                    guards = savedGuards;
            }
            blocked[s] = bBlocked;
            if (!bBlocked && !keyFigureException(s)) {
                ++freeRooks;
                if (!IsBlackRookNearlyBoxed(node, f, r)) {
                    rookReply[s] = HasPieceReplyNotMatedInOne(node, s) ? 1 : 0;
                    freeRooksWithReply += rookReply[s];
                }
            }
        } else if (code == BLACK_BISHOP) {
            bool bBlocked = true;
            for (const auto& d : kDiagonal) {
                const int nf = f + d[0], nr = r + d[1];
                if (!OnBoard(nf, nr) || IsBlackPiece(node.m_squares[MakeSquare(nf, nr)]))
                    continue;
                bool bTested = true;
                if (node.m_squares[MakeSquare(nf, nr)] == WHITE_PAWN) {
                    uint8_t list[64];
                    auto pawnAt = [&](int pf, int pr, TPieceCode pawn) {
                        return OnBoard(pf, pr) && node.m_squares[MakeSquare(pf, pr)] == pawn;
                    };
                    if (node.ListBlackPiecesAttackingSquareExt(nf, nr, list) > 2)
                        bTested = true;
                    else if (nr < 6 && (pawnAt(nf - 1, nr + 1, BLACK_PAWN) || pawnAt(nf + 1, nr + 1, BLACK_PAWN)))
                        bTested = true;
                    else if (nr > 1 && (pawnAt(nf - 1, nr - 1, WHITE_PAWN) || pawnAt(nf + 1, nr - 1, WHITE_PAWN)))
                        bTested = false;
                    else {
                        const uint8_t n = node.GetWhitePiecesReachingSquare(nf, nr, list);
                        int movers = 0, last = -1;
                        for (int i = 0; i < n; ++i)
                            if (list[i] < 64) {
                                ++movers;
                                last = list[i];
                            }
                        bTested = movers == 0 || (movers == 1 && node.IsSquareAttackedByBlack(last & 7, last >> 3));
                    }
                }
                if (!bTested)
                    continue;
                const TSquareList savedGuards = guards;
                uint8_t nSafe = 0;
                if (!IsBlackBishopTrapped(node, f, r, nSafe, guards, true)) {
                    guards = savedGuards;
                    bBlocked = false;
                    break;
                }
            }
            if (!bBlocked && IsCorner(kf, kr) && SquareDistance(s, bk) == 1 && (f == kf || r == kr)) {
                TSquareList64 targets;
                ListBlackFigureTargets(node, targets, s);
                bBlocked = targets.m_nCount == 1 && SquareDistance(targets.m_squares[0], bk) == 1;
            }
            blocked[s] = bBlocked;
            if (!bBlocked && !keyFigureException(s))
                ++freeBishops;
        } else if (code == BLACK_KNIGHT) {
            bool bBlocked = !HasFreeNeighbour(node, s, kKnightJumps);
            if (!bBlocked && figures == 1 && (f == 0 || f == 7 || r == 0 || r == 7)) {
                bool bLowPawn = false;
                for (int p = 8; p < 16; ++p)
                    bLowPawn = bLowPawn || node.m_squares[p] == BLACK_PAWN;
                if (!bLowPawn) {
                    bBlocked = IsBlackKnightWithoutSafeMove(node, f, r);
                    TMove moves[MAX_MOVES];
                    const uint8_t n = bBlocked ? 0 : GenerateWhiteMovesBySquare(node, moves);
                    for (int i = 0; i < n && !bBlocked; ++i) {
                        if (moves[i].m_to == s)
                            continue;
                        TChessboard& child = CopyToChildSlot(node);
                        bBlocked = child.MakeWhiteMove(moves[i]) && IsBlackKnightWithoutSafeMove(child, f, r);
                    }
                }
            }
            blocked[s] = bBlocked;
            if (!bBlocked && !keyFigureException(s))
                ++freeKnights;
        }
    }

    TBlockedRecord record;
    int count = 0;
    auto output = [&](int s) {
        if (count < 8)
            out[count++] = static_cast<uint8_t>(s);
    };
    auto runPass = [&](int pass) {
        for (int s = 0; s < 64 && count < 8; ++s) {
            const TPieceCode code = node.m_squares[s];
            if (code != BLACK_QUEEN && code != BLACK_ROOK && code != BLACK_BISHOP && code != BLACK_KNIGHT)
                continue;
            if (blocked[s])
                record.Add(static_cast<uint8_t>(s));
            const int f = s & 7, r = s >> 3;
            if (code == BLACK_QUEEN) {
                if (blocked[s])
                    output(s);
            } else if (code == BLACK_ROOK) {
                if (freeQueens > 0 && !IsDefendedByBlockedFigure(node, f, r, blocked))
                    continue;
                if (freeRooksWithReply > 0 &&
                    (freeBishops + freeKnights > 0 || (node.BlackKingEdgeDistance() == 0 && SquareDistance(s, bk) == 1 &&
                                                       !node.HasKingFlightSquare(kf, kr)))) {
                    // The protection test is the blocked-figure defence test.
                    if (!IsDefendedByBlockedFigure(node, f, r, blocked))
                        continue;
                    AppendSquareOnce(st.m_lstProtectedBlockedRooks, static_cast<uint8_t>(s));
                }
                if (blocked[s] || (rookReply[s] == 0 && B > static_cast<int>(std::trunc(1.5 * W))))
                    output(s);
            } else if (blocked[s]) {
                if (pass == 2) {
                    bool bDirect = freeQueens == 0 && freeRooksWithReply == 0 &&
                                   (IsDefendedByBlockedFigure(node, f, r, blocked) || freeBishops + freeKnights <= 2);
                    if (!bDirect && IsCorner(kf, kr) && SquareDistance(s, bk) == 1 && (f == kf || r == kr)) {
                        TSquareList64 targets;
                        ListBlackFigureTargets(node, targets, s);
                        bDirect = true;
                        for (int i = 0; i < targets.m_nCount; ++i)
                            bDirect = bDirect && SquareDistance(targets.m_squares[i], bk) == 1;
                    }
                    if (bDirect) {
                        output(s);
                    } else if (IsDefendedByBlockedFigure(node, f, r, blocked)) {
                        output(s);
                        if (node.m_nBlackRooks + node.m_nBlackQueens > 0)
                            AppendSquareOnce(protectedFigures, static_cast<uint8_t>(s));
                    }
                } else if (freeQueens == 0 && node.HasKingFlightSquare(kf, kr) && W <= B) {
                    output(s);
                }
            }
        }
    };
    runPass(2);
    if (record.m_nCount != 0 && count <= protectedFigures.m_nCount) {
        runPass(3);
        if (count > 0)
            st.m_bGuardedFiguresRelaxable = 1;
    }

    // Extension: the figures freed by a forcing White move join the list.
    bool bAllNextToKing = count >= 1 && count <= 7;
    for (int i = 0; i < count && bAllNextToKing; ++i)
        bAllNextToKing = SquareDistance(out[i], bk) == 1;
    if (bExtend && bAllNextToKing) {
        TMove forcing {};
        if (FindWhiteMoveForcingKingReply(node, forcing)) {
            TChessboard& child = CopyToChildSlot(node);
            if (child.MakeWhiteMove(forcing)) {
                TMove reply {};
                const uint8_t answer =
                    child.m_blackKingChecker >= 0 ? FindSingleBlackDefence(child, &reply) : FindSingleBlackDefenceWithChecks(child, &reply);
                const int excluded = answer == 1 && reply.m_from != bk ? reply.m_from : -1;
                for (int s = 0; s < 64 && count < 8; ++s) {
                    if (!IsBlackOfficer(node.m_squares[s]) || s == excluded || std::find(out, out + count, s) != out + count)
                        continue;
                    out[count++] = static_cast<uint8_t>(s);
                }
            }
        }
    }

    // The protected figures leave the list when no rook or queen is in it.
    bool bHeavyInList = false;
    for (int i = 0; i < count; ++i)
        bHeavyInList = bHeavyInList || (node.m_squares[out[i]] & KIND_ROOK);
    if (protectedFigures.m_nCount > 0 && !bHeavyInList) {
        for (int i = 0; i < protectedFigures.m_nCount; ++i) {
            uint8_t* found = std::find(out, out + count, protectedFigures.m_squares[i]);
            if (found != out + count) {
                std::copy(found + 1, out + count, found);
                out[--count] = 0;
            }
        }
    }

    if (bRoot) {
        int blockedByKind[4] = {};
        for (int i = 0; i < record.m_nCount; ++i)
            switch (node.m_squares[record.m_squares[i]]) {
            case BLACK_QUEEN: ++blockedByKind[0]; break;
            case BLACK_ROOK: ++blockedByKind[1]; break;
            case BLACK_BISHOP: ++blockedByKind[2]; break;
            default: ++blockedByKind[3]; break;
            }
        st.m_nBlockedFigures = record.m_nCount;
        std::copy(record.m_squares, record.m_squares + THeuristicState::BLOCKED_FIGURES_CAPACITY, st.m_sqBlockedFigures);
        st.m_nBlockedBlackQueens = static_cast<uint8_t>(node.m_nBlackQueens - freeQueens);
        st.m_nBlockedBlackRooks = static_cast<uint8_t>(node.m_nBlackRooks - freeRooks);
        st.m_nBlockedBlackBishops = static_cast<uint8_t>(node.m_nBlackBishops - freeBishops);
        st.m_nBlockedBlackKnights = static_cast<uint8_t>(node.m_nBlackKnights - freeKnights);
        st.m_nFreeBlackFigures = static_cast<uint8_t>(figures - record.m_nCount);
        // The relaxation and the extra guarded figures ask how many black
        // figures the analysis left out of its list, as a signed count.
        st.m_nUnrecordedBlackFigures = static_cast<int8_t>(figures - record.m_nCount);
        st.m_nImmobileWhiteFigures = node.CountImmobileWhitePieces();
        (void)blockedByKind;
        AnalyzeBlockedFigureStructure(node, out, static_cast<uint8_t>(count));
    }

    if (count > 5 && count == figures && node.m_nWhiteQueens + node.m_nWhiteRooks + node.m_nWhiteBishops + node.m_nWhiteKnights >= 4) {
        bool bAllBlack = true;
        for (int i = 0; i < count; ++i)
            bAllBlack = bAllBlack && IsBlackOfficer(node.m_squares[out[i]]);
        if (bAllBlack && TestBlackLegalOnPlySlot(node) == 0) {
            uint8_t kept = static_cast<uint8_t>(count);
            RemoveFarthestKnightFromFigureList(node, out, &kept);
            count = kept;
            std::fill(out + count, out + 8, 0);
        }
    }
    return static_cast<uint8_t>(count);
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
    // Everything the analysis writes comes back as it was.
    TSolveState& st = SolveStateOf(node);
    const THeuristicState savedHeuristics = st;
    const TGuardedFigureList savedList = st.m_guardedFigures;
    const uint16_t savedPly = st.m_shGuardedListPly;
    const uint8_t savedAtRoot = st.m_bGuardedListAtRoot;
    uint8_t squares[8];
    const uint8_t count = FindBlockedBlackFigures(child, squares, false);
    static_cast<THeuristicState&>(st) = savedHeuristics;
    st.m_guardedFigures = savedList;
    st.m_shGuardedListPly = savedPly;
    st.m_bGuardedListAtRoot = savedAtRoot;
    return count;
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
