#include "ui/HeuristicsDialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <chrono>
#include <cstdlib>
#include <mutex>

#include "board/node/ChessException.h"
#include "board/node/Chessboard.h"
#include "board/node/NodeStack.h"
#include "board/nodetests/BoardPredicates.h"
#include "board/movegen/SideMoves.h"
#include "board/node/SpecialHeuristics.h"
#include "board/texts/SquareNames.h"
#include "platform/Ticks.h"
#include "problems/BoardVerdicts.h"
#include "problems/MoveNotation.h"
#include "problems/PositionServices.h"
#include "problems/TextUtilities.h"
#include "solving/RunningSessions.h"
#include "solving/SolvingHost.h"
#include "search/heuristics/seasnake/SeaSnakeKeyStructure.h"
#include "search/heuristics/preselection/KingHuntPattern.h"
#include "ui/LineDialogs.h"
#include "platform/MessageBox.h"
#include "problems/ChessProblem.h"
#include "search/heuristics/selection/HeuristicRelaxation.h"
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

// The switches that are one check box each and nothing more.
struct TSwitchBox {
    int id;
    uint32_t bit;
};
constexpr TSwitchBox kPlainSwitches[] = {
    {1041, SH_KEEPKINGNEARCORNER},      {1211, SH_SWEEPINGWHITEROOK},    {1060, SH_DONTRECEDEBLACKKING},
    {1050, SH_AREKINGSNEAR},            {1070, SH_SAVEQUEENROOK},        {1090, SH_DONTLEAVEMAINDIAGONAL},
    {1110, SH_DONTLETBLACKQUEENCHECKTWICE}, {1120, SH_DONTLETFIGUREUNBLOCK}, {1178, SH_REDUCTIONTOGLOBREGPOS},
    {1180, SH_3MOVESTOMATE},            {1170, SH_SINGLEQUEENMATE},      {1174, SH_SKIPWORSTWHITEMOVES},
    {1210, SH_ONECOLORPLAYPOSSIBLE},    {1190, SH_KEYWHITEFIGURE},       {1300, SH_KEYLINE},
    {1320, SH_KEYDIAGONAL},             {1370, SH_ZUGZWANG},             {1350, SH_CAPTUREKNIGHT},
    {1600, SH_FINDFORCEDMATE},
};

// The forced-mate kinds' radio buttons, kinds 2 to 9.
struct TKindRadio {
    int id;
    const char* text;
    uint8_t kind;
};
constexpr TKindRadio kKinds[] = {{1601, "check+excps", 2}, {1602, "threat #1", 3}, {1603, "#1+", 4}, {1604, "#2", 5},
                                 {1605, "#2+", 6},         {1611, "#3", 7},        {1612, "#4", 8},  {1614, "#5", 9}};

std::string Caption()
{
    return Lang("Wybór heurystyk", "Selection of heuristics", "Вибір евристики ");
}

// A square as the fields show it; empty for none.
QString SquareText(uint8_t square, bool bCapital)
{
    if (square > 63)
        return {};
    const std::string name = SquareName(square);
    return QString::fromStdString(bCapital ? ToUpperAscii(name) : name);
}

// atoi of a field: a sign and the leading digits, 0 without digits.
int FieldNumber(const std::string& text)
{
    return std::atoi(text.c_str());
}

std::string LeftTrimmed(std::string text)
{
    const size_t i = text.find_first_not_of(' ');
    return i == std::string::npos ? std::string() : text.substr(i);
}

// Each token of a typed list; runs of blanks are one separator, and only
// the space is a blank.
template <class TVisit>
void ForEachBlankSeparatedToken(const std::string& text, TVisit&& visit)
{
    size_t cursor = std::string::npos;
    for (std::string token = NextBlankSeparatedToken(text, cursor); !token.empty();
         token = NextBlankSeparatedToken(text, cursor))
        visit(token);
}

} // namespace

std::string QuickModeLine(const TChessProblem& problem)
{
    if (problem.m_bSafeMode == 0)
        return "> Quick Mode implicit heuristics ON (see Options)";
    return QuickMode.load() ? "> Safe Mode forced by engine" : "> Safe Mode (Quick Mode heuristics is OFF)";
}

uint8_t ParseHeuristicPieceField(const std::string& typed, const std::string& fieldName, bool bAllowEmpty,
                                 const std::function<void(const std::string&)>& tell)
{
    std::string text = LeftTrimmed(typed.substr(0, 7));
    // A piece letter may lead the square.
    if (text.size() == 3)
        text = text.substr(1);
    if (text.size() == 2) {
        const unsigned file = static_cast<unsigned>(std::toupper(static_cast<unsigned char>(text[0])) - 'A');
        const unsigned rank = static_cast<unsigned>(text[1] - '1');
        if (file < 8 && rank < 8)
            return static_cast<uint8_t>(file + 8 * rank);
    }
    if (text.empty() && bAllowEmpty)
        return 255;
    tell(Lang("Niepoprawna figura (", "Invalid piece (", "Недійсна фігура (") + fieldName + ")");
    return 254;
}

uint16_t ParseHeuristicMoveField(const std::string& typed, TChessboard& board, std::vector<TMove>& moves,
                                 const std::function<void(const std::string&)>& tell)
{
    const std::string text = LeftTrimmed(typed.substr(0, 1023));
    if (text.empty())
        return 0xFFFF;
    try {
        ForEachBlankSeparatedToken(text, [&](const std::string& token) {
            const TMove move = ParseMove(board, token);
            if (!ListLegalMovesFromSquare(board, move))
                throw ChessException("Invalid move: " + token);
            moves.push_back(move);
        });
    } catch (...) {
        tell(Lang("Niepoprawny ruch: \"", "Invalid move: \n", "Недійсний хід: \n") + std::string("Sea snake: Only after\""));
        return 0xFFFE;
    }
    return static_cast<uint16_t>(moves.size());
}

namespace {

// A control named by its id, so that the dialog finds it again.
QWidget* Named(QWidget* w, int id)
{
    w->setObjectName(QString::number(id));
    return w;
}

} // namespace

// A page of the dialog's controls filled row by row; each control is named by its id.
struct THeuristicsDialog::TControlGrid {
    TControlGrid(QDialog* pDialog, QWidget* pPage, QGridLayout* pGrid)
        : dialog(pDialog)
        , page(pPage)
        , grid(pGrid)
    {
    }
    QCheckBox* Check(int id, const char* text, int column, int span = 1)
    {
        auto* c = new QCheckBox(QString::fromUtf8(text), page);
        grid->addWidget(Named(c, id), row, column, 1, span);
        return c;
    }
    QLabel* Label(int id, const char* text, int column, int span = 1)
    {
        auto* l = new QLabel(QString::fromUtf8(text), page);
        grid->addWidget(Named(l, id), row, column, 1, span);
        return l;
    }
    QLineEdit* Edit(int id, int column, int width = 40, int span = 1)
    {
        auto* e = new QLineEdit(page);
        e->setMaximumWidth(width);
        grid->addWidget(Named(e, id), row, column, 1, span);
        return e;
    }
    void Radio(QButtonGroup* group, int id, const char* text, int column)
    {
        auto* b = new QRadioButton(QString::fromUtf8(text), page);
        group->addButton(b);
        grid->addWidget(Named(b, id), row, column);
    }
    // Radio groups without a forced choice: none may be checked.
    QButtonGroup* Group()
    {
        auto* g = new QButtonGroup(dialog);
        g->setExclusive(true);
        return g;
    }

    QDialog* dialog;
    QWidget* page;
    QGridLayout* grid;
    int row = 0;
};

THeuristicsDialog::THeuristicsDialog(TChessboard& root, QWidget* parent)
    : QDialog(parent)
    , m_root(root)
{
    setWindowTitle(QString::fromStdString(Caption()));
    auto* outer = new QVBoxLayout(this);
    auto* tabs = new QTabWidget(this);
    outer->addWidget(tabs);
    auto newPage = [&](const char* title) {
        auto* page = new QWidget(tabs);
        tabs->addTab(page, QString::fromUtf8(title));
        auto* grid = new QGridLayout(page);
        grid->setVerticalSpacing(2);
        return TControlGrid(this, page, grid);
    };
    TControlGrid figures = newPage("King and figures");
    BuildKingAndFiguresPage(figures);
    TControlGrid relaxation = newPage("Relaxation and forced mate");
    BuildRelaxationPage(relaxation);
    BuildForcedMateGroup(relaxation);
    relaxation.grid->setRowStretch(relaxation.row, 1);
    BuildButtons(outer);
    for (int id : HeuristicsToolTipIds())
        if (QWidget* w = Control(id)) {
            w->setToolTip(QString::fromUtf8(HeuristicsToolTip(id)));
            w->setToolTipDuration(32000);
        }
    Fill();
}

// The king's and the figures' groups, the key figure and line, zugzwang and the sea snake.
void THeuristicsDialog::BuildKingAndFiguresPage(TControlGrid& form)
{
    form.Check(1010, "Don't let bl.king move (unless immed.mate)", 0, 2);
    form.Check(1015, "allow exc", 2);
    ++form.row;
    form.Check(1020, "Don't let bl.king out of the edge", 0, 2);
    form.Check(1025, "incl.b2/b7/g2/g7", 2);
    ++form.row;
    form.Label(1032, "Don't let bl.king", 0);
    form.Check(1030, "out of ext.edge", 1);
    form.Check(1031, "move unless on the edge", 2);
    ++form.row;
    form.Check(1041, "Keep king near corner, max.", 0);
    form.Edit(1042, 1);
    {
        auto* corner = form.Group();
        form.Radio(corner, 1043, "squares", 2);
        form.Radio(corner, 1044, "moves away", 3);
    }
    ++form.row;
    form.Check(1040, "Assert black king surrounded", 0);
    form.Check(1046, "strict (max 2 free sqrs)", 1, 2);
    ++form.row;
    form.Check(1211, "Sweeping white rook", 0);
    ++form.row;
    form.Check(1060, "Don't recede black king", 0);
    form.Check(1050, "Are kings near?", 1, 2);
    ++form.row;
    form.Check(1070, "Save queen/rook", 0);
    ++form.row;
    form.Check(1080, "Don't lose any figures", 0);
    form.Check(1082, "including pawns", 1);
    form.Check(1084, "including promotable pawns", 2, 2);
    ++form.row;
    form.Check(1090, "Don't leave main diagonal (wh.bishop)", 0);
    form.Label(1092, "Black piece not let leave main diagonal: ", 1, 2);
    form.Edit(1091, 3);
    ++form.row;
    form.Check(1100, "Don't let promoted", 0);
    {
        auto* promoted = form.Group();
        form.Radio(promoted, 1102, "queen", 1);
        form.Radio(promoted, 1104, "any figure move", 2);
    }
    form.Check(1106, "strict (less exceptions)", 3);
    ++form.row;
    form.Check(1110, "Don't let black queen check twice", 0);
    ++form.row;
    form.Check(1120, "Don't let unblock figure", 0);
    {
        auto* squares = new QHBoxLayout;
        for (int id = 1131; id <= 1138; ++id) {
            auto* e = new QLineEdit(form.page);
            e->setMaximumWidth(32);
            squares->addWidget(Named(e, id));
        }
        form.grid->addLayout(squares, form.row, 1, 1, 3);
    }
    ++form.row;
    form.Check(1139, "let program apply this heuristics dynamically", 1, 3);
    ++form.row;
    form.Check(1178, "Try reduce pos.to global reg. (endgame tablebase)", 0);
    form.Check(1180, "Check position on 3 moves to mate", 1, 3);
    ++form.row;
    form.Check(1170, "Single queen mate", 0);
    form.Label(1172, "", 1);
    form.Check(1174, "Skip worst wh.moves", 2);
    form.Label(1175, "", 3);
    ++form.row;
    form.Check(1210, "One color play possible", 0);
    ++form.row;
    form.Check(1190, "Key white figure", 0);
    form.Edit(1200, 1);
    ++form.row;
    form.Check(1300, "Key line (vertical)", 0);
    form.Edit(1310, 1);
    ++form.row;
    form.Check(1320, "Key diagonal", 0);
    form.Edit(1330, 1);
    form.Edit(1340, 2);
    ++form.row;
    form.Check(1370, "Zugzwang position to return to", 0);
    form.Label(1372, "after", 1);
    form.Edit(1371, 2, 160, 2);
    ++form.row;
    form.Check(1350, "Capture black knight", 0);
    ++form.row;
    form.Check(1360, "Sea snake", 0);
    {
        auto* snake = new QHBoxLayout;
        auto add = [&](QWidget* w, int id) { snake->addWidget(Named(w, id)); };
        auto square = [&](int id) {
            auto* e = new QLineEdit(form.page);
            e->setMaximumWidth(32);
            add(e, id);
        };
        add(new QLabel("approach", form.page), 1364);
        square(1362);
        add(new QLabel("turn back", form.page), 1368);
        square(1366);
        add(new QLabel("pendulum", form.page), 1373);
        square(1375);
        add(new QLabel("-", form.page), 1374);
        square(1376);
        add(new QLabel("only after", form.page), 1369);
        add(new QLineEdit(form.page), 1377);
        form.grid->addLayout(snake, form.row, 1, 1, 3);
    }
    ++form.row;
}

// Dynamic relaxation, relaxation and fallback, pass 2, the quicker-mate depth and the sort indications.
void THeuristicsDialog::BuildRelaxationPage(TControlGrid& form)
{
    {
        auto* box = new QGroupBox("Dynamically relax edge/ext.edge heuristics", form.page);
        box->setObjectName("1400");
        auto* g = new QGridLayout(box);
        auto boxed = [&](QWidget* w, int id, int r, int c, int span = 1) { g->addWidget(Named(w, id), r, c, 1, span); };
        boxed(new QCheckBox("on advanced pawn", box), 1407, 0, 0, 4);
        boxed(new QLabel("on figure(s) captured", box), 1410, 1, 0);
        auto* captures = new QLineEdit(box);
        captures->setMaximumWidth(40);
        boxed(captures, 1420, 1, 1);
        boxed(new QLabel("(0 = off)", box), 1415, 1, 2);
        boxed(new QCheckBox("also pawn(s)", box), 1416, 1, 3);
        boxed(new QLabel("defer check", box), 1430, 2, 0);
        auto* defer = new QLineEdit(box);
        defer->setMaximumWidth(40);
        boxed(defer, 1440, 2, 1);
        boxed(new QLabel("moves", box), 1435, 2, 2);
        boxed(new QCheckBox("applicable for ext.edge version ONLY", box), 1445, 3, 0, 4);
        boxed(new QCheckBox("skip defer check if balance change impossible", box), 1450, 4, 0, 4);
        boxed(new QCheckBox("let program automatically dyn.relax heuristics", box), 1452, 5, 0, 4);
        form.grid->addWidget(box, form.row++, 0, 1, 5);
    }
    form.Check(1608, "Let relax heuristics", 0, 2);
    {
        auto* show = new QPushButton("Show", form.page);
        form.grid->addWidget(Named(show, 1256), form.row, 2);
        connect(show, &QPushButton::clicked, this, [this] {
            if (!Validate())
                return;
            if (m_root.m_specialHeuristics == 0) {
                WindowServices().messageBox("No heuristics selected.", CaptionInformation(), platform::MB_ICONINFORMATION);
                return;
            }
            WindowServices().messageBox(RelaxationPreview(), CaptionInformation(), platform::MB_ICONINFORMATION);
        });
    }
    ++form.row;
    form.Check(1610, "Let program run pass 2 (without heuristics)", 0, 3);
    ++form.row;
    form.Check(1609, "Enable heur.fallback", 0, 3);
    ++form.row;
    form.Label(1625, "Depth for quicker mate\n(empty for default)", 0);
    form.Edit(1626, 1);
    ++form.row;
    {
        auto* sort = new QPushButton("Sort indications...", form.page);
        form.grid->addWidget(Named(sort, 1255), form.row++, 0);
        connect(sort, &QPushButton::clicked, this, [this] {
            if (TChessProblem* problem = ProblemOf(m_root))
                EditSortIndications(this, problem->m_SortIndications);
        });
    }
}

// The forced-mate group: its first run, kinds, captures, joint run with the other heuristics, relaxation.
void THeuristicsDialog::BuildForcedMateGroup(TControlGrid& form)
{
    auto* box = new QGroupBox(form.page);
    box->setObjectName("1613");
    TControlGrid inner(this, box, new QGridLayout(box));
    inner.Check(1600, "First run FindForcedMate", 0, 2);
    ++inner.row;
    {
        auto* kinds = inner.Group();
        for (size_t i = 0; i < std::size(kKinds); ++i)
            inner.Radio(kinds, kKinds[i].id, kKinds[i].text, static_cast<int>(i));
    }
    ++inner.row;
    inner.Check(1606, "add captures of fig.in bl.king neighborh.in FFM #2/#2+...", 0, 8);
    ++inner.row;
    inner.Label(1619, "FFM with other heuristics", 0, 2);
    {
        auto* verify = inner.Group();
        inner.Radio(verify, 1621, "No", 2);
        inner.Radio(verify, 1620, "Yes", 3);
        inner.Radio(verify, 1622, "Partially", 4);
        ++inner.row;
        inner.Radio(verify, 1623, "Partially + initial pass with edge heur.", 2);
        inner.grid->itemAtPosition(inner.row, 2)->widget()->setMinimumWidth(260);
    }
    ++inner.row;
    inner.Label(1630, "Let relax FFM", 0, 2);
    inner.Edit(1631, 2);
    inner.Label(1632, "time(s) and", 3);
    inner.Check(1615, "run the whole FFM cycle twice (first with all other heuristics on)", 4, 4);
    form.grid->addWidget(box, form.row++, 0, 1, 5);
}

// The quick-mode line and the OK and Cancel buttons.
void THeuristicsDialog::BuildButtons(QVBoxLayout* outer)
{
    auto* quick = new QLabel(this);
    outer->addWidget(Named(quick, 222));
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton("&OK", this);
    auto* cancel = new QPushButton("&Cancel", this);
    buttons->addStretch(1);
    buttons->addWidget(Named(ok, 1));
    buttons->addWidget(Named(cancel, 2));
    outer->addLayout(buttons);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] {
        if (Validate())
            accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QWidget* THeuristicsDialog::Control(int id) const
{
    return findChild<QWidget*>(QString::number(id));
}

void THeuristicsDialog::SetText(int id, const QString& text)
{
    if (auto* e = dynamic_cast<QLineEdit*>(Control(id)))
        e->setText(text);
    else if (auto* l = dynamic_cast<QLabel*>(Control(id)))
        l->setText(text);
}

std::string THeuristicsDialog::Text(int id) const
{
    if (const auto* e = dynamic_cast<const QLineEdit*>(Control(id)))
        return e->text().toStdString();
    return {};
}

bool THeuristicsDialog::IsOn(int id) const
{
    const auto* b = dynamic_cast<const QAbstractButton*>(Control(id));
    return b && b->isChecked();
}

void THeuristicsDialog::SetOn(int id, bool bOn)
{
    if (auto* b = dynamic_cast<QAbstractButton*>(Control(id)))
        b->setChecked(bOn);
}

void THeuristicsDialog::Fill()
{
    const uint32_t mask = m_root.m_specialHeuristics;
    TSolveState& st = SolveStateOf(m_root);
    TChessProblem* pProblem = ProblemOf(m_root);
    if (pProblem != nullptr)
        SetText(222, QString::fromStdString(QuickModeLine(*pProblem)));
    for (const TSwitchBox& s : kPlainSwitches)
        SetOn(s.id, (mask & s.bit) != 0);
    const bool bEdge = (mask & SH_KEEPKINGONTHEEDGE) != 0;
    SetOn(1010, bEdge && st.m_bKeepKingOnTheEdgeStrict);
    SetOn(1015, IsOn(1010) && st.m_bKeepKingAlmostStrict);
    SetOn(1020, bEdge && !st.m_bKeepKingOnTheEdgeStrict);
    SetOn(1025, st.m_bEdgeInclCorner != 0);
    const bool bExtEdge = (mask & SH_KEEPKINGWITHINEXTEDGE) != 0;
    SetOn(1030, bExtEdge && !st.m_bExtEdgeMoveUnlessOnEdge);
    SetOn(1031, bExtEdge && st.m_bExtEdgeMoveUnlessOnEdge);
    SetText(1042, QString::number(std::abs(static_cast<int>(st.m_nKingNearCornerParam))));
    SetOn(1043, st.m_nKingNearCornerParam >= 0);
    SetOn(1040, (mask & SH_ASSERTBLACKKINGSURROUNDED) != 0);
    SetOn(1046, (mask & SH_ASSERTBLACKKINGSURROUNDED) && st.m_bStrictSurround);
    SetOn(1407, st.m_bRelaxOnAdvancedPawn != 0);
    SetText(1420, QString::number(st.m_nRelaxOnCaptures));
    SetOn(1416, st.m_bRelaxCountPawns != 0);
    SetText(1440, QString::number(st.m_shDeferCheckMoves));
    SetOn(1445, st.m_bRelaxExtEdgeOnly != 0);
    SetOn(1450, st.m_bSkipDeferCheck != 0);
    SetOn(1452, st.m_bAutoRelaxHeuristics != 0);
    const bool bLose = (mask & SH_DONTLOSEANYFIGURES) != 0;
    SetOn(1080, bLose);
    SetOn(1082, bLose && st.m_nDontLoseFiguresPawns == 1);
    SetOn(1084, bLose && st.m_nDontLoseFiguresPawns > 1);
    SetText(1091, SquareText(st.m_sqMainDiagonal, false));
    SetOn(1100, (mask & (SH_DONTLETPROMOTEDQUEENMOVE | SH_DONTLETPROMOTEDFIGUREMOVE)) != 0);
    SetOn(1102, (mask & SH_DONTLETPROMOTEDQUEENMOVE) != 0);
    SetOn(1104, (mask & SH_DONTLETPROMOTEDFIGUREMOVE) != 0);
    SetOn(1106, st.m_bDontLetPromotedStrict != 0);
    if (mask & SH_DONTLETFIGUREUNBLOCK)
        for (int i = 0; i < 8; ++i)
            SetText(1131 + i, i < st.m_guardedFigures.m_nCount ? SquareText(st.m_guardedFigures.m_rootSquares[i], false)
                                                               : QString());
    SetOn(1139, st.m_bCanApplyDlfuDynamically != 0);
    if (mask & SH_SINGLEQUEENMATE) {
        QStringList squares;
        for (int i = 0; i < 4; ++i) {
            const uint8_t sq = static_cast<uint8_t>(st.m_SingleQueenMateSquares >> (8 * i));
            if (sq == 255)
                break;
            squares << SquareText(sq, false);
        }
        SetText(1172, squares.join(", "));
    }
    if (mask & SH_KEYWHITEFIGURE)
        SetText(1200, SquareText(st.m_keyFigure.m_sqKey, true));
    if (pProblem != nullptr) {
        if ((mask & SH_KEYLINE) && pProblem->m_byKeyLineFile < 8)
            SetText(1310, QString(QChar('A' + pProblem->m_byKeyLineFile)));
        if (mask & SH_KEYDIAGONAL) {
            SetText(1330, SquareText(static_cast<uint8_t>(pProblem->m_wKeyDiagonal & 0xFF), false));
            SetText(1340, SquareText(static_cast<uint8_t>(pProblem->m_wKeyDiagonal >> 8), false));
        }
    }
    SetOn(1360, (mask & SH_SEASNAKE) != 0);
    if (mask & SH_SEASNAKE) {
        SetText(1362, SquareText(st.m_SeaSnake.m_sqSeaSnakeFrom, true));
        SetText(1366, SquareText(st.m_SeaSnake.m_sqSeaSnakeTo, true));
        SetText(1375, SquareText(st.m_SeaSnake.m_sqKeyFigure, true));
        SetText(1376, SquareText(st.m_SeaSnake.m_sqKeyFigureTarget, false));
    } else {
        ProposeSeaSnake();
    }
    if (pProblem != nullptr && (mask & SH_ZUGZWANG) && pProblem->m_pFirstMoveMap && !pProblem->m_pFirstMoveMap->empty())
        SetText(1371, QString::fromStdString(ZugzwangMovesText(*pProblem)));
    SetOn(1608, st.m_bLetRelaxHeuristics != 0);
    SetOn(1609, st.m_bEnableHeurFallback != 0);
    SetOn(1610, st.m_bPassWithoutHeuristicsAllowed != 0);
    SetOn(1600, (m_root.m_specialHeuristics & SH_FINDFORCEDMATE) != 0);
    SetOn(1615, st.m_bFFMCycleTwice != 0);
    SetOn(1620, st.m_byVerifyHeuristics == 1);
    SetOn(1621, st.m_byVerifyHeuristics == 0);
    SetOn(1622, st.m_byVerifyHeuristics == 255 && !st.m_bFFMInitialEdgePass);
    SetOn(1623, st.m_byVerifyHeuristics == 255 && st.m_bFFMInitialEdgePass);
    for (const TKindRadio& k : kKinds)
        SetOn(k.id, st.m_nFFMKind == k.kind);
    SetOn(1606, st.m_bFFMAddCaptures != 0);
    SetText(1631, QString::number(st.m_byFFMRelaxLimit));
    const TSearchProblem* pSearch = m_root.m_pProblem;
    SetText(1626, pSearch && pSearch->m_shLFQMDepth >= 0 ? QString::number(pSearch->m_shLFQMDepth / 2 + 1) : QString());
}

std::string THeuristicsDialog::ZugzwangMovesText(const TChessProblem& problem) const
{
    std::string text;
    for (const auto& [move, entry] : *problem.m_pFirstMoveMap) {
        if (!text.empty())
            text += ' ';
        text += MoveToStringOnBoard(m_root, move);
    }
    return text;
}

void THeuristicsDialog::ProposeSeaSnake()
{
    TChessProblem* pProblem = ProblemOf(m_root);
    if (pProblem == nullptr || m_root.m_pContext == nullptr)
        return;
    TMove moves[MOVE_LIST_SIZE];
    const uint8_t n = GenerateWhiteMovesBySquare(m_root, moves);
    AnalyzeKeyStructure(m_root, n, moves);
    if (pProblem->m_AllowedFirstMoves.empty())
        return;
    std::string text;
    for (const TMove& move : pProblem->m_AllowedFirstMoves) {
        if (!text.empty())
            text += ' ';
        text += MoveToStringOnBoard(m_root, move);
    }
    SetText(1377, QString::fromStdString(text));
    SetOn(1360, true);
    const TSolveState& st = SolveStateOf(m_root);
    SetText(1362, SquareText(st.m_SeaSnake.m_sqSeaSnakeFrom, true));
    SetText(1366, SquareText(st.m_SeaSnake.m_sqSeaSnakeTo, true));
    SetText(1375, SquareText(st.m_SeaSnake.m_sqKeyFigure, true));
    SetText(1376, SquareText(st.m_SeaSnake.m_sqKeyFigureTarget, true));
    Control(1362)->setEnabled(false);
    Control(1366)->setEnabled(false);
    // The forced-mate search and the sea snake exclude each other.
    if (m_root.m_specialHeuristics & SH_FINDFORCEDMATE) {
        m_root.m_specialHeuristics &= ~static_cast<uint32_t>(SH_FINDFORCEDMATE);
        m_root.m_heurParams = m_root.ComputeHeurParams();
    }
}

void THeuristicsDialog::Tell(const std::string& text) const
{
    WindowServices().messageBox(text, CaptionInformation(), platform::MB_ICONINFORMATION);
}

bool THeuristicsDialog::Refuse(const std::string& text) const
{
    Tell(text);
    return false;
}

std::function<void(const std::string&)> THeuristicsDialog::TellFunction() const
{
    return [this](const std::string& text) { Tell(text); };
}

void THeuristicsDialog::SetSwitch(uint32_t bit, bool bOn)
{
    uint32_t& mask = m_root.m_specialHeuristics;
    mask = bOn ? (mask | bit) : (mask & ~bit);
}

bool THeuristicsDialog::Validate()
{
    // The groups in their order: each is stored before the next is read.
    for (bool (THeuristicsDialog::*store)() :
         {&THeuristicsDialog::StoreKingGroups, &THeuristicsDialog::StoreEdgeRelaxation,
          &THeuristicsDialog::StoreFigureGroups, &THeuristicsDialog::StoreGuardedFigures,
          &THeuristicsDialog::StoreKeyFigures, &THeuristicsDialog::StoreSeaSnake, &THeuristicsDialog::StoreZugzwang,
          &THeuristicsDialog::StoreForcedMate, &THeuristicsDialog::StoreQuickerMateDepth})
        if (!(this->*store)())
            return false;
    m_root.m_heurParams = m_root.ComputeHeurParams();
    if (m_root.m_specialHeuristics == 0)
        m_root.m_passState = PASS_FINAL;
    return true;
}

bool THeuristicsDialog::StoreKingGroups()
{
    uint32_t& mask = m_root.m_specialHeuristics;
    TSolveState& st = SolveStateOf(m_root);
    // 1. The edge group.
    if (IsOn(1030) && IsOn(1031))
        return Refuse(Lang("Konflikt heurystyk: wybierz tylko jedną z 'Nie wypuszczaj czarnego króla poza poszerzoną krawędź' "
                           "i '(Nie pozwól czarnemu królowi) ruszać się, chyba że wraca na krawędź'",
                           "Conflict of heuristics: select only one of 'Don't let black king out of ext.edge' and "
                           "'(Don't let black king) move unless back to the edge'",
                           "Конфлікт евристик: виберіть лише одну з 'Не випускати чорного короля за розширений край' і "
                           "'(Не дозволяти чорному королю) рухатися, якщо не повертається на край'"));
    if (IsOn(1010) && IsOn(1020))
        return Refuse(Lang("Konflikt heurystyk (\"Nie pozwól czarnemu królowi ruszać się\" i \"Nie wypuszczaj czarnego "
                           "króla poza krawędź i/lub poszerzoną krawędź\") ",
                           "Conflict of heuristics (\"Don't let black king move\" and \"Don't let black king out of the "
                           "edge and/or ext.edge\") ",
                           "Конфлікт евристик (\"Не дозволяти чорному королю рухатися\" і \"Не випускати чорного короля "
                           "за край та/або розширений край\") "));
    if (!IsOn(1010) && IsOn(1015))
        return Refuse(Lang("Heurystyka 'Nie pozwól czarnemu królowi ruszać się' jest wyłączona, a 'allow exc' "
                           "włączone.\nWymaga to poprawienia.",
                           "Heuristics 'Don't let black king move' is off, while 'allow exc' is on.\nIt requires "
                           "correction.",
                           "Евристика 'Не дозволяти чорному королю рухатися' вимкнена, а 'allow exc' увімкнено.\n"
                           "Це потребує виправлення."));
    // 2. Corner.
    st.m_bEdgeInclCorner = IsOn(1025) ? 1 : 0;
    SetSwitch(SH_KEEPKINGNEARCORNER, IsOn(1041));
    if (IsOn(1041)) {
        const int v = FieldNumber(LeftTrimmed(Text(1042).substr(0, 7)));
        const int max = IsOn(1043) ? 5 : 2;
        if (v < 1 || v > max)
            return Refuse(Lang("Niepoprawna maksymalna odległość od narożnika w parametrze heurystyki 'Keep king near "
                               "corner'",
                               "Invalid maximum distance from corner in the parameter of heuristics 'Keep king near "
                               "corner'",
                               "Недійсна максимальна відстань від кута в параметрі евристики 'Keep king near corner'"));
        st.m_nKingNearCornerParam = static_cast<int8_t>(IsOn(1043) ? v : -v);
    }
    // 3. Edge, ext. edge, surrounded king.
    if (IsOn(1010) || IsOn(1020)) {
        mask |= SH_KEEPKINGONTHEEDGE;
        st.m_bKeepKingOnTheEdgeStrict = IsOn(1010) ? 1 : 0;
        st.m_bKeepKingAlmostStrict = IsOn(1010) && IsOn(1015) ? 1 : 0;
    } else {
        mask &= ~static_cast<uint32_t>(SH_KEEPKINGONTHEEDGE);
        st.m_bKeepKingOnTheEdgeStrict = 0;
        st.m_bKeepKingAlmostStrict = 0;
    }
    SetSwitch(SH_KEEPKINGWITHINEXTEDGE, IsOn(1030) || IsOn(1031));
    st.m_bExtEdgeMoveUnlessOnEdge = IsOn(1031) ? 1 : 0;
    SetSwitch(SH_ASSERTBLACKKINGSURROUNDED, IsOn(1046) || IsOn(1040));
    st.m_bStrictSurround = IsOn(1046) ? 1 : 0;
    return true;
}

bool THeuristicsDialog::StoreEdgeRelaxation()
{
    TSolveState& st = SolveStateOf(m_root);
    // 4.-6. The dynamic relaxation of the edge rules.
    st.m_bRelaxExtEdgeOnly = IsOn(1445) ? 1 : 0;
    st.m_bSkipDeferCheck = IsOn(1450) ? 1 : 0;
    st.m_bAutoRelaxHeuristics = IsOn(1452) ? 1 : 0;
    st.m_bRelaxOnAdvancedPawn = IsOn(1407) ? 1 : 0;
    {
        const std::string typed = LeftTrimmed(Text(1420).substr(0, 7));
        st.m_nRelaxOnCaptures = static_cast<uint8_t>(FieldNumber(typed));
        if (st.m_nRelaxOnCaptures == 0 && typed != "0")
            return Refuse(Lang("Niepoprawna liczba figur do zbicia dla rozluźnienia heurystyk krawędzi",
                               "Invalid number of figures to capture for relaxation of edge heuristics",
                               "Недійсна кількість фігур для взяття для розслаблення евристик краю"));
        if (st.m_nRelaxOnCaptures != 0)
            st.m_bRelaxCountPawns = IsOn(1416) ? 1 : 0;
    }
    {
        const std::string typed = LeftTrimmed(Text(1440).substr(0, 7));
        st.m_shDeferCheckMoves = static_cast<int16_t>(static_cast<uint16_t>(FieldNumber(typed)));
        if (st.m_shDeferCheckMoves == 0 && typed != "0")
            return Refuse(Lang("Niepoprawna liczba ruchów do odroczenia", "Invalid number of moves to defer",
                               "Недійсна кількість ходів для відкладення"));
        if (st.m_shDeferCheckMoves != 0 && st.m_nRelaxOnCaptures == 0 && !st.m_bRelaxOnAdvancedPawn)
            return Refuse("Defer check is meaningful only when 'on advanced pawn' or 'on figure captured' selected.");
    }
    return true;
}

bool THeuristicsDialog::StoreFigureGroups()
{
    const auto tell = TellFunction();
    uint32_t& mask = m_root.m_specialHeuristics;
    TSolveState& st = SolveStateOf(m_root);
    // 7. Kings near, recede, save queen/rook, figures.
    SetSwitch(SH_AREKINGSNEAR, IsOn(1050));
    SetSwitch(SH_DONTRECEDEBLACKKING, IsOn(1060));
    SetSwitch(SH_SAVEQUEENROOK, IsOn(1070));
    if (IsOn(1082) && IsOn(1084))
        return Refuse("Only one of additional options of Don't lose any figures (incl. pawns + incl.promotable pawns) "
                      "can be selected.");
    if (IsOn(1080) || IsOn(1082) || IsOn(1084)) {
        mask |= SH_DONTLOSEANYFIGURES;
        st.m_nDontLoseFiguresPawns = IsOn(1082) ? 1 : IsOn(1084) ? 2 : 0;
    } else {
        mask &= ~static_cast<uint32_t>(SH_DONTLOSEANYFIGURES);
        st.m_nDontLoseFiguresPawns = 0;
    }
    // 8. Main diagonal.
    SetSwitch(SH_DONTLEAVEMAINDIAGONAL, IsOn(1090));
    {
        const uint8_t s = ParseHeuristicPieceField(Text(1091), "Black figure not let leave main diagonal", true, tell);
        if (s == 254)
            return false;
        if (s < 64 && (!IsBlackPiece(m_root.m_squares[s]) || !IsOnLongDiagonal(s)))
            return Refuse(Lang("Niepoprawne pole (Black figure not let leave main diagonal)",
                               "Improper field (Black figure not let leave main diagonal)",
                               "Недійсне поле (Black figure not let leave main diagonal)"));
        st.m_sqMainDiagonal = s;
    }
    // 9. Promoted pieces, queen checks.
    st.m_bDontLetPromotedStrict = IsOn(1106) ? 1 : 0;
    SetSwitch(SH_DONTLETPROMOTEDFIGUREMOVE, IsOn(1100) && IsOn(1104));
    SetSwitch(SH_DONTLETPROMOTEDQUEENMOVE, IsOn(1100) && IsOn(1102));
    SetSwitch(SH_DONTLETBLACKQUEENCHECKTWICE, IsOn(1110));
    st.m_bCanApplyDlfuDynamically = IsOn(1139) ? 1 : 0;
    return true;
}

bool THeuristicsDialog::StoreGuardedFigures()
{
    const auto tell = TellFunction();
    uint32_t& mask = m_root.m_specialHeuristics;
    TSolveState& st = SolveStateOf(m_root);
    // 10. Guarded figures.
    if (IsOn(1120)) {
        mask |= SH_DONTLETFIGUREUNBLOCK;
        for (int i = 0; i < 8; ++i) {
            st.m_guardedFigures.m_rootSquares[i] = 255;
            st.m_guardedFigures.m_currentSquares[i] = 255;
            m_root.m_dontLetFigureUnblockSquares[i] = 255;
        }
        uint8_t count = 0;
        for (int k = 1; k <= 8; ++k) {
            const std::string name = "Figure not let unblock #" + std::to_string(k);
            const uint8_t square = ParseHeuristicPieceField(Text(1130 + k), name, k > 1, tell);
            if (square == 254)
                return false;
            if (square == 255)
                continue;
            if (!IsBlackPiece(m_root.m_squares[square]))
                return Refuse(Lang("Nieprawidłowe położenie:", "Improper square:", "Недійсна позиція:") + std::string(" ") + name);
            st.m_guardedFigures.m_rootSquares[count] = square;
            st.m_guardedFigures.m_currentSquares[count] = square;
            m_root.m_dontLetFigureUnblockSquares[count] = square;
            ++count;
        }
        st.m_guardedFigures.m_nCount = count;
        const TChessboard& lookIn = m_root.m_shPliesLeft == m_root.m_shPliesAtRoot || st.m_pRootBoard == nullptr
                                        ? m_root
                                        : *st.m_pRootBoard;
        bool bPawn = false;
        for (int i = 0; i < count; ++i)
            bPawn = bPawn || lookIn.m_squares[st.m_guardedFigures.m_rootSquares[i]] == BLACK_PAWN;
        st.m_bGuardedPawnAtRoot = bPawn ? 1 : 0;
        // The two tests play moves under the search's rules, whose makers
        // relax the shared settings (a knight taken): the choice stays.
        const TBoardSolveFields chosen = st;
        const bool bFar = IsBlackKingFarFromWhiteKing(m_root, true) || IsMateInOneForAnyWhiteMove(m_root, 4);
        static_cast<TBoardSolveFields&>(st) = chosen;
        if (bFar)
            m_root.m_nodeFlags = static_cast<uint16_t>(m_root.m_nodeFlags | 0x4000);
        st.m_bGuardedListAtRoot = 1;
    } else {
        mask &= ~static_cast<uint32_t>(SH_DONTLETFIGUREUNBLOCK);
    }
    return true;
}

bool THeuristicsDialog::StoreKeyFigures()
{
    const auto tell = TellFunction();
    uint32_t& mask = m_root.m_specialHeuristics;
    TSolveState& st = SolveStateOf(m_root);
    TChessProblem* pProblem = ProblemOf(m_root);
    // 11. Single queen, global register, three moves to mate.
    SetSwitch(SH_SINGLEQUEENMATE, IsOn(1170));
    SetSwitch(SH_REDUCTIONTOGLOBREGPOS, IsOn(1178));
    SetSwitch(SH_3MOVESTOMATE, IsOn(1180));
    // 12. The key white figure and the black man pinned on its line.
    if (IsOn(1190)) {
        st.m_keyFigure.m_sqKey = 255;
        const uint8_t k = ParseHeuristicPieceField(Text(1200), "Key white figure", false, tell);
        if (k == 254)
            return false;
        const TPieceCode piece = m_root.m_squares[k];
        if (piece != WHITE_BISHOP && piece != WHITE_ROOK && piece != WHITE_QUEEN)
            return Refuse(Lang("Niepoprawna kluczowa biała figura", "Invalid key white figure", "Недійсна ключова біла фігура"));
        const int bk = m_root.BlackKingSquare();
        const int df = (bk & 7) - (k & 7), dr = (bk >> 3) - (k >> 3);
        const bool bLine = df == 0 || dr == 0, bDiagonal = std::abs(df) == std::abs(dr);
        const std::string notFound = Lang("Niepoprawna kluczowa biała figura (nie znaleziono związanej figury)",
                                          "Invalid key white figure (pinned piece not found)",
                                          "Недійсна ключова біла фігура (зв'язану фігуру не знайдено)");
        if (!bLine && !bDiagonal)
            return Refuse(notFound);
        const TPieceCode sought = bLine ? BLACK_BISHOP : BLACK_ROOK;
        int pinned = -1;
        for (int f = (k & 7) + Sign(df), r = (k >> 3) + Sign(dr); f >= 0 && f < 8 && r >= 0 && r < 8;
             f += Sign(df), r += Sign(dr)) {
            const TPieceCode on = m_root.m_squares[f + 8 * r];
            if (on == sought || on == BLACK_KNIGHT) {
                pinned = f + 8 * r;
                break;
            }
        }
        if (pinned < 0)
            return Refuse(notFound);
        mask |= SH_KEYWHITEFIGURE;
        st.m_keyFigure.m_sqKey = k;
        st.m_keyFigure.m_sqBlocker = static_cast<uint8_t>(pinned);
        st.m_keyFigure.m_bRook = piece == WHITE_ROOK ? 1 : 0;
    } else {
        mask &= ~static_cast<uint32_t>(SH_KEYWHITEFIGURE);
    }
    // 13.
    SetSwitch(SH_ONECOLORPLAYPOSSIBLE, IsOn(1210));
    SetSwitch(SH_SWEEPINGWHITEROOK, IsOn(1211));
    SetSwitch(SH_SKIPWORSTWHITEMOVES, IsOn(1174));
    // 14. Key line.
    if (IsOn(1300)) {
        mask |= SH_KEYLINE;
        if (pProblem != nullptr)
            pProblem->m_byKeyLineFile = 255;
        const std::string typed = LeftTrimmed(Text(1310).substr(0, 7));
        const char c = typed.size() == 1 ? static_cast<char>(std::toupper(static_cast<unsigned char>(typed[0]))) : 0;
        if (c < 'A' || c > 'H')
            return Refuse(Lang("Niepoprawne pole Key line", "Invalid field Key line", "Недійсне поле Key line"));
        if (pProblem != nullptr)
            pProblem->m_byKeyLineFile = static_cast<uint8_t>(c - 'A');
    } else {
        mask &= ~static_cast<uint32_t>(SH_KEYLINE);
    }
    // 15. Key diagonal.
    if (IsOn(1320)) {
        mask |= SH_KEYDIAGONAL;
        if (pProblem != nullptr)
            pProblem->m_wKeyDiagonal = 0xFFFF;
        const uint8_t a = ParseHeuristicPieceField(Text(1330), "Key diagonal - field 1", false, tell);
        const uint8_t b = ParseHeuristicPieceField(Text(1340), "Key diagonal - field 2", false, tell);
        if (a == 254 || b == 254)
            return false;
        if (std::abs((a & 7) - (b & 7)) != std::abs((a >> 3) - (b >> 3)))
            return Refuse(Lang("Niepoprawne pole Key diagonal", "Invalid field Key diagonal", "Недійсне поле Key diagonal"));
        if (pProblem != nullptr)
            pProblem->m_wKeyDiagonal = static_cast<uint16_t>(a | (b << 8));
    } else {
        mask &= ~static_cast<uint32_t>(SH_KEYDIAGONAL);
    }
    return true;
}

bool THeuristicsDialog::StoreSeaSnake()
{
    const auto tell = TellFunction();
    TSolveState& st = SolveStateOf(m_root);
    TChessProblem* pProblem = ProblemOf(m_root);
    // 16. Sea snake.
    if (pProblem == nullptr || pProblem->m_AllowedFirstMoves.empty())
        SetSwitch(SH_SEASNAKE, IsOn(1360));
    st.m_bSeaSnakeRequested = IsOn(1360) ? 1 : 0;
    if (IsOn(1360)) {
        st.m_SeaSnake.m_sqSeaSnakeFrom = ParseHeuristicPieceField(Text(1362), "Sea snake - approach square", false, tell);
        st.m_SeaSnake.m_sqSeaSnakeTo = ParseHeuristicPieceField(Text(1366), "Sea snake - turn back square", true, tell);
        st.m_SeaSnake.m_sqKeyFigure =
            ParseHeuristicPieceField(Text(1375), "Sea snake - pendulum square 1 (approachable)", false, tell);
        st.m_SeaSnake.m_sqKeyFigureTarget =
            ParseHeuristicPieceField(Text(1376), "Sea snake - pendulum square 2", false, tell);
        std::vector<TMove> after;
        const uint16_t nAfter = ParseHeuristicMoveField(Text(1377), m_root, after, tell);
        for (uint8_t sq : {st.m_SeaSnake.m_sqSeaSnakeFrom, st.m_SeaSnake.m_sqSeaSnakeTo, st.m_SeaSnake.m_sqKeyFigure,
                           st.m_SeaSnake.m_sqKeyFigureTarget})
            if (sq == 254)
                return false;
        if (nAfter == 0xFFFE)
            return false;
        if (pProblem != nullptr) {
            pProblem->m_AllowedFirstMoves.clear();
            pProblem->m_AllowedFirstMoves.insert(after.begin(), after.end());
        }
        if (IsOn(1600))
            return Refuse(Lang("FindForcedMate nie może być użyte razem z SeaSnake.",
                               "FindForcedMate cannot be used together with SeaSnake.",
                               "FindForcedMate не може використовуватися разом з SeaSnake."));
    }
    return true;
}

bool THeuristicsDialog::StoreZugzwang()
{
    uint32_t& mask = m_root.m_specialHeuristics;
    TChessProblem* pProblem = ProblemOf(m_root);
    // 17.
    SetSwitch(SH_CAPTUREKNIGHT, IsOn(1350));
    // 18. The positions the zugzwang heuristic returns to.
    if (IsOn(1370)) {
        mask |= SH_ZUGZWANG;
        const std::string typed = Text(1371).substr(0, 1023);
        if (pProblem != nullptr && (!pProblem->m_pFirstMoveMap || pProblem->m_pFirstMoveMap->empty() ||
                                    typed != ZugzwangMovesText(*pProblem))) {
            if (pProblem->m_pFirstMoveMap)
                pProblem->m_pFirstMoveMap->clear();
            try {
                ForEachBlankSeparatedToken(typed, [&](const std::string& token) {
                    const TMove move = ParseMove(m_root, token);
                    TChessboard& after = CopyToChildSlot(m_root);
                    TMove made = move;
                    if (!after.MakeWhiteMoveChecked(made))
                        throw ChessException("Invalid move: " + token);
                    TSquareList pawns;
                    for (uint8_t sq : ListBlackPawnsWithSafeMoves(after))
                        if (pawns.m_nCount < TSquareList::CAPACITY)
                            pawns.m_squares[pawns.m_nCount++] = sq;
                    pProblem->StoreFirstMoveEntry(m_root, move, pawns);
                });
            } catch (...) {
                if (pProblem->m_pFirstMoveMap)
                    pProblem->m_pFirstMoveMap->clear();
                return Refuse(Lang("Niepoprawny ruch dla SH_ZUGZWANG", "Invalid move for SH_ZUGZWANG",
                                   "Недійсний хід для SH_ZUGZWANG"));
            }
        }
    } else {
        mask &= ~static_cast<uint32_t>(SH_ZUGZWANG);
    }
    return true;
}

bool THeuristicsDialog::StoreForcedMate()
{
    const auto tell = TellFunction();
    uint32_t& mask = m_root.m_specialHeuristics;
    TSolveState& st = SolveStateOf(m_root);
    // 19. Relaxation and passes.
    st.m_bLetRelaxHeuristics = IsOn(1608) ? 1 : 0;
    st.m_bEnableHeurFallback = IsOn(1609) ? 1 : 0;
    st.m_bPassWithoutHeuristicsAllowed = IsOn(1610) ? 1 : 0;
    // 20. Forced mate.
    if (IsOn(1600)) {
        mask |= SH_FINDFORCEDMATE;
        st.m_nFFMKind = IsOn(1602) ? 3 : IsOn(1604) ? 5 : IsOn(1603) ? 4 : IsOn(1605) ? 6 : IsOn(1611) ? 7
                      : IsOn(1612) ? 8 : IsOn(1614) ? 9 : 2;
        const std::string typed = Text(1631).substr(0, 7);
        if (typed.empty() || typed.find_first_not_of("0123456789") != std::string::npos)
            return Refuse(Lang("Niepoprawna wartość w polu z liczbą rozluźnień heurystyk dla FFM (FindForcedMate)",
                               "Invalid value in field with number of heuristics relaxations for FFM (FindForcedMate)",
                               "Недійсне значення в полі з кількістю розслаблень евристик для FFM (FindForcedMate)"));
        const int n = FieldNumber(typed);
        if (n + st.m_nFFMKind > 9)
            return Refuse(Lang("Zbyt duża liczba rozluźnień heurystyk dla FFM (max = ",
                               "Number of heuristics relaxations for FFM is too large (max = ",
                               "Завелика кількість розслаблень евристик для FFM (max = ") +
                          std::to_string(9 - st.m_nFFMKind) + " => #5)");
        st.m_byFFMKindAtStart = st.m_nFFMKind;
        st.m_byFFMRelaxLimit = static_cast<uint8_t>(n);
        if (n != 0 && !st.m_bLetRelaxHeuristics)
            tell(Lang("Uwaga: rozluźnianie heurystyk jest wyłączone, więc ustawienie dla FFM (",
                      "Note: relaxation of heuristics is off, so setting for FFM (",
                      "Примітка: розслаблення евристик вимкнено, тому налаштування для FFM (") +
                 std::to_string(n) + Lang(" raz(y)) zostanie zignorowane", " time(s)) will be ignored", " раз(и)) буде проігноровано"));
    } else {
        mask &= ~static_cast<uint32_t>(SH_FINDFORCEDMATE);
    }
    // 21. The forced mate's company.
    st.m_bFFMAddCaptures = IsOn(1606) ? 1 : 0;
    st.m_bFFMInitialEdgePass = 0;
    if (IsOn(1620)) {
        st.m_byVerifyHeuristics = 1;
    } else if (IsOn(1621)) {
        st.m_byVerifyHeuristics = 0;
    } else {
        st.m_byVerifyHeuristics = 255;
        st.m_bFFMInitialEdgePass = IsOn(1623) ? 1 : 0;
    }
    st.m_bFFMCycleTwice = IsOn(1615) ? 1 : 0;
    return true;
}

bool THeuristicsDialog::StoreQuickerMateDepth()
{
    // 22. Quicker-mate depth.
    {
        const std::string typed = LeftTrimmed(Text(1626).substr(0, 14));
        int16_t depth = -1;
        if (!typed.empty()) {
            const int v = FieldNumber(typed);
            if (v < 1 || v > 16)
                return Refuse("Value of depth for quicker mate is out of range.");
            depth = static_cast<int16_t>(2 * v - 1);
        }
        if (m_root.m_pProblem)
            m_root.m_pProblem->m_shLFQMDepth = depth;
    }
    return true;
}

std::string THeuristicsDialog::RelaxationPreview()
{
    if (m_root.m_specialHeuristics == 0)
        return "No heuristics selected.";
    TSolveState& st = SolveStateOf(m_root);
    // The first pass of "partially + initial pass with edge heur.": the ext
    // edge in place of the edge and the assertion.
    if (st.m_bFFMInitialEdgePass && (m_root.m_specialHeuristics & SH_FINDFORCEDMATE)) {
        st.m_SavedSHMask = m_root.m_specialHeuristics;
        m_root.m_specialHeuristics = (m_root.m_specialHeuristics & ~static_cast<uint32_t>(SH_KEEPKINGONTHEEDGE |
                                                                                        SH_ASSERTBLACKKINGSURROUNDED)) |
                                     SH_KEEPKINGWITHINEXTEDGE;
        m_root.m_heurParams = m_root.ComputeHeurParams();
    }
    // The steps are taken on a copy: the choice itself stays as stored.
    TChessboard copy = m_root;
    std::string text = "Pass 1: " + GetHeuristicsDescription(copy, true);
    if (TChessProblem* pProblem = ProblemOf(m_root)) {
        const uint64_t now = platform::GetTickCount64();
        pProblem->m_nSolveStartTick = now;
        pProblem->m_nPassStartTick.store(now);
        pProblem->m_nRelaxEpochTick.store(now);
    }
    char letter = 'a';
    bool bTimed = false;
    for (int step = 0; step < 40; ++step) {
        const uint8_t r = TryRelaxSpecialHeuristics(copy);
        if (r == 0)
            break;
        ++letter;
        const bool bStar = (r & RELAXED_TIME_DEPENDENT) != 0;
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
    // One dialog at a time: a second solving thread waits for the first,
    // then takes the choice made there.
    static std::mutex gate;
    std::lock_guard<std::mutex> lock(gate);
    if (ApplyRememberedHeuristicsChoice(problem, root))
        return true;
    // The time in the dialog is no time of the search: its clock and the
    // busy indicator stand still meanwhile.
    TSolvingHost& host = SolvingHost();
    const uint32_t n = problem.GetNumber();
    const bool bBusy = BusyCount() != 0;
    const bool bClock = host.IsElapsedClockRunning(n);
    if (bClock)
        host.SetElapsedClock(n, false);
    if (bBusy)
        SetBusyIndicator(0);
    bool bAccepted = true;
    const auto t0 = std::chrono::steady_clock::now();
    const bool bRan = CallOnGui([&] {
        THeuristicsDialog dialog(root, nullptr);
        bAccepted = WindowServices().runDialog(dialog) == QDialog::Accepted;
    });
    g_nHeuristicsDialogMs.fetch_add(static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count()));
    if (bRan && bAccepted)
        RememberHeuristicsChoice(problem, root);
    if (bBusy)
        SetBusyIndicator(1);
    if (bClock)
        host.SetElapsedClock(n, true);
    return bRan && bAccepted;
}

} // namespace ui
