// Ordering of Black's replies after a White move.  A mate prover is as fast
// as it finds the refutation of a wrong White move, so the reply most likely
// to refute is searched first.  Every reply is made once on the child slot,
// replies the move maker refuses are dropped, and a reply that shows at once
// that White cannot mate any more is put alone in front.
//
// The members differ at a few fixed points, each an `if constexpr` on the
// member: which early rules may end the node (the position test, the
// unanswerable check, the register probe), whether the mask is narrowed to
// the forced-mate switch for the call, the moves-log lines and the
// refutation reports.  Rules that end a node on a heuristic guess act only in
// the passes with heuristics and under a mask, so that the exact pass decides
// alone; the register probe and the move maker's cut are exact.

#include "search/heuristics/replyordering/ReplyOrdering.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "board/node/MoveListUtilities.h"
#include "board/movegen/BoardScratch.h"
#include "board/node/BoardGeometry.h"
#include "board/node/BoardTables.h"
#include "board/node/MoveListUtilities.h"
#include "board/node/Chessboard.h"
#include "board/node/MaterialValue.h"
#include "board/node/SpecialHeuristics.h"
#include "board/predicates/reach/CapturePredicates.h"
#include "board/predicates/reach/CheckAnswers.h"
#include "board/predicates/reach/ChecksProbe.h"
#include "board/predicates/scans/BlackOfficerThreats.h"
#include "board/predicates/scans/GuardedFigureList.h"
#include "board/predicates/scans/KingZoneCounts.h"
#include "board/predicates/figures/ReplyOrderingTests.h"
#include "registers/TemporaryRegister.h"
#include "search/heuristics/replyordering/DepthBoundedSearch.h"
#include "search/heuristics/replyordering/HeuristicReplyRules.h"
#include "search/heuristics/common/KeyFigureFilter.h"
#include "search/heuristics/common/KingStepTowardBlackKing.h"
#include "search/heuristics/positiontest/PositionTest.h"
#include "search/heuristics/replyordering/PromotionStopTests.h"
#include "search/heuristics/forcedmatesteps/WhiteDangerTests.h"
#include "search/heuristics/replyordering/ReplyClosingStep.h"
#include "search/heuristics/replyordering/ReplyGuards.h"
#include "search/heuristics/replyordering/ReplyOrderingReports.h"
#include "search/heuristics/replyordering/ReplyScoring.h"
#include "search/runtime/MovesLogger.h"
#include "search/runtime/Repetition.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchEntries.h"
#include "search/runtime/SearchProblem.h"
#include "search/runtime/SearchResults.h"
#include "search/short/RegisterProbes.h"
#include "search/short/ShortSolverSupport.h"
#include "search/short/ShortSolvers.h"
#include "board/checks/NodeSafeChecks.h"
#include "board/nodetests/FlightSquares.h"
#include "board/predicates/scans/BlackKingFlightSquares.h"
#include "board/movegen/AttackTests.h"
#include "board/makers/HeurParams.h"

namespace reply_ordering {

int KingEdgeValue(const TChessboard& board, uint16_t nodeFlags)
{
    const int d = board.BlackKingEdgeDistance();
    if (d != 0)
        return 1 - d;
    const int f = board.m_blackKingFile, r = board.m_blackKingRank;
    const bool corner = (f == 0 || f == 7) && (r == 0 || r == 7);
    if (nodeFlags & NF_BLACK_KING_NOT_HEMMED)
        return corner ? 3 : 1;
    if (nodeFlags & NF_PRESELECTED)
        return corner ? 20 : 12;
    return corner ? 8 : 4;
}

int8_t ComposeScore(int major, int minor)
{
    return static_cast<int8_t>(std::clamp(4 * major + minor, -128, 126));
}

namespace {

// The analysis of the node that stays the same for every reply of a pass.
void AnalyzeNode(TChessboard& node, TNodeAnalysis& a)
{
    a.kingReplies = 0;
    a.pawnScan = ScanLeadingWhitePawn(node, a.whiteOfficers);
    std::fill(std::begin(a.nodeFreeSquares), std::end(a.nodeFreeSquares), int8_t{-1});
    a.edgeValue = KingEdgeValue(node, node.m_nodeFlags);
    a.whiteHeavyAndBishops = node.m_nWhiteQueens + node.m_nWhiteRooks + node.m_nWhiteBishops;
    a.promotingPawn = promotion_stop::FindFreelyPromotingPawn(node);
    const int white = material::WhiteValue(node);
    const int black = material::BlackValue(node);
    a.blackMaterialFlag = (node.m_nodeFlags & NF_WHITE_MATERIAL_TESTED) || black >= 2 * white - 2;
    a.diagonalSquare = FindDiagonalKeySquare(node);
    a.lastWhitePawn = FindLastWhitePawn(node);
}

// The nesting count of the orderings, and under the forced-mate shape the
// node's mask narrowed to SH_FINDFORCEDMATE, both put back on every way out.
class TOrderingFrame {
public:
    TOrderingFrame(TChessboard& node, bool bNarrow) : m_node(node), m_fields(node.m_pContext->Fields())
    {
        if (m_fields.m_nOrderingNesting == 0)
            SolveStateOf(node).m_pOrderingRoot = &node;
        ++m_fields.m_nOrderingNesting;
        if (bNarrow && (node.m_specialHeuristics & SH_FINDFORCEDMATE)) {
            m_bNarrowed = true;
            m_nSavedMask = node.m_specialHeuristics;
            m_nSavedHeurParams = node.m_heurParams;
            node.m_specialHeuristics = SH_FINDFORCEDMATE;
            node.m_heurParams = ComputeHeurParams(node);
        }
        // Only a context with a key square records the key-line piece.
        if (m_fields.m_keyFigure.m_sqKey < 64)
            m_fields.m_sqKeyLinePiece = (node.m_specialHeuristics & SH_KEYWHITEFIGURE) ? FindKeyLinePiece(node).m_square : 255;
    }
    ~TOrderingFrame()
    {
        --m_fields.m_nOrderingNesting;
        if (m_bNarrowed && (m_node.m_specialHeuristics & SH_FINDFORCEDMATE)) {
            m_node.m_specialHeuristics = m_nSavedMask;
            m_node.m_heurParams = m_nSavedHeurParams;
        }
    }
    TOrderingFrame(const TOrderingFrame&) = delete;
    TOrderingFrame& operator=(const TOrderingFrame&) = delete;

    // The mask was narrowed; the node's own words.
    bool IsNarrowed() const { return m_bNarrowed; }
    uint32_t SavedMask() const { return m_nSavedMask; }
    uint32_t SavedHeurParams() const { return m_nSavedHeurParams; }

private:
    TChessboard& m_node;
    TBoardSolveFields& m_fields;
    bool m_bNarrowed = false;
    uint32_t m_nSavedMask = 0;
    uint32_t m_nSavedHeurParams = 0;
};

enum class TPassEnd { Sorted, Cut, Failed };

// What an early rule decided for one reply.
enum class TReplyStep {
    Score,     // score the reply from the base
    NextReply, // the reply has its byte (or is left unscored); next reply
    EndNode,   // White's move fails here; the result is set
};

// The parent links from the child up to the first node with `plies` left:
// how far back a repeated position stood.  Without the longer-mate mode the
// plies tell it at once.
int RepetitionDistance(const TChessboard& child, int plies)
{
    if (!SolveStateOf(child).m_bQuickerMateMode)
        return plies - child.m_shPliesLeft;
    int links = 0;
    for (const TChessboard* y = &child; y; y = y->m_pParent, ++links)
        if (y->m_shPliesLeft == plies)
            return links;
    return 65535;
}

void RaiseNodeNeededDepth(TChessboard& node, int plies)
{
    int16_t& word = node.m_pContext->Fields().m_NeededDepth[node.m_shPliesLeft];
    word = static_cast<int16_t>(std::max<int>(word, plies));
}

// A search of the ordering left unsettled: the depth its repetition asked
// of the node's ply goes to the White node above, which learns it from there.
void CopyNeededDepthUp(TChessboard& node)
{
    node.m_pContext->Fields().PassNeededDepthUp(node.m_shPliesLeft);
}

template <TOrderingMember M>
class TReplyOrderer {
public:
    TReplyOrderer(TChessboard& node, int count, TMove* moves) : m_node(node), m_count(count), m_moves(moves) {}

    int Run()
    {
        constexpr bool bNarrow = M.family == TOrderingFamily::ShortSolvers ||
                                 (M.family == TOrderingFamily::Heuristic && M.variant == TOrderingVariant::Reference);
        TOrderingFrame frame(m_node, bNarrow);
        m_pFrame = &frame;
        if (m_count <= 0)
            return 0;
        const TChessboard& node = m_node;
        m_a.whiteOfficers = node.m_nWhiteKnights + node.m_nWhiteBishops + node.m_nWhiteRooks + node.m_nWhiteQueens;
        m_a.blackOfficers = node.m_nBlackKnights + node.m_nBlackBishops + node.m_nBlackRooks + node.m_nBlackQueens;
        m_a.noHeavyPieces = node.m_nWhiteRooks + node.m_nWhiteQueens + node.m_nBlackRooks + node.m_nBlackQueens == 0;
        m_a.secondPass = false;
        // The rules that end a node on a heuristic guess, not on a proof.
        m_bHeuristicExits = !AreFinalPassRulesInForce(node) && node.m_specialHeuristics != 0;
        // The closing trials end a node only in the passes with heuristics:
        // safe mode changes how a repetition is taken, not this step.
        m_bClosingTrials = node.m_passState < PASS_FINAL && node.m_specialHeuristics != 0;
        if constexpr (kHeuristic)
            heuristic_rules::SetUpNodeTerms(m_node, m_terms);
        TPassEnd end = ScorePass();
        // The rook's moves towards a white king on the edge are scored up
        // only where the replies were all that one piece's moves.
        bool bEdgeAdjustment = false;
        if (end == TPassEnd::Sorted) {
            const TSecondPass second = WantsSecondPass();
            if (second == TSecondPass::Yes) {
                m_a.secondPass = true;
                end = ScorePass();
            }
            bEdgeAdjustment |= second != TSecondPass::No;
        }
        if (end == TPassEnd::Sorted && bEdgeAdjustment && m_node.m_shPliesLeft >= 12 &&
            m_node.m_squares[m_moves[0].m_from] == BLACK_ROOK)
            AdjustWhiteKingEdgeMoveScores(m_node, m_moves, static_cast<uint8_t>(m_count));
        if (end == TPassEnd::Cut)
            return 1;
        if (end == TPassEnd::Failed)
            return m_result;
        const int kept = KeptCount();
        if constexpr (kHeuristic && M.variant == TOrderingVariant::VerifyHeuristics1 && M.bReports) {
            // The reporting members keep what the trials refute (the log
            // names each); a trial cut short by a jump still leaves the
            // node unsettled.
            int refuting = 0;
            TRefutedTrial log = nullptr;
            if constexpr (M.bLog)
                log = [](TChessboard& node, const TMove& reply) { LogMoveTried(node.m_pContext->Slot(node.m_shPliesLeft), reply, true); };
            if (kept > 0 && m_bClosingTrials &&
                RunClosingTrials(m_node, m_moves, kept, &refuting, true, log) == TClosingVerdict::JumpedOver)
                return SR_DEPTH_PROBLEM;
        }
        if constexpr (kHeuristic && M.variant == TOrderingVariant::VerifyHeuristics1 && !M.bReports) {
            int refuting = 0;
            const TClosingVerdict verdict =
                kept > 0 && m_bClosingTrials ? RunClosingTrials(m_node, m_moves, kept, &refuting) : TClosingVerdict::Kept;
            if (verdict != TClosingVerdict::Kept) {
                if constexpr (M.bLog)
                    LogMoveTried(m_node.m_pContext->Slot(m_node.m_shPliesLeft), m_moves[refuting], true);
                // A reply White cannot mate quickly leaves White's move
                // doubtful; one after which no mate can come at all refutes
                // it.  A trial left unsettled leaves the node so too, with
                // the depth it needs.
                if (verdict == TClosingVerdict::Unsettled)
                    CopyNeededDepthUp(m_node);
                return verdict == TClosingVerdict::Refuted ? SR_DOUBTFUL
                       : verdict == TClosingVerdict::NoMate ? SR_NOT_SEARCHED
                                                            : SR_DEPTH_PROBLEM;
            }
        }
        return kept;
    }

private:
    static constexpr bool kHeuristic = M.family == TOrderingFamily::Heuristic;
    static constexpr bool kPositionTest =
        M.family == TOrderingFamily::Quick || (kHeuristic && M.variant == TOrderingVariant::VerifyHeuristics1);
    // The forced-mate shape checks the surrounded-king assertion instead.
    static constexpr bool kGuardedKingCheck = !kPositionTest;

    // One pass over the list: each reply made on the child slot and scored.
    TPassEnd ScorePass()
    {
        if constexpr (kHeuristic) {
            // The heuristic rules keep their own node terms: of the node
            // analysis they read only the count of king replies.
            m_a.kingReplies = 0;
            heuristic_rules::StartPass(m_node, m_terms);
            m_terms.bSecondPass = m_a.secondPass;
        } else {
            AnalyzeNode(m_node, m_a);
        }
        m_bRepetitionPending = false;
        m_repetitionPlies = SEARCH_STACK_SLOTS - 1;
        m_bFinalRules = AreFinalPassRulesInForce(m_node);
        // Every reply repeats over the same line above the node: it is
        // walked once for the pass, where the pass asks for repetitions.
        if (m_bFinalRules || kHeuristic)
            m_repetitions.emplace(m_node);
        else
            m_repetitions.reset();
        m_bSingleMajorCheck = m_node.m_passState == PASS_FINAL && CanSingleWhiteMajorPieceCheck(m_node);
        // Every reply is made from the node's squares: their men are read once.
        const uint64_t occupied = geometry::OccupiedSquares(m_node.m_squares);
        for (int i = 0; i < m_count; ++i) {
            TChessboard& child = CopyToChildSlot(m_node);
            TMove made = m_moves[i];
            const uint8_t r = child.MakeBlackMove(made, false, occupied);
            if (r == 0) {
                m_moves[i].m_score = static_cast<uint8_t>(SCORE_NOT_A_CANDIDATE);
                continue;
            }
            if (r != 1) {
                m_moves[0] = m_moves[i];
                return TPassEnd::Cut;
            }
            int base = 0;
            const TReplyStep step = EarlyRules(child, m_moves[i], base);
            if (step == TReplyStep::EndNode)
                return TPassEnd::Failed;
            if (step == TReplyStep::NextReply || m_bRepetitionPending)
                continue;
            TReplyScore s{base, base};
            if constexpr (kHeuristic) {
                if (PieceKind(m_node.m_squares[m_moves[i].m_from]) == KIND_KING)
                    ++m_a.kingReplies;
                TReplyScore guarded;
                const int heuristicDelta = ScoreGuardedFigures(child, m_moves[i], guarded);
                heuristic_rules::ScoreReply(m_node, child, m_moves[i], m_nReplyKingFlights, m_terms, s, heuristicDelta);
                s.major += guarded.major;
                s.minor += guarded.minor;
            } else {
                ScoreReply(m_node, child, m_moves[i], m_a, s);
            }
            // With White's lone heavy piece able to check, a pawn step to
            // Black's first two ranks that takes no heavy piece waits.
            if (m_bSingleMajorCheck && m_node.m_squares[m_moves[i].m_from] == BLACK_PAWN && m_moves[i].m_to < 16 &&
                !(m_node.m_squares[m_moves[i].m_to] & KIND_ROOK))
                s.major += 1;
            m_moves[i].m_score = static_cast<uint8_t>(ComposeScore(s.major, s.minor));
        }
        if (m_bRepetitionPending) {
            RaiseNodeNeededDepth(m_node, m_repetitionPlies);
            m_result = SR_DEPTH_PROBLEM;
            return TPassEnd::Failed;
        }
        if constexpr (kHeuristic)
            LowerRepliesWithoutMatingChecks();
        // The reply with the lowest score is searched first.
        if constexpr (kHeuristic)
            SortRepliesByScore(m_node, m_moves, m_count);
        else
            SortMovesByScore(m_moves, m_moves + m_count);
        return TPassEnd::Sorted;
    }

    // The rules that settle a reply, or the node, before any scoring, in
    // their order: repetition, the check White cannot meet, the register,
    // the position test.
    TReplyStep EarlyRules(TChessboard& child, TMove& reply, int& base)
    {
        if (const TReplyStep step = RepetitionRule(child, reply); step != TReplyStep::Score)
            return step;
        if constexpr (kHeuristic) {
            if (UnanswerableCheckRule(child, reply) == TReplyStep::EndNode)
                return TReplyStep::EndNode;
            if (RegisterRule(child, reply) == TReplyStep::EndNode)
                return TReplyStep::EndNode;
            // The black king's flights after the reply, for the king rules.
            m_nReplyKingFlights = 0;
            if (!m_terms.bShallow7) {
                board_scratch::TLiftedMan lifted(child, child.BlackKingSquare());
                m_nReplyKingFlights = CountBlackKingFlightSquares(child);
                m_nMaxReplyFlights = std::max(m_nMaxReplyFlights, m_nReplyKingFlights);
            }
        }
        if constexpr (kPositionTest) {
            const TReplyStep step = PositionTestRule(child, reply, base);
            if (step != TReplyStep::Score)
                return step;
            // Once a repetition leaves the node unsettled, a later reply is
            // still made and tested but no longer scored: the checking
            // promotion's search belongs to the scoring.
            if (m_bRepetitionPending)
                return TReplyStep::NextReply;
            return CheckingPromotionRule(child, reply);
        }
        if constexpr (kGuardedKingCheck)
            return GuardedKingRule(child, reply);
        return TReplyStep::Score;
    }

    // Under the forced-mate switch alone (the mask narrowed for the call),
    // with the other heuristics kept "partially" and one run of the cycle:
    // the child is judged under the node's own heuristics by the
    // surrounded-king assertion.  The guarded figure the reply moved is
    // followed to its square first, which the move maker did not do under
    // the narrowed mask.
    TReplyStep GuardedKingRule(TChessboard& child, const TMove& reply)
    {
        const TBoardSolveFields& fields = m_node.m_pContext->Fields();
        if (!m_pFrame->IsNarrowed() || m_node.m_passState >= PASS_FINAL ||
            static_cast<int8_t>(fields.m_byVerifyHeuristics) >= 0 || fields.m_bFFMCycleTwice)
            return TReplyStep::Score;
        const uint32_t narrowedHeurParams = child.m_heurParams;
        child.m_specialHeuristics = m_pFrame->SavedMask();
        child.m_heurParams = m_pFrame->SavedHeurParams();
        // The guarded figure's square follows the reply only while the
        // switch is on under the mask the test runs with.
        if (const uint8_t figure = FindGuardedFigureIndex(child, reply.m_from); figure != 255)
            child.m_dontLetFigureUnblockSquares[figure] = reply.m_to;
        const bool bViolated = ViolatesAssertBlackKingSurrounded<M.bLog>(child);
        child.m_specialHeuristics = SH_FINDFORCEDMATE;
        child.m_heurParams = narrowedHeurParams;
        if (!bViolated)
            return TReplyStep::Score;
        if constexpr (M.bLog)
            LogMoveTried(child, reply, true);
        m_result = SR_DOUBTFUL;
        return TReplyStep::EndNode;
    }

    // A reply back to an earlier position of the line: White gained nothing
    // by its moves since, so its move cannot be the way to the shortest
    // mate.  Under the final-pass rules a repetition from afar is searched
    // first, and a near one leaves the node unsettled once every reply has
    // been looked at.  In the passes with heuristics any repetition leaves
    // the node unsettled at once, needing the earlier position's depth.
    TReplyStep RepetitionRule(TChessboard& child, TMove& reply)
    {
        const TChessboard* x = m_repetitions ? m_repetitions->FindDeciding(m_node, child) : nullptr;
        if (!x)
            return TReplyStep::Score;
        const int h = x->m_shPliesLeft;
        if (!m_bFinalRules) {
            RaiseNodeNeededDepth(m_node, h);
            m_result = SR_DEPTH_PROBLEM;
            return TReplyStep::EndNode;
        }
        if (RepetitionDistance(child, h) > 4) {
            reply.m_score = static_cast<uint8_t>(int8_t{-128});
            return TReplyStep::NextReply;
        }
        if constexpr (M.bReports)
            ReportRefutation(m_node, reply);
        m_bRepetitionPending = true;
        m_repetitionPlies = std::min(m_repetitionPlies, h);
        return TReplyStep::NextReply;
    }

    // A check that White can meet but that finds the white king short of
    // room, with many moves to play: a double check, a queen check from
    // close by, or a king with three free squares or fewer.  Unless White
    // simply takes a single checker that took nothing, White is in danger
    // when no move of his meets every Black check after it, or, with more
    // moves still and the king short of room, when every move of his lets
    // Black mate in two.
    bool IsWhiteKingInDanger(TChessboard& child, const TMove& reply)
    {
        if (m_node.m_shPliesLeft <= 16)
            return false;
        const int checker = child.m_whiteKingChecker;
        const bool bDouble = checker == DOUBLE_CHECK;
        const bool bCloseQueen = !bDouble && child.m_squares[checker] == BLACK_QUEEN &&
                                 SquareDistance(checker, child.WhiteKingSquare()) <= 2;
        const uint8_t flights = CountWhiteKingFlightSquares(m_node);
        if (!bDouble && !bCloseQueen && flights > 3)
            return false;
        if (!bDouble && m_node.m_squares[reply.m_to] == EMPTY && TestWhiteKingNeighbourhoodForSquare(child, checker))
            return false;
        if (!HasWhiteMoveMeetingAllBlackChecks(child))
            return true;
        return m_node.m_shPliesLeft > 28 && flights <= 2 && !HasWhiteMoveAvoidingBlackMateInTwo(child);
    }

    // A check White can meet neither by taking the checker nor by putting a
    // man between: with many moves still to play, White's attack is taken
    // to have failed.  A guess, so only in the passes with heuristics, and the
    // node ends doubtful, never refuted: the exact pass must still search it.
    // The reporting members report it in every pass and go on.
    TReplyStep UnanswerableCheckRule(TChessboard& child, const TMove& reply)
    {
        if (child.m_whiteKingChecker == NO_CHECK || m_terms.bShallow13)
            return TReplyStep::Score;
        if (!m_bHeuristicExits && !M.bReports)
            return TReplyStep::Score;
        if constexpr (M.bReports) {
            // Nothing ends here: each test the reply fails is reported and
            // logged on its own.
            auto refuted = [&] {
                if constexpr (M.bLog)
                    LogMoveTried(child, reply, true);
                ReportRefutation(m_node, reply);
            };
            if (!CanWhiteCaptureCheckerOrInterpose(child))
                refuted();
            if (IsWhiteKingInDanger(child, reply))
                refuted();
            return TReplyStep::Score;
        }
        if (CanWhiteCaptureCheckerOrInterpose(child) && !IsWhiteKingInDanger(child, reply))
            return TReplyStep::Score;
        if constexpr (M.bLog)
            LogMoveTried(child, reply, true);
        m_result = SR_DOUBTFUL;
        return TReplyStep::EndNode;
    }

    // The temporary register already knows the child: no mate within its
    // plies ends the node with -2 in every pass; no mate under the same
    // heuristics ends it with -1 only in a heuristic pass under a mask: the
    // last pass searches what the earlier passes' guesses left out.
    TReplyStep RegisterRule(TChessboard& child, const TMove& reply)
    {
        if (m_terms.bShallow13 || !MayLookUpInRegister(child))
            return TReplyStep::Score;
        TRegisterLookupResult found;
        {
            TPassMarkerGuard marker(child);
            if (!marker.IsKeyComplete())
                return TReplyStep::Score;
            found = child.m_pProblem->m_TempRegister->LookUp(child.m_shPliesLeft, child.m_squares,
                                                             child.m_specialHeuristics, child.m_heurParams);
        }
        if (found != REGISTER_NO_MATE &&
            !(found == REGISTER_NO_MATE_UNDER_HEURISTICS && short_solvers::MayTakeNoMateUnderHeuristics(child)))
            return TReplyStep::Score;
        if constexpr (M.bReports)
            PutRefutationFirst(m_node, reply);
        m_result = found == REGISTER_NO_MATE ? SR_NOT_SEARCHED : SR_DOUBTFUL;
        return TReplyStep::EndNode;
    }

    // The position test judges the child in the passes with heuristics: a
    // refutation ends the node (the reporting members report and go on), a
    // negative answer starts the reply's scores at -2.  Only a proof that no
    // mate follows (White checkmated, material that never mates) ends it as
    // no mate; any other refusal leaves the node doubtful, and the exact
    // pass still searches it.
    TReplyStep PositionTestRule(TChessboard& child, TMove& reply, int& base)
    {
        if (m_node.m_passState >= PASS_FINAL)
            return TReplyStep::Score;
        int8_t verdict = TestPositionByHeuristics<M.bLog>(child, &reply);
        if (verdict > 0 && !ProvesNoMate(verdict))
            verdict = PT_REJECTED;
        if (verdict < 0)
            base = -2;
        if (verdict <= 0)
            return TReplyStep::Score;
        if constexpr (M.bLog)
            LogMoveTried(child, reply, true);
        if constexpr (kHeuristic) {
            if constexpr (M.bReports) {
                ReportRefutation(m_node, reply);
                return TReplyStep::Score;
            }
        }
        m_result = -verdict;
        return TReplyStep::EndNode;
    }

    // Under SH_DONTLETFIGUREUNBLOCK (the reference also when the forced-mate
    // switch stands in for the node's own mask): a reply that frees a
    // guarded figure is searched earlier (less so when it promotes to a
    // minor piece), and so, early in the line, is one that lets out a shut-in
    // man on a key square the list no longer guards; one onto a square a
    // hemmed-in guarded figure could use later; one that makes a key
    // square's man active.
    // Its terms go to s; the result is the guarded-figure term alone.
    int ScoreGuardedFigures(TChessboard& child, const TMove& reply, TReplyScore& s)
    {
        const uint32_t mask = m_node.m_specialHeuristics;
        if (mask == 0 || m_node.m_shPliesLeft <= 2)
            return 0;
        constexpr bool bReference = M.variant == TOrderingVariant::Reference;
        if (!(mask & SH_DONTLETFIGUREUNBLOCK)) {
            if (!bReference || !m_pFrame->IsNarrowed() || !(m_pFrame->SavedMask() & SH_DONTLETFIGUREUNBLOCK))
                return 0;
            // The move maker followed no figure under the narrowed mask.
            for (uint8_t& square : child.m_dontLetFigureUnblockSquares)
                if (square == reply.m_from) {
                    square = reply.m_to;
                    break;
                }
        }
        int delta = 0;
        if (const int t = TestBlockingFigures(m_node, reply.m_from, reply.m_to)) {
            const int promoted = reply.PromotionKind();
            delta = promoted == 0 || promoted == KIND_QUEEN ? -2 * t : promoted == KIND_ROOK ? -t : -(t / 2);
        }
        // Early in the line the men the list let go still matter.
        if (m_node.m_shPliesAtRoot - m_node.m_shPliesLeft < 9)
            delta -= KeySquarePiecePenalty(m_node, reply.m_from, reply.m_to);
        delta += FindGuardedFigureReachingSquare<bReference>(child, reply.m_to);
        delta -= ActiveGuardedFigureTerm(child, reply);
        if ((m_node.m_kingFlags & KF_KEY_SQUARE_SWITCH) && !m_terms.bShallow13) {
            // A reply that leaves the white king no route towards Black's.
            if (TestBlackPiecesMobility(child) == NO_SQUARE)
                s.major -= 4;
            if (HasBlackPawnLostDefenceNearKing(child))
                s.major += 2;
            const int from = reply.m_from;
            const TPieceCode mover = m_node.m_squares[from];
            if ((mask & SH_KEYSQUARE) &&
                (mover == BLACK_KING || FindGuardedFigureIndex(m_node, from) != 255 ||
                 (mover == BLACK_PAWN && SquareDistance(from, m_node.BlackKingSquare()) <= 3)))
                s.minor -= 6;
        }
        s.major += delta;
        return delta;
    }

    // A reply that moves the man of a key square (the context's key squares,
    // or in zone mode as many of the node's guarded squares) to a square
    // where it has become active: 2, and 1 more for a capture that White
    // cannot take back.  The key squares keep the men a later reduction of
    // the guarded list dropped.
    int ActiveGuardedFigureTerm(TChessboard& child, const TMove& reply) const
    {
        if (!m_node.m_pContext)
            return 0;
        const TGuardedFigureList& figures = m_node.m_pContext->Fields().m_guardedFigures;
        const uint8_t* listed = figures.m_bZoneMode ? m_node.m_dontLetFigureUnblockSquares : figures.m_keySquares;
        const int n = std::min<int>(figures.m_nKeySquares, 8);
        if (!geometry::ListHolds(listed, n, reply.m_from) || !IsMovedBlackFigureActive(child, reply))
            return 0;
        const bool bCapture = reply.m_from != reply.m_to && m_node.m_squares[reply.m_to] != EMPTY;
        return bCapture && !IsSquareAttackedByWhite(child, SquareFile(reply.m_to), SquareRank(reply.m_to)) ? 3 : 2;
    }

    // A promotion that checks a white king with at most two free squares, far
    // from the leaves: unless White mates within two moves, the new piece is
    // taken to refute White's move (in every pass but the exact one; the
    // reporting members report it and go on).  Where the short search finds
    // only that no short mate exists, the node ends doubtful and the exact
    // pass still searches the move; where it proves that no mate can come,
    // the node ends as no mate; a short search left unsettled leaves the
    // node unsettled, needing the depth it found.
    TReplyStep CheckingPromotionRule(TChessboard& child, const TMove& reply)
    {
        if (!reply.PromotionKind() || child.m_whiteKingChecker == NO_CHECK || m_node.m_shPliesLeft < 13 ||
            CountWhiteKingFreeSquares(child) > 2)
            return TReplyStep::Score;
        if (m_node.m_passState >= PASS_FINAL)
            return TReplyStep::Score;
        // In the longer-mate mode the short search does not run: no exit.
        uint8_t miss = 0;
        // Only a refutation of the move is at stake, and a judged one only
        // leaves it doubtful: the heuristic horizon will do.
        if (FindMateWithinDepthRange(child, 2, 2, 1, TBoundedHorizon::Heuristic, &miss) || miss == 0)
            return TReplyStep::Score;
        if (miss == BOUNDED_UNSETTLED)
            CopyNeededDepthUp(m_node);
        if constexpr (M.bReports) {
            ReportRefutation(m_node, reply);
            return TReplyStep::Score;
        }
        m_result = miss == BOUNDED_UNSETTLED ? SR_DEPTH_PROBLEM : miss == BOUNDED_NO_MATE ? SR_NOT_SEARCHED : SR_DOUBTFUL;
        return TReplyStep::EndNode;
    }

    // Black in check with flights to spare, where no reply gives its king
    // room: the replies after which Black survives White's checks within
    // three plies come first.
    void LowerRepliesWithoutMatingChecks()
    {
        if (m_terms.bShallow13 || m_terms.bQuietPass || m_node.m_shPliesLeft < 17 || m_node.m_blackKingChecker == NO_CHECK ||
            m_terms.nBlackKingFlights < 2 || m_nMaxReplyFlights >= 2)
            return;
        for (int i = 0; i < m_count; ++i) {
            TChessboard& child = CopyToChildSlot(m_node);
            TMove made = m_moves[i];
            if (child.MakeBlackMove(made, false) != 1)
                continue;
            if (TryBlackMovesAgainstMate(child, 3) == 0)
                continue;
            const int8_t score = static_cast<int8_t>(m_moves[i].m_score);
            m_moves[i].m_score = static_cast<uint8_t>(score < -123 ? int8_t{-128} : static_cast<int8_t>(score - 5));
        }
    }

    int KeptCount() const
    {
        int count = m_count;
        while (count > 0 && static_cast<int8_t>(m_moves[count - 1].m_score) == SCORE_NOT_A_CANDIDATE)
            --count;
        return count;
    }

    // The replies are all moves of one piece standing away from the black
    // king (or on a square White attacks): a second pass then puts the
    // checks of that piece before its quiet moves.  A piece beside its king
    // on a square White leaves alone gets no second pass, but its moves
    // towards a white king on the edge are scored up as after one.
    enum class TSecondPass : uint8_t { No, Yes, BesideKing };
    TSecondPass WantsSecondPass() const
    {
        if (m_a.kingReplies != 0 || m_node.m_blackKingChecker != NO_CHECK)
            return TSecondPass::No;
        // Refused replies, sorted last, move no man.
        if (!AreAllMovesFromOneSquare(m_node.m_squares, m_moves, m_count, true))
            return TSecondPass::No;
        const int s = m_moves[0].m_from;
        return SquareDistance(s, m_node.BlackKingSquare()) != 1 || IsSquareAttackedByWhite(m_node, s & 7, s >> 3)
                   ? TSecondPass::Yes
                   : TSecondPass::BesideKing;
    }

    TChessboard& m_node;
    const int m_count;
    TMove* const m_moves;
    TNodeAnalysis m_a;
    const TOrderingFrame* m_pFrame = nullptr;
    heuristic_rules::TNodeTerms m_terms;
    int m_nReplyKingFlights = 0;
    int m_nMaxReplyFlights = 0; // over the whole call
    bool m_bHeuristicExits = false;
    bool m_bClosingTrials = false;
    bool m_bFinalRules = false;
    bool m_bSingleMajorCheck = false; // per pass
    bool m_bRepetitionPending = false;
    int m_repetitionPlies = SEARCH_STACK_SLOTS - 1;
    std::optional<TChildRepetitions> m_repetitions;
    int m_result = 0;
};

} // namespace

} // namespace reply_ordering

template <TOrderingMember M>
int OrderReplies(TChessboard& node, int count, TMove* moves)
{
    return reply_ordering::TReplyOrderer<M>(node, count, moves).Run();
}

namespace om = ordering_members;
template int OrderReplies<om::kQuick>(TChessboard&, int, TMove*);
template int OrderReplies<om::kQuickLog>(TChessboard&, int, TMove*);
template int OrderReplies<om::kShortSolvers>(TChessboard&, int, TMove*);
template int OrderReplies<om::kReference>(TChessboard&, int, TMove*);
template int OrderReplies<om::kReferenceLog>(TChessboard&, int, TMove*);
template int OrderReplies<om::kVerifyHeuristics1>(TChessboard&, int, TMove*);
template int OrderReplies<om::kVerifyHeuristics1Log>(TChessboard&, int, TMove*);
template int OrderReplies<om::kReports>(TChessboard&, int, TMove*);
template int OrderReplies<om::kReportsLog>(TChessboard&, int, TMove*);

int OrderMovesByHeuristics(TChessboard& node, uint8_t count, TMove* moves)
{
    return OrderReplies<om::kVerifyHeuristics1>(node, count, moves);
}

int OrderMovesByReferenceHeuristics(TChessboard& node, uint8_t count, TMove* moves)
{
    return OrderReplies<om::kReference>(node, count, moves);
}

// The short solvers' member: they are exact, so no heuristic judges a reply.
int OrderMovesQuick(TChessboard& node, uint8_t count, TMove* moves)
{
    return OrderReplies<om::kShortSolvers>(node, count, moves);
}

int OrderMovesQuickWithPositionTest(TChessboard& node, uint8_t count, TMove* moves)
{
    return OrderReplies<om::kQuick>(node, count, moves);
}

void SortRepliesByScore(const TChessboard& node, TMove* moves, int count)
{
    const bool bLoneKnight = node.m_nWhiteKnights == 1 && node.m_nWhiteQueens + node.m_nWhiteRooks + node.m_nWhiteBishops == 0;
    if (bLoneKnight && (node.m_specialHeuristics & SH_KEEPKINGONTHEEDGE))
        std::qsort(moves, static_cast<size_t>(count), sizeof(TMove), CompareMovesByScore);
    else
        SortMovesByScore(moves, moves + count);
}
