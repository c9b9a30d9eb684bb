// The frame of White-move preselection: the entry steps (the promoted-queen
// guard, the precalculated tables, the tablebase shortcut), the hand-over to
// the passes, and the cap both passes apply.

#include "search/heuristics/preselection/PreselectionFrame.h"

#include <algorithm>
#include <mutex>

#include "board/predicates/figures/GuardedFigureLines.h"
#include "board/predicates/reach/QueenLost.h"
#include "board/node/Chessboard.h"
#include "board/nodetests/EndgameMaterial.h"
#include "board/node/MaterialValue.h"
#include "board/nodetests/HeuristicQueries.h"
#include "board/nodetests/SmallPositionPredicates.h"
#include "board/predicates/scans/BlackPawnMoves.h"
#include "board/predicates/scans/PawnScans.h"
#include "board/node/SpecialHeuristics.h"
#include "endgame/GlobalRegisterManager.h"
#include "endgame/OnlineTablebase.h"
#include "search/heuristics/common/BlackKingRoom.h"
#include "search/heuristics/common/KeyFigureFilter.h"
#include "search/heuristics/preselection/KingRoutePredicates.h"
#include "search/heuristics/common/KingStepTowardBlackKing.h"
#include "search/heuristics/preselectionpredicates/NeighbourTestPieces.h"
#include "search/heuristics/movetrial/BlockedBlackFigures.h"
#include "search/heuristics/preselection/KingHuntPattern.h"
#include "search/heuristics/preselection/Preselection.h"
#include "search/heuristics/preselection/PreselectionIndications.h"
#include "search/heuristics/preselection/PreselectionPawnEndings.h"
#include "search/heuristics/preselection/PreselectionRoute.h"
#include "search/heuristics/common/PromotionResource.h"
#include "search/heuristics/common/TablebaseMoveMap.h"
#include "search/heuristics/preselection/TablebaseNodeProbe.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchProblem.h"
#include "settings/Options.h"
#include "board/predicates/figures/GuardedFigurePatterns.h"
#include "board/movegen/AttackTests.h"
#include "board/makers/HeurParams.h"

namespace {

constexpr uint8_t kQueenPromotion = 12;
constexpr int kMostTablebaseMen = 7;

// Full moves played from the root to the node.
int MovesPlayed(const TChessboard& node)
{
    return (static_cast<int>(node.m_shPliesAtRoot) - static_cast<int>(node.m_shPliesLeft)) >> 1;
}

void SetPrecalculated(TChessboard& node, bool bOn)
{
    if (bOn)
        node.m_nodeFlags |= NF_PRECALCULATED;
    else
        node.m_nodeFlags &= static_cast<uint16_t>(~NF_PRECALCULATED);
}

} // namespace

TPreselectionNesting::TPreselectionNesting(TSolveState& state, bool bPreparingRoot)
    : m_state(state), m_bWasPreparingRoot(state.m_bPreparingRoot)
{
    ++m_state.m_nPreselectionNesting;
    if (bPreparingRoot)
        m_state.m_bPreparingRoot = 1;
}
TPreselectionNesting::~TPreselectionNesting()
{
    --m_state.m_nPreselectionNesting;
    m_state.m_bPreparingRoot = m_bWasPreparingRoot;
}

bool IsWithinTablebaseReach(const TChessboard& node)
{
    const int played = MovesPlayed(node);
    if (played < LichessLevels.load(std::memory_order_relaxed))
        return true;
    const int16_t own = node.m_pProblem ? node.m_pProblem->m_shLichessLevels : -1;
    return own > 0 && played < own;
}

bool FindTablebaseMoveMap(TChessboard& node, TTablebaseMoveMap& map, bool bProbe)
{
    if (endgame_material::AllMen(node) + 2 > kMostTablebaseMen)
        return false;
    // Only the answer is wanted here: the node's own table flag stays.
    TChessboard probe = node;
    if (!DecidePrecalculatedTables(probe))
        return false;
    if (bProbe)
        ProbeOnlineTablebaseForNode(node);
    std::vector<TTablebaseCacheRecord> records;
    if (!FindTablebaseCacheEntry(node, records))
        return false;
    map.clear();
    return GroupTablebaseMovesByScore(&records, map, node);
}

uint8_t TablebaseScoreOf(const TPreselectionFrame& frame, const TMove& move)
{
    if (!frame.bTablebaseScoresSaved)
        return 255;
    for (uint8_t i = 0; i < frame.nTablebaseScores; ++i)
        if (frame.tablebaseMoves[i] == move)
            return frame.tablebaseScores[i];
    return 255;
}

uint8_t CapSkipWorstWhiteMoves(uint32_t mask, uint8_t count)
{
    if (!(mask & SH_SKIPWORSTWHITEMOVES) || count < 25)
        return count;
    return static_cast<uint8_t>(std::max(25, 4 * count / 5));
}

void GuardPromotedQueen(TChessboard& node)
{
    if (node.m_passState >= 2 || (node.m_specialHeuristics & SH_SAVEQUEENROOK))
        return;
    if (endgame_material::WhiteOfficers(node) != 1)
        return;
    const TChessboard* parent = node.m_pParent;
    if (!parent || !parent->m_pParent || parent->m_lastMove.PromotionKind() != kQueenPromotion)
        return;
    const uint8_t square = parent->m_lastMove.m_to;
    if (node.m_lastMove.m_to == square)
        return;
    const int flights = CountLiftedBlackKingFlights(node);
    if (flights < 1 || (flights == 1 && !HasBlackPawnMove(node)))
        return;
    uint8_t defenders[MAX_ATTACKERS * 2];
    if (TestPawnSupportNearSquare(node, square % 8, square / 8, defenders) != 0)
        return;
    node.m_specialHeuristics |= SH_SAVEQUEENROOK;
    node.m_heurParams = ComputeHeurParams(node);
}

bool DecidePrecalculatedTables(TChessboard& node)
{
    const int r = node.m_shPliesLeft;
    const uint8_t maxMemRatio = MaxMemRatioForPrecalculatedData.load(std::memory_order_relaxed);
    if (r >= 11 && maxMemRatio != 0) {
        if (endgame_material::AllMen(node) == 0) {
            SetPrecalculated(node, false);
            return true;
        }
        // Taking a use and giving it back stamps the table's last use.
        if (TGlobalRegisterUse table = TGlobalRegister::GetForPositionTypeAtNode(node)) {
            const auto* packed = table->GetPackedBuffer();
            const bool bFromDisk = table->HasOpenFile() || (packed && packed->IsDiskAccess());
            // A table read from disk pays only where a long search remains.
            SetPrecalculated(node, !bFromDisk || r >= 13);
            return bFromDisk && r < 13;
        }
    }
    if (r < 3 || (r < 5 && node.m_nWhiteQueens == 0)) {
        SetPrecalculated(node, false);
        return true;
    }
    const bool bInMemory = TGlobalRegisterManager::Instance().HasTableInMemoryForBoard(node);
    SetPrecalculated(node, bInMemory);
    return !bInMemory;
}

bool ApplyTablebaseAnswer(const TChessboard& node, TPreselectionFrame& frame,
                          const std::vector<TTablebaseCacheRecord>& records)
{
    TTablebaseMoveMap map;
    GroupTablebaseMovesByScore(&records, map, node);
    bool bApplied = false;
    const uint8_t nWinning = FilterMovesByTablebaseMap(node, frame.moves, frame.nMoves, map, bApplied);
    if (bApplied) {
        frame.bTablebaseScoresSaved = true;
        frame.nTablebaseScores = nWinning;
        for (uint8_t i = 0; i < nWinning; ++i) {
            frame.tablebaseMoves[i] = frame.moves[i];
            frame.tablebaseScores[i] = frame.moves[i].m_score;
        }
    }
    return map.HasDecisiveEntry() && SplitMovesByAnswerCount(node, frame.moves, frame.nMoves, map) > 0;
}

namespace {

// A lone white queen against a black bishop beside the black king on the
// rook's file, the queen on that file above the king two steps away, only
// black bishops between them.
bool IsQueenAgainstBishopPattern(const TChessboard& node)
{
    if (node.m_whiteKingChecker != NO_CHECK || node.m_nWhiteQueens != 1 || !node.m_bWhitePieceSquaresValid ||
        node.m_nWhiteRooks + node.m_nWhiteBishops + node.m_nWhiteKnights + node.m_nWhitePawns != 0 ||
        node.m_nBlackBishops == 0)
        return false;
    const int K = node.BlackKingSquare(), Q = node.m_whiteQueenSquare;
    if ((node.m_blackKingFile != 0 && node.m_blackKingFile != 7) || SquareFile(Q) != node.m_blackKingFile ||
        SquareRank(Q) <= node.m_blackKingRank || SquareDistance(node.WhiteKingSquare(), K) != 2)
        return false;
    int nearest = -1;
    for (int s = K + 8; s < Q; s += 8) {
        const TPieceCode code = node.m_squares[s];
        if (code == EMPTY)
            continue;
        if (code != BLACK_BISHOP)
            return false;
        if (nearest < 0)
            nearest = s;
    }
    return nearest >= 0 && SquareDistance(nearest, K) == 1;
}

} // namespace

namespace {

// Black's last move took back on one of the guarded figures' squares White
// had just captured on: the king route no longer applies below.
bool DidWhiteTakeGuardedFigure(const TChessboard& node)
{
    const TChessboard* parent = node.m_pParent;
    if (!parent || !(parent->m_specialHeuristics & SH_DONTLETFIGUREUNBLOCK) || !parent->m_pParent)
        return false;
    const TChessboard& grand = *parent->m_pParent;
    const uint8_t to = parent->m_lastMove.m_to;
    if (to >= 64 || grand.m_squares[to] == EMPTY)
        return false;
    const int n = node.m_pContext ? std::min<int>(SolveStateOf(node).m_guardedFigures.m_nCount, 8) : 0;
    for (int i = 0; i < n; ++i)
        if (grand.m_dontLetFigureUnblockSquares[i] == to)
            return true;
    return false;
}

} // namespace

void AnalyzeWhiteKingRoute(TChessboard& node, TPreselectionFrame& frame)
{
    frame.whiteKingRouteSquare = -1;
    frame.routeOpeningFrom = frame.routeOpeningTo = 0;
    frame.bKingRouteNode = (node.m_kingFlags & KF_KEY_SQUARE_SWITCH) != 0;
    if (!frame.bKingRouteNode)
        return;
    const uint32_t mask = node.m_specialHeuristics;
    const uint8_t keySquare = node.m_pContext ? node.m_pContext->Fields().m_keySquare : uint8_t {255};
    if ((mask & SH_KEYSQUARE) && keySquare < 64 && keySquare != node.BlackKingSquare())
        return;
    if (!(mask & SH_DONTLETFIGUREUNBLOCK) && node.m_shPliesLeft != node.m_shPliesAtRoot)
        return;
    if (DidWhiteTakeGuardedFigure(node)) {
        node.m_kingFlags &= static_cast<uint16_t>(~KF_KEY_SQUARE_SWITCH);
        return;
    }
    const uint8_t step = TestBlackPiecesMobility(node);
    if (step < 64) {
        frame.whiteKingRouteSquare = static_cast<int8_t>(step);
        return;
    }
    // No route: a white officer may bar it, with a free square beside it,
    // or one of its moves may open it.
    uint8_t officers[64];
    const uint8_t n = ListWhitePiecesPassingNeighbourTests(node, officers);
    const int wk = node.WhiteKingSquare();
    for (uint8_t i = 0; i < n; ++i) {
        const int s = officers[i];
        if (SquareDistance(s, wk) <= 1 && node.CanPieceReach(wk, s)) {
            const int t = FindFreeSquareInBox(node, wk, s);
            if (t >= 0 && IsRouteBlocker(node, s)) {
                frame.whiteKingRouteSquare = static_cast<int8_t>(t);
                return;
            }
        }
        TMove opening;
        if (FindRouteOpeningMove(node, s, opening)) {
            frame.routeOpeningFrom = opening.m_from;
            frame.routeOpeningTo = opening.m_to;
            return;
        }
    }
}

namespace {

// The conditions under which preselection may hold the node to its guarded
// figures; their squares (n of them) in squares.
uint8_t FindKeySquaresToSwitchOn(TChessboard& node, uint8_t* squares)
{
    TSolveState& st = SolveStateOf(node);
    const uint32_t mask = node.m_specialHeuristics;
    constexpr uint32_t kKingHeuristics =
        SH_ASSERTBLACKKINGSURROUNDED | SH_SAVEQUEENROOK | SH_KEEPKINGWITHINEXTEDGE | SH_KEEPKINGONTHEEDGE;
    if (!(node.m_kingFlags & KF_FRESH) || node.m_passState != 1 || (mask & SH_DONTLETFIGUREUNBLOCK) ||
        !st.m_bAllowPreselectKeySquares || !(mask & kKingHeuristics))
        return 0;
    if (node.m_nWhiteRooks + node.m_nWhiteQueens > 2)
        return 0;
    if (node.m_nBlackQueens == 0 &&
        material::BlackValue(node) <= material::WhiteValue(node))
        return 0;
    const TChessboard* parent = node.m_pParent;
    if (!parent || node.m_shPliesLeft == node.m_shPliesAtRoot || node.m_whiteKingChecker != NO_CHECK)
        return 0;
    if (st.m_nPreselectionNesting - st.m_bPreparingRoot != 1 || st.m_bQuickerMateMode != 0 || st.m_nDepthRangeNesting != 0)
        return 0;
    const int bk = node.BlackKingSquare();
    const TChessboard* root = st.m_pRootBoard;
    if (!root || root->BlackKingSquare() == bk || !IsSquareAttackedByBlackExceptKing(node, SquareFile(bk), SquareRank(bk)))
        return 0;
    if (CountBlackOfficersAroundBlackKing(node) <= CountBlackOfficersAroundBlackKing(*parent) &&
        !IsBlackKingFarFromWhiteKing(node, false))
        return 0;
    if (CountLiftedBlackKingFlights(node) > 1 || HasGoodCaptureOfBlackOfficer(node))
        return 0;
    const uint8_t n = FindBlockedBlackFigures(node, squares, true);
    if (n == 0)
        return 0;
    if (squares[0] < 64 && node.m_squares[squares[0]] == BLACK_QUEEN)
        return n;
    return n >= 2 && HasBlackRookOrQueenOn(node.m_squares, n, squares) ? n : 0;
}

// Preselection switched key squares on: the caller learns it.  The problem's
// mark, which turns the first-move scheduling off, is raised only from a
// state no scheduler forked or from the slot a scheduler forked on request
// (its first move); the other slots' searches leave it alone.
void ReportPreselectionKeySquares(TChessboard& node, bool* pKeySquaresSet)
{
    const TSolveState& st = SolveStateOf(node);
    if (node.m_pProblem && (st.m_nForkLevel == 0 || st.m_bForkedOnRequest))
        node.m_pProblem->m_bPreselectionMark.store(1);
    if (pKeySquaresSet)
        *pKeySquaresSet = true;
}

} // namespace

bool SwitchPreselectionKeySquares(TChessboard& node, TPreselectionFrame& frame, bool* pKeySquaresSet)
{
    frame.bKeySquaresSetHere = false;
    if (!node.m_pContext)
        return false;
    uint8_t squares[8];
    const uint8_t n = FindKeySquaresToSwitchOn(node, squares);
    if (n == 0)
        return false;
    TSolveState& st = SolveStateOf(node);
    SetDontLetFigureUnblockSquares(node, n, squares);
    frame.bKeySquaresSetHere = true;
    st.m_bPreselectKeySquaresSet = 1;
    bool bKeySquareHere = false;
    const int bk = node.BlackKingSquare();
    if (node.m_lastMove.m_to == bk && !(node.m_specialHeuristics & SH_KEYSQUARE)) {
        const int s = FindMostValuableGuardedFigure(node);
        if (s >= 0 && node.CanPieceReach(bk, s)) {
            node.m_specialHeuristics |= SH_KEYSQUARE;
            st.m_keySquare = static_cast<uint8_t>(bk);
            if (node.m_nWhiteKnights == 0)
                KeepOnlyGuardedFigure(node, static_cast<uint8_t>(s));
            node.m_heurParams = ComputeHeurParams(node);
            bKeySquareHere = true;
        }
    }
    if (IsBlackKingFarFromWhiteKing(node, true)) {
        node.m_kingFlags |= KF_KEY_SQUARE_SWITCH;
        frame.bKingRouteNode = true;
        CollectBlackKingPathSquares(node);
        const uint8_t step = TestBlackPiecesMobility(node);
        frame.whiteKingRouteSquare = step < 64 ? static_cast<int8_t>(step) : int8_t {-1};
    } else if (IsMateInOneForAnyWhiteMove(node, 1)) {
        // A check leads straight to a mate with the kings apart: the
        // restriction would only hide it.
        node.m_specialHeuristics &= ~SH_DONTLETFIGUREUNBLOCK;
        if (bKeySquareHere)
            node.m_specialHeuristics &= ~SH_KEYSQUARE;
        frame.bKeySquaresSetHere = false;
        st.m_bPreselectKeySquaresSet = 0;
        TGuardedFigureList& list = st.m_guardedFigures;
        list.m_nCount = list.m_nKeySquares = 0;
        for (int i = 0; i < 8; ++i) {
            node.m_dontLetFigureUnblockSquares[i] = 255;
            list.m_currentSquares[i] = list.m_rootSquares[i] = list.m_keySquares[i] = 255;
        }
        node.m_heurParams = ComputeHeurParams(node);
        return false;
    }
    ReportPreselectionKeySquares(node, pKeySquaresSet);
    return true;
}

void AnalyzePreselectionNode(TChessboard& node, TPreselectionFrame& frame, bool* pKeySquaresSet)
{
    if (node.m_specialHeuristics & SH_KEYWHITEFIGURE) {
        const TKeyLinePiece key = FindKeyLinePiece(node);
        if (key.m_square < 64) {
            frame.keyWhiteFigureSquare = static_cast<int8_t>(key.m_square);
            frame.bKeyWhiteFigureAttacked = IsSquareAttackedByBlack(node, SquareFile(key.m_square), SquareRank(key.m_square));
        }
    }
    frame.bSortIndicationsApply = DoSortIndicationsApply(node);
    frame.nMaxIndicationLetters = GetMaxIndicationLetters(node);
    // Every score sits above the ones the indications, or the expected-move
    // tables, give the moves they name; the bias comes off again when none
    // was named.
    const bool bExpectedMoves = (node.m_nodeFlags & NF_EXPECTED_MOVES) &&
                                (!node.m_pContext || node.m_pContext->Fields().m_bQuickerMateMode == 0);
    frame.nIndicationBias = frame.bSortIndicationsApply ? static_cast<uint8_t>(frame.nMaxIndicationLetters + 1)
                            : bExpectedMoves            ? 1
                                                        : 0;
    frame.bIndicationMatched = false;
    AnalyzeWhiteKingRoute(node, frame);
    frame.nWhiteQueens = node.m_nWhiteQueens;
    frame.nWhiteOfficers = static_cast<uint8_t>(endgame_material::WhiteOfficers(node));
    frame.nBlackOfficers = static_cast<uint8_t>(endgame_material::BlackOfficers(node));
    // In check, with the promotion analysis settled and still open, a queen
    // Black wins for nothing no longer counts.
    constexpr uint16_t kPromotionSettledAndOpen = 0x0006;
    if (node.m_whiteKingChecker != NO_CHECK && frame.nWhiteQueens > 0 &&
        (node.m_nodeFlags & kPromotionSettledAndOpen) == kPromotionSettledAndOpen) {
        uint8_t onlyTheChecker = 0;
        if (IsWhiteQueenLost(node, &onlyTheChecker))
            --frame.nWhiteQueens;
    }
    SwitchPreselectionKeySquares(node, frame, pKeySquaresSet);
    frame.nLoneQueenClass = static_cast<int8_t>(ClassifyLoneQueen(node));
    const int race = ClassifyPawnRace(node);
    frame.bQueenBishopPattern = IsQueenAgainstBishopPattern(node) && TestQueenAgainstBishopPawns(node);
    frame.bPawnRaceNegative = race < 0;
    frame.nPawnRaceClass = static_cast<int8_t>(std::max(race, 0));
    frame.bSplitPawnsVsRook = race < 0 && HasSplitPromotingBlackPawns(node);
    frame.bCaptureLeadsToPawnRace = CanCaptureLastBlackOfficer(node);
}

bool IsForcedMatePreferred(const TChessboard& node)
{
    return node.m_passState >= PASS_FINAL || (node.m_pProblem && node.m_pProblem->m_bForcedMatePreferred.load() != 0);
}

uint8_t PreselectWhiteMoves(TChessboard& node, uint8_t count, TMove* moves, uint8_t* pMate, uint8_t* pMarkedMoves,
                            uint8_t callerFlag, bool* pKeySquaresSet)
{
    TPreselectionNesting nesting(SolveStateOf(node));
    *pMate = 0;
    *pMarkedMoves = 0;

    TPreselectionFrame frame;
    frame.nMoves = std::min<uint8_t>(count, MAX_PRESELECTED_MOVES);
    frame.moves = moves;
    frame.nWhiteMoveNumber = static_cast<uint16_t>(MovesPlayed(node) + 1);
    frame.bForcedMatePreferred = IsForcedMatePreferred(node);

    GuardPromotedQueen(node);

    if (IsWithinTablebaseReach(node) &&
        endgame_material::AllMen(node) + 2 <= kMostTablebaseMen && node.m_shPliesLeft >= 2 * MovesPlayed(node) + 13 &&
        DecidePrecalculatedTables(node)) {
        // The probe leaves the service's answer in the cache (or nothing,
        // when it may not run or gives up); only the cache is read.  The
        // node claims no mate on the service's word, and the preselection
        // goes on, its order guided by the answer's zeroing distances: an
        // answer that holds together and lies would otherwise put its wrong
        // move first and the others in its own order, which costs a long
        // search many times over.
        ProbeOnlineTablebaseForNode(node);
        std::vector<TTablebaseCacheRecord> records;
        if (FindTablebaseCacheEntry(node, records))
            ApplyTablebaseAnswer(node, frame, records);
    }
    SettlePromotionResourceAfterCapture(node);
    AnalyzePreselectionNode(node, frame, pKeySquaresSet);
    return RunPreselectionRoute(node, frame, pMarkedMoves, callerFlag, pKeySquaresSet);
}
