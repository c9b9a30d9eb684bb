#include "search/heuristics/selection/BlackMobilityAnalysis.h"

#include <cstdlib>

#include "board/movegen/BoardScratch.h"
#include "board/movegen/LegalReplies.h"
#include "board/node/BoardGeometry.h"
#include "board/node/Chessboard.h"
#include "board/node/SpecialHeuristics.h"
#include "board/node/SquareList.h"
#include "board/predicates/combined/PositionPatterns.h"
#include "board/predicates/combined/WhiteMobility.h"
#include "board/predicates/figures/GuardedFigurePatterns.h"
#include "board/predicates/scans/GuardedFigureList.h"
#include "board/nodetests/EndgameMaterial.h"
#include "search/heuristics/preselection/SelectionPredicates.h"
#include "search/heuristics/seasnake/SeaSnakeFinder.h"
#include "search/heuristics/seasnake/WhitePieceDuties.h"
#include "search/heuristics/selection/HeuristicRelaxation.h"
#include "search/heuristics/selection/HeuristicSelectionTrials.h"
#include "search/heuristics/selection/MobilityProbes.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchProblem.h"
#include "search/short/ShortSolvers.h"
#include "board/nodetests/FlightSquares.h"
#include "board/predicates/scans/BlackKingFlightSquares.h"
#include "board/movegen/LegalMoveFilters.h"
#include "board/makers/HeurParams.h"

namespace {

constexpr int kDiagonals[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};

int Material(int queens, int rooks, int bishops, int knights, int pawns)
{
    return 9 * queens + 5 * rooks + 3 * (bishops + knights) + pawns;
}

int WhiteMaterial(const TChessboard& b)
{
    return Material(b.m_nWhiteQueens, b.m_nWhiteRooks, b.m_nWhiteBishops, b.m_nWhiteKnights, b.m_nWhitePawns);
}

int BlackMaterial(const TChessboard& b)
{
    return Material(b.m_nBlackQueens, b.m_nBlackRooks, b.m_nBlackBishops, b.m_nBlackKnights, b.m_nBlackPawns);
}

using endgame_material::WhiteOfficers;

using endgame_material::BlackOfficers;

// The answer that marks the position: the trials then test for repetition.
uint8_t MarkShortOfWaitingMoves(TChessboard& root)
{
    if (root.m_pProblem)
        root.m_pProblem->m_bRepetitionTest.store(1);
    return 1;
}

// A front black pawn (free square below it, no white man diagonally below)
// with two more black pawns above it on its file before any white pawn: a
// column that can still give tempi.
bool HasBlackPawnTempoColumn(const TChessboard& b)
{
    for (int f = 0; f < 8; ++f)
        for (int r = 1; r <= 6; ++r) {
            if (b.m_squares[MakeSquare(f, r)] != BLACK_PAWN || b.m_squares[MakeSquare(f, r - 1)] != EMPTY)
                continue;
            bool bWhiteBelow = false;
            for (int df : {-1, 1})
                bWhiteBelow = bWhiteBelow || (OnBoard(f + df, r - 1) && IsWhitePiece(b.m_squares[MakeSquare(f + df, r - 1)]));
            if (bWhiteBelow)
                continue;
            int above = 0;
            for (int q = r + 1; q <= 6; ++q) {
                const TPieceCode man = b.m_squares[MakeSquare(f, q)];
                if (man == WHITE_PAWN)
                    break;
                above += man == BLACK_PAWN;
            }
            if (above >= 2)
                return true;
        }
    return false;
}

bool ListHoldsPiece(const TChessboard& b, const TSquareList& list, bool (*pred)(TPieceCode))
{
    for (int i = 0; i < list.m_nCount; ++i)
        if (pred(b.m_squares[list.m_squares[i]]))
            return true;
    return false;
}

bool IsGuardedSquare(const TChessboard& b, int square)
{
    for (uint8_t g : b.m_dontLetFigureUnblockSquares)
        if (g == square)
            return true;
    return false;
}

// The facts the steps share.
struct TMobility {
    TChessboard& b;
    TSquareList black;  // black men with a legal move (pawns by their captures)
    TSquareList white;  // white men with a useful move
    int L = 0, K = 0, X = -1;
    int W = 0, B = 0;
};

// A white bishop's legal move after which the black king has no flight
// square.
bool CanWhiteBishopTakeLastFlight(TChessboard& b, int bishop)
{
    TMove moves[MAX_MOVES];
    uint8_t n = b.GenerateWhiteMovesFromSquare(bishop, moves);
    n = FilterLegalWhiteMoves(b, moves, n);
    for (TLegalWhiteMoves walk(b, moves, n); walk.Next();) {
        TChessboard& child = walk.Child();
        if (!HasKingFlightSquare(child, child.m_blackKingFile, child.m_blackKingRank))
            return true;
    }
    return false;
}

// The white king against the black king alone, one flight left.
bool IsKingAgainstKingWithOneFlight(TMobility& m)
{
    TChessboard& b = m.b;
    if (m.K != 1 || m.white.m_squares[0] != b.WhiteKingSquare() || m.L != 1 || m.X != b.BlackKingSquare())
        return false;
    uint8_t flights;
    {
        board_scratch::TLiftedMan king(b, b.BlackKingSquare());
        flights = CountBlackKingFlightSquares(b);
    }
    return flights == 1 && WhiteOfficers(b) + b.m_nWhitePawns >= 3 && BlackOfficers(b) + b.m_nBlackPawns >= 3;
}

// The zugzwang probe of a lone mobile black officer against a mobile white
// king and no mobile white pawn, with the guarded figures off for it: the
// black side of a sea-snake structure is looked for (the white king out of
// the way where the kings stand close), and Black is short of waiting moves
// when every free white man then has a duty in it.  The node and the solving
// state's list of the structure's other figures come back as they were.
bool HoldsZugzwangProbe(TMobility& m)
{
    TChessboard& b = m.b;
    const int king = b.WhiteKingSquare();
    if (m.L != 1 || m.K < 1 || !m.white.Holds(static_cast<uint8_t>(king)) || m.X < 0 || m.X == b.BlackKingSquare() ||
        b.m_squares[m.X] == BLACK_PAWN || ListHoldsPiece(b, m.white, [](TPieceCode c) { return c == WHITE_PAWN; }))
        return false;
    const uint32_t mask = b.m_specialHeuristics;
    const auto params = b.m_heurParams;
    b.m_specialHeuristics &= ~SH_DONTLETFIGUREUNBLOCK;
    b.m_heurParams = ComputeHeurParams(b);
    TSolveState& st = SolveStateOf(b);
    const TSquareList others = st.m_lstSeaSnakeOtherFigures;
    TSeaSnakeLists lists;
    TSeaSnakeRecord record = AnalyzeBlackSideAtNode(b, lists);
    TSquareList stuckPawns;
    TGuardDutyMap duties;
    TSeaSnakeEscortRoute escort;
    const bool bZugzwang = CheckWhitePieceDuties(b, record, lists.guards, lists.attackers, stuckPawns, lists.others, duties, escort);
    st.m_lstSeaSnakeOtherFigures = others;
    b.m_specialHeuristics = mask;
    b.m_heurParams = params;
    return bZugzwang;
}

enum class TStep : uint8_t { Set, EdgeRules, KingAgainstKing };

// At most one mobile black man against at most two white ones.
TStep JudgeFewMobileMen(TMobility& m)
{
    TChessboard& b = m.b;
    const bool bGuardedX = m.X >= 0 && (b.m_specialHeuristics & SH_DONTLETFIGUREUNBLOCK) && IsGuardedSquare(b, m.X);
    if (m.L == 1 && bGuardedX) {
        if (m.K < 2)
            return TStep::Set;
        for (int i = 0; i < m.white.m_nCount; ++i) {
            const TPieceCode man = b.m_squares[m.white.m_squares[i]];
            if ((man == WHITE_BISHOP || man == WHITE_ROOK || man == WHITE_QUEEN) && DoesPieceImmobilisePinnedBlackPiece(b, m.white.m_squares[i]))
                return TStep::Set;
        }
    }
    if (ListHoldsPiece(b, m.white, [](TPieceCode c) { return c == WHITE_QUEEN || c == WHITE_ROOK; }))
        return TStep::KingAgainstKing;
    if (m.white.Holds(static_cast<uint8_t>(b.WhiteKingSquare()))) {
        if (m.K >= 2 && SquareDistance(b.WhiteKingSquare(), b.BlackKingSquare()) == 2 &&
            !HasKingFlightSquare(b, b.m_blackKingFile, b.m_blackKingRank))
            return TStep::EdgeRules;
        {
            int crowd = 0;
            const int kf = b.m_blackKingFile, kr = b.m_blackKingRank;
            for (int df = -1; df <= 1; ++df)
                for (int dr = -1; dr <= 1; ++dr)
                    if ((df || dr) && OnBoard(kf + df, kr + dr)) {
                        const TPieceCode man = b.m_squares[MakeSquare(kf + df, kr + dr)];
                        crowd += IsBlackPiece(man) || IsWhitePiece(man);
                    }
            const bool bBishopAgainstKnight =
                BlackOfficers(b) == 1 && b.m_nBlackBishops == 1 && WhiteOfficers(b) == 1 && b.m_nWhiteKnights == 1;
            if (!(crowd >= 6 && bBishopAgainstKnight))
                return TStep::KingAgainstKing;
        }
    }
    if (m.L == 1 && m.X >= 0 && b.m_squares[m.X] == BLACK_BISHOP) {
        int whiteBishop = -1;
        for (int i = 0; i < m.white.m_nCount && whiteBishop < 0; ++i)
            if (b.m_squares[m.white.m_squares[i]] == WHITE_BISHOP)
                whiteBishop = m.white.m_squares[i];
        if (whiteBishop < 0)
            return TStep::Set;
        if (m.K != 1 && !IsBlackBishopTrappedByPawns(b, m.X) && CanWhiteBishopTakeLastFlight(b, whiteBishop))
            return TStep::KingAgainstKing;
    }
    return TStep::Set;
}

// The only mobile black man joins the guarded figures when no quiet White move
// leaves Black a safe man.
void GuardLoneMobileMan(TMobility& m, THeuristicTrialCache* pTrials)
{
    TChessboard& b = m.b;
    TSolveState& st = SolveStateOf(b);
    if (m.L != 1 || !(b.m_specialHeuristics & SH_DONTLETFIGUREUNBLOCK) || st.m_guardedFigures.m_nCount >= 8 || m.X < 0)
        return;
    if (MinSafeBlackPiecesAfterQuietWhiteMove(b) != 0)
        return;
    const TPieceCode man = b.m_squares[m.X];
    if (man == BLACK_KING || IsGuardedSquare(b, m.X))
        return;
    const bool bRoot = b.m_pParent == nullptr;
    if (man == BLACK_PAWN && st.m_bGuardedPawnAtRoot && !bRoot)
        return;
    const uint8_t index = AddDontLetFigureUnblockSquareB(b, m.X);
    if (index == 255)
        return;
    if (man == BLACK_PAWN)
        st.m_bGuardedPawnAtRoot = 1;
    if (pTrials && PruneGuardedFigures(b, index, *pTrials) != 0) {
        b.m_specialHeuristics &= ~(SH_ASSERTBLACKKINGSURROUNDED | SH_KEEPKINGWITHINEXTEDGE);
        b.m_specialHeuristics |= SH_KEEPKINGONTHEEDGE;
        st.m_bKeepKingOnTheEdgeStrict = 1;
        st.m_bKeepKingAlmostStrict = 1;
        b.m_heurParams = ComputeHeurParams(b);
    }
}

// The edge rules' lone king: Black's king is its only man with a legal move,
// though more men could move were pawn pushes counted, it has a single flight
// square against at most two white men, and the single-queen mate does not
// take the position over.
bool IsBlackKingAloneShortOfMoves(TMobility& m)
{
    TChessboard& b = m.b;
    if (m.L != 1 || m.X != b.BlackKingSquare() || WhiteOfficers(b) + b.m_nWhitePawns >= 3)
        return false;
    const uint8_t movable = CountMovableBlackPieces(b);
    if (movable != 1 || ProbeNextPly(b, 1) <= movable)
        return false;
    uint8_t flights;
    {
        board_scratch::TLiftedMan king(b, b.BlackKingSquare());
        flights = CountBlackKingFlightSquares(b);
    }
    return flights == 1 && !b.m_pContext->TryEnableSingleQueenMate(b);
}

// The edge rules: the lone king short of moves; a crowd of guarded figures,
// minor pieces among them, against White's heavy pieces; or a black king with
// a flight square that White mates in two anyway.
bool HoldsEdgeRules(TMobility& m)
{
    TChessboard& b = m.b;
    const TSolveState& st = SolveStateOf(b);
    // A king walled in on the edge by minor pieces that still reach its
    // neighbourhood.
    if (b.BlackKingEdgeDistance() == 0 && b.m_nWhiteBishops + b.m_nWhiteKnights < 3 &&
        b.m_nWhiteQueens + b.m_nWhiteRooks == 0 && st.m_wEdgeRuleCountA < st.m_wEdgeRuleCountB &&
        !HasKingFlightSquare(b, b.m_blackKingFile, b.m_blackKingRank) && CountBlackKingFlightsByReach(b) != 0)
        return true;
    if (IsBlackKingAloneShortOfMoves(m))
        return true;
    if (st.m_guardedFigures.m_nCount >= 7 && st.m_nGuardedMinorPieces >= 7 && b.m_nWhiteQueens + b.m_nWhiteRooks >= 2)
        return true;
    return HasKingFlightSquare(b, b.m_blackKingFile, b.m_blackKingRank) && HasMateInTwo(b);
}

bool IsOnOuterRing(int s)
{
    const int f = SquareFile(s), r = SquareRank(s);
    return f == 0 || f == 7 || r == 0 || r == 7;
}

// The key-figure rule's edge rook: a rook key figure and its partner on the
// outer ring, in line with the black king on the edge.  Of White's other
// mobile officers, fewer than two stand where they cannot come to a square
// beside the king one line off the edge.
bool IsEdgeRookKeyFigureShortOfHelpers(TChessboard& b, const TKeyFigureRecord& key, const TSquareList64& officers)
{
    if (!(b.m_specialHeuristics & SH_KEEPKINGONTHEEDGE))
        return false;
    const int K = b.BlackKingSquare(), kf = SquareFile(K), kr = SquareRank(K);
    const bool bFileEdge = kf == 0 || kf == 7, bRankEdge = kr == 0 || kr == 7;
    const int k = key.m_sqKey, partner = key.m_sqBlocker;
    if ((!bFileEdge && !bRankEdge) || b.m_squares[k] != WHITE_ROOK || partner > 63 || !IsOnOuterRing(k) ||
        !IsOnOuterRing(partner))
        return false;
    if (SquareFile(k) != SquareFile(partner) ? SquareRank(k) != kr : SquareFile(k) != kf)
        return false;
    TSquareList beside;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            const int f = kf + df, r = kr + dr;
            if ((df == 0 && dr == 0) || !OnBoard(f, r))
                continue;
            if ((bFileEdge && f == (kf == 0 ? 1 : 6)) || (bRankEdge && r == (kr == 0 ? 1 : 6)))
                beside.m_squares[beside.m_nCount++] = static_cast<uint8_t>(MakeSquare(f, r));
        }
    int nCutOff = 0;
    for (int i = 0; i < officers.m_nCount && i < 64; ++i) {
        const int from = officers.m_squares[i];
        bool bReaches = false;
        for (int j = 0; j < beside.m_nCount && !bReaches; ++j)
            bReaches = beside.m_squares[j] != from && b.CanPieceReach(beside.m_squares[j], from);
        nCutOff += bReaches ? 0 : 1;
    }
    return nCutOff < 2;
}

// The key-figure rule: besides the key figure, White has too few officers
// with a useful move (with White in check, counted after its first king move).
bool HoldsKeyFigureRule(TChessboard& b)
{
    if (!(b.m_specialHeuristics & SH_KEYWHITEFIGURE))
        return false;
    const TKeyFigureRecord& key = SolveStateOf(b).m_keyFigure;
    if (key.m_sqKey >= 64 || !IsWhitePiece(b.m_squares[key.m_sqKey]))
        return false;
    const bool bWhiteInCheck = b.m_whiteKingChecker != NO_CHECK;
    if (CountBlackPiecesWithLegalMove(b, nullptr) + (bWhiteInCheck ? 0 : 1) != 2)
        return false;
    TSquareList64 officers;
    CountWhiteOfficersWithUsefulMoveOutOfCheck(b, 0, &officers);
    officers.Remove(key.m_sqKey);
    if (officers.m_nCount < 2)
        return true;
    return IsEdgeRookKeyFigureShortOfHelpers(b, key, officers);
}

} // namespace

bool IsBlackBishopTrappedByPawns(TChessboard& root, int square)
{
    TSquareList64 visited;
    visited.m_squares[visited.m_nCount++] = static_cast<uint8_t>(square);
    // Returns false as soon as the bishop finds a way out from `from`.
    auto walk = [&](auto&& self, int from) -> bool {
        for (const auto& d : kDiagonals) {
            int f = SquareFile(from) + d[0], r = SquareRank(from) + d[1];
            bool bFirst = true;
            int recurseFrom = -1;
            for (; OnBoard(f, r); f += d[0], r += d[1], bFirst = false) {
                const int s = MakeSquare(f, r);
                const TPieceCode man = root.m_squares[s];
                if (IsBlackPiece(man) || visited.Holds(s))
                    break;
                if (visited.m_nCount < 64)
                    visited.m_squares[visited.m_nCount++] = static_cast<uint8_t>(s);
                if (IsWhitePiece(man) && man != WHITE_PAWN && man != WHITE_KING)
                    return false;
                const bool bCovered = root.CanWhitePawnCaptureOn(f, r);
                if (bCovered)
                    break;
                if (man != EMPTY || !bFirst)
                    return false;
                recurseFrom = s;
            }
            if (recurseFrom >= 0 && !self(self, recurseFrom))
                return false;
        }
        return true;
    };
    return walk(walk, square);
}

bool HasMateInTwo(TChessboard& root)
{
    return FindMateInTwoRecordingMove(root);
}

uint8_t AnalyzeBlackMobility(TChessboard& root, uint8_t bPawnTempoOnly, THeuristicTrialCache* pTrials)
{
    TChessboard& b = root;
    if (!b.m_pContext || (b.m_pProblem && b.m_pProblem->m_bRepetitionTest.load()) || b.m_shPliesLeft < 13)
        return 0;
    if ((b.m_specialHeuristics & SH_SEASNAKE) || bPawnTempoOnly) {
        if (SolveStateOf(b).m_bNoPawnTempoAnalysis)
            return 0;
        return HasBlackPawnTempoColumn(b) ? 0 : MarkShortOfWaitingMoves(b);
    }
    if (b.m_nWhitePawns == 1 && WhiteOfficers(b) == 0)
        return 0;
    if (b.m_specialHeuristics & SH_SWEEPINGWHITEROOK)
        return MarkShortOfWaitingMoves(b);
    TMobility m {b};
    m.W = WhiteMaterial(b);
    m.B = BlackMaterial(b);
    if (b.m_nBlackPawns == 0 && BlackOfficers(b) == 1 && m.W > 2 * m.B)
        return MarkShortOfWaitingMoves(b);
    if (b.m_whiteKingChecker == NO_CHECK) {
        m.L = CountBlackPiecesWithLegalMove(b, &m.black);
        m.X = m.black.m_nCount ? m.black.m_squares[0] : -1;
        TSquareList64 useful;
        m.K = CountWhitePiecesWithUsefulMove(b, 1, &useful);
        for (int i = 0; i < useful.m_nCount && m.white.m_nCount < TSquareList::CAPACITY; ++i)
            m.white.m_squares[m.white.m_nCount++] = useful.m_squares[i];
        if (HoldsZugzwangProbe(m))
            return MarkShortOfWaitingMoves(b);
        if (m.L == 1 && (b.m_specialHeuristics & SH_DONTLETFIGUREUNBLOCK) && m.X >= 0 && IsGuardedSquare(b, m.X) &&
            ListHoldsPiece(b, m.white, [](TPieceCode c) { return c == WHITE_PAWN; }))
            return 0;
        if (b.m_specialHeuristics & SH_KEYWHITEFIGURE) {
            const int key = SolveStateOf(b).m_keyFigure.m_sqKey;
            if (key < 64 && m.white.Holds(static_cast<uint8_t>(key))) {
                m.white.Remove(static_cast<uint8_t>(key));
                --m.K;
            }
        }
        bool bEdgeRulesOnly = false;
        if (m.W < m.B) {
            GuardLoneMobileMan(m, pTrials);
            if (!(b.m_specialHeuristics & SH_DONTLETFIGUREUNBLOCK) && m.B >= 4 * m.W && m.L >= 6) {
                if (WhiteOfficers(b) + b.m_nWhitePawns == 1)
                    return MarkShortOfWaitingMoves(b);
                bEdgeRulesOnly = true;
            }
        }
        if (!bEdgeRulesOnly && m.L <= 1 && m.K <= 2) {
            const TStep step = JudgeFewMobileMen(m);
            if (step == TStep::Set || (step == TStep::KingAgainstKing && IsKingAgainstKingWithOneFlight(m)))
                return MarkShortOfWaitingMoves(b);
        }
        if (HoldsEdgeRules(m))
            return MarkShortOfWaitingMoves(b);
    }
    return HoldsKeyFigureRule(b) ? MarkShortOfWaitingMoves(b) : 0;
}

uint8_t MarkSingleWhiteManProblem(TChessboard& root)
{
    if (root.m_specialHeuristics & (SH_DONTLETFIGUREUNBLOCK | SH_SINGLEQUEENMATE | SH_REDUCTIONTOGLOBREGPOS))
        return 0;
    if (WhiteOfficers(root) + root.m_nWhitePawns != 1 || !root.m_pProblem)
        return 0;
    return MarkShortOfWaitingMoves(root);
}
