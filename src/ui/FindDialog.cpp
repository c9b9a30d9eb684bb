#include "ui/FindDialog.h"

#include "board/Fen.h"
#include "platform/MessageBox.h"
#include "platform/ProgramDirectory.h"
#include "problems/ProblemCollection.h"
#include "ui/UiText.h"
#include "ui/WindowServices.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <climits>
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
    c.tags.clear();
    for (const std::string& tag : {Trimmed(t.sTag1.substr(0, 127)), Trimmed(t.sTag2.substr(0, 127))})
        if (!tag.empty())
            c.tags.insert(tag);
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
    auto label = [&](const char* text, int r) { grid->addWidget(new QLabel(QString::fromUtf8(text), this), r, 0); };
    label("Search in problem description\n(or provide FEN/id):", row);
    add(new QLineEdit(this), 710, row++, 1, 4);
    add(new QCheckBox("Case sensitive", this), 730, row, 1, 2);
    add(new QCheckBox("Regular expression", this), 735, row++, 3, 2);
    label("Mate in (stipulation):", row);
    add(new QLineEdit(this), 744, row, 1);
    add(new QLineEdit(this), 748, row++, 2);
    for (int k = 0; k < COUNT_KINDS; ++k) {
        label(CountLabels[k], row);
        add(new QLineEdit(this), CountIds[k][0], row, 1);
        add(new QLineEdit(this), CountIds[k][1], row++, 2);
    }
    add(new QCheckBox("Only when black king on the edge", this), 815, row++, 0, 3);
    label("Search by FEN code:", row);
    add(new QLineEdit(this), 825, row++, 1, 4);
    label("Search by tag(s):", row);
    for (int id : {835, 836}) {
        auto* combo = new QComboBox(this);
        combo->setEditable(true);
        for (const std::string& tag : knownTags)
            combo->addItem(QString::fromStdString(tag));
        add(combo, id, row, id == 835 ? 1 : 3, 2);
    }
    ++row;
    add(new QLabel(this), 850, row++, 0, 5);
    auto* reset = static_cast<QPushButton*>(add(new QPushButton("Reset", this), 817, row, 0));
    auto* ok = static_cast<QPushButton*>(add(new QPushButton("&OK", this), 1, row, 1));
    auto* stop = static_cast<QPushButton*>(add(new QPushButton("&Stop", this), 2, row, 2));
    ok->setDefault(true);
    for (auto* e : findChildren<QLineEdit*>())
        if (e->objectName() != "710" && e->objectName() != "825")
            e->setMaximumWidth(50);
    connect(ok, &QPushButton::clicked, this, [this] { OnOk(); });
    connect(stop, &QPushButton::clicked, this, [this] {
        if (m_bRunning.load())
            m_bRunning.store(false);
        else
            reject();
    });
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
    number(744, m_Criteria.mateIn.from, 1);
    number(748, m_Criteria.mateIn.to, 300);
    for (int k = 0; k < COUNT_KINDS; ++k) {
        const TCountRange& u = CountRangeInfo(static_cast<TCountKind>(k)).unrestricted;
        number(CountIds[k][0], m_Criteria.counts[k].from, u.from);
        number(CountIds[k][1], m_Criteria.counts[k].to, u.to);
    }
    auto it = m_Criteria.tags.begin();
    for (int id : {835, 836}) {
        auto* combo = static_cast<QComboBox*>(Control(id));
        combo->setCurrentIndex(-1);
        combo->setEditText(it == m_Criteria.tags.end() ? QString() : QString::fromStdString(*it++));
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

void TFindDialog::OnOk()
{
    if (m_bRunning.load())
        return;
    const std::string refusal = TakeFindFields(Texts(), m_Criteria);
    if (!refusal.empty()) {
        WindowServices().messageBox(refusal, CaptionInformation(), platform::MB_ICONINFORMATION);
        return;
    }
    m_bRunning.store(true);
    TFindCriteria criteria = m_Criteria;
    const size_t first = criteria.sText.find_first_not_of(" \t");
    const size_t last = criteria.sText.find_last_not_of(" \t");
    criteria.sText = first == std::string::npos ? std::string() : criteria.sText.substr(first, last - first + 1);
    try {
        m_Results = SearchProblems(GetProgramCollection(), criteria, m_bRunning,
                                   (platform::GetProgramDirectory() / "SearchProblems.log").string());
    } catch (const std::regex_error& e) {
        m_Results = {};
        m_Results.sError = std::string("Illegal regular expression.\n\nError details:\n") + e.what();
    } catch (const std::exception&) {
        m_Results = {};
        m_Results.sError = "An error occurred during search";
    }
    m_bRunning.store(false);
    accept();
}

} // namespace ui
