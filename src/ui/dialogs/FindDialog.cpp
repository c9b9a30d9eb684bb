#include "ui/dialogs/FindDialog.h"

#include "board/texts/Fen.h"
#include "board/node/SpecialHeuristics.h"
#include "solving/RunningSessions.h"
#include "platform/MessageBox.h"
#include "problems/ProblemCollection.h"
#include "ui/services/UiText.h"
#include "ui/services/WindowServices.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <regex>

namespace ui {
namespace {

// The edits of the count ranges, from and to, in the order of TCountKind.
constexpr int CountIds[COUNT_KINDS][2] = {{754, 758}, {764, 768}, {774, 778}, {773, 777}, {784, 788}, {783, 787},
                                          {794, 798}, {802, 804}, {793, 797}, {807, 809}, {812, 814}, {763, 767}};
constexpr const char* CountLabels[COUNT_KINDS] = {
    "Num.of pieces on board:", "Num.of figures on board:", "white pieces:", "black pieces:", "white figures:",
    "black figures:", "Number of major figures:", "white major figures:", "black major figures:", "Number of pawns:",
    "white pawns:", "black pawns:"};

// An empty field restricts nothing; otherwise its whole leading number counts.
int32_t ParseIntOrDefault(const std::string& text, int32_t nDefault)
{
    if (text.find_first_not_of(' ') == std::string::npos)
        return nDefault;
    const long v = std::strtol(text.c_str(), nullptr, 10);
    return static_cast<int32_t>(std::clamp<long>(v, INT32_MIN, INT32_MAX));
}

std::string Trimmed(const std::string& text)
{
    const size_t i = text.find_first_not_of(' ');
    return i == std::string::npos ? std::string() : text.substr(i);
}

} // namespace

void TrimFindText(TFindCriteria& c)
{
    const std::string& text = c.sText;
    if (text.empty() || (text.front() != ' ' && text.back() != ' '))
        return;
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return;
    std::string trimmed = text.substr(first, text.find_last_not_of(' ') - first + 1);
    if (IsValidFen(trimmed))
        c.sText = std::move(trimmed);
}

std::string TakeFindFields(const TFindFieldTexts& t, TFindCriteria& c)
{
    c.sText = t.sText.substr(0, 254);
    c.sFen = Trimmed(t.sFen.substr(0, 254));
    if (!c.sFen.empty() && !IsValidFen(c.sFen))
        return "Improper FEN code.";
    c.bCaseSensitive = t.bCaseSensitive;
    c.bRegex = t.bRegex;
    c.mateIn = {ParseIntOrDefault(t.mateFrom, 1), ParseIntOrDefault(t.mateTo, 300)};
    if (c.mateIn.from < 1 || c.mateIn.from > c.mateIn.to || c.mateIn.to > 300)
        return c.mateIn.to > 300 ? "Improper number of moves\n\nmax = 300" : "Improper number of moves";
    for (int k = 0; k < COUNT_KINDS; ++k) {
        const TCountRangeInfo& info = CountRangeInfo(static_cast<TCountKind>(k));
        TCountRange& r = c.counts[k];
        r = {ParseIntOrDefault(t.counts[k][0], info.unrestricted.from),
             ParseIntOrDefault(t.counts[k][1], info.unrestricted.to)};
        if (r.from < info.unrestricted.from || r.from > r.to || r.to > info.unrestricted.to)
            return info.sRefusal;
    }
    c.bBlackKingOnEdge = t.bBlackKingOnEdge;
    c.bUnsolvedOnly = t.bUnsolvedOnly;
    c.bSafeModeOnly = t.bSafeModeOnly;
    c.tags.clear();
    for (const std::string& tag : {Trimmed(t.sTag1.substr(0, 127)), Trimmed(t.sTag2.substr(0, 127))})
        if (!tag.empty())
            c.tags.insert(tag);
    // A typed name counts only when it is a switch's name exactly.
    uint32_t value = t.bHeuristicChosen ? t.nHeuristicValue : 0;
    if (!t.bHeuristicChosen)
        for (int bit = 0; bit < 32; ++bit)
            if (const std::string typed = t.sHeuristicTyped.substr(0, 127);
                !typed.empty() && typed == GetSpecialHeuristicName(1u << bit))
                value = 1u << bit;
    SetHeuristicsCriterion(c, value);
    return {};
}

TFindDialog::TFindDialog(QWidget* parent, TFindCriteria& criteria, TProblemSearchResults& results,
                         const std::vector<std::string>& knownTags)
    : QDialog(parent), m_Criteria(criteria), m_Results(results)
{
    setWindowTitle(QString::fromStdString(Lang("Znajdź", "Find", "Знайти")));
    auto* grid = new QGridLayout(this);
    int row = 0;
    auto add = [&](QWidget* w, int id, int r, int column, int span = 1) {
        w->setObjectName(QString::number(id));
        grid->addWidget(w, r, column, 1, span);
        return w;
    };
    // Every label, check box and button speaks the current language; OK keeps its own text.
    const auto text = [](const char* polish, const char* english, const char* ukrainian) {
        return QString::fromStdString(Lang(polish, english, ukrainian));
    };
    auto label = [&](const QString& s, int id, int r) { add(new QLabel(s, this), id, r, 0); };
    label(text("Szukaj w opisie problemu\n(lub podaj FEN/id):", "Search in problem description\n(or provide FEN/id):",
               "Шукати в описі задачі\n(або вкажіть FEN/id):"),
          720, row);
    add(new QLineEdit(this), 710, row++, 1, 8);
    add(new QCheckBox(text("Uwzględniaj wielkość liter", "Case sensitive", "З урахуванням регістру"), this), 730, row, 1,
        4);
    add(new QCheckBox(text("Wyrażenie regularne", "Regular expression", "Регулярний вираз"), this), 735, row++, 5, 4);
    // A range: "from" [edit] "to" [edit], at the column given.
    auto range = [&](int r, int column, int fromLabel, int fromEdit, int toLabel, int toEdit) {
        add(new QLabel(text("od", "from", "від"), this), fromLabel, r, column);
        add(new QLineEdit(this), fromEdit, r, column + 1);
        add(new QLabel(text("do", "to", "до"), this), toLabel, r, column + 2);
        add(new QLineEdit(this), toEdit, r, column + 3);
    };
    label(text("Mat w (warunek):", "Mate in (stipulation):", "Мат у (умова):"), 740, row);
    range(row++, 1, 742, 744, 746, 748);
    // The totals, each followed by its white and black parts.
    struct TRangeRow {
        QString sText;
        int labelId;
        int ids[4];
        int blackIds[4]; // 0: a total only
    };
    const TRangeRow rows[] = {
        {text("Liczba bierek na szachownicy:", "Num.of pieces on board:", "Кількість фігур і пішаків на дошці:"), 750,
         {752, 754, 756, 758}, {0}},
        {text("w tym białych/czarnych bierek:", "including white/black pieces:", "з них білих/чорних фігур і пішаків:"),
         770, {772, 774, 776, 778}, {771, 773, 775, 777}},
        {text("Liczba figur na szachownicy:", "Num.of figures on board:", "Кількість фігур на дошці:"), 760,
         {762, 764, 766, 768}, {0}},
        {text("w tym białych/czarnych figur:", "including white/black figures:", "з них білих/чорних фігур:"), 780,
         {782, 784, 786, 788}, {781, 783, 785, 787}},
        {text("Liczba figur ciężkich:", "Number of major figures:", "Кількість важких фігур:"), 790,
         {792, 794, 796, 798}, {0}},
        {text("w tym białych/czarnych figur ciężkich:", "incl.white/black major figures:",
              "з них білих/чорних важких фігур:"),
         800, {801, 802, 803, 804}, {791, 793, 795, 797}},
        {text("Liczba pionów:", "Number of pawns:", "Кількість пішаків:"), 805, {806, 807, 808, 809}, {0}},
        {text("W tym białych/czarnych pionów:", "Including white/black pawns:", "З них білих/чорних пішаків:"), 810,
         {811, 812, 813, 814}, {761, 763, 765, 767}},
    };
    for (const TRangeRow& r : rows) {
        label(r.sText, r.labelId, row);
        range(row, 1, r.ids[0], r.ids[1], r.ids[2], r.ids[3]);
        if (r.blackIds[0] != 0)
            range(row, 5, r.blackIds[0], r.blackIds[1], r.blackIds[2], r.blackIds[3]);
        ++row;
    }
    add(new QCheckBox(text("Tylko gdy czarny król na brzegu", "Only when black king on the edge",
                           "Лише коли чорний король на краю"),
                      this),
        815, row++, 0, 5);
    add(new QCheckBox(text("Tylko nierozwiązane problemy", "Only unsolved problems", "Лише нерозв'язані задачі"), this),
        816, row++, 0, 5);
    label(text("Szukaj według kodu FEN:", "Search by FEN code:", "Шукати за кодом FEN:"), 820, row);
    add(new QLineEdit(this), 825, row++, 1, 8);
    label(text("Szukaj według tagu(ów):", "Search by tag(s):", "Шукати за тегом(ами):"), 830, row++);
    for (int id : {835, 836}) {
        auto* combo = new QComboBox(this);
        combo->setEditable(true);
        for (const std::string& tag : knownTags)
            combo->addItem(QString::fromStdString(tag));
        add(combo, id, row, id == 835 ? 0 : 1, id == 835 ? 1 : 8);
    }
    ++row;
    label(text("Szukaj według heurystyk:", "Search by heuristics:", "Шукати за евристиками:"), 840, row);
    add(new QCheckBox(text("Z heurystykami złagodzonymi:", "Incl.relaxed heuristics:",
                           "Включно з послабленими евристиками:"),
                      this),
        842, row++, 1, 8);
    auto* heuristics = new QComboBox(this);
    heuristics->setEditable(true);
    add(heuristics, 845, row++, 0, 9);
    add(new QCheckBox(text("Tylko z wymuszonym SafeMode", "Only with forced SafeMode", "Лише з примусовим SafeMode"),
                      this),
        855, row++, 0, 5);
    add(new QLabel(this), 850, row++, 0, 9);
    auto* buttons = new QHBoxLayout;
    auto* reset = new QPushButton(text("Reset", "Reset", "Скинути"), this);
    auto* ok = new QPushButton("&OK", this);
    auto* stop = new QPushButton(text("&Stop", "&Stop", "&Стоп"), this);
    for (auto [button, id] : {std::pair{reset, 817}, std::pair{ok, 1}, std::pair{stop, 2}}) {
        button->setObjectName(QString::number(id));
        buttons->addWidget(button);
    }
    grid->addLayout(buttons, row, 0, 1, 9);
    ok->setDefault(true);
    for (auto* e : findChildren<QLineEdit*>())
        if (e->objectName() != "710" && e->objectName() != "825" && e->parent() == this)
            e->setMaximumWidth(40);
    connect(ok, &QPushButton::clicked, this, [this] { OnOk(); });
    connect(stop, &QPushButton::clicked, this, &TFindDialog::reject);
    connect(reset, &QPushButton::clicked, this, [this] {
        m_Criteria = TFindCriteria{};
        Fill();
    });
    Fill();
}

QWidget* TFindDialog::Control(int id) const
{
    return findChild<QWidget*>(QString::number(id));
}

void TFindDialog::Fill()
{
    auto edit = [this](int id) { return static_cast<QLineEdit*>(Control(id)); };
    // A count at its no-restriction value shows as an empty field.
    auto number = [&](int id, int32_t v, int32_t unrestricted) {
        edit(id)->setText(v == unrestricted ? QString() : QString::number(v));
    };
    edit(710)->setText(QString::fromStdString(m_Criteria.sText));
    edit(825)->setText(QString::fromStdString(m_Criteria.sFen));
    static_cast<QCheckBox*>(Control(730))->setChecked(m_Criteria.bCaseSensitive);
    static_cast<QCheckBox*>(Control(735))->setChecked(m_Criteria.bRegex);
    static_cast<QCheckBox*>(Control(815))->setChecked(m_Criteria.bBlackKingOnEdge);
    static_cast<QCheckBox*>(Control(816))->setChecked(m_Criteria.bUnsolvedOnly);
    static_cast<QCheckBox*>(Control(855))->setChecked(m_Criteria.bSafeModeOnly);
    // The heuristics are chosen anew for every search.
    auto* heuristics = static_cast<QComboBox*>(Control(845));
    heuristics->clear();
    for (const auto& [name, value] : HeuristicsSearchItems())
        heuristics->addItem(QString::fromStdString(name), QVariant::fromValue(value));
    heuristics->setCurrentIndex(-1);
    heuristics->setEditText({});
    number(744, m_Criteria.mateIn.from, 1);
    number(748, m_Criteria.mateIn.to, 300);
    for (int k = 0; k < COUNT_KINDS; ++k) {
        const TCountRange& u = CountRangeInfo(static_cast<TCountKind>(k)).unrestricted;
        number(CountIds[k][0], m_Criteria.counts[k].from, u.from);
        number(CountIds[k][1], m_Criteria.counts[k].to, u.to);
    }
    // A tag of the criteria selects the first known tag that begins with it,
    // in any case; one that none begins with leaves its combo empty.
    auto it = m_Criteria.tags.begin();
    for (int id : {835, 836}) {
        auto* combo = static_cast<QComboBox*>(Control(id));
        const int at = it == m_Criteria.tags.end() ? -1 : combo->findText(QString::fromStdString(*it++), Qt::MatchStartsWith);
        combo->setCurrentIndex(at);
        if (at < 0)
            combo->setEditText({});
    }
}

TFindFieldTexts TFindDialog::Texts() const
{
    auto text = [this](int id) { return static_cast<QLineEdit*>(Control(id))->text().toStdString(); };
    auto on = [this](int id) { return static_cast<QCheckBox*>(Control(id))->isChecked(); };
    TFindFieldTexts t;
    t.sText = text(710);
    t.sFen = text(825);
    t.bCaseSensitive = on(730);
    t.bRegex = on(735);
    t.bBlackKingOnEdge = on(815);
    t.bUnsolvedOnly = on(816);
    t.bSafeModeOnly = on(855);
    const auto* heuristics = static_cast<QComboBox*>(Control(845));
    const int chosen = heuristics->currentIndex();
    t.bHeuristicChosen = chosen >= 0 && heuristics->itemText(chosen) == heuristics->currentText();
    t.nHeuristicValue = t.bHeuristicChosen ? heuristics->itemData(chosen).toUInt() : 0;
    t.sHeuristicTyped = heuristics->currentText().toStdString();
    t.mateFrom = text(744);
    t.mateTo = text(748);
    for (int k = 0; k < COUNT_KINDS; ++k) {
        t.counts[k][0] = text(CountIds[k][0]);
        t.counts[k][1] = text(CountIds[k][1]);
    }
    t.sTag1 = static_cast<QComboBox*>(Control(835))->currentText().toStdString();
    t.sTag2 = static_cast<QComboBox*>(Control(836))->currentText().toStdString();
    return t;
}

void TFindDialog::ShowFindProgress(double fraction, int nFound)
{
    char text[64];
    std::snprintf(text, sizeof text, "Problems found: %d...\n%0.1f%%", nFound, fraction * 100.0);
    static_cast<QLabel*>(Control(850))->setText(QString::fromUtf8(text));
    QApplication::processEvents();
}

// Stop, Escape and the close box alike: a running search ends early and the
// dialog stays until it has; otherwise the dialog closes unchanged.
void TFindDialog::reject()
{
    if (m_bRunning.load())
        m_bRunning.store(false);
    else
        QDialog::reject();
}

void TFindDialog::OnOk()
{
    if (m_bRunning.load())
        return;
    const std::string refusal = TakeFindFields(Texts(), m_Criteria);
    if (!refusal.empty()) {
        WindowServices().messageBox(refusal, CaptionInformation(), platform::MB_ICONINFORMATION);
        return;
    }
    // A search by heuristics prepares problems as a solve does: never beside
    // one, and only when the user agrees to wait.
    const bool bHeuristics = m_Criteria.nHeuristicsMask != 0 || m_Criteria.bSafeModeOnly;
    m_Criteria.bRelaxed = false;
    auto* ok = static_cast<QPushButton*>(Control(1));
    if (bHeuristics) {
        if (GetRunningSessionsCount() != 0) {
            WindowServices().messageBox(
                "Problem solving is pending - search by heuristics is unavailable until solving is complete.",
                CaptionInformation(), 0);
            return;
        }
        if (WindowServices().messageBox(
                "Search by heuristics is selected - such search may be time-consuming. Do you want to continue?",
                CaptionQuestion(), platform::MB_OKCANCEL | platform::MB_ICONQUESTION) == platform::IDCANCEL)
            return;
        m_Criteria.bRelaxed = static_cast<QCheckBox*>(Control(842))->isChecked();
        ok->setEnabled(false);
    }
    m_bRunning.store(true);
    // Blanks around a pasted FEN go; any other text is searched as typed.
    TrimFindText(m_Criteria);
    const TFindCriteria criteria = m_Criteria;
    TProblemSearchRun run;
    run.pRunning = &m_bRunning;
    SetSearchLogFiles(run);
    run.nCurrentProblem = m_nCurrentProblem;
    run.pUndoneMoves = m_pUndoneMoves;
    run.progress = [this](double fraction, int nFound) { ShowFindProgress(fraction, nFound); };
    try {
        m_Results = SearchProblems(GetProgramCollection(), criteria, run);
    } catch (const std::regex_error& e) {
        m_Results = {};
        m_Results.sError = std::string("Illegal regular expression.\n\nError details:\n") + e.what();
    } catch (const std::exception&) {
        m_Results = {};
        m_Results.sError = "An error occurred during search";
    }
    m_bRunning.store(false);
    ok->setEnabled(true);
    accept();
}

} // namespace ui
