#include "solving/ThreadCountProposal.h"

#include <algorithm>

#include "board/movegen/WhitePawnCaptures.h"
#include "board/nodetests/EndgameMaterial.h"
#include "search/main/RootSolve.h"
#include "search/short/RegisterProbes.h"
#include "settings/ProcessorCounts.h"
#include "board/predicates/scans/BlackKingFlightSquares.h"

int ProposeThreadCount(const TThreadProposalInput& in)
{
    const int n = std::max(1, in.nThreads), d = in.nRootMoves, c = in.nCores;
    if (n < d && d <= 2 * n && 2 * c > n) {
        const int wanted = in.bOfficersOrAdvancingPawns ? 2 * n : 3 * n / 2;
        return -std::min({wanted, d, 2 * c, 127});
    }
    if (in.nWeightedMoves > n) {
        const int factor = in.bLoneHeavyDefender ? 3 : 2;
        return -std::min({in.nWeightedMoves, std::min(factor * n, 255), 127});
    }
    if (in.nWeightedMoves == 0 && d > 8 * n)
        return -(n + n / 2);
    return 0;
}

namespace {

bool IsLoneHeavyDefender(const TChessboard& node)
{
    if (CountBlackKingFlightSquares(node) != 0)
        return false;
    int mobile = 0;
    TPieceCode piece = EMPTY;
    TMove moves[MOVE_LIST_SIZE];
    for (int s = 0; s < 64; ++s) {
        const TPieceCode code = node.m_squares[s];
        if (!(code & COLOR_BLACK) || code == BLACK_KING || node.GenerateBlackMovesFromSquare(s, moves) == 0)
            continue;
        ++mobile;
        piece = code;
    }
    return mobile == 1 && (piece == BLACK_ROOK || piece == BLACK_QUEEN);
}

} // namespace

TThreadProposalInput GatherThreadProposalInput(TChessboard& root, int nThreads, const TMove* moves, uint8_t count)
{
    TThreadProposalInput in;
    in.nThreads = nThreads;
    in.nRootMoves = count;
    in.nCores = static_cast<int>(GetProcessorCoreCount(false, true));
    const int flagged = CountFlaggedRootMoves(moves, count);
    const int forcing = CountForcingMovesInList(root, count, moves);
    in.nWeightedMoves = forcing > flagged ? flagged + 2 * (forcing - flagged) / 3 : flagged;
    const int officers = endgame_material::WhiteOfficers(root) + endgame_material::BlackOfficers(root);
    in.bOfficersOrAdvancingPawns = officers > 0 || CountWhitePawnsWithLegalMove(root) >= 2;
    in.bLoneHeavyDefender = IsLoneHeavyDefender(root);
    return in;
}
