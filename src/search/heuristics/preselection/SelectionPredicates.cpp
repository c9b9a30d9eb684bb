#include "search/heuristics/preselection/SelectionPredicates.h"

#include <algorithm>
#include <cstdlib>

#include "board/movegen/LegalReplies.h"
#include "board/predicates/figures/OneColourPlay.h"
#include "board/movegen/BoardScratch.h"
#include "board/node/BoardTables.h"
#include "board/node/Chessboard.h"
#include "board/nodetests/HeuristicQueries.h"
#include "board/predicates/figures/ShutInPieces.h"
#include "board/predicates/reach/ReachingLists.h"
#include "board/node/NodeStack.h"
#include "board/predicates/scans/GuardedFigureList.h"
#include "board/predicates/pawns/PawnPromotionThreat.h"
#include "board/predicates/figures/EscapeDirections.h"
#include "board/predicates/figures/TrappedWhitePieces.h"
#include "board/node/SpecialHeuristics.h"
#include "search/heuristics/common/DefendingBlackMen.h"
#include "search/heuristics/movetrial/ForcingMoves.h"
#include "search/heuristics/movetrial/ReplyProbes.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchProblem.h"
#include "search/short/SafeChecks.h"
#include "search/short/ShortSolvers.h"
#include "board/nodetests/FlightSquares.h"
#include "board/predicates/scans/KingZone.h"
#include "board/predicates/figures/GuardedFigureCounts.h"
#include "board/movegen/AttackTests.h"
#include "board/movegen/LegalMoveFilters.h"
#include "board/makers/HeurParams.h"

namespace {

constexpr int kNeighbours[8][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}};

inline bool IsBlackFigureCode(TPieceCode code) { return IsBlackOfficer(code); }

// Black men of a kind in the box of files f0..f1 and ranks r0..r1, clipped.
template <class Test>
uint8_t CountInBox(const TChessboard& node, int f0, int f1, int r0, int r1, Test test)
{
    uint8_t n = 0;
    for (int r = std::max(r0, 0); r <= std::min(r1, 7); ++r)
        for (int f = std::max(f0, 0); f <= std::min(f1, 7); ++f)
            if (test(node.m_squares[MakeSquare(f, r)]))
                ++n;
    return n;
}

// A pawn's captures (en passant included); its pushes go.
uint8_t KeepPawnCaptures(const TChessboard& node, TMove* moves, uint8_t n)
{
    uint8_t kept = 0;
    for (uint8_t i = 0; i < n; ++i)
        if (node.m_squares[moves[i].m_to] != EMPTY || SquareFile(moves[i].m_to) != SquareFile(moves[i].m_from))
            moves[kept++] = moves[i];
    return kept;
}

inline bool GivesCheck(const TChessboard& child) { return child.m_whiteKingChecker != NO_CHECK; }

bool IsBlackFigure(TPieceCode code) { return IsBlackFigureCode(code); }
bool IsBlackManButPawn(TPieceCode code) { return code != BLACK_PAWN && code != BLOCKED_BLACK_PAWN; }

} // namespace

uint8_t ProbeNextPly(TChessboard& node, uint8_t bPawnPushes)
{
    if (!node.m_pContext || node.m_shPliesLeft < 1)
        return 0;
    // White passes even when in check: the question is only whether Black could move.
    if (node.m_shPliesLeft & 1)
        return ProbeNextPly(board_scratch::MakePassChild(node, node.WhiteKingSquare()), bPawnPushes);
    const int checker = node.m_pParent && node.m_lastMove.m_from == node.m_lastMove.m_to ? node.m_pParent->m_whiteKingChecker : -1;
    uint8_t count = 0;
    for (int s = 0; s < 64; ++s) {
        const TPieceCode code = node.m_squares[s];
        if (!IsBlackPiece(code))
            continue;
        if (checker >= 0 && s == checker) {
            ++count;
            continue;
        }
        TMove moves[MAX_MOVES];
        uint8_t n = node.GenerateBlackMovesFromSquare(s, moves);
        if (PieceKind(code) == KIND_PAWN && !bPawnPushes)
            n = KeepPawnCaptures(node, moves, n);
        if (FilterLegalBlackMoves(node, moves, n) > 0)
            ++count;
    }
    return count;
}

bool ProbeRepliesOrStalemate(TChessboard& node)
{
    return CanWhiteGiveSafeCheck(node) || HasSafeForcingWhiteMove(node);
}

bool HasBlackEscapeFromMateInFour(TChessboard& node)
{
    return CountDefendingBlackMen(node, IsBlackFigure, 1, CountsWhen([](TChessboard& child) { return !FindMateInFour(child); })) > 0;
}

uint8_t CountBlackRefutingFigures(TChessboard& node)
{
    return CountDefendingBlackMen(node, IsBlackManButPawn, 127, CountsWhen([](TChessboard& child) { return !FindMateInOne(child); }));
}

bool HasBlackQuietFigureMove(TChessboard& node)
{
    const auto judge = [](TChessboard& child, TBlackMoveResult result, bool& bCounts, bool& bRemember) {
        if (result == BLACK_MOVE_REFUTES) {
            bRemember = true;
            return true; // a refuting move ends the figure's trial
        }
        if (GivesCheck(child))
            bRemember = true;
        else
            bCounts = true;
        return bCounts;
    };
    return CountDefendingBlackMen(node, IsBlackFigure, 1, judge) > 0;
}

uint8_t CountBlackFreeDefences(TChessboard& node)
{
    const auto judge = [](TChessboard& child, TBlackMoveResult result, bool& bCounts, bool& bRemember) {
        if (result == BLACK_MOVE_REFUTES) {
            bRemember = true;
            return false;
        }
        if (FindMateInOne(child))
            return false;
        if (GivesCheck(child))
            bRemember = true;
        else
            bCounts = true;
        return bCounts;
    };
    return CountDefendingBlackMen(node, IsBlackManButPawn, 3, judge);
}

bool HasQuietMateThreat(TChessboard& node)
{
    if (!node.m_pContext || node.m_shPliesLeft < 3)
        return false;
    TMove moves[MAX_MOVES];
    uint8_t n = 0;
    if (node.m_whiteKingChecker != NO_CHECK) {
        n = node.GenerateWhiteMovesOutOfCheck(moves);
    } else {
        for (int s = 0; s < 64; ++s)
            if (IsWhitePiece(node.m_squares[s]))
                n = static_cast<uint8_t>(n + node.GenerateWhiteMovesFromSquare(s, moves + n));
    }
    for (TLegalWhiteMoves walk(node, moves, n); walk.Next();) {
        TChessboard& child = walk.Child();
        if (child.m_blackKingChecker != NO_CHECK || HasKingFlightSquare(child, child.m_blackKingFile, child.m_blackKingRank) ||
            IsSquareAttackedByBlack(child, SquareFile(walk.Move().m_to), SquareRank(walk.Move().m_to)))
            continue;
        TChessboard& passed = board_scratch::MakePassChild(child, child.BlackKingSquare());
        if (FindMateInOne(passed))
            return true;
    }
    return false;
}

uint8_t CountWhitePawnsReadyToPromote(const TChessboard& node)
{
    if (node.m_nWhitePawns == 0)
        return 0;
    uint8_t n = 0;
    for (int s = 48; s < 56; ++s) {
        if (node.m_squares[s] != WHITE_PAWN)
            continue;
        const int f = SquareFile(s);
        if (node.m_squares[s + 8] == EMPTY || (f > 0 && IsBlackPiece(node.m_squares[s + 7])) ||
            (f < 7 && IsBlackPiece(node.m_squares[s + 9])))
            ++n;
    }
    return n;
}

uint8_t CountWhitePawnsInBlackKingBox(const TChessboard& node)
{
    const int kf = node.m_blackKingFile, kr = node.m_blackKingRank;
    const int lo = std::max(kr == 4 ? kr - 3 : kr - 2, 1);
    return CountInBox(node, kf - 2, kf + 2, lo, std::min(kr + 1, 6), [](TPieceCode c) { return c == WHITE_PAWN; });
}

uint8_t CountBlackPiecesAroundBlackKing(const TChessboard& node)
{
    // The block holds the king's own square: the king itself is not counted.
    const int kf = node.m_blackKingFile, kr = node.m_blackKingRank;
    return static_cast<uint8_t>(CountInBox(node, kf - 1, kf + 1, kr - 1, kr + 1, [](TPieceCode c) { return IsBlackPiece(c); }) - 1);
}

bool IsQueenKnightNetLoose(const TChessboard& node)
{
    if (node.m_nWhitePawns || node.m_nWhiteBishops || node.m_nWhiteRooks || node.m_nWhiteQueens != 1 || node.m_nWhiteKnights != 1)
        return false;
    int n = 0;
    for (const auto& d : kNeighbours) {
        const int f = node.m_blackKingFile + d[0], r = node.m_blackKingRank + d[1];
        if (OnBoard(f, r) && IsBlackPiece(node.m_squares[MakeSquare(f, r)]))
            ++n;
    }
    return n < 3;
}

bool IsBlackRookCaught(TChessboard& node, int square)
{
    if (node.m_squares[square] != BLACK_ROOK)
        return false;
    const int sf = SquareFile(square), sr = SquareRank(square);
    bool bFigureBeside = false;
    for (const auto& d : kNeighbours)
        bFigureBeside = bFigureBeside || (OnBoard(sf + d[0], sr + d[1]) && IsBlackOfficer(node.m_squares[MakeSquare(sf + d[0], sr + d[1])]));
    if (!bFigureBeside || CountBlackRookSafeMoves(node, square) != 1)
        return false;
    if (node.m_nBlackRooks + node.m_nBlackQueens < 3)
        return true;
    for (const auto& d : kNeighbours) {
        const int f = sf + d[0], r = sr + d[1];
        if (OnBoard(f, r) && (node.m_squares[MakeSquare(f, r)] == BLACK_ROOK || node.m_squares[MakeSquare(f, r)] == BLACK_QUEEN))
            return true;
    }
    int mobile = 0;
    for (int s = 0; s < 64; ++s) {
        if (node.m_squares[s] == BLACK_ROOK && CountBlackRookSafeMoves(node, s) >= 2)
            ++mobile;
        else if (node.m_squares[s] == BLACK_QUEEN && CountBlackQueenSafeMoves(node, s) >= 2)
            ++mobile;
    }
    return mobile < 2;
}

bool HasTrappedBlackHeavyFigure(TChessboard& node)
{
    if (node.m_nBlackQueens + node.m_nBlackRooks == 0)
        return false;
    for (int s = 0; s < 64; ++s) {
        if (node.m_squares[s] != BLACK_QUEEN || CountBlackQueenSafeMoves(node, s) != 1)
            continue;
        int queenBeside = -1;
        for (int df = -1; df <= 1 && queenBeside < 0; ++df)
            for (int dr = -1; dr <= 1 && queenBeside < 0; ++dr) {
                const int f = SquareFile(s) + df, r = SquareRank(s) + dr;
                if ((df || dr) && OnBoard(f, r) && node.m_squares[MakeSquare(f, r)] == WHITE_QUEEN)
                    queenBeside = MakeSquare(f, r);
            }
        if (queenBeside < 0)
            return true;
        uint8_t reachers[64];
        if (ListBlackPiecesReachingSquareExt(node, SquareFile(queenBeside), SquareRank(queenBeside), reachers) < 2)
            return true;
    }
    for (int s = 0; s < 64; ++s)
        if (node.m_squares[s] == BLACK_ROOK && IsBlackRookCaught(node, s))
            return true;
    return false;
}

bool IsForcedMateCandidate(TChessboard& node, uint16_t wmat, uint16_t bmat, uint8_t flight)
{
    const int pieces = node.m_nWhiteKnights + node.m_nWhiteRooks + node.m_nWhiteQueens + node.m_nWhiteBishops;
    if (node.BlackKingEdgeDistance() == 0 || flight > 3 || bmat < wmat || pieces - CountShutInWhitePieces(node) > 2)
        return false;
    if (flight > 1) {
        int c = 0;
        for (int s = 0; s < 64; ++s) {
            const TPieceCode code = node.m_squares[s];
            if ((code == WHITE_BISHOP && TestLinesThroughNeighboursDeep(node, s)) ||
                (code == WHITE_ROOK && IsWhiteRookTrapped(node, s)) || (code == WHITE_KNIGHT && IsWhiteKnightTrapped(node, s)))
                ++c;
        }
        const int d = SquareDistance(node.WhiteKingSquare(), node.BlackKingSquare()) < 3 ? 1 : 0;
        if (d - c + pieces < 2)
            return false;
    }
    if (pieces < 2)
        return CountWhitePawnsNearBlackKing(node) != 0;
    return true;
}

bool CanBlackPawnPromoteInTime(const TChessboard& node)
{
    for (int s = 0; s < 64; ++s) {
        if (node.m_squares[s] != BLACK_PAWN)
            continue;
        const int r = std::min(SquareRank(s), 5);
        return r + 1 <= node.m_shPliesLeft / 2;
    }
    return false;
}

uint8_t HasFewBlackMenNextToBlackKing(TChessboard& node)
{
    if (node.m_nWhiteRooks + node.m_nWhiteQueens != 0 || node.m_nWhiteKnights + node.m_nWhiteBishops > 1 || node.m_nWhitePawns == 0)
        return 0;
    const int kf = node.m_blackKingFile, kr = node.m_blackKingRank;
    const int b = CountInBox(node, kf - 1, kf + 1, kr - 1, kr + 1, [](TPieceCode c) { return IsBlackPiece(c) && c != BLACK_KING; });
    const bool bCorner = (kf == 0 || kf == 7) && (kr == 0 || kr == 7);
    if (bCorner && b > 0)
        return 0;
    return b < 2 ? 1 : 0;
}

bool HasSquareFarFromWhiteKing(TChessboard& node, uint32_t packedSquares)
{
    if (packedSquares == 255)
        return false;
    for (int i = 0; i < 4; ++i) {
        const uint32_t s = (packedSquares >> (8 * i)) & 0xFF;
        if (s == 255)
            break;
        if (s < 64 && SquareDistance(static_cast<int>(s), node.WhiteKingSquare()) > 2)
            return true;
    }
    return false;
}

namespace {

void AddSquare(TSquareList& list, int square)
{
    if (list.m_nCount < TSquareList::CAPACITY && !list.Holds(static_cast<uint8_t>(square)))
        list.m_squares[list.m_nCount++] = static_cast<uint8_t>(square);
}

template <class Keep>
void ListWhiteMenReachingKingSquares(const TChessboard& node, TSquareList& list, Keep keep)
{
    list.m_nCount = 0;
    for (const auto& d : kNeighbours) {
        const int f = node.m_blackKingFile + d[0], r = node.m_blackKingRank + d[1];
        if (!OnBoard(f, r))
            continue;
        uint8_t men[64];
        const uint8_t n = GetWhitePiecesReachingSquare(node, f, r, men);
        for (int i = 0; i < n; ++i)
            if (men[i] < 64 && keep(node.m_squares[men[i]]))
                AddSquare(list, men[i]);
    }
}

} // namespace

uint16_t CountWhitePawnsOnSeventh(const TChessboard& node)
{
    if (node.m_nWhitePawns == 0)
        return 0;
    uint16_t n = 0;
    for (int s = 48; s < 56; ++s)
        n += node.m_squares[s] == WHITE_PAWN ? 1 : 0;
    return n;
}

uint8_t CountBlackPawnsBesideBlackKing(const TChessboard& node)
{
    const int kf = node.m_blackKingFile, kr = node.m_blackKingRank;
    return CountInBox(node, kf - 1, kf + 1, kr - 1, kr + 1, [](TPieceCode c) { return c == BLACK_PAWN; });
}

uint8_t CountRookWatchedKingSquares(const TChessboard& node)
{
    static constexpr int kLines[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    uint8_t n = 0;
    for (const auto& d : kNeighbours) {
        const int f = node.m_blackKingFile + d[0], r = node.m_blackKingRank + d[1];
        if (!OnBoard(f, r))
            continue;
        bool bWatched = false;
        for (const auto& l : kLines) {
            for (int x = f + l[0], y = r + l[1]; OnBoard(x, y) && !bWatched; x += l[0], y += l[1]) {
                const TPieceCode code = node.m_squares[MakeSquare(x, y)];
                if (code == EMPTY)
                    continue;
                bWatched = code == WHITE_ROOK;
                break;
            }
        }
        n += bWatched ? 1 : 0;
    }
    return n;
}

void ListWhiteGuardsOfBlackKingSquares(const TChessboard& node, TSquareList& list)
{
    ListWhiteMenReachingKingSquares(node, list, [](TPieceCode c) { return c != WHITE_PAWN; });
}

void ListWhiteLinePiecesGuardingBlackKing(const TChessboard& node, TSquareList& list)
{
    ListWhiteMenReachingKingSquares(node, list,
                                    [](TPieceCode c) { return c == WHITE_BISHOP || c == WHITE_ROOK || c == WHITE_QUEEN; });
}

void FilterRookLikeSquares(const TChessboard& node, TSquareList& out, const TSquareList& in)
{
    out.m_nCount = 0;
    for (int i = 0; i < in.m_nCount; ++i)
        if (node.m_squares[in.m_squares[i]] & KIND_ROOK)
            AddSquare(out, in.m_squares[i]);
}

bool CanReachSquareBesideBlackKing(const TChessboard& node, int square)
{
    const int sf = SquareFile(square), sr = SquareRank(square);
    const int dx = node.m_blackKingFile - sf, dy = node.m_blackKingRank - sr;
    if (std::abs(dx) < 2 && std::abs(dy) < 2)
        return true;
    if (std::abs(dx) >= 2 && std::abs(dy) >= 2)
        return false;
    const bool bRook = node.m_squares[square] == WHITE_ROOK;
    int target;
    if (std::abs(dx) <= std::abs(dy)) {
        const int t = node.m_blackKingRank - Sign(dy);
        for (int r = sr + Sign(dy); r != t && !bRook; r += Sign(dy))
            if (node.m_squares[MakeSquare(sf, r)] != EMPTY)
                return false;
        target = MakeSquare(sf, t);
    } else {
        const int t = node.m_blackKingFile - Sign(dx);
        for (int f = sf + Sign(dx); f != t && !bRook; f += Sign(dx))
            if (node.m_squares[MakeSquare(f, sr)] != EMPTY)
                return false;
        target = MakeSquare(t, sr);
    }
    return node.m_squares[target] != WHITE_PAWN;
}

void FilterSquaresReachingBlackKing(const TChessboard& node, TSquareList& out, const TSquareList& in)
{
    out.m_nCount = 0;
    for (int i = 0; i < in.m_nCount; ++i)
        if (CanReachSquareBesideBlackKing(node, in.m_squares[i]))
            AddSquare(out, in.m_squares[i]);
}

bool CanBlackReachAnySquare(const TChessboard& node, const TSquareList& list)
{
    for (int i = 0; i < list.m_nCount; ++i) {
        const int s = list.m_squares[i];
        uint8_t at[2];
        if (node.FindBlackPieceReachingSquare(SquareFile(s), SquareRank(s), at))
            return true;
        if (SquareDistance(s, node.BlackKingSquare()) == 1 && !IsSquareAttackedByWhite(node, SquareFile(s), SquareRank(s)))
            return true;
    }
    return false;
}

void FindLoneGuardOfFlightSquare(TChessboard& node, TSquareList& list)
{
    list.m_nCount = 0;
    const int bk = node.BlackKingSquare();
    for (const auto& d : kNeighbours) {
        const int f = node.m_blackKingFile + d[0], r = node.m_blackKingRank + d[1];
        uint8_t men[64];
        if (!OnBoard(f, r) || GetWhitePiecesReachingSquare(node, f, r, men) != 1 || men[0] >= 64)
            continue;
        const int g = men[0];
        uint8_t attackers[64];
        const uint8_t n = node.ListBlackPiecesAttackingSquareExt(SquareFile(g), SquareRank(g), attackers);
        int nBlack = 0;
        for (int i = 0; i < n; ++i)
            nBlack += attackers[i] < 64 ? 1 : 0;
        bool bCandidate;
        if (SquareDistance(g, bk) == 1)
            bCandidate = !IsSquareAttackedByWhite(node, SquareFile(g), SquareRank(g)) || nBlack >= 2;
        else
            bCandidate = nBlack >= 1;
        if (bCandidate && node.m_squares[g] == WHITE_QUEEN && CanWhitePieceGiveSafeCheck(node, g))
            bCandidate = false;
        if (bCandidate) {
            AddSquare(list, g);
            return;
        }
    }
}

bool IsBlackManFixed(const TChessboard& node, int square)
{
    if (!IsBlackPiece(node.m_squares[square]))
        return false;
    for (int s = square; s >= 0;) {
        if (node.m_pContext) {
            const THeuristicState& st = node.m_pContext->Fields();
            // The count may run past the list; only stored squares are read.
            const int n = std::min<int>(st.m_nBlockedFigures, THeuristicState::BLOCKED_FIGURES_CAPACITY);
            for (int i = 0; i < n; ++i)
                if (st.m_sqBlockedFigures[i] == s)
                    return true;
        }
        const TPieceCode code = node.m_squares[s];
        if (code == BLACK_KING)
            return true;
        if (code != BLACK_PAWN)
            return false;
        const int f = SquareFile(s);
        if ((f > 0 && s >= 9 && IsWhitePiece(node.m_squares[s - 9])) || (f < 7 && s >= 7 && IsWhitePiece(node.m_squares[s - 7])))
            return false;
        s -= 8;
        if (s < 0 || !IsBlackPiece(node.m_squares[s]))
            return false;
    }
    return false;
}

bool IsBlackKingWalledIn(const TChessboard& node)
{
    if (node.BlackKingEdgeDistance() == 0)
        return false;
    const int kf = node.m_blackKingFile, kr = node.m_blackKingRank;
    bool fixed[3][3] = {};
    int n = 0;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr)
            if ((df || dr) && IsBlackManFixed(node, MakeSquare(kf + df, kr + dr))) {
                fixed[df + 1][dr + 1] = true;
                ++n;
            }
    if (n < 5)
        return false;
    const int sides[4] = {fixed[0][0] + fixed[0][1] + fixed[0][2], fixed[2][0] + fixed[2][1] + fixed[2][2],
                          fixed[0][2] + fixed[1][2] + fixed[2][2], fixed[0][0] + fixed[1][0] + fixed[2][0]};
    return std::any_of(std::begin(sides), std::end(sides), [&](int side) { return side == 8 - n; });
}

bool IsBlackKingLockedByPattern(TChessboard& node)
{
    const int kf = node.m_blackKingFile, kr = node.m_blackKingRank;
    const auto at = [&](int f, int r) { return OnBoard(f, r) ? node.m_squares[MakeSquare(f, r)] : TPieceCode {EMPTY}; };
    if (kr >= 2 && kr <= 5 && kf >= 1 && kf <= 6 && at(kf, kr - 1) == WHITE_PAWN && at(kf, kr - 2) == WHITE_KING &&
        at(kf - 1, kr) == WHITE_PAWN && at(kf + 1, kr) == WHITE_PAWN && at(kf - 1, kr + 1) == BLACK_PAWN &&
        at(kf + 1, kr + 1) == BLACK_PAWN) {
        bool bOpenFile = true;
        for (int x = kr + 1; x <= 6; ++x)
            bOpenFile = bOpenFile && at(kf, x) != BLACK_PAWN;
        // On the b- and g-files the pocket would need a file beyond the edge:
        // it is taken as not holding and the bishop block decides.
        if (bOpenFile && kf >= 2 && kf <= 5)
            return true;
    }
    const auto pawnOrEdge = [&](int f, int r) { return !OnBoard(f, r) || at(f, r) == BLACK_PAWN; };
    int b = -1;
    const int sides[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    for (const auto& side : sides) {
        const int f = kf + side[0], r = kr + side[1];
        if (at(f, r) == WHITE_BISHOP && pawnOrEdge(kf - side[0], kr - side[1]))
            b = MakeSquare(f, r);
    }
    if (b < 0 || SquareDistance(b, node.WhiteKingSquare()) != 1)
        return false;
    const int checker = node.m_blackKingChecker;
    board_scratch::TLiftedMan king(node, node.BlackKingSquare());
    const bool bCovered = IsSquareCoveredByWhite(node, SquareFile(b), SquareRank(b));
    if (checker < 0 || checker == b) {
        uint8_t reach[2];
        return bCovered && !node.FindBlackPieceReachingSquare(SquareFile(b), SquareRank(b), reach);
    }
    return bCovered;
}

void RemoveSeaSnakeSquaresFromGuardedFigures(TChessboard& node, const TSeaSnakeRecord* record)
{
    if (!(node.m_specialHeuristics & SH_DONTLETFIGUREUNBLOCK) || !node.m_pContext)
        return;
    TSolveState& st = SolveStateOf(node);
    if (!record) {
        if (!(node.m_specialHeuristics & SH_SEASNAKE))
            return;
        record = &st.m_SeaSnake;
    }
    TGuardedFigureList& list = st.m_guardedFigures;
    bool bRemoved = false;
    for (int i = 0; i < list.m_nCount && i < 8;) {
        const uint8_t s = list.m_currentSquares[i];
        if (s < 64 && (s == record->m_sqKeyFigure || s == record->m_sqKeyFigureTarget)) {
            RemoveDontLetFigureUnblockSquare(node, static_cast<uint8_t>(i), nullptr);
            bRemoved = true;
        } else {
            ++i;
        }
    }
    // The switch goes only with the last square this removal took; a list
    // that was empty already (figures guarded as they come) keeps it.
    if (bRemoved && list.m_nCount == 0)
        node.m_specialHeuristics &= ~SH_DONTLETFIGUREUNBLOCK;
    node.m_heurParams = ComputeHeurParams(node);
}

bool HasTwoKnightTempo(TChessboard& node, uint8_t nFlight)
{
    // The tempo moves are exactly the strict promotion threat's moves.
    return HasPawnPromotionThreat(node, true) || (nFlight == 0 && node.m_nWhitePawns > 0);
}

int CountBlackMenInBox(const TChessboard& node, int radius, TPieceCode only)
{
    int n = 0;
    for (int f = node.m_blackKingFile - radius; f <= node.m_blackKingFile + radius; ++f)
        for (int r = node.m_blackKingRank - radius; r <= node.m_blackKingRank + radius; ++r)
            if (OnBoard(f, r) && MakeSquare(f, r) != node.BlackKingSquare() && IsBlackPiece(node.m_squares[MakeSquare(f, r)]) &&
                (!only || node.m_squares[MakeSquare(f, r)] == only))
                ++n;
    return n;
}

bool DoAllBlackFiguresPassPieceTests(TChessboard& node)
{
    const int figures = node.m_nBlackQueens + node.m_nBlackRooks + node.m_nBlackBishops + node.m_nBlackKnights;
    return figures == CountSpecialHeuristicPieceTestsQ(node) + CountSpecialHeuristicPieceTestsR(node) +
                          CountSpecialHeuristicPieceTestsB(node) + CountSpecialHeuristicPieceTestsN(node);
}

uint8_t CountBlackRooksNearWhiteKing(TChessboard& node)
{
    uint64_t rooks = 0;
    const int wf = node.m_whiteKingFile, wr = node.m_whiteKingRank;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            if ((!df && !dr) || !OnBoard(wf + df, wr + dr))
                continue;
            uint8_t attackers[MAX_ATTACKERS + 2];
            // Pinned rooks and rooks behind another piece on the line count:
            // they are near the king all the same.
            const uint8_t n = node.ListBlackPiecesAttackingSquareExt(wf + df, wr + dr, attackers);
            for (uint8_t i = 0; i < n; ++i) {
                const int s = attackers[i] & 63;
                if (node.m_squares[s] == BLACK_ROOK)
                    rooks |= uint64_t {1} << s;
            }
        }
    return static_cast<uint8_t>(geometry::CountBits(rooks));
}

uint8_t GuardAllBlackFigures(TChessboard& root)
{
    uint8_t accepted = 0;
    for (int s = 0; s < 64; ++s)
        if (IsBlackOfficer(root.m_squares[s]))
            accepted = static_cast<uint8_t>(accepted + (AddDontLetFigureUnblockSquareB(root, s) != 255));
    return accepted;
}

uint8_t GuardAllBlackPawns(TChessboard& root)
{
    uint8_t accepted = 0;
    for (int s = 0; s < 64; ++s)
        if (root.m_squares[s] == BLACK_PAWN)
            accepted = static_cast<uint8_t>(accepted + (AddDontLetFigureUnblockSquareB(root, s) != 255));
    return accepted;
}

bool IsBlackBishopSeparated(TChessboard& root, int bishop, TSquareList& pawns, TSquareList64& region)
{
    pawns.m_nCount = region.m_nCount = 0;
    if (bishop < 0 || bishop >= 64 || root.m_squares[bishop] != BLACK_BISHOP)
        return false;
    TBishopRegion sealed;
    if (!IsBishopRegionSealed(root.m_squares, SquareFile(bishop), SquareRank(bishop), sealed))
        return false;
    pawns = sealed.m_pawns;
    region = sealed.m_squares;
    return true;
}

uint8_t CountBlackTakersOfWhiteMan(TChessboard& node, int square)
{
    if (SquareDistance(square, node.BlackKingSquare()) == 1)
        return 1;
    uint8_t men[MAX_ATTACKERS + 2];
    return ListBlackPiecesReachingSquareExt(node, SquareFile(square), SquareRank(square), men);
}
