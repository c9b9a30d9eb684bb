// Commands on the current problem's temporary register: clear, save, load,
// status, and the identifier of a position.
#include "ui/window/MainWindow.h"
#include "ui/window/RegisterCommands.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "board/node/ChessException.h"
#include "board/texts/Fen.h"
#include "platform/MessageBox.h"
#include "platform/ProgramDirectory.h"
#include "problems/ChessProblem.h"
#include "problems/FileUtilities.h"
#include "problems/SolutionTexts.h"
#include "problems/TextUtilities.h"
#include "registers/ChessboardId.h"
#include "registers/ProblemRegisters.h"
#include "registers/RegisterFiles.h"
#include "registers/RegisterStats.h"
#include "registers/SolvedProblemsFiles.h"
#include "registers/TemporaryRegister.h"
#include "settings/Options.h"
#include "solving/RunningSessions.h"
#include "solving/ScopedRestore.h"
#include "solving/SolvingCommands.h"
#include "ui/services/UiText.h"
#include "ui/services/WindowServices.h"

namespace ui {
namespace {

// The file a problem's register is saved to when no other is chosen:
// SavedTmpRegisterData/<id>.<file name of the id>.tmpReg.
std::filesystem::path DefaultRegisterFile(const TChessboard& start)
{
    TChessboardId id;
    id.FromSquares(start.m_squares);
    const std::string t = id.ToAlphanum6();
    return platform::GetProgramDirectory() / "SavedTmpRegisterData" / (t + "." + MakeRegisterFileName(t) + ".tmpReg");
}

} // namespace

int32_t MaxTempRegFileSizeMB = 0;
uint8_t bCompressTempRegFile = 0;

std::optional<TSaveRegisterChoice> ReadSaveRegisterFields(const std::string& megabytes, bool bCompress)
{
    // The leading number counts, whatever follows it ("64 MB" is 64).  It is
    // read in 64 bits and bounded by a tebibyte: the save turns it into bytes,
    // and a value past the bound would wrap in a narrower reading into some
    // small, wrong limit instead of being refused.
    const std::string t = TrimLeadingSpaces(megabytes);
    errno = 0;
    const long long n = std::strtoll(t.c_str(), nullptr, 10);
    if (n <= 0 || errno == ERANGE || static_cast<unsigned long long>(n) > kMaxSaveRegisterMB)
        return std::nullopt;
    return TSaveRegisterChoice{static_cast<uint64_t>(n), bCompress};
}

TSaveRegisterDialog::TSaveRegisterDialog(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle("Save temporary register data to disk");
    auto* grid = new QGridLayout(this);
    auto* label = new QLabel("Excpected max.file size:", this);
    label->setObjectName("1711");
    grid->addWidget(label, 0, 0);
    auto* size = new QLineEdit("32", this);
    size->setObjectName("1700");
    size->setMaxLength(1023);
    grid->addWidget(size, 0, 1);
    auto* unit = new QLabel("MB", this);
    unit->setObjectName("1710");
    grid->addWidget(unit, 0, 2);
    auto* compress = new QCheckBox("Compress data", this);
    compress->setObjectName("1715");
    compress->setChecked(true);
    grid->addWidget(compress, 1, 0, 1, 3);
    auto* ok = new QPushButton("&OK", this);
    ok->setObjectName("1");
    ok->setDefault(true);
    auto* cancel = new QPushButton("&Cancel", this);
    cancel->setObjectName("2");
    grid->addWidget(ok, 2, 0);
    grid->addWidget(cancel, 2, 1, 1, 2);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ok, &QPushButton::clicked, this, [this, size, compress] {
        m_Choice = ReadSaveRegisterFields(size->text().toStdString(), compress->isChecked());
        if (!m_Choice) {
            WindowServices().messageBox("Invalid value", CaptionInformation(), platform::MB_ICONINFORMATION);
            return;
        }
        MaxTempRegFileSizeMB = static_cast<int32_t>(m_Choice->nMegabytes);
        bCompressTempRegFile = m_Choice->bCompress ? 1 : 0;
        accept();
    });
}

int ShowSaveTempRegisterDialog(QWidget* owner)
{
    TSaveRegisterDialog dialog(owner);
    return WindowServices().runDialog(dialog) == QDialog::Accepted && dialog.Choice() ? QDialog::Accepted
                                                                                     : QDialog::Rejected;
}

void TMainWindow::ClearTemporaryRegister()
{
    TChessProblem* problem = CurrentProblem();
    if (problem == nullptr || !problem->m_TempRegister)
        return;
    // A running search may lose what it learnt: the user is asked.  The
    // register's own locks keep its tables whole under the searching threads.
    if (IsCurrentProblemSolving() &&
        Ask(Lang("Analiza w toku. Czy na pewno chcesz usunąć dane tymczasowe z pamięci?",
                 "Analysis pending. Are you sure you want to delete temporary data from memory?",
                 "Аналіз триває. Ви впевнені, що хочете видалити тимчасові дані з пам'яті?"),
            CaptionQuestion(), platform::MB_OKCANCEL | platform::MB_ICONQUESTION) != platform::IDOK)
        return;
    problem->m_TempRegister->Clear(0, false);
    // The counts of the proofs it held go with it.
    problem->ClearSubtreeSizes();
    UpdateToolbar();
}

void TMainWindow::SaveTemporaryRegister(bool bChooseFile)
{
    TChessProblem* problem = CurrentProblem();
    if (problem == nullptr || !problem->m_TempRegister || problem->GetStartBoard() == nullptr)
        return;
    if (IsCurrentProblemSolving() && problem->m_nCommand.load() != CMD_PAUSE) {
        Ask(Lang("Analiza w toku. Zatrzymaj ją lub wstrzymaj przed zapisem danych tymczasowych",
                 "Analysis pending. Stop it or pause it before trying to save temporary data",
                 "Аналіз триває. Зупиніть або призупиніть його перед збереженням тимчасових даних"),
            CaptionInformation(), platform::MB_ICONINFORMATION);
        return;
    }
    if (ShowSaveTempRegisterDialog(this) != QDialog::Accepted)
        return;
    std::filesystem::path file = DefaultRegisterFile(*problem->GetStartBoard());
    if (bChooseFile) {
        const std::string chosen = WindowServices().saveFileName("tmpReg");
        if (chosen.empty())
            return;
        file = chosen;
    }
    std::error_code ec;
    if (std::filesystem::exists(file, ec) && !std::filesystem::is_directory(file, ec) &&
        Ask(Lang("Plik już istnieje. Czy chcesz go nadpisać?", "The file already exists. Do you want to overwrite it?",
                 "Файл вже існує. Перезаписати його?"),
            CaptionQuestion(), platform::MB_OKCANCEL | platform::MB_ICONQUESTION) != platform::IDOK)
        return;
    std::filesystem::create_directories(file.parent_path(), ec);
    SaveTemporaryRegisterData(nullptr, problem->m_TempRegister.get(), file, bCompressTempRegFile != 0, false,
                              static_cast<uint32_t>(MaxTempRegFileSizeMB));
}

void TMainWindow::LoadTemporaryRegister(bool bChooseFile)
{
    TChessProblem* problem = CurrentProblem();
    if (problem == nullptr || !problem->m_TempRegister || problem->GetStartBoard() == nullptr)
        return;
    if (IsCurrentProblemSolving()) {
        Ask(Lang("Analiza w toku.", "Analysis is pending.", "Аналіз триває."), CaptionInformation(),
            platform::MB_ICONINFORMATION);
        return;
    }
    std::filesystem::path file = DefaultRegisterFile(*problem->GetStartBoard());
    if (bChooseFile) {
        const std::string chosen = WindowServices().openFileName("tmpReg");
        if (chosen.empty())
            return;
        file = chosen;
    }
    ShowStatus(Lang("Wczytywanie pliku...", "Loading file...", "Завантаження файлу..."));
    // The notice is painted before the load holds the window up.
    m_pView->repaint();
    QApplication::processEvents();
    const TRegisterLoadReport report = LoadTemporaryRegisterFile(*problem, file, false);
    ShowStatus({});
    Ask(report.sText, CaptionInformation(), report.bWarning ? platform::MB_ICONWARNING : platform::MB_ICONINFORMATION);
    UpdateToolbar();
}

TRegisterLoadReport LoadTemporaryRegisterFile(TChessProblem& problem, const std::filesystem::path& file, bool bQuiet)
{
    // A solve starting meanwhile waits until the register is whole.
    TRestoreAtomicOnExit<bool> loading(g_bTempRegisterLoading, true);
    TRegisterLoadReport report;
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (f == nullptr) {
        report.sText = RegisterFileErrorText(file.string(), {});
        return report;
    }
    // -1 (no size known) reads as the largest length.
    const uint64_t length = static_cast<uint64_t>(GetFileSize64(file));
    TPositionSetStats stats;
    try {
        // The load log (TmpRegLoad.log) only when the options ask for it.
        // Sized for the position the records belong to: the start board's
        // plies at the root, which may lie past the stipulation.
        const TChessboard* pStart = problem.GetStartBoard();
        const uint32_t nHashSize = TemporaryRegisterHashSize(pStart != nullptr ? pStart->m_shPliesAtRoot : problem.m_wPlies);
        const bool bValid = LogToFileTmpRegLoad.load() ? problem.m_TempRegister->Load(f, nHashSize, length, stats)
                                                       : problem.m_TempRegister->LoadNoLog(f, nHashSize, length, stats);
        std::fclose(f);
        report.sText = RegisterFileReadText(file.string(), stats.ToString(), bValid, stats.m_bCut);
        report.bWarning = !bValid;
        report.bShow = !bQuiet || !bValid;
    } catch (const ChessException& e) {
        std::fclose(f);
        report.sText = RegisterFileErrorText(file.string(), e.Message());
        return report;
    }
    if (ClearRegisterOnStartSolving.load())
        report.sText += Lang("\n\nUwaga: opcja usuwania danych tymczasowych przy starcie analizy (pierwszy ruch) jest "
                             "włączona",
                             "\n\nNote: Option to clear temporary data on start of analysis (first move) is on",
                             "\n\nПримітка: опцію видалення тимчасових даних на початку аналізу (перший хід) "
                             "увімкнено");
    return report;
}

void TMainWindow::ShowRegisterStatus()
{
    if (TChessProblem* problem = CurrentProblem(); problem != nullptr && problem->m_TempRegister)
        Ask(problem->m_TempRegister->GetStats().ToString(), CaptionInformation(), platform::MB_ICONINFORMATION);
}

void TMainWindow::ShowPositionId()
{
    // The position under the pointer in the progress panel, else the board shown.
    const TVariationItem* pHovered = m_pView->HoveredItem() != -1 ? m_pView->HoveredVariationItem() : nullptr;
    if (m_pDisplayed == nullptr && pHovered == nullptr)
        return;
    TChessboardId id;
    try {
        id.FromSquares(pHovered != nullptr ? pHovered->squares.data() : m_pDisplayed->m_squares);
    } catch (const ChessException& e) {
        Ask(e.Message(), CaptionInformation(), platform::MB_ICONWARNING);
        return;
    }
    const std::string t = id.ToAlphanum6();
    std::string text = " Id: " + t +
                       (LanguageId.load() == 0 ? "\n Id (jako unikalna nazwa pliku): " : "\n Id (as a unique file name): ") +
                       t + "." + MakeRegisterFileName(t);
    if (pHovered == nullptr)
        text += "\n FEN code: " + ToFen(*m_pDisplayed, true);
    SetClipboardText(text);
    Ask(text, CaptionInformation(), platform::MB_ICONINFORMATION);
}

std::string TMainWindow::ShowPositionInNewInstance(const TVariationItem& item, size_t nIndex)
{
    if (CurrentProblem() == nullptr)
        return {};
    const std::string text = "1 " + HoveredPositionProblemText(item, nIndex);
    // The file is named after the current problem, k the first free number.
    std::filesystem::path name = m_nCurrent >= 0 ? std::to_string(m_nCurrent) + "_" : std::string();
    if (!EnsureTmpFolder(name, &text, CommentCompatibilityMode.load()))
        return {};
    WindowServices().startNewInstance(name.string());
    return name.string();
}

} // namespace ui
