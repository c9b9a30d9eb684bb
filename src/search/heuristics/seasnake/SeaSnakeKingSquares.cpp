// The sea-snake square test, its escape test and the quick mate tests that
// judge Black's moves with the white king on a square of its walk.

#include "search/heuristics/seasnake/SeaSnakeKingSquares.h"

#include "board/movegen/AttackerScan.h"
#include "board/movegen/BoardScratch.h"
#include "board/movegen/LegalReplies.h"
#include "board/node/Chessboard.h"
#include "board/node/NodeStack.h"
#include "board/movegen/SideMoves.h"
#include "board/node/SpecialHeuristics.h"
#include "board/predicates/scans/BlackPawnMoves.h"
#include "board/predicates/scans/FigureTraps.h"
#include "board/predicates/figures/SeaSnakePredicates.h"
#include "search/heuristics/seasnake/SeaSnakeBlackSide.h"
#include "search/heuristics/common/SquareGeometry.h"
#include "search/runtime/SearchContext.h"
#include "search/short/BlackDefenceTests.h"
#include "search/short/ShortSolvers.h"
#include "board/movegen/AttackTests.h"
#include "board/makers/HeurParams.h"

using attacker_scan::IsPinnedFor;
using board_scratch::TLiftedMan;
using board_scratch::TSavedNode;
using board_scratch::TSquareOverride;

namespace {

inline bool IsValuable(TPieceCode c) { return (c & KIND_MASK) >= KIND_BISHOP; }
inline bool IsWhiteOfficer(TPieceCode c) { return IsWhitePiece(c) && IsValuable(c); }

// The node after a White pass, for the tests that need Black to move.
TChessboard& WhitePassed(TChessboard& node)
{
    TChessboard& passed = board_scratch::MakePassChild(node, node.WhiteKingSquare());
    passed.m_blackKingChecker = node.m_blackKingChecker;
    passed.m_whiteKingChecker = NO_CHECK;
    return passed;
}

// The entry search of a mate test by plies: beyond two moves the selective
// mates of three and four moves (a deeper node asked through a copy capped
// at nine plies).
bool EntryMate(TChessboard& n, bool bTwoMoves)
{
    const uint16_t p = n.m_shPliesLeft;
    if (p <= 1)
        return FindMateInOne(n);
    if (bTwoMoves || p <= 3)
        return FindMateInTwoCapped(n);
    if (p <= 5)
        return FindSelectiveMateInThree(n);
    return FindSelectiveMateInFour(CappedCopy(n, 9));
}

// The pendulum piece's square: none without key square, else where the
// locator finds it.
int PendulumSquare(const TChessboard& node, const TSeaSnakeRecord& data)
{
    return data.m_sqKeyFigure < 64 ? LocateKeyFigure(node, data) : NO_SQUARE;
}

constexpr TSeaSnakeMember kEscapeMates[5][2] = {
    {SEA_SNAKE_1, SEA_SNAKE_2}, {SEA_SNAKE_2, SEA_SNAKE_3}, {SEA_SNAKE_3, SEA_SNAKE_4},
    {SEA_SNAKE_0, SEA_SNAKE_0}, {SEA_SNAKE_0, SEA_SNAKE_1}};

template <TSeaSnakeMember kMember>
uint8_t RunMateTest(bool bLocated, TChessboard& child, const TMove& move, TSquareList& list, const TSeaSnakeRecord& data)
{
    constexpr TSeaSnakeMember notLocated = kEscapeMates[kMember][0], located = kEscapeMates[kMember][1];
    return bLocated ? QuickMateTestByDepth<located>(child, move, &list, data) : QuickMateTestByDepth<notLocated>(child, move, &list, data);
}

// In the full mate tests, once enough plies are left: a White capture of a
// valuable man or a check after which every Black reply is refuted.
template <TSeaSnakeMember kMember>
bool HasForcingWin(TChessboard& n, TSquareList* pList, const TSeaSnakeRecord& data)
{
    constexpr TSeaSnakeMember square = kMember == SEA_SNAKE_2 ? SEA_SNAKE_0 : SEA_SNAKE_4;
    for (int s = 0; s < 64; ++s) {
        if (!IsWhitePiece(n.m_squares[s]))
            continue;
        TMove moves[MOVE_LIST_SIZE];
        const int k = n.GenerateWhiteMovesFromSquare(s, moves);
        for (TLegalWhiteMoves walk(n, moves, k); walk.Next();) {
            const int t = moves[walk.Index()].m_to;
            const TPieceCode captured = n.m_squares[t];
            TChessboard& c = walk.Child();
            const bool bTookValuable = IsValuable(captured) && IsBlackPiece(captured);
            if (c.m_blackKingChecker < 0) {
                if (!bTookValuable)
                    continue;
                if (SquareDistance(t, c.BlackKingSquare()) <= 1) {
                    TSquareOverride lifted(c, c.BlackKingSquare(), EMPTY);
                    if (!IsSquareCoveredByWhite(c, t & 7, t >> 3))
                        continue;
                }
                uint8_t reacher[2];
                if (c.FindBlackPieceReachingSquare(t & 7, t >> 3, reacher))
                    continue;
            }
            TMove replies[MOVE_LIST_SIZE];
            const int nr = GenerateBlackMovesBySquare(c, replies);
            bool bFails = false, bTested = false;
            TLegalBlackReplies replyWalk(c, replies, nr);
            while (!bFails && replyWalk.Next()) {
                const int to = replyWalk.Reply().m_to;
                const TPieceCode replyCaptured = c.m_squares[to];
                TChessboard& g = replyWalk.Child();
                if (c.m_squares[replyWalk.Reply().m_from] == BLACK_PAWN && g.m_whiteKingChecker == to && !IsSquareAttackedByBlack(g, to & 7, to >> 3)) {
                    // A checking pawn the king may take: the walk goes on from its square.
                    uint8_t admitted;
                    {
                        TLiftedMan lifted(g, to);
                        TSquareList scratch;
                        admitted = IsSeaSnakeKingSquare<square>(g, to & 7, to >> 3, data, pList ? *pList : scratch, nullptr);
                    }
                    if (admitted)
                        continue;
                }
                bTested = true;
                if (MatesWithinNinePlies(g))
                    continue;
                // Member 0 alone gives a reply after a won officer one more
                // chance: the full three-move search with the reply ordering.
                if constexpr (kMember == SEA_SNAKE_0) {
                    if (bTookValuable && FindMateInThree(g))
                        continue;
                }
                if (!(IsValuable(replyCaptured) && IsWhitePiece(replyCaptured)) && bTookValuable &&
                    DoesEveryBlackMoveAllowQuickMate(c, &data))
                    continue;
                bFails = true;
            }
            if (replyWalk.Refuted())
                bFails = true;
            if (!bFails && (bTested || c.m_blackKingChecker >= 0))
                return true;
        }
    }
    return false;
}

} // namespace

template <TSeaSnakeMember kMember>
uint8_t IsSeaSnakeKingSquare(TChessboard& node, int file, int rank, const TSeaSnakeRecord& data, TSquareList& list,
                             uint8_t* pPawnFlag)
{
    if (!node.m_pContext)
        return 0;
    if (node.IsWhiteToMove())
        return IsSeaSnakeKingSquare<kMember>(WhitePassed(node), file, rank, data, list, pPawnFlag);
    if (pPawnFlag)
        *pPawnFlag = 0;
    const int s = MakeSquare(file, rank);
    const TPieceCode here = node.m_squares[s];
    if (here != EMPTY && here != WHITE_KING && here != BLACK_PAWN && !(s == data.m_sqKeyFigureTarget && here == data.m_pcKeyFigure))
        return 0;
    bool bAttacked;
    {
        TSquareOverride lifted(node, node.WhiteKingSquare(), EMPTY);
        bAttacked = IsSquareAttackedByBlack(node, file, rank);
    }
    if (!bAttacked)
        return SearchBlackKingEscape<kMember>(node, file, rank, data, list, false, pPawnFlag);
    if (!pPawnFlag || rank >= 6 || node.m_nBlackPawns == 0)
        return 0;
    const int left = file > 0 ? MakeSquare(file - 1, rank + 1) : -1, right = file < 7 ? MakeSquare(file + 1, rank + 1) : -1;
    auto mayTake = [&](int p) { return p >= 0 && node.m_squares[p] == BLACK_PAWN && !IsPinnedFor<false>(node, p, s); };
    if (!mayTake(left) && !mayTake(right))
        return 0;
    int pawns[2], n = 0;
    for (int p : {left, right})
        if (p >= 0 && node.m_squares[p] == BLACK_PAWN)
            pawns[n++] = p;
    {
        TSavedNode saved(node);
        for (int i = 0; i < n; ++i)
            board_scratch::RemoveMan(node, pawns[i]);
        if (IsSquareAttackedByBlack(node, file, rank))
            return 0;
    }
    for (int i = 0; i < n; ++i) {
        const int p = pawns[i];
        if (IsSquareAttackedByBlack(node, p & 7, p >> 3))
            return 0;
        TSquareList privateList;
        uint8_t privateFlag = 0;
        if (IsSeaSnakeKingSquare<kMember>(node, p & 7, p >> 3, data, privateList, &privateFlag) == 0)
            return 0;
    }
    TSavedNode saved(node);
    for (int i = 0; i < n; ++i)
        board_scratch::RemoveMan(node, pawns[i]);
    TSquareList privateList;
    uint8_t privateFlag = 0;
    *pPawnFlag = IsSeaSnakeKingSquare<kMember>(node, file, rank, data, privateList, &privateFlag);
    return 0;
}

template <TSeaSnakeMember kMember>
uint8_t SearchBlackKingEscape(TChessboard& node, int file, int rank, const TSeaSnakeRecord& data, TSquareList& list,
                              bool bReport, uint8_t* pOutFlag)
{
    if (!node.m_pContext)
        return 0;
    if (node.IsWhiteToMove())
        return SearchBlackKingEscape<kMember>(WhitePassed(node), file, rank, data, list, bReport, pOutFlag);
    // Without a ply for White's answer Black escapes.
    uint8_t answer = 0;
    if (node.m_shPliesLeft >= 2) {
        TSavedNode saved(node);
        const bool bTwins = IsTwinPawnsBesideBlackKing(node);
        const int s = MakeSquare(file, rank);
        if (node.m_squares[s] != WHITE_KING) {
            board_scratch::RemoveMan(node, s);
            if (node.m_specialHeuristics & SH_DONTLETFIGUREUNBLOCK) {
                for (uint8_t g : node.m_dontLetFigureUnblockSquares)
                    if (g == s) {
                        node.m_specialHeuristics &= ~SH_DONTLETFIGUREUNBLOCK;
                        node.m_heurParams = ComputeHeurParams(node);
                        break;
                    }
            }
            node.m_squares[node.WhiteKingSquare()] = EMPTY;
            node.m_squares[s] = WHITE_KING;
            node.m_whiteKingFile = static_cast<int8_t>(file);
            node.m_whiteKingRank = static_cast<int8_t>(rank);
        }
        uint8_t checkers[64];
        if (GetWhitePiecesReachingSquare2(node, node.m_blackKingFile, node.m_blackKingRank, checkers) > 0)
            node.m_blackKingChecker = static_cast<int8_t>(checkers[0] & 63);
        const int pendulum = PendulumSquare(node, data);
        const TSquareList& pawnList = SolveStateOf(node).m_lstPawnsBesideLockedBishop;
        TMove moves[MOVE_LIST_SIZE];
        const int n = GenerateBlackMovesBySquare(node, moves);
        answer = 1;
        for (int i = 0; i < n; ++i) {
            const TMove m = moves[i];
            const TPieceCode piece = node.m_squares[m.m_from];
            if (m.m_from == pendulum || (bTwins && piece == BLACK_KING))
                continue;
            if (piece == BLACK_PAWN && m.m_from != m.m_to &&
                (!CanBlackPawnCaptureFrom(node, m.m_to) || HasWhiteMajorPieceMove(node) || !TryMoveForSubsearch(node, m)))
                continue;
            if (pawnList.Holds(m.m_from))
                break;
            TChessboard& child = CopyToChildSlot(node);
            TMove made = m;
            const TBlackMoveResult result = child.MakeBlackMove(made, false);
            if (result == BLACK_MOVE_REFUSED)
                continue;
            if (result == BLACK_MOVE_REFUTES) {
                answer = 0;
                break;
            }
            if (FindMateInOne(child) || RunMateTest<kMember>(pendulum < 64, child, m, list, data))
                continue;
            answer = 0;
            break;
        }
    }
    if constexpr (kMember == SEA_SNAKE_0 || kMember == SEA_SNAKE_4) {
        if (bReport) {
            if (answer == 1 && pOutFlag)
                *pOutFlag = 1;
            return 0;
        }
    }
    return answer;
}

template <TSeaSnakeMember kMember>
uint8_t QuickMateTestByDepth(TChessboard& n, const TMove& previous, TSquareList* pList, const TSeaSnakeRecord& data)
{
    if (!n.m_pContext || !n.IsWhiteToMove())
        return 0;
    if (EntryMate(n, kMember == SEA_SNAKE_4))
        return 1;
    // The further steps answer a Black reply with a mate: with fewer than
    // three plies there is no room for one (and no node below the horizon
    // is made).
    if (n.m_shPliesLeft < 3)
        return 0;
    constexpr bool kFull = kMember <= SEA_SNAKE_2;
    if constexpr (kFull) {
        if (HasForcingWin<kMember>(n, pList, data))
            return 1;
    }
    const TMove& last = n.m_lastMove;
    if (n.m_pParent && last.m_from != last.m_to && n.m_pParent->m_squares[last.m_to] != EMPTY)
        return 0;
    TMove moves[MOVE_LIST_SIZE];
    const int k = GenerateWhiteMovesBySquare(n, moves);
    bool bSuccess = false;
    for (TLegalWhiteMoves walk(n, moves, k); walk.Next();) {
        const TMove& listed = moves[walk.Index()];
        const TPieceCode captured = n.m_squares[listed.m_to];
        const bool bKingMove = n.m_squares[listed.m_from] == WHITE_KING;
        TChessboard& c = walk.Child();
        if (IsBlackPiece(captured) && IsValuable(captured) && DoesEveryBlackMoveAllowQuickMate(c, &data))
            return 1;
        uint8_t defence;
        if constexpr (kMember == SEA_SNAKE_3)
            defence = CollectBlackPieceMoves(c, previous);
        else if constexpr (kMember == SEA_SNAKE_4)
            defence = CanBlackDefendAgainstQuickMate1(c, previous);
        else
            defence = CanBlackDefendAgainstQuickMate(c, previous);
        if (defence)
            continue;
        if (!pList)
            return 1;
        if (bKingMove)
            AppendSquareOnce(*pList, listed.m_to);
        bSuccess = true;
    }
    return bSuccess ? 1 : 0;
}

uint8_t DoesEveryBlackMoveAllowQuickMate(TChessboard& node, const TSeaSnakeRecord* pData)
{
    // A Black move and White's mate must fit in the plies left.
    if (!node.m_pContext || node.IsWhiteToMove() || node.m_shPliesLeft < 2)
        return 0;
    int exempt = NO_SQUARE;
    if (pData) {
        if (node.m_specialHeuristics & SH_SEASNAKE)
            exempt = PendulumSquare(node, *pData);
        else if (pData->m_sqKeyFigure < 64 && IsBlackPiece(node.m_squares[pData->m_sqKeyFigure]))
            exempt = pData->m_sqKeyFigure;
        else
            exempt = pData->m_sqKeyFigureTarget;
    }
    TMove moves[MOVE_LIST_SIZE];
    const int n = GenerateBlackMovesBySquare(node, moves);
    for (int i = 0; i < n; ++i) {
        const TMove m = moves[i];
        if (m.m_from == exempt && node.m_squares[m.m_to] == EMPTY && m.m_from != m.m_to)
            continue;
        // Any pawn move onto an empty square counts, an en-passant capture too: the file looked down is
        // the destination's.
        const bool bQuietPawnStep = node.m_squares[m.m_from] == BLACK_PAWN && node.m_squares[m.m_to] == EMPTY &&
                                    !(m.m_flags & MOVE_PROMOTION_MASK);
        TChessboard& child = CopyToChildSlot(node);
        TMove made = m;
        const TBlackMoveResult result = child.MakeBlackMove(made, false);
        if (result == BLACK_MOVE_REFUSED)
            continue;
        if (result == BLACK_MOVE_REFUTES)
            return 0;
        if (bQuietPawnStep) {
            int white = -1;
            for (int s = m.m_to & 7; s < m.m_to - 8 + 1 && white < 0; s += 8)
                if (IsWhitePiece(child.m_squares[s]))
                    white = s;
            if (white >= 0 && DoesBlackPawnAdvanceThreaten(child) == 0)
                continue;
        }
        if (!FindMateInTwoCapped(child))
            return 0;
    }
    return 1;
}

uint8_t DoesBlackPawnAdvanceThreaten(TChessboard& node)
{
    const int a = node.m_lastMove.m_to;
    if (a >= 64 || node.m_squares[a] != BLACK_PAWN)
        return 0;
    const int f = a & 7, r = a >> 3;
    if ((f > 0 && a >= 9 && IsWhiteOfficer(node.m_squares[a - 9])) || (f < 7 && a >= 7 && IsWhiteOfficer(node.m_squares[a - 7])))
        return 1;
    if (r <= 1 || node.m_squares[a - 8] != EMPTY)
        return 0;
    const int below = a - 8;
    if (!IsSquareAttackedByBlack(node, below & 7, below >> 3)) {
        const int d = SquareDistance(node.WhiteKingSquare(), below);
        if (d < 2)
            return 0;
        if (d == 2) {
            TSquareList common;
            GetCommonNeighbourSquares(below, node.WhiteKingSquare(), common);
            for (int i = 0; i < common.m_nCount; ++i) {
                const int c = common.m_squares[i];
                uint8_t coverer;
                if (!node.FindBlackPieceCoveringSquare(c & 7, c >> 3, &coverer)) {
                    if (CountMobileBlackPawns(node, a, SolveStateOf(node).m_SeaSnake) != 0)
                        return 0;
                    break;
                }
            }
        }
    }
    if (r < 2)
        return 0;
    if (f > 0 && IsWhiteOfficer(node.m_squares[a - 17]))
        return 1;
    if (f == 7)
        return 0;
    const TPieceCode c = node.m_squares[a - 15];
    return IsWhitePiece(c) ? (IsWhiteOfficer(c) ? 1 : 0) : 0;
}

uint8_t CountMobileBlackPawns(TChessboard& node, int square, const TSeaSnakeRecord& data)
{
    const bool bSeaSnake = (node.m_specialHeuristics & SH_SEASNAKE) != 0;
    uint8_t count = 0;
    for (int p = 8; p < 64; ++p) {
        if (p == square || node.m_squares[p] != BLACK_PAWN)
            continue;
        const int f = p & 7, below = p - 8;
        bool bMoves = node.m_squares[below] == EMPTY && !IsPinnedFor<false>(node, p, below) &&
                      !(bSeaSnake && (below == data.m_sqKeyFigure || below == data.m_sqKeyFigureTarget));
        if (!bMoves && f > 0 && IsWhitePiece(node.m_squares[below - 1]) && !IsPinnedFor<false>(node, p, below - 1))
            bMoves = true;
        if (!bMoves && f < 7 && IsWhitePiece(node.m_squares[below + 1]) && !IsPinnedFor<false>(node, p, below + 1))
            bMoves = true;
        if (bMoves)
            ++count;
    }
    return count;
}

uint8_t TryMoveForSubsearch(TChessboard& node, const TMove& move)
{
    if (!node.m_pContext)
        return 0;
    TChessboard& child = CopyToChildSlot(node);
    TMove m = move;
    if (node.IsWhiteToMove()) {
        if (!child.MakeWhiteMove(m))
            return 0;
    } else {
        const TBlackMoveResult result = child.MakeBlackMove(m, false);
        if (result == BLACK_MOVE_REFUSED)
            return 0;
        if (result == BLACK_MOVE_REFUTES)
            return 1;
    }
    TChessboard* work = &child;
    if (child.IsWhiteToMove() && child.m_whiteKingChecker < 0) {
        work = &WhitePassed(child);
    } else if (child.IsWhiteToMove()) {
        const int checker = child.m_whiteKingChecker;
        if (checker == DOUBLE_CHECK || child.m_squares[checker] != BLACK_PAWN || !child.CanWhitePawnCaptureOn(checker & 7, checker >> 3))
            return 1;
        const int takerFile = 2 * (checker & 7) - child.m_whiteKingFile;
        if (!OnBoard(takerFile, child.m_whiteKingRank))
            return 1;
        const int taker = MakeSquare(takerFile, child.m_whiteKingRank);
        if (child.m_squares[taker] != WHITE_PAWN || IsPinnedFor<true>(child, taker, checker))
            return 1;
        TChessboard& capture = CopyToChildSlot(child);
        TMove take = PackMove(static_cast<uint8_t>(taker), static_cast<uint8_t>(checker));
        // A refused recapture leaves the check standing: as without one.
        if (!capture.MakeWhiteMove(take))
            return 1;
        work = &capture;
    }
    return HasWhiteMajorPieceMove(*work) ? 1 : 0;
}

template uint8_t IsSeaSnakeKingSquare<SEA_SNAKE_0>(TChessboard&, int, int, const TSeaSnakeRecord&, TSquareList&, uint8_t*);
template uint8_t IsSeaSnakeKingSquare<SEA_SNAKE_1>(TChessboard&, int, int, const TSeaSnakeRecord&, TSquareList&, uint8_t*);
template uint8_t IsSeaSnakeKingSquare<SEA_SNAKE_2>(TChessboard&, int, int, const TSeaSnakeRecord&, TSquareList&, uint8_t*);
template uint8_t IsSeaSnakeKingSquare<SEA_SNAKE_3>(TChessboard&, int, int, const TSeaSnakeRecord&, TSquareList&, uint8_t*);
template uint8_t IsSeaSnakeKingSquare<SEA_SNAKE_4>(TChessboard&, int, int, const TSeaSnakeRecord&, TSquareList&, uint8_t*);
template uint8_t SearchBlackKingEscape<SEA_SNAKE_0>(TChessboard&, int, int, const TSeaSnakeRecord&, TSquareList&, bool, uint8_t*);
template uint8_t SearchBlackKingEscape<SEA_SNAKE_4>(TChessboard&, int, int, const TSeaSnakeRecord&, TSquareList&, bool, uint8_t*);
template uint8_t QuickMateTestByDepth<SEA_SNAKE_0>(TChessboard&, const TMove&, TSquareList*, const TSeaSnakeRecord&);
template uint8_t QuickMateTestByDepth<SEA_SNAKE_4>(TChessboard&, const TMove&, TSquareList*, const TSeaSnakeRecord&);
