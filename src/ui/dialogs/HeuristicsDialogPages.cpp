// The heuristics dialog's pages: the control grid, the king and figures
// page, the relaxation page, the forced-mate group and the buttons.

#include "ui/dialogs/HeuristicsDialogSupport.h"


namespace ui {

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

THeuristicsDialog::THeuristicsDialog(TChessboard& root, QWidget* parent, std::vector<TMove> analysisMoves)
    : QDialog(parent)
    , m_root(root)
    , m_AnalysisMoves(std::move(analysisMoves))
    , m_nOpenTick(platform::GetTickCount())
{
    // The solve's time limit does not run out while the user chooses.
    SetMarkedOpen(true);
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
            w->setToolTip(WrapToolTip(QString::fromUtf8(HeuristicsToolTip(id))));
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
        TakeOpenTime();
        SetMarkedOpen(false);
        if (Validate())
            accept();
    });
    connect(cancel, &QPushButton::clicked, this, &THeuristicsDialog::reject);
}

} // namespace ui
