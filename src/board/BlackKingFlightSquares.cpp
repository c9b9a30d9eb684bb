#include "board/BoardScratch.h"

using board_scratch::TLiftedMan;
using board_scratch::TSquareOverride;

namespace {

// Calls visit(square) for the neighbours of (sf, sr) on the board, file
// offset outer and rank offset inner, each from -1 to +1.
template <class F>
void ForNeighbours(int sf, int sr, F&& visit)
{
    for (int f = sf - 1; f <= sf + 1; ++f)
        for (int r = sr - 1; r <= sr + 1; ++r)
            if (f >= 0 && f < 8 && r >= 0 && r < 8 && (f != sf || r != sr))
                visit(f + 8 * r);
}

bool IsFree(const TChessboard& b, int s)
{
    return !(b.m_squares[s] & COLOR_BLACK) && !b.IsSquareAttackedByWhite(s & 7, s >> 3);
}

} // namespace

uint8_t TChessboard::CountBlackKingFlightSquares() const
{
    int n = 0;
    ForNeighbours(m_blackKingFile, m_blackKingRank, [&](int s) { n += IsFree(*this, s); });
    return static_cast<uint8_t>(n);
}

uint8_t TChessboard::CollectBlackKingFlightSquares() const
{
    uint8_t* out = m_pContext ? m_pContext->m_state.m_boardFields.m_blackKingFlightSquares : nullptr;
    int n = 0;
    ForNeighbours(m_blackKingFile, m_blackKingRank, [&](int s) {
        if (!IsFree(*this, s))
            return;
        if (out)
            out[n] = static_cast<uint8_t>(s);
        ++n;
    });
    return static_cast<uint8_t>(n);
}

uint8_t TChessboard::CountFlightSquaresWithSquareEmptied(int file, int rank, int square)
{
    TLiftedMan lifted(*this, square);
    return CountBlackKingFlightSquaresAround(file, rank);
}

bool TChessboard::CanBlackKingReachSecondRing()
{
    int king = BlackKingSquare();
    TSquareOverride lifted(*this, king, EMPTY);
    bool found = false;
    ForNeighbours(m_blackKingFile, m_blackKingRank, [&](int flight) {
        if (found || !IsFree(*this, flight))
            return;
        ForNeighbours(flight & 7, flight >> 3, [&](int s) {
            if (!found && SquareDistance(s, king) > 1 && IsFree(*this, s))
                found = true;
        });
    });
    return found;
}

// A rejected move leaves the child half made; the count of the node itself
// (king lifted) stands in for it.
uint8_t TChessboard::TryMoveAndCountFlightSquares(const TMove& move)
{
    TChessboard& child = board_scratch::CopyToChildSlot(*this);
    TMove m = move;
    uint8_t made = IsWhiteToMove() ? (child.MakeWhiteMove(m) ? 1 : 0) : child.MakeBlackMove(m, false);
    if (made == 255)
        return 8;
    TChessboard& counted = made ? child : *this;
    return counted.CountBlackKingFlightSquaresAround(counted.m_blackKingFile, counted.m_blackKingRank);
}

uint8_t TChessboard::GetMaxBlackKingFlightsAfterReply()
{
    // Black's legal replies, the pass last when Black may pass.
    TMove moves[MOVE_LIST_SIZE];
    int n = GenerateBlackMoves(moves);
    int best = 0;
    for (int i = 0; i < n; ++i) {
        TChessboard& child = board_scratch::CopyToChildSlot(*this);
        TMove m = moves[i];
        uint8_t made = child.MakeBlackMove(m, false);
        if (made == 0)
            continue;
        if (made == 255)
            return 9;
        int count = child.CountBlackKingFlightSquaresAround(child.m_blackKingFile, child.m_blackKingRank);
        if (count > best)
            best = count;
    }
    return static_cast<uint8_t>(best);
}

bool TChessboard::HasWhiteMoveConfiningBlackKingToEdge()
{
    auto confines = [&](const TMove& move) {
        TChessboard& child = board_scratch::CopyToChildSlot(*this);
        TMove m = move;
        if (!child.MakeWhiteMove(m))
            return false;
        bool inner = false;
        ForNeighbours(child.m_blackKingFile, child.m_blackKingRank, [&](int s) {
            int f = s & 7, r = s >> 3;
            if (!inner && f >= 1 && f <= 6 && r >= 1 && r <= 6 && IsFree(child, s))
                inner = true;
        });
        return !inner;
    };
    TMove moves[MOVE_LIST_SIZE];
    if (m_whiteKingChecker >= 0) {
        int n = GenerateWhiteMovesOutOfCheck(moves);
        for (int i = 0; i < n; ++i)
            if (confines(moves[i]))
                return true;
        return false;
    }
    for (int s = 0; s < 64; ++s) {
        if (!(m_squares[s] & COLOR_WHITE))
            continue;
        int n = GenerateWhiteMovesFromSquare(s, moves);
        for (int i = 0; i < n; ++i)
            if (confines(moves[i]))
                return true;
    }
    return false;
}

uint8_t TChessboard::FindDiagonalNeighbourNextToBlackKing(int square) const
{
    static constexpr int8_t kSteps[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
    int king = BlackKingSquare();
    for (const auto& step : kSteps) {
        int f = (square & 7) + step[0], r = (square >> 3) + step[1];
        if (f >= 0 && f < 8 && r >= 0 && r < 8 && SquareDistance(f + 8 * r, king) == 1)
            return static_cast<uint8_t>(f + 8 * r);
    }
    return NO_SQUARE;
}
