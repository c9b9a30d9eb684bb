// The preparation of the root move list: every first move is tried once and
// given an answer count (the Black replies a short trial leaves standing,
// corrected by the kind of move and replies); the counts order the list, and
// long problems hand it on to preselection.

#include "search/main/RootPreparation.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "board/movegen/BoardScratch.h"
#include "board/node/BoardGeometry.h"
#include "board/node/CapturedMan.h"
#include "board/nodetests/EndgameMaterial.h"
#include "board/node/MaterialValue.h"
#include "board/node/NodeStack.h"
#include "board/node/SpecialHeuristics.h"
#include "board/nodetests/HeuristicQueries.h"
#include "board/predicates/reach/BishopReach.h"
#include "board/predicates/reach/KingLines.h"
#include "board/predicates/scans/PawnRaceTests.h"
#include "board/predicates/figures/ShutInPieces.h"
#include "board/predicates/pawns/ForcedPromotion.h"
#include "search/heuristics/common/BlackKingRoom.h"
#include "search/heuristics/movetrial/BlockedBlackFigures.h"
#include "search/heuristics/selection/HeuristicSelection.h"
#include "search/heuristics/movetrial/MoveTrial.h"
#include "search/main/IndicationMoves.h"
#include "search/heuristics/preselection/Preselection.h"
#include "search/heuristics/preselection/PreselectionFrame.h"
#include "search/heuristics/preselection/PreselectionIndications.h"
#include "search/heuristics/preselection/RootPredicates.h"
#include "search/heuristics/preselection/SelectionPredicates.h"
#include "search/main/RootMoveScoring.h"
#include "search/main/RootPreparationServices.h"
#include "search/heuristics/seasnake/SeaSnakeFinder.h"
#include "search/heuristics/seasnake/SeaSnakeKeyStructure.h"
#include "search/heuristics/common/SquareGeometry.h"
#include "search/heuristics/common/PromotionResource.h"
#include "search/heuristics/positiontest/QuietThreatMoves.h"
#include "search/main/SeaSnakeGeneration.h"
#include "search/runtime/HeuristicTexts.h"
#include "search/runtime/MarkedPositions.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchProblem.h"
#include "board/nodetests/FlightSquares.h"
#include "board/nodetests/SmallPositionTests.h"
#include "board/predicates/scans/KingZone.h"
#include "board/makers/HeurParams.h"

namespace {

constexpr int kFileStep[8] = {0, 0, 1, -1, 1, -1, -1, 1};
constexpr int kRankStep[8] = {1, -1, 0, 0, 1, -1, 1, -1};

bool OnOneDiagonal(int a, int b)
{
    return a != b && std::abs(SquareFile(a) - SquareFile(b)) == std::abs(SquareRank(a) - SquareRank(b));
}

// Neither side can mate: bare kings or kings with bishops of White on one
// square colour only.
bool IsMaterialInsufficient(const TChessboard& root)
{
    if (root.m_nWhiteQueens + root.m_nBlackQueens + root.m_nWhiteRooks + root.m_nBlackRooks + root.m_nWhiteKnights +
                root.m_nBlackKnights + root.m_nWhitePawns + root.m_nBlackPawns + root.m_nBlackBishops !=
        0)
        return false;
    return root.m_nWhiteBishops < 2 || endgame_material::AreWhiteBishopsOfOneColor(root);
}

} // namespace

uint8_t FindPromotingPawnSquare(TChessboard& root)
{
    for (int s = 48; s < 56; ++s) {
        if (root.m_squares[s] != WHITE_PAWN)
            continue;
        for (int df = -1; df <= 1; ++df) {
            const int f = SquareFile(s) + df;
            if (f < 0 || f > 7)
                continue;
            const int to = MakeSquare(f, 7);
            const TPieceCode target = root.m_squares[to];
            if (df == 0 ? target != EMPTY : !IsBlackPiece(target))
                continue;
            TMove move = PackMove(static_cast<uint8_t>(s), static_cast<uint8_t>(to), 12);
            if (CopyToChildSlot(root).MakeWhiteMove(move))
                return static_cast<uint8_t>(s);
        }
    }
    return 0;
}

bool IsBlackLineInterferenceSquare(const TChessboard& root, const TMove& move)
{
    const int s = move.m_to;
    if (IsBlackPiece(root.m_squares[s]))
        return false;
    int remembered[8];
    int nLines = 0;
    for (int dir = 0; dir < 8; ++dir) {
        const bool bDiagonal = dir >= geometry::DIR_FIRST_DIAGONAL;
        int f = SquareFile(s) + kFileStep[dir], r = SquareRank(s) + kRankStep[dir];
        while (OnBoard(f, r) && root.m_squares[MakeSquare(f, r)] == EMPTY)
            f += kFileStep[dir], r += kRankStep[dir];
        if (!OnBoard(f, r))
            continue;
        const TPieceCode code = root.m_squares[MakeSquare(f, r)];
        if (!IsBlackPiece(code) || !(code & (bDiagonal ? 0x04 : 0x08)) || PieceKind(code) == KIND_KING)
            continue;
        // The line would reach through s onto the square beyond.
        const int bf = SquareFile(s) - kFileStep[dir], br = SquareRank(s) - kRankStep[dir];
        if (OnBoard(bf, br))
            remembered[nLines++] = MakeSquare(bf, br);
    }
    if (nLines >= 3)
        return true;
    if (nLines < 2)
        return false;
    const int a = remembered[0], b = remembered[1];
    if ((SquareFile(a) == SquareFile(b) && SquareFile(b) == SquareFile(s)) ||
        (SquareRank(a) == SquareRank(b) && SquareRank(b) == SquareRank(s)))
        return false;
    if (!OnOneDiagonal(a, b) || !OnOneDiagonal(a, s))
        return true;
    return !OnOneDiagonal(b, s);
}

void AdjustAnswerCountByLineMobility(TChessboard& root, const TMove& move, int& n)
{
    const TPieceCode piece = root.m_squares[move.m_from];
    if (n < 2 || (piece != WHITE_ROOK && piece != WHITE_QUEEN))
        return;
    TChessboard& child = CopyToChildSlot(root);
    TMove made = move;
    if (!child.MakeWhiteMove(made))
        return;
    const bool bQueen = piece == WHITE_QUEEN;
    // Squares a rook (and a queen along its diagonals too) reaches: the empty
    // squares of each line and a black man ending it.
    const auto mobility = [bQueen](const TChessboard& b, int s) {
        return CountFreeLineSquaresForWhite(b, s) + (bQueen ? CountFreeDiagonalSquaresForWhite(b, s) : 0);
    };
    const int d = mobility(child, move.m_to) - mobility(root, move.m_from);
    if (std::abs(d) >= 3)
        n = std::max(2, n + d / -3);
}

void DropKeyFigureAndForcedMateSwitches(TChessboard& node)
{
    for (uint32_t bit : {SH_KEYWHITEFIGURE, SH_FINDFORCEDMATE}) {
        if (node.m_specialHeuristics & bit) {
            node.m_specialHeuristics &= ~bit;
            node.m_heurParams = ComputeHeurParams(node);
        }
    }
}

bool ChooseRootSeaSnake(TChessboard& root, uint8_t count, const TMove* moves)
{
    if (!root.m_pContext || !root.m_pProblem || (root.m_specialHeuristics & SH_SEASNAKE))
        return false;
    const TSolveState& st = SolveStateOf(root);
    if (st.m_bPreliminaryRun || st.m_byRunState >= 2)
        return false;
    // The sea snake the user asked for, looked for on the root's own first
    // moves and, failing that, behind a first move with Black's one defence.
    if (st.m_bSeaSnakeRequested && root.m_shPliesLeft >= 15 &&
        (AnalyzeKeyStructure(root, count, moves) || AnalyzeKeyStructureAfterDefence(root))) {
        root.m_specialHeuristics |= SH_SEASNAKE;
        DropKeyFigureAndForcedMateSwitches(root);
        root.m_heurParams = ComputeHeurParams(root);
        return true;
    }
    // A structure the finder met but could not complete: the replies are
    // ordered as without the sea snake, and the trials watch for Black
    // shuttling back into positions already seen.
    if (st.m_bSeaSnakeSeen) {
        root.m_nodeFlags |= NF_NO_SEASNAKE;
        root.m_pProblem->m_bRepetitionTest.store(1);
    }
    return false;
}

TRootMoveScore ScoreRootMove(TChessboard& root, TMove& move, const TRootScoringContext& ctx)
{
    TMoveTrial trial;
    trial.m_Move = move;
    trial.Reset();
    std::vector<std::array<uint8_t, 64>> positions;
    if (ctx.pReplyPositions)
        trial.m_pReplyPositions = &positions;
    int n = static_cast<int16_t>(TryMove<TTrialVariant::E>(root, trial, ctx.bQuick, ctx.bExtended, false, false));
    for (const std::array<uint8_t, 64>& position : positions)
        (*ctx.pReplyPositions)[position].insert(move);
    // A move whose replies leave Black's pawns walled in is kept with them
    // for the searches; the store makes the same child again.
    if (trial.m_bPawnWall && root.m_pProblem)
        root.m_pProblem->StoreFirstMoveEntry(root, move, trial.m_PawnSquares);
    const bool bStalemate = n != -1 && trial.m_nLegalReplies == 0 && !trial.m_bGivesCheck;
    const bool bCheck = n != -1 && trial.m_bGivesCheck;
    const bool bIndirect = bCheck && trial.m_bDiscoveredCheck;
    const TPieceCode piece = root.m_squares[move.m_from];
    bool bPawnMoveFlag = trial.m_bQueenCheck != 0;
    TRootIndication indication = TRootIndication::None;
    if (n != -1 && !bStalemate) {
        if (ctx.bIndications && trial.m_pChild) {
            const TIndicationKind kind = FitSortIndications(*trial.m_pChild, 1).m_kind;
            if (kind == TIndicationKind::Negated) {
                indication = TRootIndication::Negated;
            } else if (kind == TIndicationKind::Named || kind == TIndicationKind::Weighted) {
                // A named move counts as answering nothing.
                indication = TRootIndication::Named;
                n = 0;
                trial.m_nPawnDefences = trial.m_nKingDefences = trial.m_nKingToEdgeDefences = 0;
                trial.m_nFarCapturesOfMovedPiece = 0;
            }
        }
        if (n <= 1 && !trial.m_bRegisterMate && indication == TRootIndication::None)
            move.m_flags |= MOVE_MARK_SINGLED_OUT;
        if (n > 1 && trial.m_nFarCapturesOfMovedPiece >= n && trial.m_nPawnDefences != n &&
            IsBlackLineInterferenceSquare(root, move)) {
            n = 1;
            move.m_flags |= MOVE_MARK_ROOT;
            bPawnMoveFlag = false;
        } else if (root.m_nWhiteQueens + root.m_nWhiteRooks > 0) {
            n = 4 * ((n - trial.m_nPawnDefences) & 0xFF) + trial.m_nPawnDefences - trial.m_nKingToEdgeDefences;
        }
        if (n > 1 && root.m_blackKingRank == 7 && PieceKind(piece) == KIND_ROOK && SquareRank(move.m_to) == 6)
            --n;
        if (n > 1 && ctx.bFewBlackGuards && trial.m_pChild && CountWhiteReachAroundBlackKing(*trial.m_pChild) > ctx.nWhiteReachBefore)
            --n;
        const int to = move.m_to;
        if (n > 1 && piece == WHITE_KNIGHT && (SquareFile(to) == 0 || SquareFile(to) == 7 || to <= 8 || to >= 55) &&
            bCheck && !bIndirect)
            ++n;
        if (ctx.bIgnorePawnMoveFlag)
            bPawnMoveFlag = false;
        if (ctx.bCrowded)
            AdjustAnswerCountByLineMobility(root, move, n);
    }
    // A flagged move is weighed by the man it risks; an unflagged pawn
    // capture beside a king on its last ranks lets Black's king out less.
    const int bonus = bPawnMoveFlag && n != -1 ? 5 * board_scratch::PieceValueOf(piece) : 0;
    if (!bPawnMoveFlag && CapturedByWhiteMove(root, move) == BLACK_PAWN && root.m_blackKingRank >= 6 &&
        std::abs(SquareFile(move.m_to) - root.m_blackKingFile) <= 1 && SquareRank(move.m_to) >= 5)
        n -= n / 4;
    TRootMoveScore score;
    // Where the risk buys play against the black king the key counts a
    // fifth; a refused move keeps its key -1.
    const int divisor = trial.m_byPieceThreat && n != -1 ? 5 : 1;
    score.nKey = static_cast<int16_t>((n + bonus) / divisor);
    score.nQuietKey = static_cast<int16_t>(n + (-3 * trial.m_nPromotionDefences) / 4);
    score.bCheck = bCheck;
    score.indication = indication;
    return score;
}

void PlaceIndicatedRootMoves(TMove* moves, uint8_t count, const TMove* named, uint8_t nNamed, const TMove* negated,
                             uint8_t nNegated)
{
    const auto in = [](const TMove* list, uint8_t n, const TMove& m) { return std::find(list, list + n, m) != list + n; };
    for (uint8_t i = 0; i < count; ++i) {
        if (in(named, nNamed, moves[i]))
            std::rotate(moves, moves + i, moves + i + 1);
    }
    uint8_t end = count;
    for (uint8_t i = 0; i < end;) {
        if (in(negated, nNegated, moves[i])) {
            std::rotate(moves + i, moves + i + 1, moves + count);
            --end;
        } else {
            ++i;
        }
    }
}

uint8_t OrderByAnswerCounts(TMove* moves, const TAnswerCountMap& answers, const TMove* indicated, uint8_t nIndicated)
{
    uint8_t n = 0;
    for (const auto& [key, list] : answers) {
        if (key == -1)
            continue;
        for (TMove m : list) {
            m.m_score = static_cast<uint8_t>(std::clamp<int>(key, 0, 255));
            if (key <= 1)
                m.m_flags |= MOVE_MARK_SINGLED_OUT;
            moves[n++] = m;
        }
    }
    // Moves onto a square where they cut two black lines, and the moves
    // toward the position the pass trial singled out, go first, the later
    // ones in front of the earlier.
    TMove front[MAX_MOVES];
    uint8_t nFront = 0, nRest = 0;
    TMove rest[MAX_MOVES];
    for (uint8_t i = 0; i < n; ++i) {
        if ((moves[i].m_flags & MOVE_MARK_ROOT) || std::find(indicated, indicated + nIndicated, moves[i]) != indicated + nIndicated)
            front[nFront++] = moves[i];
        else
            rest[nRest++] = moves[i];
    }
    std::reverse(front, front + nFront);
    std::copy(front, front + nFront, moves);
    std::copy(rest, rest + nRest, moves + nFront);
    return n;
}

void ClearRootHeuristics(TChessboard& root)
{
    root.m_specialHeuristics = 0;
    root.m_heurParams = 0;
    root.m_moveFlags = static_cast<uint8_t>(root.m_moveFlags & ~MF_ONE_COLOR_MASK);
    if (!root.m_pContext)
        return;
    TSolveState& state = SolveStateOf(root);
    TGuardedFigureList& guarded = state.m_guardedFigures;
    guarded.m_nCount = guarded.m_nKeySquares = 0;
    state.m_nGuardedMinorPieces = 0;
    std::fill(std::begin(root.m_dontLetFigureUnblockSquares), std::end(root.m_dontLetFigureUnblockSquares), uint8_t{255});
    guarded.m_nCount = FindBlockedBlackFigures(root, guarded.m_currentSquares, false);
}

namespace {

// Whether the precalculated tables cover the root, kept in its flag word for
// the trials, the searches and the preselection that follow (the tables
// answer exactly: only the speed depends on it).  A root prepared only to
// read its heuristics leaves the tables alone.
void MarkRootTableCoverage(TChessboard& root)
{
    if (!SolveStateOf(root).m_bProblemSearchPreparation)
        DecidePrecalculatedTables(root);
}

// The analysis settings name the heuristics the solve starts with; a start
// in the pass without heuristics has none.
void DescribeRootHeuristics(const TChessboard& root)
{
    if (root.m_pProblem)
        root.m_pProblem->SetInitialHeuristics(root.m_passState == PASS_FINAL ? std::string("none")
                                                                              : GetHeuristicsDescription(root, false));
}

// The facts of the root that the scoring of every first move reads.
TRootScoringContext RootScoringContext(TChessboard& root)
{
    const int plies = root.m_shPliesLeft;
    TRootScoringContext ctx;
    ctx.bQuick = plies < 19 && FindPromotingPawnSquare(root) == 0;
    ctx.bExtended = plies >= 17;
    ctx.bCrowded = endgame_material::AllMen(root) + 2 - root.m_nWhitePawns - root.m_nBlackPawns >= 13;
    ctx.bIndications = DoSortIndicationsApply(root);
    ctx.bFewBlackGuards = CountBlackReachAroundBlackKing(root) <= 2;
    ctx.nWhiteReachBefore = ctx.bFewBlackGuards ? CountWhiteReachAroundBlackKing(root) : 0;
    const int whiteOfficerMen = 1 + endgame_material::WhiteOfficers(root);
    ctx.bIgnorePawnMoveFlag = whiteOfficerMen >= 7 || (whiteOfficerMen == 6 && root.m_nWhiteQueens + root.m_nWhiteRooks >= 3);
    return ctx;
}

// False when the heuristics dialog was cancelled: the solve stops.
bool ChooseSolveHeuristics(TChessboard& root, uint8_t nTried, const TMove* tried, const TAnswerCountMap& quietAnswers)
{
    if (root.m_pProblem && root.m_pProblem->m_bPrecalcMode.load())
        return true;
    const std::map<int, std::vector<TMove>> quiet(quietAnswers.begin(), quietAnswers.end());
    root.m_nodeFlags = AnalyzePositionBeforeSolving(root, nTried, quiet);
    DescribeRootHeuristics(root);
    MarkRootTableCoverage(root);
    // A cancel of the heuristics dialog stops the solve: no first move
    // is handed on to be searched.
    if (root.m_pProblem && !root.m_pProblem->PromptForHeuristics(root, nTried, tried)) {
        root.m_pProblem->m_bStopRequested.store(1);
        root.m_pProblem->Cancel();
        return false;
    }
    // The user's choice in the dialog is what the solve starts with.
    DescribeRootHeuristics(root);
    return true;
}

// The list that goes on to preselection, with the proved mates it finds
// when no move was kept in front of it.
uint8_t PreselectRootMoves(TChessboard& root, TMove* moves, uint8_t count, const TAnswerCountMap& answers, TMove* proved,
                           uint8_t& nProved)
{
    // The moves that leave Black at most one reply and mate at once need no
    // preselection: they stay in front of it, unless the tablebase decides.
    // The online tablebase is asked only now, for a list that goes to
    // preselection; the preselection applies its answer.
    TTablebaseMoveMap probed;
    if (IsWithinTablebaseReach(root) && endgame_material::AllMen(root) + 2 <= 7)
        MarkRootTableCoverage(root);
    const bool bDecisive = IsWithinTablebaseReach(root) && FindTablebaseMoveMap(root, probed, true) && probed.HasDecisiveEntry();
    uint8_t a = 0;
    for (uint8_t i = 0; i < count && !bDecisive; ++i) {
        if ((moves[i].m_flags & MOVE_MARK_SINGLED_OUT) && GetAnswerCountFromMap(moves[i], answers) == 0)
            std::swap(moves[i], moves[a++]);
    }
    const uint32_t mask = root.m_specialHeuristics;
    const uint32_t params = root.m_heurParams;
    const bool bHeavy = root.m_nWhiteQueens + root.m_nBlackQueens + root.m_nWhiteRooks + root.m_nBlackRooks > 0;
    if (endgame_material::AllMen(root) + 2 > 7 || bHeavy) {
        root.m_specialHeuristics &= SH_SINGLEQUEENMATE;
        root.m_heurParams = ComputeHeurParams(root);
    }
    // Whether the searches below probe the precalculated tables is the root
    // solve's decision: preselection's view of them is not kept.
    const uint16_t precalculated = root.m_nodeFlags & NF_PRECALCULATED;
    uint8_t nMates = 0, nMarked = 0;
    // The strict edge rule does not bind the preselection.
    TSolveState& state = SolveStateOf(root);
    const uint8_t bEdgeSwitch = state.m_bKeepKingOnTheEdgeStrict;
    state.m_bKeepKingOnTheEdgeStrict = 0;
    const uint8_t c = PreselectWhiteMoves(root, static_cast<uint8_t>(count - a), moves + a, &nMates, &nMarked, 0, nullptr);
    state.m_bKeepKingOnTheEdgeStrict = bEdgeSwitch;
    root.m_specialHeuristics = mask;
    root.m_heurParams = params;
    root.m_nodeFlags = static_cast<uint16_t>((root.m_nodeFlags & ~NF_PRECALCULATED) | precalculated);
    if (a == 0) {
        nProved = nMates;
        std::copy(moves, moves + nMates, proved);
    }
    if (root.m_pProblem)
        root.m_pProblem->CheckExpectedSortWhiteMoves(moves, static_cast<uint8_t>(a + c), nullptr);
    return static_cast<uint8_t>(a + c);
}

} // namespace

uint8_t PrepareRootMoves(TChessboard& root, uint8_t count, TMove* moves, TMove* proved, uint8_t& nProved)
{
    TPreselectionNesting nesting(SolveStateOf(root), true);
    nProved = 0;
    if (!root.m_pProblem || !root.m_pProblem->m_bPrecalcMode.load())
        ClearRootHeuristics(root);
    if (IsMaterialInsufficient(root))
        return 0;
    // The moves the tablebase shows winning in time go first.  The others
    // stay: its answer is no proof that they are not keys.
    TTablebaseMoveMap tablebase;
    if (IsWithinTablebaseReach(root))
        MarkRootTableCoverage(root);
    const bool bTablebase = IsWithinTablebaseReach(root) && FindTablebaseMoveMap(root, tablebase, false);
    if (bTablebase) {
        bool bApplied = false;
        FilterMovesByTablebaseMap(root, moves, count, tablebase, bApplied, false);
    }
    if (root.m_pProblem) {
        root.m_pProblem->m_nWhiteMaterial = static_cast<uint16_t>(material::WhiteValue(root));
        root.m_pProblem->m_nBlackMaterial = static_cast<uint16_t>(material::BlackValue(root));
    }

    TRootScoringContext ctx = RootScoringContext(root);

    std::map<std::array<uint8_t, 64>, std::set<TMove, TMoveLess>> replyPositions;
    if (root.m_pProblem) {
        marked_positions::Clear(root.m_pProblem);
        ctx.pReplyPositions = &replyPositions;
    }
    TAnswerCountMap answers, quietAnswers;
    TMove named[MAX_MOVES], negated[MAX_MOVES];
    uint8_t nNamed = 0, nNegated = 0;
    for (uint8_t i = 0; i < count; ++i) {
        const TRootMoveScore score = ScoreRootMove(root, moves[i], ctx);
        answers[score.nKey].push_back(moves[i]);
        if (score.nQuietKey != -1 && !score.bCheck)
            quietAnswers[score.nQuietKey].push_back(moves[i]);
        if (score.indication == TRootIndication::Named)
            named[nNamed++] = moves[i];
        else if (score.indication == TRootIndication::Negated)
            negated[nNegated++] = moves[i];
    }
    // The list in trial order, with the marks the scoring set, for the
    // sea-snake merge below.
    TMove tried[MAX_MOVES];
    uint8_t nTried = 0;
    for (uint8_t i = 0; i < count; ++i)
        if (GetAnswerCountFromMap(moves[i], answers) != -1)
            tried[nTried++] = moves[i];
    // Without a singled-out first move, a pass that walls Black's pawns in
    // is kept under the pass.
    if (root.m_pProblem && !root.m_pProblem->HasFirstMoveEntries()) {
        TMoveTrial trial;
        trial.m_Move = TMove{0, 0, 0, 0};
        trial.Reset();
        TryMove<TTrialVariant::E>(root, trial, ctx.bQuick, false, false, false);
        if (trial.m_bPawnWall)
            root.m_pProblem->StoreFirstMoveEntry(root, trial.m_Move, trial.m_PawnSquares);
    }
    // A pass entry names the position the first moves should head for.
    TMove indicated[MAX_MOVES];
    const uint8_t nIndicated =
        root.m_pProblem && root.m_pProblem->HasPassMoveEntry() ? CollectIndicationMoves(root, indicated) : 0;
    // The heuristics the solve runs under, chosen once for the whole solve
    // from the root and its quiet first moves (the final pass drops them).
    if (!ChooseSolveHeuristics(root, nTried, tried, quietAnswers))
        return 0;
    // Positions that Black's only defences lead to behind more than one
    // first move.
    for (const auto& [position, firstMoves] : replyPositions)
        if (firstMoves.size() > 1)
            marked_positions::Add(root.m_pProblem, position.data());
    // The structure is looked for over the first moves in the order tried.
    const bool bSeaSnakeHere = ChooseRootSeaSnake(root, nTried, tried);
    // Under the sea snake the root starts with the moves its generator picks;
    // every other first move follows, so none is lost.  A first-move set the
    // key-structure analysis chose is applied by the search itself; one
    // chosen here leads the list.
    if ((root.m_specialHeuristics & SH_SEASNAKE) && root.m_pProblem && root.m_pProblem->m_setRestrictedMoves.empty()) {
        RecordSeaSnakeAtRoot(root);
        bool bMate = false;
        const uint8_t n = GenerateWhiteMovesWithHeuristics(root, moves, bMate);
        return MergeRootMoveLists(moves, n, tried, nTried, &answers);
    }
    if (SendsRootStraightToPreselection(root, tried, nTried, bSeaSnakeHere)) {
        // Sent straight on, the preselection gets the first moves in the
        // order they were tried, each with its answer count as score byte.
        for (uint8_t i = 0; i < nTried; ++i) {
            moves[i] = tried[i];
            moves[i].m_score = static_cast<uint8_t>(std::clamp<int>(GetAnswerCountFromMap(tried[i], answers), 0, 255));
        }
        count = nTried;
    } else {
        // The answer-count order; the sea-snake entry moves chosen here go to
        // the front with the moves the pass trial singled out, before the
        // sort indications have their say.
        std::vector<TMove> front(indicated, indicated + nIndicated);
        if (bSeaSnakeHere)
            for (const TMove& m : root.m_pProblem->m_setRestrictedMoves)
                if (std::find(front.begin(), front.end(), m) == front.end())
                    front.push_back(m);
        count = OrderByAnswerCounts(moves, answers, front.data(), static_cast<uint8_t>(front.size()));
        PlaceIndicatedRootMoves(moves, count, named, nNamed, negated, nNegated);
        if (!IsFlatRootOrder(root, moves, count)) {
            if (root.m_pProblem)
                root.m_pProblem->CheckExpectedSortWhiteMoves(moves, count, &root);
            return count;
        }
    }

    return PreselectRootMoves(root, moves, count, answers, proved, nProved);
}

namespace {

int EdgeDistance(int square)
{
    const auto edge = [](int x) { return x < 7 - x ? x : 7 - x; };
    return std::min(edge(SquareFile(square)), edge(SquareRank(square)));
}

} // namespace

bool IsEndgameForPreselection(TChessboard& root)
{
    const int whiteMinors = root.m_nWhiteBishops + root.m_nWhiteKnights;
    const int blackMinors = root.m_nBlackBishops + root.m_nBlackKnights;
    const bool blackHeavy = root.m_nBlackQueens + root.m_nBlackRooks > 0;
    const int kings = SquareDistance(root.WhiteKingSquare(), root.BlackKingSquare());
    const bool onEdge = EdgeDistance(root.BlackKingSquare()) == 0;
    const int nearPawns = CountWhitePawnsNearBlackKing(root);
    const int adjacent = CountBlackPiecesAroundBlackKing(root);
    if (root.m_nWhiteQueens == 1 && root.m_nWhiteRooks == 0 && whiteMinors <= 1) {
        if (!onEdge) {
            if (kings > 3 && blackMinors <= 1 && !blackHeavy && nearPawns == 0 && adjacent == 0)
                return true;
            if (root.m_nWhiteBishops == 0 && root.m_nWhitePawns == 0 && !IsKingConfinementHeuristicActive(root, true))
                return true;
        } else if (root.m_nWhiteBishops == 0 && root.m_nWhiteKnights <= 1 && blackMinors == 1 && !blackHeavy &&
                   kings > 4 && nearPawns == 0 && adjacent == 0) {
            return true;
        }
        // A bishop shut in, far from the king's zone or without a step
        // to make leaves the queen alone: the king's room decides.
        if (root.m_nWhiteBishops == 1 && (!onEdge || kings > 3) && !blackHeavy) {
            const int b = root.m_bWhitePieceSquaresValid ? root.m_whiteBishopSquares[0]
                                                         : endgame_material::FirstSquareHolding(root, WHITE_BISHOP);
            const int K = root.BlackKingSquare();
            if (b >= 0 && (TestLinesThroughNeighboursDeep(root, b) || !CanBishopReachKingZone(root, b, K) ||
                           !CanBishopStepIntoCentre(root, b))) {
                const int q = endgame_material::FirstSquareHolding(root, WHITE_QUEEN);
                const int required = q >= 0 && SquareDistance(q, K) == 2 && adjacent == 0 ? 1 : 2;
                if (CountLiftedBlackKingFlights(root) >= required)
                    return true;
            }
        }
        return false;
    }
    if (root.m_nWhiteRooks == 1 && root.m_nWhiteQueens == 0 && whiteMinors <= 1 && nearPawns <= 1) {
        if (onEdge)
            return kings > 4 && nearPawns == 0 && adjacent < 2;
        const int flights = CountLiftedBlackKingFlights(root);
        return flights >= 5 || (flights >= 2 && flights <= 4 && std::max(2, flights) >= adjacent && kings > 3);
    }
    if (root.m_nWhiteQueens + root.m_nWhiteRooks == 0 && whiteMinors <= 1)
        return CountLiftedBlackKingFlights(root) >= 3;
    return false;
}

bool KeepsPawnEndingOnOrderingPath(TChessboard& root)
{
    // With Black to move, every Black move must leave White a pawn that
    // breaks through.
    if (!root.IsWhiteToMove())
        return IsPromotionForced(root);
    if (FindPromotingPawnSquare(root) != 0)
        return true;
    if (root.m_whiteKingChecker != NO_CHECK)
        return AnyWhitePawnSatisfies(root);
    if (root.m_shPliesLeft <= 1)
        return false;
    for (int p = 40; p < 48; ++p)
        if (root.m_squares[p] == WHITE_PAWN && HasSixthRankResource(root, p))
            return true;
    return false;
}

bool SendsFlaggedRootToPreselection(TChessboard& root, const TMove* moves, uint8_t count)
{
    const uint16_t flags = root.m_nodeFlags;
    if ((flags & ~NF_WHITE_MATERIAL_TESTED) == 0)
        return false;
    const uint32_t mask = root.m_specialHeuristics;
    // A candidate count or many men: only a surrounded king that still has a
    // flight and no quiet mating threat against it.
    if ((flags & (NF_CANDIDATE_STATISTICS | NF_MANY_PIECES)) &&
        (!(mask & SH_ASSERTBLACKKINGSURROUNDED) || !HasKingFlightSquare(root, root.m_blackKingFile, root.m_blackKingRank) ||
         CountQuietThreatMoves(root, count, moves) != 0))
        return false;
    // Under a strict edge rule, or an almost strict one, the ordering stands
    // unless the king is in a corner already.
    const TSolveState& st = SolveStateOf(root);
    const bool bEdgeSwitch =
        (st.m_bKeepKingOnTheEdgeStrict && (mask & SH_KEEPKINGONTHEEDGE)) || st.m_bKeepKingAlmostStrict;
    const bool bCorner = (root.m_blackKingFile == 0 || root.m_blackKingFile == 7) &&
                         (root.m_blackKingRank == 0 || root.m_blackKingRank == 7);
    return !bEdgeSwitch || bCorner;
}

bool SendsRootStraightToPreselection(TChessboard& root, const TMove* moves, uint8_t count, bool bSeaSnakeHere)
{
    if (root.m_shPliesLeft < 13)
        return false;
    const uint32_t mask = root.m_specialHeuristics;
    const int white = material::WhiteValue(root);
    const int black = material::BlackValue(root);
    if (endgame_material::AllMen(root) + 2 <= 5 || (mask & (SH_CAPTUREKNIGHT | SH_SWEEPINGWHITEROOK)) ||
        (endgame_material::WhiteOfficers(root) == 0 && !KeepsPawnEndingOnOrderingPath(root)) ||
        (mask & SH_KEYWHITEFIGURE) || (black >= 15 && 3 * white / 2 <= black && !(mask & SH_ZUGZWANG)) ||
        IsLockedPositionWithShuttlingKing(root) || IsEndgameForPreselection(root) || (root.m_kingFlags & 0x4000) ||
        (root.m_pProblem && root.m_pProblem->m_bPrecalcMode.load()) || IsBishopsAgainstRookPawnsOnly(root))
        return true;
    return !bSeaSnakeHere && SendsFlaggedRootToPreselection(root, moves, count);
}

bool IsFlatRootOrder(TChessboard& root, const TMove* moves, uint8_t count)
{
    // A flat order says little: preselection scores it again, unless the
    // first move checks.
    const int officers = endgame_material::WhiteOfficers(root) + endgame_material::BlackOfficers(root);
    return root.m_shPliesLeft >= 13 && count > 15 && officers <= 3 &&
           GetLongestEqualScoreRun(moves, count) > 7 * count / 10 && !IsCheckingMove(root, moves[0]);
}
