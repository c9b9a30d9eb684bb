#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "board/node/Move.h"
#include "solving/ResultReports.h"

class TSearchProblem;

class TChessProblem;
class TChessboard;
struct TBestDefence;

// Which of Black's replies to show, once the search has proved how long each
// holds out.  Nothing here decides a length: the staged elimination drops
// only replies a search proves mated, and the choice among replies of equal
// length counts White's mates only after replies that hold out as long: those
// the cheap short-mate tests show mated no sooner, and, where a sooner mate
// lies beyond those tests, only those the search proved as long.

// A candidate defence: the reply, its text on the board, and whether White's
// only mate after it is the move expected (the position's threat).
struct TMoveText {
    TMove m_move{};
    std::string m_sText;
    uint8_t m_byFlag = 0;

    TMoveText() = default;
    TMoveText(const TMove& move, std::string sText, uint8_t byFlag)
        : m_move(move), m_sText(std::move(sText)), m_byFlag(byFlag)
    {
    }
    // A move with its text, and the flag.
    TMoveText(const TThreatRecord& record, uint8_t byFlag) : TMoveText(record.m_move, record.m_sText, byFlag) {}

    void Swap(TMoveText& other);
    // Moves that match (from, to and promotion) with equal flags; the texts
    // are not compared.
    bool operator==(const TMoveText& other) const;
};

using TMoveTexts = std::vector<TMoveText>;

// A record's move and flag alone, the part its equality compares.
struct TMoveFlagPair {
    TMove m_move{};
    uint8_t m_byFlag = 0;

    explicit TMoveFlagPair(const TMoveText& text) : m_move(text.m_move), m_byFlag(text.m_byFlag) {}
    bool operator==(const TMoveFlagPair& other) const { return m_move == other.m_move && m_byFlag == other.m_byFlag; }
};

// The first record equal to `value`, or `last`.
TMoveTexts::const_iterator FindMoveText(TMoveTexts::const_iterator first, TMoveTexts::const_iterator last,
                                        const TMoveText& value);
// The records without the flag.
size_t CountUnflaggedMoveTexts(TMoveTexts::const_iterator first, TMoveTexts::const_iterator last);

// An underpromotion in front while the queen promotion on the same squares
// is listed too: the queen's record goes to the front when its flag is no
// worse (the front's set, or both equal).
void TakeFirstDefenceRecord(TMoveTexts& list);

// Of the first `candidates` replies, the one the root search counted the
// most nodes for (the problem's reply values), ties to the first in move
// order; none when no candidate has a value.
std::optional<size_t> FindHardestReply(TSearchProblem& problem, const std::vector<TMove>& replies, size_t candidates);
// The unflagged record of `list` FindHardestReply names goes to the front,
// in a swap with the first record.
void PutHardestDefenceRecordFirst(TSearchProblem& problem, TMoveTexts& list);

// What the staged elimination left: the reply it answers, the stage (plies)
// it had reached, and the replies first proved mated at that stage (as long
// as the survivor, if it is mated there too).  m_bRefutes: the reply leaves
// White no forced mate at all; it is answered as soon as it is met.
// m_bSeparated: every other reply was dropped as mated within the stage; when
// no stage separates them the first reply not dropped is answered, with no
// claim on its length.  m_bByRegisters: the last stage was the temporary
// register's, which knows the others mated within the plies left after
// them, not how soon (m_LastDropped is then empty).
struct TEliminatedDefence {
    TMove m_survivor{};
    uint16_t m_wStage = 0;
    bool m_bRefutes = false;
    bool m_bSeparated = true;
    std::vector<TMove> m_LastDropped;
    bool m_bByRegisters = false;
};

// Black to move: drops the replies mated within 1, 3, 5 … 13 plies in turn
// (the solvers of a mate in one and two, the main search beyond; never past
// what is left after the reply), then those the temporary register holds a
// mate for within the plies left after them (where a search would ask it),
// until one reply is left.  Where the register knew nothing of any reply
// with more than 14 plies left, the window warns that the reply named may be
// incorrect.  Nothing when Black has no legal reply.
std::optional<TEliminatedDefence> ChooseDefenceByElimination(TChessProblem& problem, TChessboard& node,
                                                             const TMove* replies, int nReplies);

// Black to move, White mating within `plies` after the replies that count:
// among Black's replies, those that leave White the fewest mating first
// moves within `plies` (one that leads to a unique continuation counts as
// none), in the order the node generates them, those whose only mate is the
// move `expected` names last (it is asked whenever the fewest count is at
// most one mating move, a sole candidate included).  A reply the cheap tests (mates in one, two and three)
// mate sooner does not count; one that holds out longer than `plies` starts
// the sweep again with fewer such tests, until the plies are reached.  Where
// `plies` is more than seven, a sooner mate may be a mate in four or longer,
// which those tests do not see: only the replies of `longest` (those a
// search proved to hold out as long) count there, and none without them.
// The answer is the first record of *pList, the zero move when no reply
// qualifies or a solve of the count leaves a first move undecided (a mating
// move could be missing from the count); *pAnswers gets a mating move after
// each record.  A stop throws ChessException "Thread stopped".
// `proved` pairs a reply with a mate of White within `plies` after it that an
// earlier search proved: the count takes it as found and does not search it
// again.
TMove FindBestDefenceWithShortMates(TChessProblem& problem, TChessboard& node, uint16_t plies,
                                    const std::function<std::optional<TMove>()>& expected, TMoveTexts* pList,
                                    std::vector<TMove>* pAnswers = nullptr,
                                    const std::vector<std::pair<TMove, TMove>>& proved = {},
                                    const std::vector<TMove>& longest = {});

// The reply to show among those the search found equally long: where at most
// eight plies are left (ten when all solutions are asked), the defence list
// of FindBestDefenceWithShortMates guided by the position's single threat
// (with the replies proved as long as its `longest`), the hardest for the
// root search first, the queen promotion before an underpromotion.
// `defence` gets the shown reply and, as its equivalents, the rest of the
// defence list (not the other replies proved as long); its length and
// verdict stay as proved.  A mate the register of solved positions gave is
// chosen among as a searched one.  Where no reply was named to start from,
// or the count names none, `defence` stays as the search gave it.
void ChooseShownDefence(TChessProblem& problem, TChessboard& node, TBestDefence& defence, bool bAllSolutions);
// Black to move, White mating after every reply within the plies left: the
// plies of White's mate after the reply by the short tests, the shortest of
// the mates in one to five that holds, else the plies left after the reply.
// Plies left of 1, 3, 5, 7 or 9 are taken as a mate that long without a
// test (White mates within them).  0 when the reply cannot be played.
uint16_t MatePliesByShortTests(TChessboard& node, const TMove& reply);
