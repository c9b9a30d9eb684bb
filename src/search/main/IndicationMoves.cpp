#include "search/main/IndicationMoves.h"

#include <cstring>

#include "board/movegen/LegalReplies.h"
#include "board/movegen/SideMoves.h"
#include "board/node/Chessboard.h"
#include "board/node/NodeStack.h"
#include "search/runtime/SearchProblem.h"
#include "search/short/TargetPosition.h"

namespace {

// The first move of the list after which `reaches` holds on the child joins
// the set; refused moves are passed over.
template <typename TReaches>
bool AddFirstMoveReaching(TChessboard& node, const TMove* list, uint8_t count, std::set<TMove, TMoveLess>& moves,
                          TReaches reaches)
{
    for (TLegalWhiteMoves walk(node, list, count); walk.Next();) {
        TChessboard& child = walk.Child();
        const uint8_t i = static_cast<uint8_t>(walk.Index());
        if (reaches(child)) {
            moves.insert(list[i]);
            return true;
        }
    }
    return false;
}

} // namespace

bool CollectMovesTowardIndicationTarget(TChessboard& node, const TPieceCode* target, const TSquareList& pawns,
                                        std::set<TMove, TMoveLess>& moves)
{
    if (!node.m_pContext)
        return false;
    // The target comparison reads a pawn list as 23 squares and their count.
    uint8_t tolerated[24];
    std::memcpy(tolerated, &pawns, sizeof tolerated);
    uint8_t white[24] = {}, black[24] = {};
    // Officers the node lacks cannot come back (pawns may still promote,
    // which the comparison does not follow).
    if (CountMissingWhiteMen(node, target, tolerated, white) != 0 || CountMissingBlackMen(node, target, tolerated, black) != 0)
        return false;
    if (white[23] > 1 || black[23] > 1)
        return false;

    TMove list[MOVE_LIST_SIZE];
    const uint8_t count = GenerateWhiteMovesBySquare(node, list);
    OrderMovesTowardsTarget(node, list, count, target, tolerated);
    const auto forces = [&](int plies) {
        return [&, plies](TChessboard& child) {
            return CanWhiteForceTargetPosition(child, plies, target, tolerated, false, true);
        };
    };
    if (white[23] == 0 && black[23] == 0)
        return AddFirstMoveReaching(node, list, count, moves, forces(4));
    const auto reachesSoon = [&](TChessboard& child) {
        return MatchesTargetPosition(child, target, tolerated) ||
               CanWhiteForceTargetPosition(child, 2, target, tolerated, false, true);
    };
    return AddFirstMoveReaching(node, list, count, moves, reachesSoon) ||
           AddFirstMoveReaching(node, list, count, moves, forces(4));
}

uint8_t CollectIndicationMoves(TChessboard& node, TMove* out)
{
    // Near the leaves the targets are out of reach.
    const TSearchProblem* pProblem = node.m_pProblem;
    if (node.m_shPliesLeft <= 13 || !pProblem || !pProblem->HasFirstMoveEntries())
        return 0;
    std::set<TMove, TMoveLess> moves;
    pProblem->VisitFirstMoveEntries([&](const TMove&, const TChessboard& after, const TSquareList& squares) {
        CollectMovesTowardIndicationTarget(node, after.m_squares, squares, moves);
    });
    uint8_t n = 0;
    for (const TMove& m : moves) {
        if (n == MAX_MOVES)
            break;
        out[n++] = m;
    }
    return n;
}
