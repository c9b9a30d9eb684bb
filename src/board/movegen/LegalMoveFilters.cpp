#include "board/movegen/LegalMoveFilters.h"

#include <bit>

#include "board/node/BoardGeometry.h"
#include "board/node/Chessboard.h"
#include "board/node/NodeStack.h"
#include "board/node/SpecialHeuristics.h"
#include "board/movegen/KingMoves.h"
#include "board/movegen/KingNeighbours.h"
#include "board/movegen/AttackTests.h"
#include "board/movegen/PieceMoveGenerators.h"
#include "board/movegen/SliderReach.h"

using namespace geometry;
using king_neighbours::kKingStepSets;

namespace {

// The pin test shared by the filters, remembered per from-square because the
// generators write a man's moves one after another.
class TPinCache {
public:
    TPinCache(const TChessboard& b, bool bWhite, int king, bool kingOnEdge)
        : m_board(b), m_bWhite(bWhite), m_king(king), m_bKingOnEdge(kingOnEdge)
    {
    }

    // The man on `from` may not go to `to` because it would leave a pin.
    bool IsPinned(int from, int to)
    {
        if (IsFree(from))
            return false;
        // A move along the line through the king keeps the king covered.
        int d = g_Direction[m_king][from];
        int t = g_Direction[m_king][to];
        if (t == d || t == Opposite(d))
            return false;
        if (m_state == kUnknown)
            m_state = (m_bWhite ? IsPinnedToWhiteKing(m_board, from & 7, from >> 3) : IsPinnedToBlackKing(m_board, from & 7, from >> 3))
                          ? kPinned
                          : kFree;
        return m_state == kPinned;
    }

    // Known already (from an earlier man's test): no enemy slider stands on
    // any of the king's lines, so no man is pinned and no en-passant capture
    // can uncover the king.
    bool KnowsNoEnemySliderLines() const { return m_nLines == 0; }

    // No move of the man on `from` can leave a pin.
    bool IsFree(int from)
    {
        if (from != m_from) {
            m_from = from;
            m_state = Classify(from);
        }
        return m_state == kFree;
    }

private:
    enum : uint8_t { kFree, kUnknown, kPinned };

    // Bit d set when the king's ray in direction d holds an enemy man that
    // moves along it; found once a node, when a man first needs the test.
    unsigned EnemySliderLines()
    {
        if (m_nLines < 0) {
            const TPieceCode* sq = m_board.m_squares;
            const uint64_t enemy = SquaresWithBit(sq, m_bWhite ? COLOR_BLACK : COLOR_WHITE);
            const uint64_t straight = enemy & SquaresWithBit(sq, KIND_ROOK);
            const uint64_t diagonal = enemy & SquaresWithBit(sq, KIND_BISHOP);
            int lines = 0;
            for (int d = 0; d < DIR_COUNT; ++d)
                if (g_RayMask[m_king][d] & (d >= DIR_FIRST_DIAGONAL ? diagonal : straight))
                    lines |= 1 << d;
            m_nLines = lines;
        }
        return static_cast<unsigned>(m_nLines);
    }

    uint8_t Classify(int s)
    {
        const int d = g_Direction[m_king][s];
        if (d == DIR_NONE)
            return kFree;
        int f = s & 7, r = s >> 3;
        if (f == 0 || f == 7 || r == 0 || r == 7) {
            // On the edge a man can be pinned only along that edge.
            int kf = m_king & 7, kr = m_king >> 3;
            bool shares = (f == kf && (f == 0 || f == 7)) || (r == kr && (r == 0 || r == 7));
            if (!m_bKingOnEdge || !shares)
                return kFree;
        }
        // Without an enemy slider of the line's kind anywhere on the king's
        // ray through the man, nothing can pin it there.
        return EnemySliderLines() & (1u << d) ? kUnknown : kFree;
    }

    const TChessboard& m_board;
    bool m_bWhite;
    int m_king;
    bool m_bKingOnEdge;
    int m_from = -1;
    uint8_t m_state = kFree;
    int m_nLines = -1;
};

// The pin cache of the side's own king.  Black's edge is read from the
// king's edge distance, White's from the king's square.
template <bool kWhite>
TPinCache OwnKingPins(const TChessboard& b)
{
    const int king = kWhite ? b.WhiteKingSquare() : b.BlackKingSquare();
    bool kingOnEdge;
    if (kWhite) {
        int kf = king & 7, kr = king >> 3;
        kingOnEdge = kf == 0 || kf == 7 || kr == 0 || kr == 7;
    } else {
        kingOnEdge = b.BlackKingEdgeDistance() == 0;
    }
    return TPinCache(b, kWhite, king, kingOnEdge);
}

template <bool kWhite>
bool IsAttackedBy(const TChessboard& b, int s)
{
    return kWhite ? IsSquareAttackedByBlack(b, s & 7, s >> 3) : IsSquareAttackedByWhite(b, s & 7, s >> 3);
}

// Castling judged against the start of the search and the moves of the line.
template <bool kWhite>
bool IsCastlingLegal(const TChessboard& b, int king, int to)
{
    int step = to > king ? 1 : -1;
    for (int s = king + step;; s += step) {
        if (IsAttackedBy<kWhite>(b, s))
            return false;
        if (s == to)
            break;
    }
    const TChessboard* root = GetCastlingRootBoard(b);
    TPieceCode kingCode = kWhite ? static_cast<TPieceCode>(WHITE_KING) : b.m_squares[king];
    if (root->m_squares[king] != kingCode)
        return false;
    int corner = (to & 7) == 6 ? king + 3 : king - 4;
    if (b.m_squares[corner] != root->m_squares[corner])
        return false;
    return LineMovesEndingOn(b, static_cast<uint8_t>(king), static_cast<uint8_t>(corner), static_cast<uint8_t>(corner)) == 0;
}

template <bool kWhite>
uint8_t FilterLegal(TChessboard& b, TMove* moves, uint8_t count, bool bSingleQueenRule)
{
    if (count == 0)
        return 0;
    constexpr TPieceCode ownKing = kWhite ? WHITE_KING : BLACK_KING;
    constexpr TPieceCode ownColor = kWhite ? COLOR_WHITE : COLOR_BLACK;
    constexpr TPieceCode enemyColor = kWhite ? COLOR_BLACK : COLOR_WHITE;
    constexpr TPieceCode enemyPawn = kWhite ? BLACK_PAWN : WHITE_PAWN;
    constexpr int forward = kWhite ? 8 : -8;
    int king = kWhite ? b.WhiteKingSquare() : b.BlackKingSquare();
    int checker = kWhite ? b.m_whiteKingChecker : b.m_blackKingChecker;
    TPinCache pins = OwnKingPins<kWhite>(b);
    auto isOwnPawn = [](TPieceCode code) { return (code & ownColor) && (code & KIND_MASK) == KIND_PAWN; };
    auto isEnPassant = [&](int from, int to) {
        return isOwnPawn(b.m_squares[from]) && ((from ^ to) & 7) != 0 && !(b.m_squares[to] & enemyColor);
    };
    auto exposes = [&](const TMove& m) { return kWhite ? b.DoesWhiteEnPassantExposeKing(m) : b.DoesBlackEnPassantExposeKing(m); };

    int kept = 0;
    if (checker < 0) {
        bool singleQueen = false;
        if (kWhite && bSingleQueenRule && (b.m_specialHeuristics & SH_SINGLEQUEENMATE) && b.m_pContext) {
            singleQueen = b.m_pContext->Fields().m_SingleQueenForbiddenSquares.Holds(king);
        }
        auto keepsKingMove = [&](int from, int to) {
            int df = (to & 7) - (from & 7);
            if (df >= -1 && df <= 1)
                return !IsAttackedBy<kWhite>(b, to) && !singleQueen;
            return IsCastlingLegal<kWhite>(b, from, to);
        };
        for (int i = 0; i < count; ++i) {
            if (pins.KnowsNoEnemySliderLines()) {
                // Only the king's own moves are left to test.
                for (; i < count; ++i) {
                    const TMove m = moves[i];
                    if (m.m_from != king || keepsKingMove(m.m_from, m.m_to))
                        moves[kept++] = m;
                }
                break;
            }
            const TMove m = moves[i];
            int from = m.m_from, to = m.m_to;
            const TPieceCode code = b.m_squares[from];
            if (code != ownKing && !isOwnPawn(code) && pins.IsFree(from)) {
                // A free man that is neither king nor pawn keeps every move;
                // the generators write a man's moves one after another.
                moves[kept++] = m;
                while (i + 1 < count && moves[i + 1].m_from == from)
                    moves[kept++] = moves[++i];
                continue;
            }
            bool keep;
            if (code == ownKing) {
                keep = keepsKingMove(from, to);
            } else if (isEnPassant(from, to)) {
                keep = !pins.IsPinned(from, to) && !exposes(m);
            } else {
                keep = !pins.IsPinned(from, to);
            }
            if (keep)
                moves[kept++] = m;
        }
        return static_cast<uint8_t>(kept);
    }

    for (int i = 0; i < count; ++i) {
        const TMove m = moves[i];
        int from = m.m_from, to = m.m_to;
        bool keep;
        if (b.m_squares[from] == ownKing) {
            // The king leaves its square for the test, so that a step away
            // along the checking line counts as attacked.
            b.m_squares[king] = EMPTY;
            keep = !IsAttackedBy<kWhite>(b, to);
            b.m_squares[king] = ownKing;
        } else if (checker == DOUBLE_CHECK || pins.IsPinned(from, to)) {
            keep = false;
        } else if (to == checker || IsSquareStrictlyBetween(to, checker, king)) {
            keep = true;
        } else {
            keep = to == checker + forward && b.m_squares[checker] == enemyPawn && (checker >> 3) == (kWhite ? 4 : 3) &&
                   (b.m_squares[from] & ownColor) && (b.m_squares[from] & KIND_MASK) == KIND_PAWN && b.m_squares[to] == EMPTY &&
                   IsLastMoveFromTo(b, checker + 2 * forward, checker) && !exposes(m);
        }
        if (keep)
            moves[kept++] = m;
    }
    return static_cast<uint8_t>(kept);
}

// The moves the pawn generator writes for the pawns of one side on
// `pawns`, none of them able to take en passant: a step onto an
// empty square, the double step from the start rank over two, captures onto
// squares holding a man of the other side (`enemy`), four promotions for
// each move onto the last rank.
template <bool kWhite>
uint64_t CountPawnMoves(uint64_t pawns, uint64_t occupied, uint64_t enemy)
{
    constexpr uint64_t kLastRank = kWhite ? 0xFF00000000000000ull : 0xFFull;
    constexpr uint64_t kDoubleStepRank = kWhite ? 0xFF0000ull : 0xFF0000000000ull; // reached by the first step
    auto forward = [](uint64_t set, int shift) { return kWhite ? set << shift : set >> shift; };
    const uint64_t empty = ~occupied;
    const uint64_t steps = forward(pawns, 8) & empty;
    const uint64_t doubles = forward(steps & kDoubleStepRank, 8) & empty;
    // Towards the a-file: +7 for White, -9 for Black; towards the h-file: +9 and -7.
    const uint64_t left = (kWhite ? (pawns & ~kFileA) << 7 : (pawns & ~kFileA) >> 9) & enemy;
    const uint64_t right = (kWhite ? (pawns & ~kFileH) << 9 : (pawns & ~kFileH) >> 7) & enemy;
    const uint64_t plain = (steps & ~kLastRank) | doubles;
    return static_cast<uint64_t>(CountBits(plain) + CountBits(left & ~kLastRank) + CountBits(right & ~kLastRank) +
                                 4 * (CountBits(steps & kLastRank) + CountBits(left & kLastRank) + CountBits(right & kLastRank)));
}

// The legal moves of the side to move, counted.  A knight, bishop, rook,
// queen or pawn that no pin can hold keeps every move its generator writes:
// an officer's are counted off its reach (the squares up to the first man
// of each ray that holds no man of its own side), the pawns' all at once,
// those that may take en passant left out.  The other men's moves (men
// that may be pinned, pawns that may take en passant, and whatever else a
// square holds) are generated and filtered as ever; the king's are counted
// below.
template <bool kWhite>
uint64_t CountLegal(TChessboard& b)
{
    TMove moves[MOVE_LIST_SIZE];
    const int checker = kWhite ? b.m_whiteKingChecker : b.m_blackKingChecker;
    if (checker >= 0) {
        const uint8_t n = kWhite ? b.GenerateWhiteMovesOutOfCheck(moves) : b.GenerateBlackMovesOutOfCheck(moves);
        return FilterLegal<kWhite>(b, moves, n, kWhite);
    }
    constexpr TPieceCode ownColor = kWhite ? COLOR_WHITE : COLOR_BLACK;
    const TPieceCode* sq = b.m_squares;
    constexpr TPieceCode ownKing = kWhite ? WHITE_KING : BLACK_KING;
    const int king = kWhite ? b.WhiteKingSquare() : b.BlackKingSquare();
    // The single-queen rule forbids White's king squares that the
    // filter knows: under it the king's moves go through the filter.
    // A king lifted from its square for a test has no steps to count.
    const bool bCountKingSteps = OnBoard(king & 7, king >> 3) && sq[king] == ownKing &&
                                 !(kWhite && (b.m_specialHeuristics & SH_SINGLEQUEENMATE));
    TPinCache pins = OwnKingPins<kWhite>(b);
    const uint64_t own = SquaresWithBit(sq, ownColor);
    const uint64_t occupied = OccupiedSquares(sq);
    // The king's steps onto squares that hold no man of its own side.
    const uint64_t steps = bCountKingSteps ? kKingStepSets[king] & ~own : 0;
    constexpr int kMostOfOneMan = 27;
    constexpr int enPassantRank = kWhite ? 4 : 3;
    // A pawn may take en passant only beside the square the last move ended
    // on; the others' moves are all counted from the squares.
    const int lastTo = b.m_pParent ? b.m_lastMove.m_to : -1;
    auto mayTakeEnPassant = [&](int s) { return (s >> 3) == enPassantRank && (lastTo == s - 1 || lastTo == s + 1) && (lastTo >> 3) == (s >> 3); };
    uint64_t total = 0, freePawns = 0;
    int n = 0;
    for (uint64_t men = own; men; men &= men - 1) {
        const int s = std::countr_zero(men);
        uint64_t reach;
        const TPieceCode code = sq[s];
        if (code == (kWhite ? WHITE_PAWN : BLACK_PAWN) && !mayTakeEnPassant(s) && pins.IsFree(s)) {
            freePawns |= uint64_t{1} << s;
            continue;
        }
        if (code == ownKing && s == king && bCountKingSteps) {
            // Its steps are counted below.  Castling is looked for from the
            // home square only, and the generator writes a castling only
            // where the filter's castling test holds (out of check, king and
            // corner as on the root board and untouched by the line, the
            // king's two squares unattacked): those are its moves after the
            // steps, onto the squares free of its own men.
            if (s == (kWhite ? 4 : 60)) {
                TMove kingMoves[16];
                const int k = kWhite ? b.GenerateWhiteKingMoves(s & 7, s >> 3, kingMoves) : b.GenerateBlackKingMoves(s & 7, s >> 3, kingMoves);
                total += static_cast<uint64_t>(k - CountBits(steps));
            }
            continue;
        }
        switch (code & ~ownColor) {
        case KIND_KNIGHT: reach = g_KnightJumpSets[s]; break;
        case KIND_BISHOP: reach = SliderReachAmong(s, DIR_FIRST_DIAGONAL, DIR_COUNT, ~uint64_t{0}, occupied); break;
        case KIND_ROOK: reach = SliderReachAmong(s, DIR_UP, DIR_FIRST_DIAGONAL, ~uint64_t{0}, occupied); break;
        case KIND_QUEEN: reach = SliderReachAmong(s, DIR_UP, DIR_COUNT, ~uint64_t{0}, occupied); break;
        default: reach = 0; break;
        }
        if (reach && pins.IsFree(s)) {
            total += static_cast<uint64_t>(CountBits(reach & ~own));
            continue;
        }
        n += kWhite ? b.GenerateWhiteMovesFromSquare(s, moves + n) : b.GenerateBlackMovesFromSquare(s, moves + n);
        if (n > MAX_MOVES - kMostOfOneMan) {
            total += FilterLegal<kWhite>(b, moves, static_cast<uint8_t>(n), kWhite);
            n = 0;
        }
    }
    total += FilterLegal<kWhite>(b, moves, static_cast<uint8_t>(n), kWhite);
    if (freePawns)
        total += CountPawnMoves<kWhite>(freePawns, occupied, SquaresWithBit(sq, kWhite ? COLOR_BLACK : COLOR_WHITE));
    if (steps) {
        // The steps onto squares that the other side does not attack, the
        // king on its square.
        total += static_cast<uint64_t>(
            CountBits(steps & ~(kWhite ? SquaresAttackedByBlackAmong(b, steps, occupied) : SquaresAttackedByWhiteAmong(b, steps))));
    }
    if (!kWhite && (b.m_moveFlags & MF_ONE_COLOR_MASK))
        ++total; // the pass
    return total;
}

} // namespace

uint8_t FilterLegalBlackMoves(TChessboard& node, TMove* moves, uint8_t count)
{
    return FilterLegal<false>(node, moves, count, false);
}

uint8_t FilterLegalWhiteMoves(TChessboard& node, TMove* moves, uint8_t count)
{
    return FilterLegal<true>(node, moves, count, true);
}

uint8_t FilterPinnedWhiteMoves(TChessboard& node, TMove* moves, uint8_t count)
{
    if (node.m_specialHeuristics & SH_SINGLEQUEENMATE)
        return FilterLegalWhiteMoves(node, moves, count);
    TPinCache pins = OwnKingPins<true>(node);
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        const TMove m = moves[i];
        if (node.m_squares[m.m_from] == WHITE_KING || !pins.IsPinned(m.m_from, m.m_to))
            moves[kept++] = m;
    }
    return static_cast<uint8_t>(kept);
}

uint64_t CountLegalWhiteMoves(TChessboard& node)
{
    return CountLegal<true>(node);
}

uint64_t CountLegalBlackMoves(TChessboard& node)
{
    return CountLegal<false>(node);
}
