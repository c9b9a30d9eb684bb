#include "solving/DefenceChoice.h"

#include <algorithm>
#include <functional>

#include "board/node/ChessException.h"
#include "board/node/Locks.h"
#include "board/movegen/BoardScratch.h"
#include "board/node/NodeStack.h"
#include "search/main/MainSearchNodeSteps.h"
#include "search/runtime/SearchEntries.h"
#include "search/short/ShortSolvers.h"
#include "problems/BoardVerdicts.h"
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

// White, after the reply, mates within the stage's plies: the mate in one
// and in two by their solvers, deeper stages by the main search (under the
// node's heuristics: a mate it finds is one).
bool MatesWithinStage(TChessboard& child, uint16_t stage)
{
    if (stage == 1)
        return FindMateInOne(child);
    if (stage == 3)
        return FindMateInTwoCapped(child);
    child.m_shPliesLeft = stage;
    return FindMate(child, 1) == 1;
}

// The temporary register's word on the reply's position, where a search
// would ask it: nothing (REGISTER_UNKNOWN) where it may not be asked.
int8_t LookUpReply(TChessboard& child)
{
    const TSolveState& st = SolveStateOf(child);
    if (!main_search::MayLookUp(child, st) || IsRegisterKeyAmbiguous(child))
        return static_cast<int8_t>(REGISTER_UNKNOWN);
    return static_cast<int8_t>(main_search::LookUpNodeAtItsPlies(child, st));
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

std::optional<TEliminatedDefence> ChooseDefenceByElimination(TChessProblem&, TChessboard& node, const TMove* replies,
                                                             int nReplies)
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
    // The reply on the child slot, with the plies left after it.
    auto play = [&](int i) -> TChessboard& {
        TChessboard& child = CopyToChildSlot(node);
        TMove reply = replies[i];
        child.MakeBlackMove(reply, true);
        child.m_shPliesLeft = left;
        return child;
    };
    uint16_t stage = 0;
    for (uint16_t d = 1; d <= std::min(left, kLastEliminationStage); d += 2) {
        stage = d;
        std::vector<TMove> dropped;
        for (size_t k = 0; k < candidates.size();) {
            const int i = candidates[k];
            // White cannot force mate after it: Black's defence is found.
            if (refutes[static_cast<size_t>(i)])
                return TEliminatedDefence{replies[i], stage, true, false, {}};
            if (!MatesWithinStage(play(i), stage)) {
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
    // What the temporary register knows: a reply it has a mate for within
    // the plies left after it goes; one it has no mate for stays, and so
    // does one it does not know.
    size_t nHits = 0;
    for (size_t k = 0; k < candidates.size();) {
        const int i = candidates[k];
        if (refutes[static_cast<size_t>(i)])
            return TEliminatedDefence{replies[i], stage, true, false, {}};
        const int8_t found = LookUpReply(play(i));
        if (found > static_cast<int8_t>(REGISTER_UNKNOWN))
            ++nHits;
        if (found <= 0) {
            ++k;
            continue;
        }
        candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(k));
        if (candidates.size() == 1)
            return TEliminatedDefence{replies[candidates.front()], left, false, true, {}, true};
    }
    // Deep enough for the short stages to say little, and nothing known of
    // any reply: the user is told that the reply named may be a poor one.
    if (nHits == 0 && node.m_shPliesLeft > 14 && SolvingHost().HasWindow())
        SolvingHost().ShowMessage(
            GetLangText("Ostrzeżenie", "Warning", "Увага"),
            GetLangText("Brak danych w rejestrze tymczasowym.\n\nObrona czarnych, która zostanie wskazana, może być niepoprawna.",
                 "No data in temporary register.\n\nDefence by black that will be presented may be incorrect.",
                 "Немає даних у тимчасовому реєстрі.\n\nЗахист чорними, який буде представлений, може бути неправильним."),
            TMessageIcon::Information);
    // No stage told them apart: the first that stands.
    return TEliminatedDefence{replies[candidates.front()], stage, false, false, {}};
}

namespace {

// The longest mate the cheap tests below look for: a mate in three.
constexpr uint16_t kCheapTestsReach = 5;

// A reply after which White mates sooner than in `plies`, by the cheap tests
// (a mate in one, two and three), is no candidate: its mate is no defence.
// Later sweeps (`sweep`, the plies they are at) test less.  A mate in one is
// no sooner mate where one ply is all that is asked: every reply would go,
// and no sweep would ever end.  Where `plies` is a mate in five or longer,
// a sooner mate may be a mate in four, which these tests do not look for:
// the caller then names the candidates.
bool IsMatedSooner(TChessboard& child, uint16_t plies, uint16_t sweep)
{
    if (plies > 1 && child.m_shPliesLeft > 1 && FindMateInOne(child))
        return true;
    if (plies > 3 && sweep <= 3 && FindMateInTwoCapped(child))
        return true;
    return plies > 5 && sweep <= 5 && FindMateInThree(child);
}

} // namespace

TMove FindBestDefenceWithShortMates(TChessProblem& problem, TChessboard& node, uint16_t plies,
                                    const std::function<std::optional<TMove>()>& expected, TMoveTexts* pList,
                                    std::vector<TMove>* pAnswers, const std::vector<std::pair<TMove, TMove>>& proved,
                                    const std::vector<TMove>& longest)
{
    // The nested solves do not move the progress shown.
    TRestoreAtomicOnExit<uint8_t> analysis(problem.m_bDefenceAnalysis, 1);
    if (pList)
        pList->clear();
    if (pAnswers)
        pAnswers->clear();
    struct TCounted {
        TMoveText m_text;
        unsigned m_nMates;
        TMove m_answer;
    };
    std::vector<TCounted> counted;
    TMove replies[MOVE_LIST_SIZE];
    const int nReplies = node.GenerateBlackMoves(replies);
    const uint16_t left = static_cast<uint16_t>(node.m_shPliesLeft - 1);
    // Where a sooner mate may be longer than any the cheap tests look for, a
    // reply they pass could still be mated sooner: only the replies proved
    // to hold out as long count.
    const bool bOnlyLongest = plies > kCheapTestsReach + 2;
    // Sweeps at 1, 3, 5 ... plies, each testing fewer sooner mates, until one
    // finds candidates; a reply that holds out beyond `plies` ends a sweep at
    // once.  One ply asked: a single sweep.
    // Each sweep counts afresh: the replies a sweep counted before a longer
    // defence ended it are mated sooner than that defence, and none of them
    // is a candidate of the next sweep or of the answer.
    for (uint16_t sweep = 1; sweep < plies || sweep == 1; sweep = static_cast<uint16_t>(sweep + 2)) {
        counted.clear();
        bool bDefended = false;
        for (int k = 0; k < nReplies; ++k) {
            ThrowIfStopped(problem);
            TChessboard& child = CopyToChildSlot(node);
            TMove reply = replies[k];
            const TBlackMoveResult made = child.MakeBlackMove(reply, true);
            if (made == BLACK_MOVE_REFUSED)
                continue;
            if (made == BLACK_MOVE_REFUTES) {
                bDefended = true;
                break;
            }
            if (bOnlyLongest && std::find(longest.begin(), longest.end(), replies[k]) == longest.end())
                continue;
            child.m_shPliesLeft = left;
            if (IsMatedSooner(child, plies, sweep))
                continue;
            TMoveVector found(true);
            for (const auto& [known, answer] : proved)
                if (known == replies[k])
                    found.AddUnique(answer);
            // A count the solve did not settle could hide a mating move.
            const bool bSettled = SolveAtDepth(problem, child, plies, plies != left, found, !found.Empty());
            ThrowIfStopped(problem);
            if (!bSettled)
                return TMove{};
            if (found.Empty()) {
                bDefended = true;
                break;
            }
            counted.push_back({TMoveText(TThreatRecord{replies[k], MoveToStringOnBoard(node, replies[k])}, 0),
                               static_cast<unsigned>(found.Size()), found[0]});
        }
        if (bDefended)
            counted.clear();
        else if (!counted.empty())
            break;
    }
    if (counted.empty())
        return TMove{};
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
                continue;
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
    // Replies after which White's only mate is the expected move are flagged
    // (a sole candidate too) and go last.
    if (fewest <= 1) {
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
    const TMove chosen = best.front().m_text.m_move;
    for (TCounted& c : best) {
        if (pList)
            pList->push_back(std::move(c.m_text));
        if (pAnswers)
            pAnswers->push_back(c.m_answer);
    }
    return chosen;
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
    // The child slot is a node the progress lines may be read from: it
    // changes under their lock.
    TChessboard* pChild = nullptr;
    bool bMade = false;
    SolvingHost().RunUnderStatusLock([&] {
        pChild = &CopyToChildSlot(node);
        // The reply is the search's answer, not one of its trial moves: it
        // is played as a move from outside the search, without the search's
        // cuts.
        TMove made = reply;
        bMade = pChild->MakeBlackMoveChecked(made);
    });
    if (!bMade)
        return 0;
    TChessboard& child = *pChild;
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
    if (defence.m_move == TMove{} || defence.m_bRefutes || defence.m_bUndecided || defence.m_bStopped || defence.m_bNoReply ||
        defence.m_bUnsearched || !(p <= 8 || (p == 10 && bAllSolutions)))
        return;
    // The choice only picks among replies the search proved to hold out as
    // long: a failure inside it leaves the defence the search gave.
    try {
        // Every mating first move counts, and the window hears of none,
        // until the choice is made.
        TRestoreOnExit<uint8_t> mode(problem.m_byMode, MODE_ALL_SOLUTIONS);
        TRestoreOnExit<TFoundMoveCallback> sink(problem.m_pfnFoundMove, nullptr);
        // The length of White's mate after the chosen reply, by the short tests;
        // the proved length where the reply cannot be played here.
        const uint16_t byShortTests = MatePliesByShortTests(node, defence.m_move);
        const uint16_t plies = byShortTests != 0 ? byShortTests : defence.m_wMatePlies;
        TMoveTexts list;
        std::vector<TMove> answers;
        std::vector<TMove> longest{defence.m_move};
        longest.insert(longest.end(), defence.m_Equivalent.begin(), defence.m_Equivalent.end());
        // Each reply's mating moves are counted by a solve of their own.
        const TMove best = FindBestDefenceWithShortMates(problem, node, plies, [&node] { return SingleThreat(node); },
                                                         &list, &answers, {}, longest);
        if (list.empty())
            return;
        // The answers follow their replies through the swaps.
        std::vector<std::pair<TMove, TMove>> answerOf;
        for (size_t i = 0; i < list.size(); ++i)
            answerOf.emplace_back(list[i].m_move, answers[i]);
        TMove chosen = best;
        if (list.size() > 1) {
            PutHardestDefenceRecordFirst(problem, list);
            TakeFirstDefenceRecord(list);
            chosen = list.front().m_move;
        }
        // The shown reply, then the others of the defence list: a reply that
        // holds out as long but leaves White more mates is not its equal.
        std::vector<TMove> shown{chosen};
        for (const TMoveText& t : list)
            if (std::find(shown.begin(), shown.end(), t.m_move) == shown.end())
                shown.push_back(t.m_move);
        const size_t unflagged = CountUnflaggedMoveTexts(list.begin(), list.end());
        defence.m_move = chosen;
        defence.m_Equivalent.assign(shown.begin() + 1, shown.end());
        defence.m_nSeparator = unflagged > 0 && unflagged < list.size() ? static_cast<uint8_t>(unflagged) : 0;
        // The count's solve found a mate within the proved length: a quickest one.
        defence.m_answer.reset();
        for (const auto& [reply, answer] : answerOf)
            if (reply == chosen)
                defence.m_answer = answer;
    } catch (...) {
        // A stop included: the defence stands as proved, in the search's order.
    }
}
