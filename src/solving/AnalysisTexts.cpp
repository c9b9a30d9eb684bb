#include "solving/AnalysisTexts.h"

#include <algorithm>
#include <map>
#include <optional>

#include "problems/BoardVerdicts.h"
#include "problems/MoveNotation.h"
#include "problems/SolutionTexts.h"
#include "settings/LangText.h"

namespace {

std::string Lang(const char* polish, const char* english, const char* ukrainian)
{
    return GetLangText(polish, english, ukrainian);
}

// The moves grouped by their plies, ascending.
std::map<uint16_t, std::vector<TMove>> ByPlies(const std::vector<TTimedMove>& moves)
{
    std::map<uint16_t, std::vector<TMove>> out;
    for (const TTimedMove& m : moves)
        out[m.m_wPlies].push_back(m.m_move);
    return out;
}

// The moves' text, each move graded as the mate it gives on the next ply
// when bGraded ("x model mate").
std::string MovesText(const std::vector<TMove>& moves, TChessboard& node, bool bGraded)
{
    if (!bGraded)
        return SolutionText(moves, nullptr, node, false);
    std::vector<uint8_t> marks;
    for (const TMove& m : moves)
        marks.push_back(TryMoveOnNextNode(node, m));
    return SolutionText(moves, &marks, node, false);
}

// The mates beyond the plies asked, each group after " >> #n ", n counted
// in White moves from the problem's start; graded beside keys, plain in a
// text that found none.
std::string LongerMatesText(const TWhiteAnalysis& analysis, TChessboard& node, uint16_t wProblemPlies, bool bGraded)
{
    std::string out;
    const int p = node.m_shPliesLeft;
    const int s = wProblemPlies | 1;
    for (const auto& [plies, moves] : ByPlies(analysis.m_Longer))
        out += " >> #" + std::to_string((s - p + 1 + plies) / 2) + " " + MovesText(moves, node, bGraded);
    return out;
}

} // namespace

std::string StoppedByUserText()
{
    return Lang("Analiza przerwana przez użytkownika", "Analysis stopped by user", "Аналіз зупинений користувачем");
}

std::string StoppedByUserMark()
{
    return Lang(" (analiza zatrzymana przez użytkownika)", " (stopped by user)", " (зупинено користувачем)");
}

std::string NoSolutionText(const TWhiteAnalysis& analysis, TChessboard& node, uint16_t wProblemPlies,
                           bool bPassSwitchedOff)
{
    std::string text;
    if (analysis.m_bStopped)
        text = StoppedByUserText();
    else if (analysis.m_verdict == TMateVerdict::Unproved)
        text = Lang("Nie udowodniono mata ani jego braku (część posunięć nie została rozstrzygnięta)",
                    "Neither a mate nor its absence was proved (some moves were left undecided)",
                    "Не доведено ні мату, ні його відсутності (частину ходів не вирішено)");
    else
        text = Lang("Nie znaleziono rozwiązań", "No solution found", "Рішення не знайдено");
    // The bracket holds the longer mates as the status line writes them,
    // leading space and all.
    std::string bracket = LongerMatesText(analysis, node, wProblemPlies, false);
    // Without the pass without heuristics a no-mate says less: the user is
    // told that it was switched off.
    if (bPassSwitchedOff) {
        if (!bracket.empty())
            bracket += "; ";
        bracket += Lang(" UWAGA: Przebieg bez heurystyk jest obecnie wyłączony (p. okno wyboru heurystyk)",
                        " NOTE: Pass without heuristics is currently switched off (see heuristics selection dialog box)",
                        " ПРИМІТКА. Перехід без евристики наразі вимкнено (див. діалогове вікно вибору евристики) ");
    }
    if (!bracket.empty())
        text += " (" + bracket + ")";
    return text;
}

std::string WhiteAnalysisText(const TWhiteAnalysis& analysis, TChessboard& node, uint16_t wProblemPlies, uint64_t nMs,
                              const TThreatMap& threats)
{
    const std::string suffix =
        analysis.m_bFromTables ? Lang(" (z rejestru)", " (from register)", " (з реєстру)") : ElapsedTimeSuffix(nMs);
    if (analysis.m_Keys.empty()) {
        // A proved no-mate shows the longer mates known, if any, and the
        // time; a stop or a move left undecided says so, so that it never
        // reads as the proof.
        if (analysis.m_bStopped || analysis.m_verdict == TMateVerdict::Unproved)
            return NoSolutionText(analysis, node, wProblemPlies) + suffix;
        return LongerMatesText(analysis, node, wProblemPlies, false) + suffix;
    }
    std::string text = analysis.m_sText;
    if (text.empty()) {
        // The tables' groups are exact lengths, each after " | ".
        TDepthTexts texts;
        for (const TTimedMove& k : analysis.m_Keys)
            texts[k.m_wPlies].push_back(MovesText({k.m_move}, node, true));
        text = JoinDepthGroupTexts(texts, true);
    }
    text += LongerMatesText(analysis, node, wProblemPlies, true);
    if (analysis.m_bStopped)
        text += StoppedByUserMark();
    // The threat is a text of its own, after the time: "; threat: ..." is
    // written only into an empty one.
    std::string threat;
    ThreatText(threat, threats, true);
    return text + suffix + threat;
}

std::string DefenceText(const TBestDefence& defence, const TChessboard& node)
{
    if (defence.m_bStopped && defence.m_move == TMove{})
        return StoppedByUserText();
    // The refutations a search found are all the answer; the tables and the
    // classification name one and count the others as equivalent to it.
    const bool bAllNamed = defence.NamesEveryRefutation();
    // Named as the search names the moves it finds: a capture is a move
    // onto an occupied square, so an en-passant reply reads as a pawn's step.
    std::string list = MoveToStringOnBoard(node, defence.m_move, TCaptureMark::OccupiedTarget);
    if (bAllNamed)
        for (const TMove& m : defence.m_Equivalent)
            list += ", " + MoveToStringOnBoard(node, m, TCaptureMark::OccupiedTarget);
    if (defence.m_bStopped)
        list += StoppedByUserMark();
    // The register's answer is named as such wherever the text says what the
    // reply is worth; a reply named without a search says nothing of it.
    const std::string fromRegister =
        defence.m_bFromRegister ? Lang(" (z rejestru)", " (from register)", " (з реєстру)") : std::string();
    const bool bOnlyReply = defence.m_nReplies == 1 || defence.m_bOnlyAvoidsShortMate;
    const std::string notDefence = Lang("Jedyna odpowiedź (nie stanowi obrony przed matem) : ",
                                        "The only reply (not a defence against mate) : ",
                                        "Єдина відповідь (не захист від мата) : ");
    std::string text;
    if (defence.m_bUnsearched && defence.m_bOnlyAvoidsShortMate)
        text = Lang("Jedyna odpowiedź, po której nie ma szybkiego mata: ", "The only reply that prevents short mate: ",
                    "Єдина відповідь, яка заважає швидкому мату: ") +
               list;
    else if (defence.m_bUnsearched && defence.m_bKnownMated)
        text = notDefence + list + fromRegister;
    else if (defence.m_bUnsearched)
        text = Lang("Jedyna odpowiedź: ", "The only reply: ", "Єдина відповідь: ") + list;
    else if (!defence.m_bRefutes && bOnlyReply && defence.m_bOnlyAvoidsShortMate)
        text = Lang("Jedyna odpowiedź, po której nie ma szybkiego mata (nie stanowi obrony przed matem) : ",
                    "The only reply that prevents short mate (not a defence against mate) : ",
                    "Єдина відповідь, яка заважає швидкому мату (не захист від мата) : ") +
               list + fromRegister;
    else if (!defence.m_bRefutes && bOnlyReply)
        text = notDefence + list + fromRegister;
    else if (!defence.m_bRefutes)
        text = Lang("Nie znaleziono obrony przed matem. Na najlepszą grę wygląda: ",
                    "Not found any defence against mate. The best looks: ",
                    "Не знайшов жодного захисту від мату. Найкращий вигляд: ") +
               list + fromRegister;
    else
        text = Lang("Mat w zadanej liczbie posunięć został obalony za pomocą: ",
                    "Mate in the requested stipulation was refuted with: ",
                    "Мат у вказаній кількості ходів відкидається за допомогою: ") +
               list + fromRegister;
    if (!bAllNamed && !defence.m_Equivalent.empty()) {
        text += Lang("\nRównorzędne posunięcia: ", "\nEquivalent moves: ", "\nНе менш хороші ходи: ");
        // " | " before the replies whose only mate is the threat, unless
        // they start the list.
        for (size_t i = 0; i < defence.m_Equivalent.size(); ++i) {
            if (i != 0)
                text += i + 1 == defence.m_nSeparator ? " | " : ", ";
            text += MoveToStringOnBoard(node, defence.m_Equivalent[i]);
        }
    }
    return text;
}

std::string StripMoveTextSuffix(const std::string& text)
{
    for (const char mark : {'+', 'x', '='}) {
        const size_t at = text.find(mark);
        if (at != std::string::npos)
            return text.substr(0, at);
    }
    return text;
}

void RemoveMoveTextAtDepth(TDepthTexts& texts, uint16_t depth, const std::string& text)
{
    const auto group = texts.find(depth);
    if (group == texts.end())
        return;
    const std::string stripped = StripMoveTextSuffix(text);
    std::vector<std::string>& v = group->second;
    for (auto it = v.begin(); it != v.end(); ++it)
        if (StripMoveTextSuffix(*it) == stripped) {
            v.erase(it);
            return;
        }
}

std::string JoinDepthGroupTexts(const TDepthTexts& texts, bool bNoDepthLabels)
{
    std::string out;
    std::optional<uint16_t> previous;
    for (const auto& [depth, group] : texts) {
        for (size_t i = 0; i < group.size(); ++i) {
            if (!out.empty() && i != 0)
                out += ", ";
            if (!out.empty() && i == 0) {
                if (!bNoDepthLabels && previous)
                    out += " (#" + std::to_string(*previous / 2 + 1) + ") ";
                out += " | ";
            }
            out += group[i];
        }
        if (!group.empty())
            previous = depth;
    }
    return out;
}

