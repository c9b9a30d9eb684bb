#include "search/heuristics/HeuristicSelectionTrials.h"

#include "board/Chessboard.h"
#include "board/SpecialHeuristics.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchEntries.h"
#include "search/runtime/SearchProblem.h"

namespace {

// The safe mode of the problem set for the length of a trial.
class TSafeModeOn {
public:
    explicit TSafeModeOn(TChessboard& root) : m_pProblem(root.m_pProblem)
    {
        if (m_pProblem) {
            m_saved = m_pProblem->m_bSafeMode;
            m_pProblem->m_bSafeMode = 1;
        }
    }
    ~TSafeModeOn()
    {
        if (m_pProblem)
            m_pProblem->m_bSafeMode = m_saved;
    }
    TSafeModeOn(const TSafeModeOn&) = delete;
    TSafeModeOn& operator=(const TSafeModeOn&) = delete;

private:
    TSearchProblem* m_pProblem;
    decltype(TSearchProblem::m_bSafeMode) m_saved{};
};

uint8_t SearchWithin(TChessboard& root, uint8_t depth)
{
    // An even depth of plies leaves the odd mate depths below it.
    switch (depth) {
    case 4: return LookForQuickerMate<3>(root);
    case 6: return LookForQuickerMate<5>(root);
    case 8: return LookForQuickerMate<7>(root);
    default: return LookForQuickerMate<9>(root);
    }
}

} // namespace

uint8_t RunHeuristicTrialSearch(TChessboard& root, THeuristicTrialCache& trials, uint8_t depth)
{
    if (!root.m_pContext || !root.IsWhiteToMove())
        return 0;
    if (depth == 0) {
        // Fewer men search deeper in the same time.
        const int men = root.m_nWhiteQueens + root.m_nWhiteRooks + root.m_nWhiteBishops + root.m_nWhiteKnights + root.m_nWhitePawns +
                        root.m_nBlackQueens + root.m_nBlackRooks + root.m_nBlackBishops + root.m_nBlackKnights + root.m_nBlackPawns + 2;
        depth = men > 16 ? 4 : men > 11 ? 6 : men > 7 ? 8 : 10;
    }
    // A trial never reaches the problem's own length.
    while (depth > 4 && depth + 1 >= root.m_shPliesLeft)
        depth -= 2;
    const auto key = std::make_pair(root.m_specialHeuristics, root.m_heurParams);
    const auto it = trials.find(key);
    if (it != trials.end() && (it->second >> 1) >= depth)
        return it->second & 1;
    const uint8_t accepted = SearchWithin(root, depth) ? 0 : 1;
    trials[key] = static_cast<uint8_t>(depth << 1 | accepted);
    return accepted;
}

uint8_t TrialWithSpecialHeuristics(TChessboard& root, uint32_t mask, THeuristicTrialCache& trials, uint8_t depth)
{
    const uint32_t savedMask = root.m_specialHeuristics, savedParams = root.m_heurParams;
    const uint8_t savedMoveFlags = root.m_moveFlags;
    if ((savedMask & SH_KEYWHITEFIGURE) && (mask & SH_KEEPKINGONTHEEDGE))
        mask |= SH_KEYWHITEFIGURE;
    root.m_specialHeuristics = mask;
    root.m_moveFlags = static_cast<uint8_t>(root.m_moveFlags & ~MF_ONE_COLOR_MASK);
    root.m_heurParams = root.ComputeHeurParams();
    uint8_t answer;
    {
        TSafeModeOn safe(root);
        answer = RunHeuristicTrialSearch(root, trials, depth);
    }
    root.m_specialHeuristics = savedMask;
    root.m_moveFlags = savedMoveFlags;
    root.m_heurParams = savedParams;
    return answer;
}

uint8_t TrialKeepKingOnEdge(TChessboard& root, uint8_t bStrict, uint8_t bAlmostStrict, uint8_t bPromotedQueen,
                            THeuristicTrialCache& trials)
{
    if (!root.m_pContext)
        return 0;
    TSolveState& st = SolveStateOf(root);
    const uint8_t savedStrict = st.m_bKeepKingOnTheEdgeStrict, savedAlmost = st.m_bKeepKingAlmostStrict;
    const uint32_t savedParams = root.m_heurParams;
    st.m_bKeepKingOnTheEdgeStrict = bStrict;
    st.m_bKeepKingAlmostStrict = bAlmostStrict;
    root.m_heurParams = root.ComputeHeurParams();
    const uint32_t mask = SH_KEEPKINGONTHEEDGE | (bPromotedQueen ? SH_DONTLETPROMOTEDQUEENMOVE : 0u);
    const uint8_t answer = TrialWithSpecialHeuristics(root, mask, trials, 0);
    st.m_bKeepKingOnTheEdgeStrict = savedStrict;
    st.m_bKeepKingAlmostStrict = savedAlmost;
    root.m_heurParams = savedParams;
    return answer;
}

uint8_t TrialKeepKingAlmostStrict(TChessboard& root, THeuristicTrialCache& trials)
{
    if (!root.m_pContext)
        return 0;
    TSolveState& st = SolveStateOf(root);
    const uint32_t savedMask = root.m_specialHeuristics, savedParams = root.m_heurParams;
    const uint8_t savedStrict = st.m_bKeepKingOnTheEdgeStrict, savedAlmost = st.m_bKeepKingAlmostStrict;
    root.m_specialHeuristics = SH_KEEPKINGONTHEEDGE;
    st.m_bKeepKingOnTheEdgeStrict = 1;
    st.m_bKeepKingAlmostStrict = 1;
    root.m_heurParams = root.ComputeHeurParams();
    uint8_t answer;
    {
        TSafeModeOn safe(root);
        answer = RunHeuristicTrialSearch(root, trials, 6);
    }
    st.m_bKeepKingOnTheEdgeStrict = savedStrict;
    st.m_bKeepKingAlmostStrict = savedAlmost;
    root.m_specialHeuristics = savedMask;
    root.m_heurParams = savedParams;
    return answer;
}

uint8_t TrialKeepKingOnEdgeCached(TChessboard& root, uint8_t bStrict, uint8_t bAlmostStrict, uint8_t& cache,
                                  THeuristicTrialCache& trials)
{
    if (cache == 255)
        cache = TrialKeepKingOnEdge(root, bStrict, bAlmostStrict, 0, trials);
    return cache;
}

uint8_t TrialExtEdgeCached(TChessboard& root, uint8_t& cache, THeuristicTrialCache& trials)
{
    if (cache == 255)
        cache = TrialWithSpecialHeuristics(root, SH_KEEPKINGWITHINEXTEDGE, trials, 0);
    return cache;
}

uint8_t TrialPromotedFigureMask(TChessboard& root, uint32_t a, uint32_t b, THeuristicTrialCache& trials)
{
    const uint8_t first = TrialWithSpecialHeuristics(root, a | b, trials, 0);
    if (first != 0 || b == 0)
        return first;
    // Depth 0 chooses from the same root the depth the first trial ran at.
    return TrialWithSpecialHeuristics(root, b, trials, 0) != 0 ? 0 : 255;
}
