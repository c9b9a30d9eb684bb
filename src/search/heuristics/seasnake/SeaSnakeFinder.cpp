// The sea-snake finder at one node, with its candidate test and the black
// pawn and bishop tests the key-structure analysis shares.

#include "search/heuristics/seasnake/SeaSnakeFinder.h"

#include "board/movegen/BoardScratch.h"
#include "board/node/Chessboard.h"
#include "board/nodetests/HeuristicQueries.h"
#include "board/predicates/reach/ReachingLists.h"
#include "board/movegen/LegalReplies.h"
#include "board/movegen/SideMoves.h"
#include "board/movegen/KingNeighbours.h"
#include "board/node/NodeStack.h"
#include "board/predicates/scans/BlackPawnMoves.h"
#include "board/predicates/scans/FigureTraps.h"
#include "board/predicates/figures/SeaSnakePredicates.h"
#include "board/predicates/reach/WhiteCaptureTests.h"
#include "search/heuristics/common/DefendingBlackMen.h"
#include "search/heuristics/seasnake/OfficerMobility.h"
#include "search/heuristics/seasnake/SeaSnakeKingSquares.h"
#include "search/runtime/SearchContext.h"
#include "search/short/ShortSolvers.h"
#include "board/nodetests/FlightSquares.h"
#include "board/predicates/scans/BlackKingFlightSquares.h"
#include "board/movegen/AttackTests.h"

using board_scratch::TLiftedMan;
using board_scratch::TSavedNode;
using board_scratch::TSquareOverride;

namespace {

// The first man beyond `square` seen from `king` along their line, when the
// squares between are empty; -1 otherwise.
int FirstManBehind(const TChessboard& b, int king, int square)
{
    const int df = (square & 7) - (king & 7), dr = (square >> 3) - (king >> 3);
    if ((df == 0 && dr == 0) || (df != 0 && dr != 0 && df != dr && df != -dr))
        return -1;
    const int sf = Sign(df), sr = Sign(dr);
    for (int f = (king & 7) + sf, r = (king >> 3) + sr; MakeSquare(f, r) != square; f += sf, r += sr)
        if (b.m_squares[MakeSquare(f, r)])
            return -1;
    for (int f = (square & 7) + sf, r = (square >> 3) + sr; OnBoard(f, r); f += sf, r += sr)
        if (b.m_squares[MakeSquare(f, r)])
            return MakeSquare(f, r);
    return -1;
}

// The man behind the square is a slider of `color` for the line to `king`.
bool IsSliderBehind(const TChessboard& b, int king, int square, TPieceCode color)
{
    const int behind = FirstManBehind(b, king, square);
    if (behind < 0)
        return false;
    const bool bStraight = (square & 7) == (king & 7) || (square >> 3) == (king >> 3);
    const TPieceCode c = b.m_squares[behind];
    return (c & color) && (c & (bStraight ? KIND_ROOK : KIND_BISHOP));
}

bool BoxTestFails(TChessboard& b)
{
    uint8_t flights;
    {
        TSquareOverride lifted(b, b.BlackKingSquare(), EMPTY);
        flights = CollectBlackKingFlightSquares(b);
    }
    const int limit = b.m_blackKingChecker < 0 ? 1 : 0;
    const uint8_t* squares = b.m_pContext->Fields().m_blackKingFlightSquares;
    for (int i = 0; i < flights && i < 8; ++i) {
        const int f = squares[i];
        // A white man on the flight square is counted away: the king would take it.
        const uint8_t around = IsWhitePiece(b.m_squares[f]) ? CountFlightSquaresWithSquareEmptied(b, f & 7, f >> 3, f)
                                                            : CountBlackKingFlightSquaresAround(b, f & 7, f >> 3);
        if (around > limit)
            return true;
    }
    return false;
}

} // namespace

void ComputeKeyBishopChannel(TChessboard& b, TSeaSnakeRecord& record)
{
    record.m_bKeyBishopChannel = 0;
    TSquareList64 region, queue, visited;
    uint8_t filesSeen = 0, ranksSeen = 0; // bit sets
    auto add = [&](int s) {
        AppendSquareOnce(region, static_cast<uint8_t>(s));
        AppendSquareOnce(queue, static_cast<uint8_t>(s));
        filesSeen |= static_cast<uint8_t>(1u << (s & 7));
        ranksSeen |= static_cast<uint8_t>(1u << (s >> 3));
    };
    add(record.m_sqKeyFigure);
    if (record.m_sqKeyFigureTarget < 64 && record.m_sqKeyFigureTarget != record.m_sqKeyFigure)
        add(record.m_sqKeyFigureTarget);
    const int bishop = b.m_squares[record.m_sqKeyFigure] == BLACK_BISHOP ? record.m_sqKeyFigure : record.m_sqKeyFigureTarget;
    auto count = [](uint8_t bits) { return geometry::CountBits(bits); };
    static constexpr int8_t kDiagonal[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
    for (int q = 0; q < queue.m_nCount; ++q) {
        const int x = queue.m_squares[q];
        for (const auto& d : kDiagonal) {
            const int f = (x & 7) + d[0], r = (x >> 3) + d[1], n = MakeSquare(f, r);
            if (!OnBoard(f, r) || visited.Holds(n) || IsBlackPiece(b.m_squares[n]) || b.CanWhitePawnCaptureOn(f, r))
                continue;
            if (record.m_sqSeaSnakeTo < 64 && SquareDistance(record.m_sqSeaSnakeTo, n) <= 1) {
                bool bAttacked;
                {
                    TLiftedMan lifted(b, bishop < 64 ? bishop : -1);
                    bAttacked = IsSquareAttackedByBlack(b, f, r);
                }
                if (!bAttacked)
                    continue;
            }
            if (region.Holds(n))
                continue;
            add(n);
            if (count(filesSeen) > 2 && count(ranksSeen) > 2)
                return;
        }
        AppendSquareOnce(visited, static_cast<uint8_t>(x));
    }
    record.m_lstKeyChannel.m_nCount = 0;
    for (int i = 0; i < region.m_nCount && i < TSquareList::CAPACITY; ++i)
        record.m_lstKeyChannel.m_squares[record.m_lstKeyChannel.m_nCount++] = region.m_squares[i];
    record.m_bKeyBishopChannel = region.m_nCount > 3 ? 1 : 0;
}

TSeaSnakeRecord AnalyzeBlackSideAtNode(TChessboard& node, TSeaSnakeLists& lists)
{
    TSeaSnakeRecord record;
    {
        TSavedNode saved(node);
        bool bMoved = false;
        if (node.IsWhiteToMove() && SquareDistance(node.WhiteKingSquare(), node.BlackKingSquare()) <= 2) {
            const uint8_t haven = FindWhiteKingHaven(node);
            if (haven < 64) {
                node.m_squares[node.WhiteKingSquare()] = EMPTY;
                node.m_squares[haven] = WHITE_KING;
                node.m_whiteKingFile = static_cast<int8_t>(haven & 7);
                node.m_whiteKingRank = static_cast<int8_t>(haven >> 3);
                bMoved = true;
            }
        }
        if (!bMoved || !IsSquareAttackedByWhite(node, node.m_blackKingFile, node.m_blackKingRank))
            record = AnalyzeSeaSnake(node, lists, false);
    }
    if (record.m_sqKeyFigure < 64) {
        record.m_pcKeyFigure = node.m_squares[record.m_sqKeyFigure];
        if ((record.m_sqKeyFigureTarget < 64 && IsWhitePiece(node.m_squares[record.m_sqKeyFigureTarget])) ||
            IsStalemateWithoutPiece(node, record.m_sqKeyFigure))
            record.m_sqKeyFigure = record.m_sqKeyFigureTarget = NO_SQUARE;
    }
    if (record.m_pcKeyFigure == 255) {
        lists.attackers.m_nCount = 0;
        lists.others.m_nCount = 0;
    }
    return record;
}

bool CanWhiteTakeOnSquare(TChessboard& b, int square)
{
    const int f = square & 7, r = square >> 3;
    if (b.m_whiteKingChecker >= 0 && b.m_whiteKingChecker != square)
        return CanWhiteKingTakeOn(b, square);
    if (CanWhiteKingTakeOn(b, square))
        return true;
    if (b.m_squares[square] == EMPTY) {
        TAttackerSquare steps[32];
        if (b.ListWhitePiecesForInterposition(f, r, steps) > 0)
            return true;
    }
    uint8_t reaching[64];
    return ListWhitePiecesReachingSquareExt(b, f, r, reaching) > 0;
}

bool IsBlackPawnRunner(TChessboard& b, int square)
{
    const int f = square & 7, r = square >> 3;
    if (r == 1 && b.m_squares[MakeSquare(f, 0)] == EMPTY) {
        for (int g : {f - 1, f + 1})
            if (OnBoard(g, 1) && b.m_squares[MakeSquare(g, 1)] == BLACK_PAWN && !CanWhiteTakeOnSquare(b, square) &&
                !CanWhiteTakeOnSquare(b, MakeSquare(g, 1)))
                return true;
    }
    const int wk = b.WhiteKingSquare();
    for (int d = r - 1; d >= 0; --d) {
        const int s = MakeSquare(f, d);
        if (b.m_squares[s] != EMPTY && b.m_squares[s] != WHITE_KING)
            return false;
        if ((f > 0 && b.m_squares[s - 1] == WHITE_PAWN) || (f < 7 && b.m_squares[s + 1] == WHITE_PAWN))
            return false;
        bool bKingStops;
        {
            TSquareOverride lifted(b, wk, EMPTY);
            bKingStops = !IsSquareAttackedByBlack(b, f, d);
        }
        if (b.m_whiteKingChecker >= 0 && b.m_whiteKingChecker != s) {
            if (SquareDistance(wk, s) == 1 && bKingStops)
                return false;
            continue;
        }
        if (SquareDistance(wk, s) <= 1 && bKingStops)
            return false;
        TAttackerSquare steps[32];
        uint8_t reaching[64];
        if (b.ListWhitePiecesForInterposition(f, d, steps) > 0 || ListWhitePiecesReachingSquareExt(b, f, d, reaching) > 0)
            return false;
    }
    return true;
}

bool HasBlackPawnRunner(TChessboard& b)
{
    for (int s = 8; s < 64; ++s)
        if (b.m_squares[s] == BLACK_PAWN && IsBlackPawnRunner(b, s))
            return true;
    return false;
}

void CollectPawnsBesideLockedBishop(TChessboard& b)
{
    if (!b.m_pContext)
        return;
    TSquareList& list = SolveStateOf(b).m_lstPawnsBesideLockedBishop;
    list.m_nCount = 0;
    static constexpr int8_t kDiagonal[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
    auto locked = [&](int s) {
        for (const auto& d : kDiagonal) {
            const int f = (s & 7) + d[0], r = (s >> 3) + d[1];
            if (OnBoard(f, r) && !IsBlackPiece(b.m_squares[MakeSquare(f, r)]))
                return false;
        }
        return true;
    };
    for (int p = 0; p < 64; ++p) {
        if (b.m_squares[p] != BLACK_PAWN)
            continue;
        for (const auto& d : kDiagonal) {
            const int f = (p & 7) + d[0], r = (p >> 3) + d[1];
            if (OnBoard(f, r) && b.m_squares[MakeSquare(f, r)] == BLACK_BISHOP && locked(MakeSquare(f, r))) {
                AppendSquareOnce(list, static_cast<uint8_t>(p));
                break;
            }
        }
    }
}

bool IsSeaSnakeCandidate(TChessboard& b)
{
    if (!b.m_pContext || b.m_shPliesLeft <= 14)
        return false;
    const int heavy = b.m_nWhiteQueens + b.m_nWhiteRooks + b.m_nBlackQueens + b.m_nBlackRooks;
    const int all = heavy + b.m_nWhiteBishops + b.m_nWhiteKnights + b.m_nWhitePawns + b.m_nBlackBishops + b.m_nBlackKnights +
                    b.m_nBlackPawns;
    if (heavy == all || CountWhiteKingFlightSquares(b) == 0)
        return false;
    if (!b.IsWhiteToMove() && BoxTestFails(b))
        return false;
    if (HasBlackPawnRunner(b))
        return false;
    const uint8_t g = CountMobileBlackOfficers(b);
    if (g == 0)
        return false;
    if (g != 2 && !(b.IsWhiteToMove() && b.m_whiteKingChecker >= 0) &&
        CountSafeMovesOfBlackPieceAfterWhite(b, SolveStateOf(b).m_sqMobileBlackOfficer) >= 3)
        return false;
    return !CanBlackKeepCheckingWhiteKing(b) && CountSafelyMobileBlackOfficers(b) < 4;
}

int8_t IsKeyFigureIndispensable(TChessboard& b, int square)
{
    if (b.m_blackKingChecker >= 0)
        return -1;
    if (IsSliderBehind(b, b.BlackKingSquare(), square, COLOR_WHITE))
        return -1;
    if (IsSliderBehind(b, b.WhiteKingSquare(), square, COLOR_BLACK))
        return 0;
    TLiftedMan lifted(b, square);
    const uint32_t mask = b.m_specialHeuristics, params = b.m_heurParams;
    b.m_specialHeuristics = 0;
    b.m_heurParams = 0;
    const bool bMate = b.m_shPliesLeft <= 1 ? FindMateInOne(b) : FindMateInTwoCapped(b);
    b.m_specialHeuristics = mask;
    b.m_heurParams = params;
    return bMate ? 1 : 0;
}

TSeaSnakeRecord FindSeaSnake(TChessboard& node, TSeaSnakeRecord& record, TSeaSnakeRoute& route, TSeaSnakeEscortRoute& escort)
{
    record = TSeaSnakeRecord{};
    if (!node.m_pContext)
        return record;
    TSolveState& st = SolveStateOf(node);
    if (st.m_bPreliminaryRun || st.m_byRunState == 2 || node.m_whiteKingChecker >= 0 || !IsSeaSnakeCandidate(node))
        return record;
    // Black must be close to zugzwang: a pawn or officer to move, or a king
    // without flight whose rook is pinned, or the twin pawns.
    if (!HasBlackPawnMove(node) && CountMobileBlackOfficers(node) != 2) {
        uint8_t flights;
        {
            TSquareOverride lifted(node, node.BlackKingSquare(), EMPTY);
            flights = CountBlackKingFlightSquares(node);
        }
        bool bPinnedRook = false;
        for (int s = 0; s < 64 && !bPinnedRook && flights == 0; ++s)
            bPinnedRook = node.m_squares[s] == BLACK_ROOK && IsBlackPiecePinnedToKing(node, s);
        if (!bPinnedRook && !IsTwinPawnsBesideBlackKing(node))
            return record;
    }
    TSeaSnakeLists lists;
    record = AnalyzeBlackSideAtNode(node, lists);
    if (record.m_sqKeyFigure >= 64)
        return record;
    TSquareList stuckPawns;
    TGuardDutyMap duties;
    if (!CheckWhitePieceDuties(node, record, lists.guards, lists.attackers, stuckPawns, lists.others, duties, escort)) {
        record.m_sqKeyFigure = NO_SQUARE;
        return record;
    }
    TResolvedSquares kingPaths;
    if (record.m_sqGuardRook == NO_SQUARE)
        PlanKingApproach(node, route, record, lists, stuckPawns, kingPaths);
    else
        record.m_sqSeaSnakeFrom = escort.m_nCount >= 2 ? escort.m_steps[escort.m_nCount - 2].m_square : NO_SQUARE;
    if (record.m_sqKeyFigure >= 64) {
        st.m_bSeaSnakeSeen = 1;
        return record;
    }
    st.m_lstTiedFigures = lists.tied;
    st.m_lstNetGuards = lists.guards;
    st.m_lstPawnBlockers = lists.pawnBlockers;
    st.m_lstPawnPushSquares = lists.pawnPushes;
    st.m_chSeaSnakeCount = static_cast<int8_t>(lists.refutationDepth);
    SetGuardDuties(node, duties);
    AddReducedPosition(node, record, route.m_passable, record.m_sqKeyFigure, record.m_sqKeyFigureTarget, record.m_sqSeaSnakeFrom,
                       kingPaths);
    CollectPawnsBesideLockedBishop(node);
    const int figure = LocateKeyFigure(node, record);
    if (figure < 64)
        record.m_bKeyFigureIndispensable = IsKeyFigureIndispensable(node, figure) > 0 ? 1 : 0;
    record.m_bTwinPawns = IsTwinPawnsBesideBlackKing(node) ? 1 : 0;
    if (record.m_pcKeyFigure == BLACK_BISHOP && !record.m_bKeyFigureIndispensable)
        ComputeKeyBishopChannel(node, record);
    else
        record.m_bKeyBishopChannel = 0;
    return record;
}

TSeaSnakeRecord FindSeaSnake(TChessboard& root)
{
    if (!root.m_pContext)
        return {};
    TSeaSnakeRecord record;
    TSeaSnakeEscortRoute escort;
    return FindSeaSnake(root, record, SolveStateOf(root).m_SeaSnakeRoute, escort);
}

void RecordSeaSnakeAtRoot(TChessboard& root)
{
    if (!root.m_pContext || !root.m_pProblem)
        return;
    TSolveState& st = SolveStateOf(root);
    TSeaSnakeRecord snake = st.m_SeaSnake;
    if (snake.m_sqKeyFigure >= 64 || snake.m_sqKeyFigureTarget >= 64 ||
        FindReducedPosition(root, snake, snake.m_sqKeyFigure, snake.m_sqKeyFigureTarget))
        return;
    TGuardDutyMap duties;
    if (st.m_bSeaSnakeConfirmed) {
        TSeaSnakeLists lists;
        TSeaSnakeRecord record = AnalyzeBlackSideAtNode(root, lists);
        TSquareList stuckPawns;
        TSeaSnakeEscortRoute escort;
        CheckWhitePieceDuties(root, record, lists.guards, lists.attackers, stuckPawns, lists.others, duties, escort);
        TSeaSnakeRoute& route = st.m_SeaSnakeRoute;
        route.m_nStuckPawns = 0;
        for (int i = 0; i < stuckPawns.m_nCount && route.m_nStuckPawns < 8; ++i)
            route.m_sqStuckPawns[route.m_nStuckPawns++] = stuckPawns.m_squares[i];
    }
    uint8_t passable[64];
    for (int s = 0; s < 64; ++s) {
        TSquareList scratch;
        passable[s] = !IsSquareAttackedByBlack(root, s & 7, s >> 3) && IsSeaSnakeKingSquare<SEA_SNAKE_0>(root, s & 7, s >> 3, snake, scratch, nullptr) != 0 ? 1 : 0;
    }
    AddReducedPosition(root, st.m_SeaSnake, passable, st.m_SeaSnake.m_sqKeyFigure, st.m_SeaSnake.m_sqKeyFigureTarget,
                       st.m_SeaSnake.m_sqSeaSnakeFrom, TResolvedSquares{});
    SetGuardDuties(root, duties);
}
