#include "ui/HeuristicsDialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <chrono>
#include <mutex>

#include "board/Chessboard.h"
#include "board/SpecialHeuristics.h"
#include "platform/MessageBox.h"
#include "problems/ChessProblem.h"
#include "search/heuristics/HeuristicRelaxation.h"
#include "search/runtime/HeuristicTexts.h"
#include "search/runtime/SearchContext.h"
#include "settings/Options.h"
#include "solving/SolveWatchdog.h"
#include "ui/GuiDispatcher.h"
#include "ui/SolvingSessions.h"
#include "ui/UiText.h"
#include "ui/WindowServices.h"

namespace ui {
namespace {

// The switches that are one check box each.
struct TSwitchBox {
    int id;
    const char* text;
    uint32_t bit;
};
constexpr TSwitchBox kSwitches[] = {
    {1030, "Don't let bl.king out of ext.edge", SH_KEEPKINGWITHINEXTEDGE},
    {1041, "Keep king near corner", SH_KEEPKINGNEARCORNER},
    {1040, "Assert black king surrounded", SH_ASSERTBLACKKINGSURROUNDED},
    {1211, "Sweeping white rook", SH_SWEEPINGWHITEROOK},
    {1060, "Don't recede black king", SH_DONTRECEDEBLACKKING},
    {1050, "Are kings near?", SH_AREKINGSNEAR},
    {1070, "Save queen/rook", SH_SAVEQUEENROOK},
    {1080, "Don't lose any figures", SH_DONTLOSEANYFIGURES},
    {1090, "Don't leave main diagonal (wh.bishop)", SH_DONTLEAVEMAINDIAGONAL},
    {1110, "Don't let black queen check twice", SH_DONTLETBLACKQUEENCHECKTWICE},
    {1120, "Don't let unblock figure", SH_DONTLETFIGUREUNBLOCK},
    {1178, "Try reduce pos.to global reg. (endgame tablebase)", SH_REDUCTIONTOGLOBREGPOS},
    {1180, "Check position on 3 moves to mate", SH_3MOVESTOMATE},
    {1170, "Single queen mate", SH_SINGLEQUEENMATE},
    {1174, "Skip worst wh.moves", SH_SKIPWORSTWHITEMOVES},
    {1210, "One color play possible", SH_ONECOLORPLAYPOSSIBLE},
    {1190, "Key white figure", SH_KEYWHITEFIGURE},
    {1300, "Key line (vertical)", SH_KEYLINE},
    {1320, "Key diagonal", SH_KEYDIAGONAL},
    {1370, "Zugzwang position to return to", SH_ZUGZWANG},
    {1350, "Capture black knight", SH_CAPTUREKNIGHT},
    {1360, "Sea snake", SH_SEASNAKE},
    {1600, "First run FindForcedMate", SH_FINDFORCEDMATE},
};

// The forced-mate kinds' radio buttons, kinds 2 to 9.
struct TKindRadio {
    int id;
    const char* text;
    uint8_t kind;
};
constexpr TKindRadio kKinds[] = {{1601, "check+excps", 2}, {1602, "threat #1", 3}, {1603, "#1+", 4}, {1604, "#2", 5},
                                 {1605, "#2+", 6},         {1611, "#3", 7},        {1612, "#4", 8},  {1614, "#5", 9}};

// The switches the dialog does not show keep what they were.
constexpr uint32_t kShownSwitches = [] {
    uint32_t m = SH_KEEPKINGONTHEEDGE | SH_DONTLETPROMOTEDQUEENMOVE | SH_DONTLETPROMOTEDFIGUREMOVE;
    for (const TSwitchBox& s : kSwitches)
        m |= s.bit;
    return m;
}();

std::string Caption()
{
    return Lang("Wybór heurystyk", "Selection of heuristics", "Вибір евристики ");
}

} // namespace

std::string QuickModeLine(const TChessProblem& problem)
{
    if (problem.m_bSafeMode == 0)
        return "> Quick Mode implicit heuristics ON (see Options)";
    return QuickMode.load() ? "> Safe Mode forced by engine" : "> Safe Mode (Quick Mode heuristics is OFF)";
}

THeuristicsDialog::THeuristicsDialog(TChessboard& root, QWidget* parent)
    : QDialog(parent)
    , m_root(root)
{
    setWindowTitle(QString::fromStdString(Caption()));
    auto* grid = new QGridLayout(this);
    int row = 0;
    auto check = [&](int id, const char* text, int column) {
        auto* c = new QCheckBox(QString::fromUtf8(text), this);
        c->setObjectName(QString::number(id));
        grid->addWidget(c, row, column);
        return c;
    };
    auto radio = [&](QButtonGroup* group, int id, const char* text, int column) {
        auto* b = new QRadioButton(QString::fromUtf8(text), this);
        b->setObjectName(QString::number(id));
        group->addButton(b);
        grid->addWidget(b, row, column);
    };
    auto edit = [&](int id, int column) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::number(id));
        e->setMaximumWidth(40);
        grid->addWidget(e, row, column);
    };

    check(1010, "Don't let bl.king move (unless immed.mate)", 0);
    ++row;
    check(1020, "Don't let bl.king out of the edge", 0);
    ++row;
    for (const TSwitchBox& s : kSwitches) {
        check(s.id, s.text, 0);
        if (s.id == 1040)
            check(1046, "strict (max 2 free sqrs)", 1);
        ++row;
        if (s.id == 1090) {
            check(1100, "Don't let promoted", 0);
            auto* promoted = new QButtonGroup(this);
            radio(promoted, 1102, "queen", 1);
            radio(promoted, 1104, "any figure move", 2);
            ++row;
        }
    }
    auto* kinds = new QButtonGroup(this);
    for (size_t i = 0; i < std::size(kKinds); ++i) {
        radio(kinds, kKinds[i].id, kKinds[i].text, static_cast<int>(i % 4));
        if (i % 4 == 3)
            ++row;
    }
    grid->addWidget(new QLabel("FFM with other heuristics", this), row, 0);
    auto* verify = new QButtonGroup(this);
    radio(verify, 1621, "No", 1);
    radio(verify, 1620, "Yes", 2);
    radio(verify, 1622, "Partially", 3);
    ++row;
    radio(verify, 1623, "Partially + initial pass with edge heur.", 1);
    ++row;
    check(1606, "add captures of fig.in bl.king neighborh.in FFM #2/#2+...", 0);
    check(1615, "run the whole FFM cycle twice (first with all other heuristics on)", 1);
    ++row;
    check(1610, "Let program run pass 2 (without heuristics)", 0);
    check(1609, "Enable heur.fallback", 1);
    ++row;
    grid->addWidget(new QLabel("Depth for quicker mate\n(empty for default)", this), row, 0);
    edit(1626, 1);
    ++row;
    auto* quick = new QLabel(this);
    quick->setObjectName("222");
    grid->addWidget(quick, row++, 0, 1, 3);
    auto* show = new QPushButton("Show", this);
    show->setObjectName("1256");
    auto* ok = new QPushButton("&OK", this);
    ok->setObjectName("1");
    ok->setDefault(true);
    auto* cancel = new QPushButton("&Cancel", this);
    cancel->setObjectName("2");
    grid->addWidget(show, row, 0);
    grid->addWidget(ok, row, 1);
    grid->addWidget(cancel, row, 2);
    connect(ok, &QPushButton::clicked, this, [this] {
        if (Validate())
            accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(show, &QPushButton::clicked, this, [this] {
        if (!Validate())
            return;
        WindowServices().messageBox(RelaxationPreview(), CaptionInformation(), platform::MB_ICONINFORMATION);
    });
    for (int id : HeuristicsToolTipIds())
        if (QWidget* w = Control(id)) {
            w->setToolTip(QString::fromUtf8(HeuristicsToolTip(id)));
            w->setToolTipDuration(32000);
        }
    Fill();
}

QWidget* THeuristicsDialog::Control(int id) const
{
    return findChild<QWidget*>(QString::number(id));
}

void THeuristicsDialog::Fill()
{
    const uint32_t mask = m_root.m_specialHeuristics;
    TSolveState& st = SolveStateOf(m_root);
    auto set = [&](int id, bool bOn) {
        if (auto* b = dynamic_cast<QAbstractButton*>(Control(id)))
            b->setChecked(bOn);
    };
    const bool bEdge = (mask & SH_KEEPKINGONTHEEDGE) != 0;
    set(1010, bEdge && st.m_bKeepKingOnTheEdgeStrict);
    set(1020, bEdge && !st.m_bKeepKingOnTheEdgeStrict);
    for (const TSwitchBox& s : kSwitches)
        set(s.id, (mask & s.bit) != 0);
    set(1046, (mask & SH_ASSERTBLACKKINGSURROUNDED) && st.m_bStrictSurround);
    set(1100, (mask & (SH_DONTLETPROMOTEDQUEENMOVE | SH_DONTLETPROMOTEDFIGUREMOVE)) != 0);
    set(1102, (mask & SH_DONTLETPROMOTEDQUEENMOVE) != 0);
    set(1104, (mask & SH_DONTLETPROMOTEDFIGUREMOVE) != 0);
    for (const TKindRadio& k : kKinds)
        set(k.id, st.m_nFFMKind == k.kind);
    set(1620, st.m_byVerifyHeuristics == 1);
    set(1621, st.m_byVerifyHeuristics == 0);
    set(1622, st.m_byVerifyHeuristics == 255 && !st.m_bFFMInitialEdgePass);
    set(1623, st.m_byVerifyHeuristics == 255 && st.m_bFFMInitialEdgePass);
    set(1606, st.m_bFFMAddCaptures != 0);
    set(1615, st.m_bFFMCycleTwice != 0);
    set(1610, st.m_bPassWithoutHeuristicsAllowed != 0);
    set(1609, st.m_bEnableHeurFallback != 0);
    const TSearchProblem* pProblem = m_root.m_pProblem;
    if (auto* e = dynamic_cast<QLineEdit*>(Control(1626)))
        e->setText(pProblem && pProblem->m_shLFQMDepth >= 0 ? QString::number(pProblem->m_shLFQMDepth / 2 + 1)
                                                             : QString());
    if (auto* l = dynamic_cast<QLabel*>(Control(222)))
        if (const TChessProblem* p = ProblemOf(m_root))
            l->setText(QString::fromStdString(QuickModeLine(*p)));
}

bool THeuristicsDialog::Validate()
{
    auto on = [&](int id) {
        const auto* b = dynamic_cast<const QAbstractButton*>(Control(id));
        return b && b->isChecked();
    };
    auto refuse = [&](const std::string& text) {
        WindowServices().messageBox(text, Caption(), platform::MB_ICONWARNING);
        return false;
    };
    if (on(1010) && on(1020))
        return refuse("Choose at most one of \"Don't let bl.king move\" and \"Don't let bl.king out of the edge\".");
    if (on(1600) && on(1360))
        return refuse("FindForcedMate and the sea snake heuristics exclude each other.");
    if (on(1100) && !on(1102) && !on(1104))
        return refuse("Don't let promoted: choose queen or any figure.");
    int16_t depth = -1;
    const std::string typed = dynamic_cast<QLineEdit*>(Control(1626))->text().trimmed().toStdString();
    if (!typed.empty()) {
        const bool bDigits = typed.size() <= 2 && typed.find_first_not_of("0123456789") == std::string::npos;
        const int n = bDigits ? std::stoi(typed) : 0;
        if (n < 1 || n > 16)
            return refuse("Depth for quicker mate: a number of moves from 1 to 16 (max = 16), or empty.");
        depth = static_cast<int16_t>(2 * n - 1);
    }

    // Every field is accepted: store them.
    uint32_t mask = m_root.m_specialHeuristics & ~kShownSwitches;
    for (const TSwitchBox& s : kSwitches)
        if (on(s.id))
            mask |= s.bit;
    if (on(1010) || on(1020))
        mask |= SH_KEEPKINGONTHEEDGE;
    if (on(1100))
        mask |= on(1102) ? SH_DONTLETPROMOTEDQUEENMOVE : SH_DONTLETPROMOTEDFIGUREMOVE;
    TSolveState& st = SolveStateOf(m_root);
    st.m_bKeepKingOnTheEdgeStrict = on(1010) ? 1 : 0;
    st.m_bStrictSurround = on(1046) ? 1 : 0;
    for (const TKindRadio& k : kKinds)
        if (on(k.id))
            st.m_nFFMKind = k.kind;
    if (on(1620))
        st.m_byVerifyHeuristics = 1;
    else if (on(1621))
        st.m_byVerifyHeuristics = 0;
    else if (on(1622) || on(1623))
        st.m_byVerifyHeuristics = 255;
    st.m_bFFMInitialEdgePass = on(1623) ? 1 : 0;
    st.m_bFFMAddCaptures = on(1606) ? 1 : 0;
    st.m_bFFMCycleTwice = on(1615) ? 1 : 0;
    st.m_bPassWithoutHeuristicsAllowed = on(1610) ? 1 : 0;
    st.m_bEnableHeurFallback = on(1609) ? 1 : 0;
    if (m_root.m_pProblem)
        m_root.m_pProblem->m_shLFQMDepth = depth;
    m_root.m_specialHeuristics = mask;
    m_root.m_heurParams = m_root.ComputeHeurParams();
    // Nothing chosen: the solve runs its final pass at once.
    if (mask == 0)
        m_root.m_passState = PASS_FINAL;
    return true;
}

std::string THeuristicsDialog::RelaxationPreview()
{
    if (m_root.m_specialHeuristics == 0)
        return "No heuristics selected.";
    // The steps are taken on a copy: the choice itself stays as stored.
    TChessboard copy = m_root;
    std::string text = "Pass 1: " + GetHeuristicsDescription(copy, true);
    char letter = 'a';
    bool bTimed = false;
    for (int step = 0; step < 40; ++step) {
        const uint8_t r = TryRelaxSpecialHeuristics(copy);
        if (r == 0)
            break;
        ++letter;
        const bool bStar = (r & 0x80) != 0;
        bTimed = bTimed || bStar;
        text += std::string("\n\nPass 1") + letter + (bStar ? "*" : "") + ": " + GetHeuristicsDescription(copy, true);
    }
    if (bTimed)
        text += "\n\n* time-dependent relaxation (non-deterministic) - possible, but actually occurs only if all "
                "previous passes are completed in a short time";
    return text;
}

bool PromptForHeuristics(TChessProblem& problem, TChessboard& root)
{
    // Asked every time by the option, or once by the command that solves
    // after the dialog.
    if (!PromptHeuristics.load() && !PromptHeuristicsOnce.exchange(false))
        return true;
    // One dialog at a time: a second solving thread waits for the first.
    static std::mutex gate;
    std::lock_guard<std::mutex> lock(gate);
    bool bAccepted = true;
    const auto t0 = std::chrono::steady_clock::now();
    const bool bRan = CallOnGui([&] {
        THeuristicsDialog dialog(root, nullptr);
        bAccepted = WindowServices().runDialog(dialog) == QDialog::Accepted;
    });
    g_nHeuristicsDialogMs.fetch_add(static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count()));
    (void)problem;
    return bRan && bAccepted;
}

} // namespace ui
