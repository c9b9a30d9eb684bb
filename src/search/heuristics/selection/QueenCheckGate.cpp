// Whether SH_DONTLETBLACKQUEENCHECKTWICE may stay on for a problem: static
// gates on material and on the black queen's and king's surroundings, then a
// short verification search in a register of its own.

#include "search/heuristics/selection/QueenCheckGate.h"

#include <algorithm>

#include "board/movegen/BoardScratch.h"
#include "board/node/Chessboard.h"
#include "board/node/MaterialValue.h"
#include "board/node/NodeStack.h"
#include "board/node/SpecialHeuristics.h"
#include "registers/ProblemRegisters.h"
#include "registers/TemporaryRegister.h"
#include "search/heuristics/replyordering/VerificationSearch.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchProblem.h"
#include "board/nodetests/FlightSquares.h"
#include "board/makers/HeurParams.h"

namespace {

bool OnLineWith(int a, int b)
{
    return geometry::g_Direction[a][b] != geometry::DIR_NONE;
}

// The static gates: 1 keep, 0 drop, -1 undecided.
int StaticGate(TChessboard& root)
{
    if (root.m_nBlackQueens == 0)
        return 0;
    const int blackOfficers = root.m_nBlackQueens + root.m_nBlackRooks + root.m_nBlackBishops + root.m_nBlackKnights;
    const int white = material::WhiteValue(root);
    const int black = material::BlackValue(root);
    if (blackOfficers >= 2 && white > 2 * (black - 9))
        return 0;
    if (root.m_shPliesLeft <= 16)
        return 1;
    int queen = -1;
    for (int s = 0; s < 64 && queen < 0; ++s)
        if (root.m_squares[s] == BLACK_QUEEN)
            queen = s;
    const int bk = root.BlackKingSquare(), wk = root.WhiteKingSquare();
    const int flights = CountBlackKingFlightSquaresAround(root, root.m_blackKingFile, root.m_blackKingRank);
    if (flights >= 2 || (flights == 1 && !OnLineWith(queen, wk)))
        return 1;
    int whiteNear = 0, queens = 0, officers = 0;
    for (int f = std::max(root.m_blackKingFile - 2, 0); f <= std::min(root.m_blackKingFile + 2, 7); ++f)
        for (int r = std::max(root.m_blackKingRank - 2, 0); r <= std::min(root.m_blackKingRank + 2, 7); ++r) {
            const TPieceCode code = root.m_squares[MakeSquare(f, r)];
            whiteNear += IsWhitePiece(code) && code != WHITE_PAWN;
            queens += code == BLACK_QUEEN;
            officers += code > BLACK_PAWN;
        }
    if (whiteNear == 0)
        return 1;
    if (officers > (queens > 0 ? 1 : 0)) {
        if (!root.m_bWhitePieceSquaresValid) {
            bool bQueenNext = false;
            for (int s = 0; s < 64; ++s)
                bQueenNext |= root.m_squares[s] == WHITE_QUEEN && board_scratch::IsNextTo(s, bk);
            if (!bQueenNext)
                return 1;
        } else if (root.m_nWhiteQueens == 0 || SquareDistance(bk, root.m_whiteQueenSquare) > 2) {
            return 1;
        }
    }
    return -1;
}

// The problem's register parked in a fresh one for the sub-search, and the
// fields the sub-search changes, put back on every way out.
class TSubSearchScope {
public:
    TSubSearchScope(TChessboard& root, TAggregatedTemporaryChessboardRegister* pRegister)
        : m_pRegister(pRegister), m_state(SolveStateOf(root)), m_pRootBoard(m_state.m_pRootBoard),
          m_bStrict(m_state.m_bKeepKingOnTheEdgeStrict)
    {
        if (m_pRegister) {
            m_local.m_pProblem = m_pRegister->m_pProblem;
            m_local.SetHashTableSize(0x4000, true);
            m_pRegister->SetHashTableSize(TemporaryRegisterHashSize(root.m_shPliesAtRoot), true);
            m_pRegister->SwapContents(m_local);
        }
    }
    ~TSubSearchScope()
    {
        m_state.m_bKeepKingOnTheEdgeStrict = m_bStrict;
        m_state.m_pRootBoard = m_pRootBoard;
        if (m_pRegister)
            m_pRegister->SwapContents(m_local);
    }
    TSubSearchScope(const TSubSearchScope&) = delete;
    TSubSearchScope& operator=(const TSubSearchScope&) = delete;

private:
    TAggregatedTemporaryChessboardRegister* m_pRegister;
    TAggregatedTemporaryChessboardRegister m_local;
    TSolveState& m_state;
    TChessboard* m_pRootBoard;
    uint8_t m_bStrict;
};

} // namespace

bool IsBlackQueenCheckRepetitionLikely(TChessboard& root)
{
    const int gate = StaticGate(root);
    if (gate >= 0)
        return gate == 1;
    if (!root.m_pContext || !root.m_pProblem)
        return true;
    // While another position is analysed the switch stays without a second
    // search inside that analysis.
    if (root.m_pProblem->m_bPrecalcMode.load())
        return true;
    // A short mate with the black king held on the edge: then the queen's
    // checks are not what decides, and the switch goes.
    TSubSearchScope scope(root, root.m_pProblem->m_TempRegister.get());
    const int men = root.m_nWhiteQueens + root.m_nWhiteRooks + root.m_nWhiteBishops + root.m_nWhiteKnights + root.m_nWhitePawns +
                    root.m_nBlackQueens + root.m_nBlackRooks + root.m_nBlackBishops + root.m_nBlackKnights + root.m_nBlackPawns + 2;
    const uint16_t depth = men <= 6 ? 15 : 13;
    TChessboard& sub = root.m_pContext->Slot(depth + 1);
    sub = root;
    TSolveState& state = SolveStateOf(root);
    state.m_pRootBoard = &sub;
    sub.m_shPliesLeft = sub.m_shPliesAtRoot = depth;
    sub.m_specialHeuristics = SH_KEEPKINGONTHEEDGE | 0x20000000u;
    state.m_bKeepKingOnTheEdgeStrict = 1;
    sub.m_heurParams = ComputeHeurParams(sub);
    sub.m_pParent = nullptr;
    // The gate runs before the solve starts, as a search of its own: the
    // user's stop ends it like any other, and the switch then stays.
    return VerifyMateWithRegister(sub) == 0;
}
