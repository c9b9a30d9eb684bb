#include "ui/options/OptionsDialog.h"

#include "platform/MessageBox.h"
#include "endgame/OnlineTablebase.h"
#include "problems/ProblemCollection.h"
#include "problems/TempRegisterLimit.h"
#include "registers/TemporaryRegister.h"
#include "search/main/FirstMoveScheduler.h"
#include "settings/MemoryStatus.h"
#include "settings/Options.h"
#include "settings/ProcessorCounts.h"
#include "ui/window/MainWindow.h"
#include "ui/services/UiText.h"
#include "ui/services/WindowServices.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QButtonGroup>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <tuple>

namespace ui {
namespace {

// Digits only after leading blanks; nothing else, not even a trailing blank.
std::optional<uint32_t> DigitsOnly(const std::string& text)
{
    size_t i = text.find_first_not_of(' ');
    if (i == std::string::npos)
        return std::nullopt;
    uint64_t v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
        v = std::min<uint64_t>(v * 10 + static_cast<uint64_t>(text[i] - '0'), UINT32_MAX);
    }
    return static_cast<uint32_t>(v);
}

// The leading number of the first 14 characters, as the C library reads it.
int32_t LeadingNumber(const std::string& text)
{
    const long v = std::strtol(text.substr(0, 14).c_str(), nullptr, 10);
    return static_cast<int32_t>(std::clamp<long>(v, INT32_MIN, INT32_MAX));
}

// 0 is taken only from a text that begins with the digit 0.
bool BeginsWithZero(const std::string& text)
{
    const size_t i = text.find_first_not_of(' ');
    return i != std::string::npos && text[i] == '0';
}

} // namespace

namespace {

std::string FormatMemoryBytes(uint64_t bytes)
{
    const uint32_t mb = static_cast<uint32_t>(bytes / 1048576);
    char text[32];
    if (mb < 1000)
        std::snprintf(text, sizeof text, "%u MB", mb);
    else
        std::snprintf(text, sizeof text, "%0.1f GB", static_cast<double>(static_cast<float>(mb) / 1024.0f));
    return text;
}

} // namespace

std::string FormatRatioMemory(uint64_t nTotalBytes, uint32_t nRatio)
{
    return FormatMemoryBytes(nRatio * nTotalBytes / 100);
}

std::string FormatPrecalcMemoryLimit()
{
    return FormatMemoryBytes(PrecalcMemoryLimitBytes.load());
}

std::string FormatTempRegMemoryLimit()
{
    return FormatMemoryBytes(uint64_t{TempRegMemoryLimitMB.load()} * 1048576);
}

TOptionsFields FieldsFromSettings()
{
    TOptionsFields f;
    f.sThreads = std::to_string(NumberOfThreads.load());
    f.sLevels = std::to_string(MultithreadingLevels.load());
    f.sTempRatio = std::to_string(MaxMemRatioForTempReg.load());
    f.sSchedulerLevels = std::to_string(SchedulerLevels.load());
    f.sPrecalcRatio = std::to_string(MaxMemRatioForPrecalculatedData.load());
    f.sLichessLevels = std::to_string(LichessLevels.load());
    f.sAutoSaveMinutes = std::to_string(AutoSaveMinutes.load());
    f.sAutoSaveMB = std::to_string(AutoSaveMB.load());
    f.bQuickMode = QuickMode.load();
    f.bCustomScheduler = CustomScheduler.load();
    f.bThreadPool = SchedulerThreadPool.load();
    f.bClearRegister = ClearRegisterOnStartSolving.load();
    f.bPromptHeuristics = PromptHeuristics.load();
    f.bShowMainVariant = ShowMainVariant.load();
    f.bLogMoves = LogMoves.load();
    f.bManualControl = EnableManualEngineControl.load();
    f.nMainVariantSort = std::min<int>(UseMainVariantAsSortIndications.load(), 2);
    f.nMinimizeToTray = std::min<int>(MinimizeToTray.load(), 2);
    f.nPredefined = std::min<int>(UsePredefinedIndications.load(), 2);
    const int warn = WarnAboutSecondInstanceOfProgram.load();
    f.nWarnSecondInstance = warn <= 2 ? warn : -1;
    return f;
}

bool ValidateOptionsFields(const TOptionsFields& f, uint64_t nTotalBytes,
                           const std::function<void(const std::string&, const std::string&)>& tell,
                           bool& bLevelsChanged, const std::function<void()>& manualControlChanged)
{
    bLevelsChanged = false;
    // The fields are checked before the settings change: a refusal leaves
    // them all (the manual engine control, switched before the autosave
    // fields are read, goes back on their refusal).
    const std::optional<uint32_t> precalc = DigitsOnly(f.sPrecalcRatio);
    if (!precalc || *precalc > 100) {
        tell("Improper value in field with memory ratio for precalculated data.", CaptionInformation());
        return false;
    }
    const std::optional<uint32_t> temp = DigitsOnly(f.sTempRatio);
    if (!temp || *temp > 100) {
        tell("Improper value in field with memory ratio for temporary data.", CaptionInformation());
        return false;
    }
    // A new ratio: the next emptying of a full register starts again from
    // its lowest depth, whatever the later fields decide.
    g_shLastRemovalDepth.exchange(0);
    const int32_t scheduler = LeadingNumber(f.sSchedulerLevels);
    if (f.sSchedulerLevels.empty() || scheduler < 0 || scheduler > 9 ||
        (scheduler == 0 && !BeginsWithZero(f.sSchedulerLevels))) {
        tell("Invalid number of scheduler levels (min=0, max=9).", CaptionInformation());
        return false;
    }
    const int32_t lichess = LeadingNumber(f.sLichessLevels);
    if (f.sLichessLevels.empty() || lichess < -1 || lichess > 255 ||
        (lichess == 0 && !BeginsWithZero(f.sLichessLevels))) {
        tell("Invalid number of levels of analysis with solutions dowanloaded from " + GetTablebaseAddress() +
                 " (min=-1, max=255).",
             CaptionInformation());
        return false;
    }
    // The threads are never refused: out of range they become 64, none 1.
    int32_t threads = LeadingNumber(f.sThreads);
    if (threads > 64 || threads < 0)
        threads = 64;
    if (threads == 0)
        threads = 1;
    int32_t levels = 1;
    if (threads > 1) {
        levels = LeadingNumber(f.sLevels);
        if (levels < 0)
            levels = 1;
        const int32_t adjusted = std::clamp(levels, 1, 64);
        if (adjusted != levels)
            tell("Improper value in multithreading levels option: value truncated/adjusted", CaptionInformation());
        levels = adjusted;
    }
    // Threads of all levels together: t + t^2 + ... + t^L.
    int64_t total = 0;
    for (int64_t term = 1, l = 0; l < levels && total <= 32767; ++l) {
        term *= threads;
        if (term > 32767) {
            total = term;
            break;
        }
        total += term;
    }
    if (total > 32766) {
        tell(Lang("Zbyt wiele wątków i/lub poziomów wielowątkowości.", "Too many threads and/or multithreading levels.",
                  "Забагато потоків та/або рівнів багатопотоковості."),
             CaptionInformation());
        return false;
    }
    const bool bManualBefore = EnableManualEngineControl.load();
    if (f.bManualControl != bManualBefore) {
        if (f.bManualControl)
            tell("Note that manual engine control (reachable from context menu in progress info area) should be used "
                 "very carefully, otherwise can result in skipping solutions or false positives.",
                 CaptionWarning());
        // The switch takes effect here, and the menus of the manual
        // commands follow it at once.
        EnableManualEngineControl.store(f.bManualControl);
        if (manualControlChanged)
            manualControlChanged();
    }
    const int32_t minutes = LeadingNumber(f.sAutoSaveMinutes);
    const int32_t mb = LeadingNumber(f.sAutoSaveMB);
    auto badZero = [](int32_t v, const std::string& s) { return v == 0 && !s.empty() && s != "0"; };
    if (minutes < 0 || mb < 0 || badZero(minutes, f.sAutoSaveMinutes) || badZero(mb, f.sAutoSaveMB)) {
        EnableManualEngineControl.store(bManualBefore);
        tell("Invalid settings for auto save", CaptionWarning());
        return false;
    }

    MaxMemRatioForPrecalculatedData.store(static_cast<uint8_t>(*precalc));
    PrecalcMemoryLimitBytes.store(ComputePrecalcMemoryLimitBytes(nTotalBytes, static_cast<uint8_t>(*precalc)));
    MaxMemRatioForTempReg.store(static_cast<uint8_t>(*temp));
    SchedulerLevels.store(static_cast<uint16_t>(scheduler));
    LichessLevels.store(static_cast<int16_t>(lichess));
    bLevelsChanged = levels != MultithreadingLevels.load() || static_cast<uint64_t>(threads) != NumberOfThreads.load();
    NumberOfThreads.store(static_cast<uint64_t>(threads));
    MultithreadingLevels.store(static_cast<uint8_t>(levels));
    EnableManualEngineControl.store(f.bManualControl);
    AutoSaveMinutes.store(minutes);
    AutoSaveMB.store(mb);
    QuickMode.store(f.bQuickMode);
    PromptHeuristics.store(f.bPromptHeuristics);
    ShowMainVariant.store(f.bShowMainVariant);
    LogMoves.store(f.bLogMoves);
    MinimizeToTray.store(static_cast<uint8_t>(std::clamp(f.nMinimizeToTray, 0, 2)));
    WarnAboutSecondInstanceOfProgram.store(static_cast<uint8_t>(f.nWarnSecondInstance < 0 ? 1 : f.nWarnSecondInstance));
    ClearRegisterOnStartSolving.store(f.bClearRegister);
    CustomScheduler.store(f.bCustomScheduler);
    SchedulerThreadPool.store(f.bThreadPool);
    // Without the pool the parked scheduler threads have nothing to wait for.
    if (!f.bThreadPool)
        TFirstMoveScheduler::ShutdownPool();
    UseMainVariantAsSortIndications.store(static_cast<uint8_t>(std::clamp(f.nMainVariantSort, 0, 2)));
    UsePredefinedIndications.store(static_cast<uint8_t>(std::clamp(f.nPredefined, 0, 2)));
    if (f.bLogMoves && scheduler != 0)
        tell("Full analysis logging is on. It is highly recommended to switch off scheduler for "
             "readability/linearity of log records.",
             CaptionWarning());
    if (scheduler == 0 && f.bCustomScheduler)
        tell("Note: Due to SchedulerLevels=0, Custom scheduler will be off", CaptionWarning());
    ApplyTempRegMemoryLimit(GetProgramCollection(), nTotalBytes);
    return true;
}

// ---- The dialog ------------------------------------------------------------

namespace {

struct TRow {
    int id;
    const char* label;
};

} // namespace

TOptionsDialog::TOptionsDialog(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QString::fromStdString(Lang("Opcje", "Options", "Параметри")));
    auto* grid = new QGridLayout(this);
    int row = 0;
    // A label of a row, wrapped so that the dialog keeps a modest width.
    // Each label is named by its id, as the fields are.
    auto named = [this](int id, const std::string& text) {
        auto* l = new QLabel(QString::fromStdString(text), this);
        l->setObjectName(QString::number(id));
        return l;
    };
    auto label = [&](int id, const std::string& text) {
        QLabel* l = named(id, text);
        l->setWordWrap(true);
        l->setMinimumWidth(340);
        l->setMaximumWidth(380);
        grid->addWidget(l, row, 0);
    };
    auto field = [&](int id, int column) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::number(id));
        e->setMaximumWidth(60);
        grid->addWidget(e, row, column);
        return e;
    };
    auto edit = [&](int id, int labelId, const std::string& text) {
        label(labelId, text);
        QLineEdit* e = field(id, 1);
        ++row;
        return e;
    };
    auto check = [&](int id, int labelId, const std::string& text) {
        label(labelId, text);
        auto* c = new QCheckBox(this);
        c->setObjectName(QString::number(id));
        grid->addWidget(c, row++, 1);
    };
    auto radios = [&](std::initializer_list<TRow> items, int labelId, const std::string& text) {
        label(labelId, text);
        auto* group = new QButtonGroup(this);
        auto* line = new QHBoxLayout;
        for (const TRow& r : items) {
            auto* b = new QRadioButton(QString::fromUtf8(r.label), this);
            b->setObjectName(QString::number(r.id));
            group->addButton(b);
            line->addWidget(b);
        }
        line->addStretch(1);
        grid->addLayout(line, row++, 1, 1, 4);
    };
    label(860, Lang("Liczba wątków ^ liczba poziomów wielowątkowości", "Num.of threads ^ num.of multithreading levels",
               "Кількість потоків ^ кількість рівнів багатопотоковості"));
    field(861, 1);
    grid->addWidget(named(865, "^"), row, 2);
    field(866, 3);
    ++row;
    radios({{921, "Yes (quick mode)"}, {922, "No (safe mode)"}}, 910, "Add repeated positions to temporary data");
    const uint64_t total = g_StartupMemoryStatus.m_totalPhysical;
    // A ratio field with the memory it allows beside it; a typed text that
    // does not read keeps the last display.
    auto ratio = [&](int id, int labelId, int displayId, const char* text) {
        QLineEdit* e = edit(id, labelId, text);
        auto* display = new QLabel(this);
        display->setObjectName(QString::number(displayId));
        grid->addWidget(display, row - 1, 2, 1, 3);
        connect(e, &QLineEdit::textChanged, display, [total, display](const QString& typed) {
            if (const std::optional<uint32_t> v = DigitsOnly(typed.toStdString()))
                display->setText(QString::fromStdString(FormatRatioMemory(total, *v)));
        });
    };
    ratio(951, 950, 952, "Max. % of RAM that temporary data of a problem can occupy");
    label(960, "Num.of scheduler levels (default=6, off=0)");
    field(925, 1);
    {
        auto* line = new QHBoxLayout;
        line->addWidget(named(971, "Custom scheduler"));
        auto* custom = new QCheckBox(this);
        custom->setObjectName("972");
        line->addWidget(custom);
        line->addWidget(named(235, "Thr.pool"));
        auto* pool = new QCheckBox(this);
        pool->setObjectName("236");
        line->addWidget(pool);
        line->addStretch(1);
        grid->addLayout(line, row, 2, 1, 3);
    }
    ++row;
    radios({{976, "No"}, {977, "Yes"}, {978, "Also other variants"}}, 975,
           "Use main variant as sort indications for engine (can speed up solving)");
    field(926, 1)->setEnabled(false);
    label(961, "Num.of observer levels (default=0, off=0)");
    ++row;
    ratio(969, 968, 970, "Max. % of memory that precalculated/Nalimov data can occupy");
    edit(987, 988, "Num.of move levels with solutions taken from " + GetTablebaseAddress() +
                  " (default=1, off=0, even in GUI off=-1)");
    check(966, 965, "Always clear temporary data when starting solving");
    check(940, 930, "Always display heuristics selection dialog");
    check(973, 974, "Always display main variant when navigating to a problem");
    radios({{982, "No"}, {983, "Yes"}, {984, "Only with Ctrl key"}}, 980, "Minimize program to notification area (sys.tray)");
    check(986, 985, "Write full log of analysis (unrecommended)");
    radios({{989, "No"}, {990, "Yes"}, {991, "Only info in status bar"}}, 992, "Warn if not the first instance of program");
    radios({{995, "No"}, {994, "Yes (not recommended)"}}, 993, "Enable manual engine control");
    radios({{997, "No"}, {998, "Yes"}, {999, "Yes+mark such problems"}}, 996,
           "Use predefined optimized settings for known compositions");
    label(224, "Autosave of temporary data");
    {
        auto* line = new QHBoxLayout;
        line->addWidget(named(227, "every"));
        for (const auto& [id, afterId, after] :
             {std::tuple{229, 228, "min.; file size:"}, std::tuple{230, 231, "MB"}}) {
            auto* e = new QLineEdit(this);
            e->setObjectName(QString::number(id));
            e->setMaximumWidth(50);
            line->addWidget(e);
            line->addWidget(named(afterId, after));
        }
        line->addStretch(1);
        grid->addLayout(line, row++, 1, 1, 4);
    }
    auto* save = new QPushButton(QString::fromStdString(Lang("&Zapisz ustawienia", "&Save settings", "&Зберегти налаштування")), this);
    save->setObjectName("955");
    auto* ok = new QPushButton("&OK", this);
    ok->setObjectName("1");
    ok->setDefault(true);
    auto* cancel = new QPushButton(QString::fromStdString(Lang("&Anuluj", "&Cancel", "&Скасувати")), this);
    cancel->setObjectName("2");
    grid->addWidget(save, row, 0);
    grid->addWidget(ok, row, 1);
    grid->addWidget(cancel, row, 2);
    connect(save, &QPushButton::clicked, this, [this] { Finish(true); });
    connect(ok, &QPushButton::clicked, this, [this] { Finish(false); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    for (int id : OptionsToolTipIds())
        if (QWidget* w = Control(id)) {
            w->setToolTip(WrapToolTip(QString::fromUtf8(OptionsToolTip(id))));
            w->setToolTipDuration(32000);
        }

    Fill(FieldsFromSettings());
    // The displays start from the limits in force; typing a ratio shows what it allows.
    static_cast<QLabel*>(Control(952))->setText(QString::fromStdString(FormatTempRegMemoryLimit()));
    static_cast<QLabel*>(Control(970))->setText(QString::fromStdString(FormatPrecalcMemoryLimit()));
}

QWidget* TOptionsDialog::Control(int id) const
{
    return findChild<QWidget*>(QString::number(id));
}

void TOptionsDialog::Fill(const TOptionsFields& f)
{
    auto setText = [this](int id, const std::string& text) {
        static_cast<QLineEdit*>(Control(id))->setText(QString::fromStdString(text));
    };
    auto setOn = [this](int id, bool bOn) {
        if (auto* b = qobject_cast<QAbstractButton*>(Control(id)))
            b->setChecked(bOn);
    };
    setText(861, f.sThreads);
    setText(866, f.sLevels);
    setText(926, std::to_string(ObserverLevels.load()));
    setText(951, f.sTempRatio);
    setText(925, f.sSchedulerLevels);
    setText(969, f.sPrecalcRatio);
    setText(987, f.sLichessLevels);
    setText(229, f.sAutoSaveMinutes);
    setText(230, f.sAutoSaveMB);
    setOn(f.bQuickMode ? 921 : 922, true);
    setOn(972, f.bCustomScheduler);
    setOn(236, f.bThreadPool);
    setOn(966, f.bClearRegister);
    setOn(940, f.bPromptHeuristics);
    setOn(973, f.bShowMainVariant);
    setOn(986, f.bLogMoves);
    setOn(976 + f.nMainVariantSort, true);
    setOn(982 + f.nMinimizeToTray, true);
    setOn(997 + f.nPredefined, true);
    if (f.nWarnSecondInstance >= 0)
        setOn(f.nWarnSecondInstance == 0 ? 989 : f.nWarnSecondInstance == 2 ? 990 : 991, true);
    setOn(f.bManualControl ? 994 : 995, true);
}

TOptionsFields TOptionsDialog::Fields() const
{
    auto text = [this](int id) { return static_cast<QLineEdit*>(Control(id))->text().toStdString(); };
    auto on = [this](int id) { return static_cast<QAbstractButton*>(Control(id))->isChecked(); };
    TOptionsFields f;
    f.sThreads = text(861);
    f.sLevels = text(866);
    f.sTempRatio = text(951);
    f.sSchedulerLevels = text(925);
    f.sPrecalcRatio = text(969);
    f.sLichessLevels = text(987);
    f.sAutoSaveMinutes = text(229);
    f.sAutoSaveMB = text(230);
    f.bQuickMode = on(921);
    f.bCustomScheduler = on(972);
    f.bThreadPool = on(236);
    f.bClearRegister = on(966);
    f.bPromptHeuristics = on(940);
    f.bShowMainVariant = on(973);
    f.bLogMoves = on(986);
    f.bManualControl = on(994);
    f.nMainVariantSort = on(978) ? 2 : on(977) ? 1 : 0;
    f.nMinimizeToTray = on(982) ? 0 : on(983) ? 1 : 2;
    f.nPredefined = on(999) ? 2 : on(998) ? 1 : 0;
    f.nWarnSecondInstance = on(989) ? 0 : on(990) ? 2 : 1;
    return f;
}

void TOptionsDialog::Finish(bool bSave)
{
    bool bLevelsChanged = false;
    auto tell = [](const std::string& text, const std::string& caption) {
        WindowServices().messageBox(text, caption, platform::MB_OK | platform::MB_ICONINFORMATION);
    };
    auto menus = [this] {
        if (auto* window = dynamic_cast<TMainWindow*>(parentWidget()))
            window->SetAnalysisOrderMenuTexts();
    };
    if (!ValidateOptionsFields(Fields(), g_StartupMemoryStatus.m_totalPhysical, tell, bLevelsChanged, menus))
        return; // the dialog stays open with the entries as typed
    if (bSave) {
        if (bLevelsChanged)
            tell("Note that thread settings will not be saved", "Information");
        WriteOptions();
    }
    accept();
}

} // namespace ui
