// The heuristics dialog: its fields filled from the problem, the sea-snake
// proposal, the checks before it closes and the relaxation preview.

#include "ui/dialogs/HeuristicsDialogSupport.h"
#include "board/makers/HeurParams.h"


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

// A square as the fields show it; empty for none.
QString SquareText(uint8_t square, bool bCapital)
{
    if (square > 63)
        return {};
    const std::string name = SquareName(square);
    return QString::fromStdString(bCapital ? ToUpperAscii(name) : name);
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
    // The field is counted in characters: a piece letter of the Polish or
    // Ukrainian alphabet is one character however many bytes it takes.
    std::wstring text = AnsiToWide(typed).substr(0, 7);
    text.erase(0, std::min(text.find_first_not_of(L' '), text.size()));
    // A piece letter may lead the square.
    if (text.size() == 3)
        text = text.substr(1);
    if (text.size() == 2 && text[0] < 0x80 && text[1] < 0x80) {
        const unsigned file = static_cast<unsigned>(std::toupper(static_cast<int>(text[0])) - 'A');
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
    SetText(1626, pSearch && pSearch->m_shShortMateDepth >= 0 ? QString::number(pSearch->m_shShortMateDepth / 2 + 1) : QString());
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

bool THeuristicsDialog::FindSeaSnakeStartMoves()
{
    TChessProblem* pProblem = ProblemOf(m_root);
    if (pProblem == nullptr || m_root.m_pContext == nullptr)
        return false;
    AnalyzeKeyStructure(m_root, static_cast<uint8_t>(std::min<size_t>(m_AnalysisMoves.size(), 255)), m_AnalysisMoves.data());
    return !pProblem->m_setRestrictedMoves.empty();
}

void THeuristicsDialog::ProposeSeaSnake()
{
    if (!FindSeaSnakeStartMoves())
        return;
    TChessProblem* pProblem = ProblemOf(m_root);
    std::string text;
    for (const TMove& move : pProblem->m_setRestrictedMoves) {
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
        m_root.m_heurParams = ComputeHeurParams(m_root);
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
    m_root.m_heurParams = ComputeHeurParams(m_root);
    if (m_root.m_specialHeuristics == 0)
        m_root.m_passState = PASS_FINAL;
    return true;
}

THeuristicsDialog::~THeuristicsDialog()
{
    // However the dialog ended, a dialog gone is no longer open: the solve's
    // time limit must not wait for it for ever.
    SetMarkedOpen(false);
}

void THeuristicsDialog::reject()
{
    TakeOpenTime();
    QDialog::reject();
    SetMarkedOpen(false);
}

void THeuristicsDialog::TakeOpenTime()
{
    // Added, not put in place: an earlier prompt of the same solve keeps
    // its time.
    const uint32_t now = platform::GetTickCount();
    g_nHeuristicsDialogMs.fetch_add(static_cast<uint32_t>(now - m_nOpenTick));
    m_nOpenTick = now;
}

void THeuristicsDialog::SetMarkedOpen(bool bOpen) const
{
    if (TChessProblem* pProblem = ProblemOf(m_root))
        pProblem->m_bHeuristicsDialogOpen.store(bOpen ? 1 : 0);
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
        m_root.m_heurParams = ComputeHeurParams(m_root);
    }
    const auto describe = [this] { return GetHeuristicsDescription(m_root, true); };
    std::string text = "Pass 1: " + describe();
    char letter = 'a';
    // A sea snake the key structure shows runs first, after its moves only.
    if (!(m_root.m_specialHeuristics & SH_SEASNAKE) && FindSeaSnakeStartMoves()) {
        const std::set<TMove, TMoveLess>& after = ProblemOf(m_root)->m_setRestrictedMoves;
        std::string list;
        if (after.size() >= 64) {
            list = "some moves";
        } else {
            size_t k = 0;
            for (const TMove& move : after)
                list += std::to_string(++k) + ". " + MoveToFullNotation(move, &m_root);
        }
        text += ", SH_SEASNAKE(after " + list + " only)\n\nPass 1b: " + describe();
        letter = 'b';
    }
    if (TChessProblem* pProblem = ProblemOf(m_root)) {
        const uint64_t now = platform::GetTickCount64();
        pProblem->m_nSolveStartTick = now;
        pProblem->m_nPassStartTick.store(now);
        pProblem->m_nRelaxEpochTick.store(now);
    }
    // The steps are the solve's own: the board is left as the last one made
    // it, and only the count of steps taken goes back.
    const uint8_t nSteps = st.m_nRelaxationStep;
    bool bTimed = false;
    for (uint8_t r = TryRelaxSpecialHeuristics(m_root); r != 0; r = TryRelaxSpecialHeuristics(m_root)) {
        ++letter;
        const bool bStar = (r & RELAXED_TIME_DEPENDENT) != 0;
        bTimed = bTimed || bStar;
        text += std::string("\n\nPass 1") + letter + (bStar ? "*" : "") + ": " + describe();
    }
    st.m_nRelaxationStep = nSteps;
    if (bTimed)
        text += "\n\n* time-dependent relaxation (non-deterministic) - possible, but actually occurs only if all "
                "previous passes are completed in a short time";
    return text;
}

bool PromptForHeuristics(TChessProblem& problem, TChessboard& root, uint8_t nMoves, const TMove* moves)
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
    const bool bRan = CallOnGui([&] {
        THeuristicsDialog dialog(root, nullptr, std::vector<TMove>(moves, moves + (moves ? nMoves : 0)));
        bAccepted = WindowServices().runDialog(dialog) == QDialog::Accepted;
    });
    if (bRan && bAccepted)
        RememberHeuristicsChoice(problem, root);
    if (bBusy)
        SetBusyIndicator(1);
    if (bClock)
        host.SetElapsedClock(n, true);
    return bRan && bAccepted;
}

} // namespace ui
