#include "search/heuristics/selection/HeuristicSelectionTrials.h"

#include <algorithm>
#include <iterator>

#include "board/node/Chessboard.h"
#include "board/node/MaterialValue.h"
#include "board/nodetests/HeuristicQueries.h"
#include "board/predicates/figures/BlackMobility.h"
#include "board/predicates/combined/PositionPatterns.h"
#include "board/node/SpecialHeuristics.h"
#include "board/nodetests/EndgameMaterial.h"
#include "search/heuristics/movetrial/ReplyProbes.h"
#include "search/heuristics/preselection/SelectionPredicates.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchEntries.h"
#include "search/runtime/SearchProblem.h"
#include "board/nodetests/FlightSquares.h"
#include "board/movegen/AttackTests.h"
#include "board/makers/HeurParams.h"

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
    uint8_t m_saved = 0;
};

using endgame_material::WhiteOfficers;

using endgame_material::BlackOfficers;

bool IsStrictEdgeOn(const TChessboard& b, const TSolveState& st)
{
    return (b.m_specialHeuristics & SH_KEEPKINGONTHEEDGE) && st.m_bKeepKingOnTheEdgeStrict && !st.m_bKeepKingAlmostStrict;
}

int PawnsAboutToPromote(const TChessboard& b)
{
    int n = 0;
    for (int s = 0; s < 64; ++s)
        n += (b.m_squares[s] == WHITE_PAWN && SquareRank(s) >= 6) || (b.m_squares[s] == BLACK_PAWN && SquareRank(s) <= 1);
    return n;
}

bool HasMobileBlackHeavyPiece(TChessboard& b)
{
    for (int s = 0; s < 64; ++s)
        if ((b.m_squares[s] == BLACK_ROOK || b.m_squares[s] == BLACK_QUEEN) && EvaluateBlackPieceMobility(b, s) != 0)
            return true;
    return false;
}

// A black pawn on its second rank whose promotion square is free and, with
// the pawn lifted, not covered by White.
bool HasBlackPawnPromotingUncovered(TChessboard& b)
{
    for (int f = 0; f < 8; ++f) {
        const int s = MakeSquare(f, 1), t = MakeSquare(f, 0);
        if (b.m_squares[s] != BLACK_PAWN || b.m_squares[t] != EMPTY)
            continue;
        b.m_squares[s] = EMPTY;
        const bool bCovered = IsSquareAttackedByWhite(b, f, 0);
        b.m_squares[s] = BLACK_PAWN;
        if (!bCovered)
            return true;
    }
    return false;
}

// Plies of the trial: deeper where few men or a lone promotion race make a
// heuristic's false mates likely to lie further away.
uint8_t ChooseTrialDepth(TChessboard& b)
{
    const int plies = b.m_shPliesLeft;
    const int whiteOfficers = WhiteOfficers(b), blackOfficers = BlackOfficers(b);
    const bool bWhiteHeavy = b.m_nWhiteQueens + b.m_nWhiteRooks > 0;
    const bool bBlackHeavy = b.m_nBlackQueens + b.m_nBlackRooks > 0;
    const int whiteMen = whiteOfficers + b.m_nWhitePawns + 1;
    const int men = whiteMen + blackOfficers + b.m_nBlackPawns + 1;
    if (men <= 7 && PawnsAboutToPromote(b) >= 2)
        return plies < 25 ? 4 : 6;
    if (plies >= 25 && whiteOfficers <= 2 && CountMobileBlackPieces(b) <= (bWhiteHeavy ? 0 : 1))
        return 10;
    if (plies >= 29) {
        if (whiteMen <= 3 && !bBlackHeavy)
            return 10;
        if ((b.m_specialHeuristics & SH_DONTLETPROMOTEDQUEENMOVE) && !bWhiteHeavy && !HasMobileBlackHeavyPiece(b) &&
            HasBlackPawnPromotingUncovered(b))
            return 10;
    }
    if (plies >= 25 && whiteOfficers <= 1 && blackOfficers == 0)
        return 8;
    if (plies >= 23 && b.m_nWhiteQueens == 0 && (blackOfficers == 0 || !HasMobileBlackPiece(b)))
        return 6;
    const TSolveState& st = SolveStateOf(b);
    if (plies >= 19 && IsStrictEdgeOn(b, st) && HasKingFlightSquare(b, b.m_blackKingFile, b.m_blackKingRank) &&
        whiteOfficers <= 2 && b.m_nBlackQueens > 0 && SquareDistance(b.WhiteKingSquare(), b.BlackKingSquare()) > 2)
        return 6;
    return 4;
}

} // namespace

uint8_t RunHeuristicTrialSearch(TChessboard& root, THeuristicTrialCache& trials, uint8_t depth)
{
    if (!root.m_pContext || !root.IsWhiteToMove())
        return 0;
    if (depth == 0)
        depth = ChooseTrialDepth(root);
    // Kept before the memo answers, so that a second trial can run at the
    // depth of the first either way.
    SolveStateOf(root).m_nLastSelectionTrialDepth = depth;
    const auto key = std::make_pair(root.m_specialHeuristics, root.m_heurParams);
    const auto it = trials.find(key);
    if (it != trials.end() && (it->second >> 1) >= depth)
        return it->second & 1;
    // The verification search from two plies up, a mate in one first.  A
    // trial only plans the passes, which prove what they find themselves:
    // the heuristic horizon judges its leaves.
    const uint8_t accepted = FindMateWithinDepthRange(root, 2, depth, 1, TBoundedHorizon::Heuristic) ? 0 : 1;
    trials[key] = static_cast<uint8_t>(depth << 1 | accepted);
    return accepted;
}

uint8_t TrialWithSpecialHeuristics(TChessboard& root, uint32_t mask, THeuristicTrialCache& trials, uint8_t depth)
{
    const uint32_t savedMask = root.m_specialHeuristics;
    const uint8_t savedMoveFlags = root.m_moveFlags;
    // The key figure stays with the edge heuristic, except at the problem's
    // root when White has a lone rook to mate with.
    if ((savedMask & SH_KEYWHITEFIGURE) && (mask & SH_KEEPKINGONTHEEDGE) &&
        !(root.m_shPliesAtRoot == root.m_shPliesLeft && TestSingleWhiteRookMaterial(root)))
        mask |= SH_KEYWHITEFIGURE;
    root.m_specialHeuristics = mask;
    root.m_moveFlags = static_cast<uint8_t>(root.m_moveFlags & ~MF_ONE_COLOR_MASK);
    root.m_heurParams = ComputeHeurParams(root);
    uint8_t answer;
    {
        TSafeModeOn safe(root);
        answer = RunHeuristicTrialSearch(root, trials, depth);
    }
    root.m_specialHeuristics = savedMask;
    root.m_moveFlags = savedMoveFlags;
    root.m_heurParams = ComputeHeurParams(root);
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
    root.m_heurParams = ComputeHeurParams(root);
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
    root.m_heurParams = ComputeHeurParams(root);
    // Run straight, without the mask trial's safe mode.
    const uint8_t answer = RunHeuristicTrialSearch(root, trials, 6);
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
    const uint8_t depth = SolveStateOf(root).m_nLastSelectionTrialDepth;
    return TrialWithSpecialHeuristics(root, b, trials, depth) != 0 ? 0 : 255;
}

namespace {

uint32_t GuardedFigureTrialMask(TChessboard& root, const TSolveState& st)
{
    const int white = material::WhiteValue(root);
    const int black = material::BlackValue(root);
    const bool bEdge = 2 * white < black && IsStrictEdgeOn(root, st) && WhiteOfficers(root) <= 2 &&
                       root.m_nWhiteQueens + root.m_nWhiteRooks == 0;
    return SH_DONTLETFIGUREUNBLOCK | (bEdge ? SH_KEEPKINGONTHEEDGE : 0u);
}

// The trial with the guarded-figure list cut down to entry i alone; the
// list, the heavy-figure counter and HeurParams are restored.
uint8_t TrialWithGuardedFigureAlone(TChessboard& root, int i, uint32_t mask, THeuristicTrialCache& trials)
{
    TSolveState& st = SolveStateOf(root);
    TGuardedFigureList& list = st.m_guardedFigures;
    if (list.m_nCount == 1)
        return TrialWithSpecialHeuristics(root, mask, trials, 0);
    const TGuardedFigureList savedList = list;
    uint8_t savedNode[8];
    std::copy(std::begin(root.m_dontLetFigureUnblockSquares), std::end(root.m_dontLetFigureUnblockSquares), savedNode);
    const uint32_t savedParams = root.m_heurParams;
    uint8_t heavy = 0;
    for (int j = 0; j < savedList.m_nCount && j < 8; ++j) {
        const int s = savedList.m_currentSquares[j];
        heavy += j != i && s < 64 && (root.m_squares[s] == BLACK_ROOK || root.m_squares[s] == BLACK_QUEEN);
    }
    std::fill(std::begin(list.m_currentSquares), std::end(list.m_currentSquares), uint8_t{255});
    std::fill(std::begin(list.m_rootSquares), std::end(list.m_rootSquares), uint8_t{255});
    std::fill(std::begin(root.m_dontLetFigureUnblockSquares), std::end(root.m_dontLetFigureUnblockSquares), uint8_t{255});
    list.m_currentSquares[0] = savedList.m_currentSquares[i];
    list.m_rootSquares[0] = savedList.m_rootSquares[i];
    root.m_dontLetFigureUnblockSquares[0] = savedNode[i];
    list.m_nCount = 1;
    st.m_nHeavyGuardedFigures = heavy;
    root.m_heurParams = ComputeHeurParams(root);
    const uint8_t answer = TrialWithSpecialHeuristics(root, mask, trials, 0);
    list = savedList;
    std::copy(savedNode, savedNode + 8, root.m_dontLetFigureUnblockSquares);
    st.m_nHeavyGuardedFigures = 0;
    root.m_heurParams = savedParams;
    return answer;
}

void RemoveGuardedFigure(TChessboard& root, int i)
{
    TGuardedFigureList& list = SolveStateOf(root).m_guardedFigures;
    RemoveDontLetFigureUnblockSquare(root, static_cast<uint8_t>(i), nullptr);
    // The freed last entry holds no figure.
    list.m_currentSquares[list.m_nCount] = 255;
    list.m_rootSquares[list.m_nCount] = 255;
    root.m_dontLetFigureUnblockSquares[list.m_nCount] = 255;
    if (list.m_nCount == 0)
        root.m_specialHeuristics &= ~SH_DONTLETFIGUREUNBLOCK;
}

// With the black king lifted: each of its neighbours inside b2-g7 that holds
// no black man and that White does not cover.
int CountOpenInnerNeighbours(TChessboard& root)
{
    const int king = root.BlackKingSquare();
    const TPieceCode saved = root.m_squares[king];
    root.m_squares[king] = EMPTY;
    int n = 0;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            const int f = SquareFile(king) + df, r = SquareRank(king) + dr;
            if ((df == 0 && dr == 0) || f < 1 || f > 6 || r < 1 || r > 6)
                continue;
            n += !IsBlackPiece(root.m_squares[MakeSquare(f, r)]) && !IsSquareAttackedByWhite(root, f, r);
        }
    root.m_squares[king] = saved;
    return n;
}

// A rook that is the one figure guarded besides the blocked ones, beside a
// king whose every flight stays on the inner board, adds nothing the edge
// does not.  The flights are counted with the king lifted, as the inner
// squares are: a line piece aimed at the king also covers the square behind it.
bool IsRedundantGuardedRook(TChessboard& root, const TSolveState& st, int square)
{
    const TSquareList& further = st.m_lstExtraGuardedFigures;
    return root.m_squares[square] == BLACK_ROOK && further.m_nCount == 1 && further.m_squares[0] == square &&
           st.m_guardedFigures.m_nCount > 1 && st.m_guardedFigures.m_nCount == BlackOfficers(root) && IsStrictEdgeOn(root, st) &&
           CountBlackKingFlightSquaresAround(root, root.m_blackKingFile, root.m_blackKingRank) == CountOpenInnerNeighbours(root);
}

} // namespace

uint8_t PruneGuardedFigures(TChessboard& root, int index, THeuristicTrialCache& trials)
{
    if (!root.m_pContext)
        return 0;
    TSolveState& st = SolveStateOf(root);
    TGuardedFigureList& list = st.m_guardedFigures;
    const uint32_t mask = GuardedFigureTrialMask(root, st);
    uint8_t removed = 0;
    int i = index < 0 ? 0 : index;
    while (i < list.m_nCount && i < 8) {
        const int square = list.m_currentSquares[i];
        const bool bRemove = TrialWithGuardedFigureAlone(root, i, mask, trials) == 0 ||
                             (square < 64 && IsRedundantGuardedRook(root, st, square));
        if (bRemove) {
            RemoveGuardedFigure(root, i);
            ++removed;
        } else {
            ++i;
        }
        if (index >= 0)
            break;
    }
    if (removed)
        root.m_heurParams = ComputeHeurParams(root);
    return removed;
}
