// The tries shared by the quicker-mate look-ups: short mate searches at
// rising odd depths on the node itself, with the bookkeeping through which a
// mate found in the endgame tables may be a few moves longer than the try.

#include "search/main/QuickerMateTries.h"

#include "board/nodetests/EndgameMaterial.h"
#include "board/node/SpecialHeuristics.h"
#include "search/main/QuickerMates.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchEntries.h"
#include "search/runtime/SearchProblem.h"

using namespace endgame_material;

TQuickerMateLookUp::TQuickerMateLookUp(TChessboard& node, bool bShortening, bool bKeepsProofCount)
    : m_node(node), m_state(SolveStateOf(node)), m_pProblem(node.m_pProblem), m_nPlies(node.m_shPliesLeft), m_bShortening(bShortening),
      m_bKeepsProofCount(bKeepsProofCount)
{
    ++m_state.m_bQuickerMateMode;
    ++m_state.m_nUncountedLookUps;
    m_nSavedProofCounted = m_state.m_nProofNodesCounted;
    m_nSavedAllowance = m_state.m_nAdditionalPlies;
    m_nSavedShortening = m_state.m_shQuickerMateShortening;
    if (IsOutermost()) {
        m_state.m_nAdditionalPlies = 0;
        if (m_bShortening)
            m_state.m_shQuickerMateShortening = 0;
        m_state.m_nQuickerMateStartPlies = m_nPlies;
        m_state.m_pQuickerMateRoot = &node;
    }
}

bool TQuickerMateLookUp::IsOutermost() const
{
    return m_state.m_bQuickerMateMode == 1;
}

void TQuickerMateLookUp::Restore()
{
    if (m_bRestored)
        return;
    m_bRestored = true;
    m_node.m_shPliesLeft = m_nPlies;
    // The probe's searched nodes were not counted (see CountSearchedNode).
    --m_state.m_nUncountedLookUps;
    // The level searches of the best-defence analysis count proof nodes too;
    // only what this thread counted is taken back: the counter is shared, and
    // putting back the value seen at entry would drop what other threads
    // counted meanwhile.
    const uint64_t proofCounted = m_state.m_nProofNodesCounted - m_nSavedProofCounted;
    if (m_pProblem && proofCounted && !m_bKeepsProofCount)
        m_pProblem->m_nProofNodeCount.fetch_sub(proofCounted);
    if (!m_bKeepsProofCount)
        m_state.m_nProofNodesCounted = m_nSavedProofCounted;
    const bool bOutermost = IsOutermost();
    m_state.m_nAdditionalPlies = bOutermost ? 0 : m_nSavedAllowance;
    if (m_bShortening)
        m_state.m_shQuickerMateShortening = bOutermost ? 0 : m_nSavedShortening;
    --m_state.m_bQuickerMateMode;
}

bool RunQuickerMateTries(TChessboard& node, TQuickerMateLookUp& lookUp, int firstDepth, int lastDepth, bool bPrecheckAllowed,
                         TQuickerMateTrySearch search, TQuickerMatePrecheck precheck)
{
    if (!search)
        search = FindMate;
    TSolveState& st = SolveStateOf(node);
    const int P = node.m_shPliesLeft;
    const bool bShortening = lookUp.KeepsShortening();
    bool bSkipPrecheck = !bPrecheckAllowed || node.m_passState > PASS_HEURISTICS || node.m_whiteKingChecker >= 0 || st.m_bTriangleFinalSearch ||
                         P <= ((node.m_nodeFlags & NF_PRESELECTED) ? 13 : 11) || (node.m_specialHeuristics & SH_SWEEPINGWHITEROOK);
    for (int i = firstDepth; i <= lastDepth; i += 2) {
        if (!bSkipPrecheck && node.m_bWhitePieceSquaresValid && (i >= P / 3 || i >= lastDepth - 1)) {
            const uint16_t allowance = st.m_nAdditionalPlies, shortening = st.m_shQuickerMateShortening;
            --st.m_bQuickerMateMode;
            st.m_nAdditionalPlies = 0;
            if (bShortening)
                st.m_shQuickerMateShortening = 0;
            const bool bProved = precheck ? precheck(node) : PrecheckDeepNode(node, nullptr);
            ++st.m_bQuickerMateMode;
            st.m_nAdditionalPlies = allowance;
            st.m_shQuickerMateShortening = shortening;
            if (bProved)
                return true;
            bSkipPrecheck = true;
        }
        const TChessboard saved = node;
        const uint16_t saving = static_cast<uint16_t>((P - i) / 2);
        if (lookUp.IsOutermost()) {
            if (bShortening)
                st.m_shQuickerMateShortening = saving;
            const bool bLoneOfficer = WhiteOfficers(node) == 1 && BlackOfficers(node) == 0;
            if (i + 6 == lastDepth && (!st.m_bPreselectionPatternFound || bLoneOfficer) && P - i > 14 &&
                !(node.m_nodeFlags & NF_PRECALCULATED)) {
                st.m_bAdditionalPlies = 0;
                st.m_nAdditionalPlies = saving;
            } else if (i + 6 > lastDepth && st.m_nAdditionalPlies != 0) {
                st.m_nAdditionalPlies = saving;
            }
        } else {
            if (bShortening)
                st.m_shQuickerMateShortening = static_cast<uint16_t>(st.m_shQuickerMateShortening + saving);
            if (st.m_nAdditionalPlies)
                st.m_nAdditionalPlies = static_cast<uint16_t>(st.m_nAdditionalPlies + saving);
        }
        st.m_NeededDepth[i] = st.m_NeededDepth[P];
        node.m_shPliesLeft = static_cast<uint16_t>(i);
        const int8_t result = search(node, 1);
        node = saved;
        if (!lookUp.IsOutermost()) {
            if (bShortening)
                st.m_shQuickerMateShortening = static_cast<uint16_t>(st.m_shQuickerMateShortening - saving);
            if (st.m_nAdditionalPlies)
                st.m_nAdditionalPlies = static_cast<uint16_t>(st.m_nAdditionalPlies - saving);
        }
        if (result > 0)
            return true;
    }
    return false;
}

namespace {

// One of the last n moves down to the node (its own first) promoted or took
// a queen, rook, bishop or knight of either side: the officers on the board
// changed.  A castling or a pawn taken, en passant or not, leaves them as
// they were.
bool ChangedMaterialWithin(const TChessboard& node, int n)
{
    const TChessboard* p = &node;
    for (int i = 0; i < n && p->m_pParent; ++i, p = p->m_pParent) {
        const TMove& m = p->m_lastMove;
        if (m.IsPass())
            continue;
        const int taken = PieceKind(p->m_pParent->m_squares[m.m_to]);
        if (m.PromotionKind() || taken == KIND_QUEEN || taken == KIND_ROOK || taken == KIND_BISHOP || taken == KIND_KNIGHT)
            return true;
    }
    return false;
}

} // namespace

bool MayQuickerMateSearchReadTable(const TChessboard& node, bool bPackedTable)
{
    const TSolveState& st = SolveStateOf(node);
    if (!st.m_bQuickerMateMode || !bPackedTable || node.m_shPliesAtRoot <= st.m_nQuickerMateStartPlies + 13)
        return true;
    return st.m_nAdditionalPlies >= 5 && WhiteOfficers(node) + BlackOfficers(node) <= 1 && ChangedMaterialWithin(node, 13);
}
