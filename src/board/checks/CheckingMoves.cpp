#include "board/checks/CheckingMoves.h"

#include "board/checks/CheckingMoveScan.h"
#include "board/movegen/BoardScratch.h"
#include "board/movegen/LegalReplies.h"
namespace {

// A scan visitor that writes each move to out[n++] and never ends the scan;
// the score byte is zeroed with kZeroScore, else it keeps what the buffer
// held.
template <bool kZeroScore>
auto Appender(TMove* out, int& n)
{
    return [out, &n](const TMove& m, bool) {
        out[n].m_from = m.m_from;
        out[n].m_to = m.m_to;
        out[n].m_flags = m.m_flags;
        if constexpr (kZeroScore)
            out[n].m_score = 0;
        ++n;
        return false;
    };
}

// White's moves get a zero score byte; Black's keep what the buffer held.
// White's list holds each move once; Black's writes a move that checks both
// directly and by uncovering a line twice, so that a count of Black's checks
// weighs such a move double.
template <bool kWhite>
uint8_t CollectCheckingMoves(const TChessboard& b, TMove* out)
{
    int n = 0;
    auto append = Appender<kWhite>(out, n);
    checking_moves::VisitCheckingMoves<kWhite, kWhite>(b, true, append);
    return static_cast<uint8_t>(n);
}

} // namespace

uint8_t GenerateWhiteCheckingMoves(const TChessboard& node, TMove* out)
{
    return CollectCheckingMoves<true>(node, out);
}

uint8_t GenerateBlackCheckingMoves(const TChessboard& node, TMove* out)
{
    return CollectCheckingMoves<false>(node, out);
}

uint8_t GenerateWhiteCheckingMovesOfPiece(const TChessboard& node, int square, TMove* out)
{
    int n = 0;
    auto append = Appender<false>(out, n);
    if (node.m_squares[square] & COLOR_WHITE)
        checking_moves::VisitManChecks<true>(node, square, node.BlackKingSquare(), true, append);
    return static_cast<uint8_t>(n);
}
