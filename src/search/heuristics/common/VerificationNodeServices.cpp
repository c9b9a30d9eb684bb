#include "search/heuristics/common/VerificationNodeServices.h"

#include <cstring>

#include "board/movegen/LegalReplies.h"
#include "board/movegen/SideMoves.h"
#include "board/node/Chessboard.h"
#include "board/node/NodeStack.h"
#include "search/heuristics/common/NodeHeuristics.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchEntries.h"
#include "search/runtime/SearchProblem.h"
#include "search/short/ShortSolverSupport.h"
#include "search/short/ShortSolvers.h"
#include "search/short/TargetPosition.h"

uint8_t GenerateFFMMovesForVerification(TChessboard& node, TMove* list, uint8_t bRepeated)
{
    if (!node.m_pContext)
        return 0;
    const TSolveState& st = SolveStateOf(node);
    // The dispatcher folds kinds 10 to 12 into kind 9; the verification
    // search keeps to the kinds that have generators of their own.
    if (st.m_nFFMKind > 9)
        return 0;
    const bool bFirst = st.m_byVerifyHeuristics == 1 || st.m_bFFMCycleTwice != 0;
    return bFirst ? GenerateFFMMovesByKind<true>(node, st.m_nFFMKind, list, bRepeated != 0)
                  : GenerateFFMMovesByKind<false>(node, st.m_nFFMKind, list, bRepeated != 0);
}

uint8_t ProbeRegisterOrShortMate(TChessboard& node, uint16_t depth)
{
    constexpr uint8_t kUndecided = 254;
    if (!node.m_pContext)
        return kUndecided;
    const TSolveState& st = SolveStateOf(node);
    if (node.m_shPliesLeft >= 3 || (st.m_bQuickerMateMode && st.m_nAdditionalPlies != 0)) {
        // The register keys en-passant and castling rights and Black's pass
        // as it stores them; it answers nothing for a key it cannot express.
        const uint8_t known = short_solvers::LookUpResult(node, node.m_shPliesLeft, node.m_shPliesLeft);
        if (known != 255)
            return known;
    }
    if (depth < 6)
        return kUndecided;
    if (node.m_shPliesLeft == 1)
        return FindMateInOne(node) ? 1 : kUndecided;
    return FindMateInTwoCapped(node) ? 1 : kUndecided;
}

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
