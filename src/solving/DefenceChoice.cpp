#include "solving/DefenceChoice.h"

#include <algorithm>
#include <functional>

#include "board/node/ChessException.h"
#include "board/node/Locks.h"
#include "board/movegen/BoardScratch.h"
#include "board/node/NodeStack.h"
#include "search/short/ShortSolvers.h"
#include "problems/ChessProblem.h"
#include "problems/MoveNotation.h"
#include "solving/AnalysisSteps.h"
#include "solving/PositionAnalysis.h"
#include "settings/LangText.h"
#include "solving/ScopedRestore.h"
#include "solving/SolvingHost.h"
#include "solving/ThreatSearch.h"

namespace {

constexpr uint8_t kQueenPromotion = 12;

bool IsUnderpromotion(const TMove& m)
{
    return m.PromotionKind() != 0 && m.PromotionKind() != kQueenPromotion;
}

// The count is abandoned on a stop: the thread is to end its work.
void ThrowIfStopped(const TChessProblem& problem)
{
    if (problem.m_nCommand.load() >= CMD_STOP)
        throw ChessException("Thread stopped");
}

// The deepest stage of the elimination: a mate in seven.
constexpr uint16_t kLastEliminationStage = 13;
// Up to a mate in four the exact short solvers answer a stage; the exact
// mate in five is a full-width search that no stop reaches, so deeper
// stages are root solves.
constexpr uint16_t kLastShortStage = 7;

// White, after the reply, mates within the stage's plies.
bool MatesWithinStage(TChessProblem& problem, TChessboard& child, uint16_t stage)
{
    if (stage <= kLastShortStage)
        return MatesWithinShort(child, stage);
    TMoveVector found(true);
    SolveAtDepth(problem, child, stage, false, found);
    return !found.Empty();
}

} // namespace

void TMoveText::Swap(TMoveText& other)
{
    std::swap(m_move, other.m_move);
    m_sText.swap(other.m_sText);
    std::swap(m_byFlag, other.m_byFlag);
}

bool TMoveText::operator==(const TMoveText& other) const
{
    return TMoveFlagPair(*this) == TMoveFlagPair(other);
}

TMoveTexts::const_iterator FindMoveText(TMoveTexts::const_iterator first, TMoveTexts::const_iterator last,
                                        const TMoveText& value)
{
    return std::find(first, last, value);
}

size_t CountUnflaggedMoveTexts(TMoveTexts::const_iterator first, TMoveTexts::const_iterator last)
{
    return static_cast<size_t>(std::count_if(first, last, [](const TMoveText& t) { return t.m_byFlag == 0; }));
}

std::optional<size_t> FindHardestReply(TSearchProblem& problem, const std::vector<TMove>& replies, size_t candidates)
{
    std::optional<size_t> winner;
    uint64_t best = 0;
    TCriticalSectionGuard guard(&problem.m_cs);
    for (size_t i = 0; i < candidates && i < replies.size(); ++i) {
        const auto it = problem.m_ReplyValues.find(replies[i]);
        if (it == problem.m_ReplyValues.end())
            continue;
        if (!winner || it->second > best || (it->second == best && TMoveLess{}(replies[i], replies[*winner]))) {
            winner = i;
            best = it->second;
        }
    }
    return winner;
}

void PutHardestDefenceRecordFirst(TSearchProblem& problem, TMoveTexts& list)
{
    if (list.size() < 2)
        return;
    // The unflagged records stand first.
    std::vector<TMove> moves;
    for (const TMoveText& t : list)
        moves.push_back(t.m_move);
    const std::optional<size_t> winner =
        FindHardestReply(problem, moves, CountUnflaggedMoveTexts(list.begin(), list.end()));
    if (!winner || list.front().m_move == list[*winner].m_move)
        return;
    // The winner's record without the flag takes the front.
    TMoveText wanted;
    wanted.m_move = list[*winner].m_move;
    const auto it = FindMoveText(list.begin(), list.end(), wanted);
    if (it != list.end())
        list.front().Swap(list[static_cast<size_t>(it - list.begin())]);
}

void TakeFirstDefenceRecord(TMoveTexts& list)
{
    if (list.empty() || !IsUnderpromotion(list.front().m_move))
        return;
    const TMoveText& front = list.front();
    for (size_t i = 1; i < list.size(); ++i) {
        const TMove& m = list[i].m_move;
        if (m.m_from == front.m_move.m_from && m.m_to == front.m_move.m_to && m.PromotionKind() == kQueenPromotion &&
            (front.m_byFlag != 0 || front.m_byFlag == list[i].m_byFlag)) {
            list.front().Swap(list[i]);
            return;
        }
    }
}

std::optional<TEliminatedDefence> ChooseDefenceByElimination(TChessProblem& problem, TChessboard& node,
                                                             const TMove* replies, int nReplies)
{
    const uint16_t left = static_cast<uint16_t>(node.m_shPliesLeft - 1);
    // The legal replies, and those after which White's material can no
    // longer mate.
    std::vector<int> candidates;
    std::vector<bool> refutes(static_cast<size_t>(nReplies), false);
    for (int i = 0; i < nReplies; ++i) {
        TChessboard& child = CopyToChildSlot(node);
        TMove reply = replies[i];
        const TBlackMoveResult made = child.MakeBlackMove(reply, true);
        if (made == BLACK_MOVE_REFUSED)
            continue;
        refutes[static_cast<size_t>(i)] = made == BLACK_MOVE_REFUTES;
        candidates.push_back(i);
    }
    if (candidates.empty())
        return std::nullopt;
    if (candidates.size() == 1) {
        const int s = candidates.front();
        return TEliminatedDefence{replies[s], 0, refutes[static_cast<size_t>(s)], true, {}};
    }
    uint16_t stage = 0;
    for (uint16_t d = 1; d <= std::min(left, kLastEliminationStage); d += 2) {
        stage = d;
        std::vector<TMove> dropped;
        for (size_t k = 0; k < candidates.size();) {
            const int i = candidates[k];
            // White cannot force mate after it: Black's defence is found.
            if (refutes[static_cast<size_t>(i)])
                return TEliminatedDefence{replies[i], stage, true, false, {}};
            TChessboard& child = CopyToChildSlot(node);
            TMove reply = replies[i];
            child.MakeBlackMove(reply, true);
            child.m_shPliesLeft = left;
            if (!MatesWithinStage(problem, child, stage)) {
                ++k;
                continue;
            }
            dropped.push_back(replies[i]);
            candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(k));
            if (candidates.size() == 1) {
                const int s = candidates.front();
                return TEliminatedDefence{replies[s], stage, refutes[static_cast<size_t>(s)], true, std::move(dropped)};
            }
        }
    }
    // What the tables and registers know: a reply they prove mated within
    // the plies left after it goes.  Only a problem deep enough to keep
    // positions in its registers is asked.
    size_t nKnown = 0;
    if (left >= 3 && node.m_shPliesAtRoot > 9)
        for (size_t k = 0; k < candidates.size();) {
            const int i = candidates[k];
            TChessboard& child = CopyToChildSlot(node);
            TMove reply = replies[i];
            child.MakeBlackMove(reply, true);
            child.m_shPliesLeft = left;
            const analysis_steps::TKnownResult known = analysis_steps::KnownWithinDepth(problem, child, left);
            if (known != analysis_steps::TKnownResult::Open)
                ++nKnown;
            if (known != analysis_steps::TKnownResult::Mate) {
                ++k;
                continue;
            }
            candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(k));
            if (candidates.size() == 1)
                return TEliminatedDefence{replies[candidates.front()], left, false, true, {}, true};
        }
    // Deep enough for the short stages to say little, and nothing known of
    // any reply: the user is told that the reply named may be a poor one.
    if (nKnown == 0 && node.m_shPliesLeft > 14 && SolvingHost().HasWindow())
        SolvingHost().ShowMessage(
            GetLangText("Ostrzeżenie", "Warning", "Увага"),
            GetLangText("Brak danych w rejestrze tymczasowym.\n\nObrona czarnych, która zostanie wskazana, może być niepoprawna.",
                 "No data in temporary register.\n\nDefence by black that will be presented may be incorrect.",
                 "Немає даних у тимчасовому реєстрі.\n\nЗахист чорними, який буде представлений, може бути неправильним."),
            TMessageIcon::Information);
    // No stage told them apart: the first that stands.
    return TEliminatedDefence{replies[candidates.front()], stage, false, false, {}};
}

TMoveTexts FindBestDefenceWithShortMates(TChessProblem& problem, TChessboard& node, uint16_t plies,
                                         const std::vector<TMove>& candidates,
                                         const std::function<std::optional<TMove>()>& expected,
                                         std::vector<TMove>* pAnswers,
                                         const std::vector<std::pair<TMove, TMove>>& proved)
{
    // Every mating first move counts, and the window hears of none; the
    // nested solves do not move the progress shown.
    TRestoreOnExit<uint8_t> mode(problem.m_byMode, MODE_ALL_SOLUTIONS);
    TRestoreOnExit<TFoundMoveCallback> sink(problem.m_pfnFoundMove, nullptr);
    TRestoreAtomicOnExit<uint8_t> analysis(problem.m_bDefenceAnalysis, 1);
    struct TCounted {
        TMoveText m_text;
        unsigned m_nMates;
        TMove m_answer;
    };
    std::vector<TCounted> counted;
    const uint16_t left = static_cast<uint16_t>(node.m_shPliesLeft - 1);
    for (const TMove& candidate : candidates) {
        ThrowIfStopped(problem);
        TChessboard& child = CopyToChildSlot(node);
        TMove reply = candidate;
        if (child.MakeBlackMove(reply, true) != BLACK_MOVE_MADE)
            return {};
        child.m_shPliesLeft = left;
        TMoveVector found(true);
        for (const auto& [reply, answer] : proved)
            if (reply == candidate)
                found.AddUnique(answer);
        // A count the solve did not settle could hide a mating move.
        const bool bSettled = SolveAtDepth(problem, child, plies, plies != left, found, !found.Empty());
        ThrowIfStopped(problem);
        if (!bSettled || found.Empty())
            return {};
        const unsigned m = static_cast<unsigned>(found.Size());
        counted.push_back({TMoveText(TThreatRecord{candidate, MoveToStringOnBoard(node, candidate)}, 0), m, found[0]});
    }
    // One mating move that leaves White a single way on to the mate makes
    // the defence the hardest for White: it counts as none.  The test can
    // only tell apart replies that leave one mating move each.
    if (left >= 5 &&
        std::count_if(counted.begin(), counted.end(), [](const TCounted& c) { return c.m_nMates == 1; }) > 1)
        for (TCounted& c : counted) {
            if (c.m_nMates != 1)
                continue;
            TChessboard& child = CopyToChildSlot(node);
            TMove reply = c.m_text.m_move;
            if (child.MakeBlackMove(reply, true) != BLACK_MOVE_MADE)
                return {};
            child.m_shPliesLeft = left;
            if (HasUniqueContinuationAfterMove(child, c.m_answer))
                c.m_nMates = 0;
        }
    unsigned fewest = ~0u;
    for (const TCounted& c : counted)
        fewest = std::min(fewest, c.m_nMates);
    std::vector<TCounted> best;
    for (const TCounted& c : counted)
        if (c.m_nMates == fewest)
            best.push_back(c);
    // Replies after which White's only mate is the expected move go last;
    // it is asked for only where it can tell two such replies apart.
    if (best.size() > 1 && fewest <= 1) {
        const std::optional<TMove> move = expected();
        bool bMatched = false;
        for (TCounted& c : best)
            if (move && c.m_answer == *move) {
                c.m_text.m_byFlag = 1;
                bMatched = true;
            }
        if (bMatched)
            std::stable_sort(best.begin(), best.end(),
                             [](const TCounted& a, const TCounted& b) { return a.m_text.m_byFlag < b.m_text.m_byFlag; });
    }
    TMoveTexts list;
    if (pAnswers)
        pAnswers->clear();
    for (TCounted& c : best) {
        list.push_back(std::move(c.m_text));
        if (pAnswers)
            pAnswers->push_back(c.m_answer);
    }
    return list;
}

namespace {

// The position's threat when it is a single move: the only mate of the
// shallowest depth at which White threatens any.
std::optional<TMove> SingleThreat(TChessboard& node)
{
    const int p = node.m_shPliesLeft;
    TThreatMap threats;
    int count = FindThreats(node, 1, threats);
    for (int16_t depth = 3; count == 0 && depth <= 9 && p >= depth + 1; depth += 2)
        count = FindThreats(node, depth, threats);
    if (threats.size() == 1 && threats.begin()->second.size() == 1)
        return threats.begin()->second.front().m_move;
    return std::nullopt;
}

} // namespace

uint16_t MatePliesByShortTests(TChessboard& node, const TMove& reply)
{
    TChessboard& child = CopyToChildSlot(node);
    TMove made = reply;
    if (child.MakeBlackMove(made, false) != BLACK_MOVE_MADE)
        return 0;
    const uint16_t c = child.m_shPliesLeft;
    if (c == 1 || FindMateInOne(child))
        return 1;
    if (c == 3 || FindMateInTwoCapped(child))
        return 3;
    if (c == 5 || FindMateInThree(child))
        return 5;
    if (c == 7 || FindMateInFour(child))
        return 7;
    if (c == 9 || FindMateInFive(child))
        return 9;
    return c;
}

void ChooseShownDefence(TChessProblem& problem, TChessboard& node, TBestDefence& defence, bool bAllSolutions)
{
    const int p = node.m_shPliesLeft;
    if (defence.m_bRefutes || defence.m_bUndecided || defence.m_bStopped || defence.m_bNoReply ||
        defence.m_bUnsearched || defence.m_bFromRegister || defence.m_Equivalent.empty() ||
        !(p <= 8 || (p == 10 && bAllSolutions)))
        return;
    // The choice only orders replies the search proved to hold out equally
    // long: a failure inside it leaves the order the search gave.
    try {
        std::vector<TMove> candidates{defence.m_move};
        candidates.insert(candidates.end(), defence.m_Equivalent.begin(), defence.m_Equivalent.end());
        // The length of White's mate after the chosen reply, by the short tests;
        // the proved length where the reply cannot be played here.
        const uint16_t byShortTests = MatePliesByShortTests(node, defence.m_move);
        const uint16_t plies = byShortTests != 0 ? byShortTests : defence.m_wMatePlies;
        std::vector<TMove> answers;
        TMoveTexts list = FindBestDefenceWithShortMates(problem, node, plies, candidates,
                                                        [&node] { return SingleThreat(node); }, &answers,
                                                        defence.m_ProvedAnswers);
        if (list.empty())
            return;
        // The answers follow their replies through the promotion swap.
        std::vector<std::pair<TMove, TMove>> answerOf;
        for (size_t i = 0; i < list.size(); ++i)
            answerOf.emplace_back(list[i].m_move, answers[i]);
        PutHardestDefenceRecordFirst(problem, list);
        TakeFirstDefenceRecord(list);
        // The shown list first, then the other replies that hold out as long.
        std::vector<TMove> shown;
        for (const TMoveText& t : list)
            shown.push_back(t.m_move);
        for (const TMove& m : candidates)
            if (std::find(shown.begin(), shown.end(), m) == shown.end())
                shown.push_back(m);
        const size_t unflagged = CountUnflaggedMoveTexts(list.begin(), list.end());
        defence.m_move = shown.front();
        defence.m_Equivalent.assign(shown.begin() + 1, shown.end());
        defence.m_nSeparator = unflagged > 0 && unflagged < list.size() ? static_cast<uint8_t>(unflagged) : 0;
        // The count's solve found a mate within the proved length: a quickest one.
        for (const auto& [reply, answer] : answerOf)
            if (reply == defence.m_move)
                defence.m_answer = answer;
    } catch (...) {
        // A stop included: the defence stands as proved, in the search's order.
    }
}
