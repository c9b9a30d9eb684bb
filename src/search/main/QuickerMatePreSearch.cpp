// The pre-search at deep White nodes: a few cheap mate searches at small
// even depths before the node is expanded.

#include "search/main/QuickerMates.h"

#include <algorithm>

#include "board/node/Chessboard.h"
#include "board/nodetests/EndgameMaterial.h"
#include "board/node/SpecialHeuristics.h"
#include "endgame/GlobalRegisterManager.h"
#include "search/heuristics/replyordering/DepthBoundedSearch.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchEntries.h"
#include "search/runtime/SearchProblem.h"
#include "search/short/ShortSolvers.h"

namespace {

// A promotion or the capture of an officer among the last nine moves of the
// line (the first move from the root not counted).
bool ChangedMaterialLately(const TChessboard& b)
{
    int looked = 0;
    for (const TChessboard* x = &b; looked < 9 && x->m_pParent && x->m_pParent->m_pParent; x = x->m_pParent, ++looked) {
        const TMove& m = x->m_lastMove;
        if (m.m_flags & MOVE_PROMOTION_MASK)
            return true;
        if (m.m_from != m.m_to && (x->m_pParent->m_squares[m.m_to] & KIND_MASK) >= KIND_BISHOP)
            return true;
    }
    return false;
}

int CountPawnsBeforePromotion(const TChessboard& b)
{
    int n = 0;
    for (int s = 48; s < 56; ++s)
        n += b.m_squares[s] == WHITE_PAWN;
    for (int s = 8; s < 16; ++s)
        n += b.m_squares[s] == BLACK_PAWN;
    return n;
}

class TDepthRangeNesting {
public:
    explicit TDepthRangeNesting(TChessboard& node) : m_state(SolveStateOf(node))
    {
        if (m_state.m_nDepthRangeNesting == 0)
            m_state.m_pDepthRangeRoot = &node;
        ++m_state.m_nDepthRangeNesting;
    }
    ~TDepthRangeNesting() { --m_state.m_nDepthRangeNesting; }
    TDepthRangeNesting(const TDepthRangeNesting&) = delete;
    TDepthRangeNesting& operator=(const TDepthRangeNesting&) = delete;

private:
    TSolveState& m_state;
};

} // namespace

uint8_t TryQuickerMate(TChessboard& node, TBoundedHorizon horizon, uint8_t* pMiss)
{
    if (pMiss)
        *pMiss = 0;
    if (!node.m_pContext || FindMateInOne(node))
        return 0;
    const int R = node.m_shPliesAtRoot, L = node.m_shPliesLeft;
    TSolveState& st = SolveStateOf(node);
    if (R < 12 || L < 10 || st.m_bQuickerMateMode || st.m_nDepthRangeNesting)
        return 0;
    const int passMode = node.m_moveFlags & MF_ONE_COLOR_MASK;
    if ((node.m_specialHeuristics & SH_ONECOLORPLAYPOSSIBLE) && (passMode == 1 || passMode == 2))
        return 0;
    if (TGlobalRegisterManager::Instance().HasTableForBoard(node))
        return 0;

    int c = R >= 15 ? 2 : 1;
    const int b = R >= 21 ? std::min((R - 15) / 2, 51) : 0;
    const bool bRecent =
        endgame_material::WhiteOfficers(node) + endgame_material::BlackOfficers(node) <= 1 && node.m_pParent && ChangedMaterialLately(node);
    if (L < R - 2 * std::max(b, c) && (!bRecent || L < 7))
        c = 1;
    int bound = std::min(L - 1, 2 * c);
    if (R > 30) {
        if (L == R - 2)
            bound += 4;
        else if (L >= R - 6 || bRecent)
            bound += 2;
    }
    if (bound > 6 && endgame_material::AllMen(node) + 2 <= 7 && CountPawnsBeforePromotion(node) > 1)
        bound = 6;
    if (node.m_pProblem && node.m_pProblem->m_bDefenceAnalysis.load() && bound > 4)
        bound = 4;
    st.m_shQuickerMateDepth = static_cast<uint16_t>(bound);
    return FindMateWithinDepthRange(node, 2, static_cast<uint16_t>(bound), 0, horizon, pMiss);
}

uint8_t FindMateWithinDepthRange(TChessboard& node, uint16_t fromDepth, uint16_t toDepth, uint8_t bMateInOneFirst,
                                 TBoundedHorizon horizon, uint8_t* pMiss)
{
    uint8_t miss = 0;
    if (!pMiss)
        pMiss = &miss;
    *pMiss = 0;
    if (!node.m_pContext || SolveStateOf(node).m_bQuickerMateMode)
        return 0;
    // Every mate answers 1, the one in one and the short one of the depth-6
    // test too: the callers read 0 as "no mate found".
    if (bMateInOneFirst && FindMateInOne(node))
        return 1;
    TDepthRangeNesting nesting(node);
    for (int d = fromDepth; d <= toDepth; d += 2) {
        if (d == 6) {
            bool bShortMate;
            if (node.m_shPliesLeft == 1) {
                bShortMate = FindMateInOne(node);
            } else if (node.m_shPliesLeft <= 3) {
                bShortMate = FindMateInTwo(node);
            } else {
                TChessboard& copy = node.m_pContext->Slot(node.m_shPliesLeft);
                copy = node;
                copy.m_shPliesLeft = 3;
                copy.m_pParent = node.m_pParent;
                bShortMate = FindMateInTwo(copy);
            }
            if (bShortMate)
                return 1;
        }
        // The bounded search answers from Black's side (0: no defence);
        // a search left unsettled by a stop ends the range with no mate.
        const uint8_t r = FindMateWithinDepth(node, static_cast<uint16_t>(d), horizon);
        if (r == BOUNDED_MATE)
            return 1;
        *pMiss = r;
        if (r == BOUNDED_UNSETTLED)
            return 0;
    }
    return 0;
}

