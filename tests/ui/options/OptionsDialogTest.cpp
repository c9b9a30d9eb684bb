// The options dialog: the validation's bounds, and the settings written by
// "Save settings" read back by the next start.
#include "ui/WindowFixture.h"

#include "board/node/NodeStack.h"
#include "endgame/OnlineTablebase.h"
#include "platform/PrivateProfile.h"
#include "registers/TemporaryRegister.h"
#include "search/main/FirstMoveScheduler.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchProblem.h"
#include "search/runtime/SearchRoot.h"
#include "settings/Options.h"
#include "settings/ProcessorCounts.h"
#include "support/search/SchedulerPool.h"
#include "ui/state/CommandTable.h"
#include "ui/options/OptionsDialog.h"
#include "ui/startup/Startup.h"

#include <QEvent>
#include <QFontMetrics>
#include <QToolTip>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <chrono>
#include <thread>

using namespace ui;
using namespace uitest;

namespace {

class OptionsDialogTest : public WindowTest {
protected:
  void TearDown() override {
    WindowTest::TearDown();
    ReadOptions(m_Folder / "none.ini",
                0); // the defaults again for the next test
  }
};

TEST_F(OptionsDialogTest, FieldsAreCheckedAndARefusalChangesNoSetting) {
  ReadOptions(m_Folder / "none.ini", 0);
  struct TCase {
    std::string TOptionsFields::*field;
    const char *text;
    bool bAccepted;
  };
  const TCase cases[] = {
      {&TOptionsFields::sPrecalcRatio, "100", true},
      {&TOptionsFields::sPrecalcRatio, "101", false},
      {&TOptionsFields::sPrecalcRatio, "1e2", false},
      {&TOptionsFields::sPrecalcRatio, " 50", true},
      {&TOptionsFields::sTempRatio, "20 ", false},
      {&TOptionsFields::sSchedulerLevels, "9", true},
      {&TOptionsFields::sSchedulerLevels, "00", true},
      {&TOptionsFields::sSchedulerLevels, "10", false},
      {&TOptionsFields::sSchedulerLevels, "x", false},
      {&TOptionsFields::sLichessLevels, "-1", true},
      {&TOptionsFields::sLichessLevels, "255", true},
      {&TOptionsFields::sLichessLevels, "-2", false},
      {&TOptionsFields::sAutoSaveMinutes, "", true},
      {&TOptionsFields::sAutoSaveMinutes, "00", false},
      {&TOptionsFields::sAutoSaveMB, "-1", false},
  };
  for (const TCase &c : cases) {
    TOptionsFields f = FieldsFromSettings();
    f.sTempRatio = "37"; // a change a refusal must not let through
    f.*c.field = c.text;
    std::vector<std::string> told;
    bool bLevels = false;
    const uint8_t before = MaxMemRatioForTempReg.load();
    const bool bAccepted = ValidateOptionsFields(
        f, 1ull << 34,
        [&](const std::string &text, const std::string &) {
          told.push_back(text);
        },
        bLevels);
    EXPECT_EQ(bAccepted, c.bAccepted) << c.text;
    if (!bAccepted) {
      EXPECT_EQ(told.size(), 1u) << c.text;
      EXPECT_EQ(MaxMemRatioForTempReg.load(), before) << c.text;
    }
    ReadOptions(m_Folder / "none.ini", 0);
  }
  // "5 and text" reads 5; a second-instance choice left open stores 1.
  TOptionsFields f = FieldsFromSettings();
  f.sSchedulerLevels = "5 levels";
  f.nWarnSecondInstance = -1;
  bool bLevels = false;
  EXPECT_TRUE(ValidateOptionsFields(
      f, 1ull << 34, [](const std::string &, const std::string &) {}, bLevels));
  EXPECT_EQ(SchedulerLevels.load(), 5);
  EXPECT_EQ(WarnAboutSecondInstanceOfProgram.load(), 1);
  // The refusal of the tablebase levels names the service asked.
  f = FieldsFromSettings();
  f.sLichessLevels = "65535";
  std::string told;
  EXPECT_FALSE(ValidateOptionsFields(
      f, 1ull << 34, [&](const std::string &t, const std::string &) { told = t; },
      bLevels));
  EXPECT_EQ(told, "Invalid number of levels of analysis with solutions "
                  "dowanloaded from " +
                      GetTablebaseAddress() + " (min=-1, max=255).");
}

// An accepted temporary-data ratio lets the next emptying of a full register
// start from its lowest depth again, even when a later field is refused.
TEST_F(OptionsDialogTest, ANewTemporaryRatioRestartsTheEmptyingDepth) {
  ReadOptions(m_Folder / "none.ini", 0);
  for (const char *minutes : {"0", "00"}) {
    g_shLastRemovalDepth.store(9);
    TOptionsFields f = FieldsFromSettings();
    f.sAutoSaveMinutes = minutes;
    bool bLevels = false;
    ValidateOptionsFields(
        f, 1ull << 34, [](const std::string &, const std::string &) {},
        bLevels);
    EXPECT_EQ(g_shLastRemovalDepth.load(), 0) << minutes;
  }
  ReadOptions(m_Folder / "none.ini", 0);
}

// Switching the manual engine control updates the menus of the manual
// commands at once, with the new value in force, before the autosave fields
// are read: a refusal of those puts the setting back, after the warning, but
// the menus have followed the switch.
TEST_F(OptionsDialogTest, TheManualControlMenusFollowTheSwitchBeforeTheAutosaveFields) {
  ReadOptions(m_Folder / "none.ini", 0);
  struct TCase {
    bool bBefore, bAfter;
    const char *minutes;
    bool bAccepted;
    std::vector<bool> menus; // the setting each menu update saw
    size_t nTold;
  };
  const TCase cases[] = {
      {false, true, "00", false, {true}, 2},  // the warning, then the refusal
      {false, true, "5", true, {true}, 1},
      {true, false, "00", false, {false}, 1},
      {true, false, "", true, {false}, 0},
      {false, false, "00", false, {}, 1},
  };
  for (const TCase &c : cases) {
    EnableManualEngineControl.store(c.bBefore);
    TOptionsFields f = FieldsFromSettings();
    f.bManualControl = c.bAfter;
    f.sAutoSaveMinutes = c.minutes;
    std::vector<std::string> told;
    std::vector<bool> menus;
    bool bLevels = false;
    const bool bAccepted = ValidateOptionsFields(
        f, 1ull << 34,
        [&](const std::string &text, const std::string &) {
          told.push_back(text);
        },
        bLevels, [&] { menus.push_back(EnableManualEngineControl.load()); });
    EXPECT_EQ(bAccepted, c.bAccepted) << c.minutes;
    EXPECT_EQ(menus, c.menus) << c.bBefore << c.minutes;
    ASSERT_EQ(told.size(), c.nTold) << c.bBefore << c.minutes;
    if (!c.bAccepted)
      EXPECT_EQ(told.back(), "Invalid settings for auto save");
    if (c.nTold == 2)
      EXPECT_EQ(told.front().rfind("Note that manual engine control", 0), 0u);
    EXPECT_EQ(EnableManualEngineControl.load(), c.bAccepted ? c.bAfter : c.bBefore) << c.minutes;
  }
  ReadOptions(m_Folder / "none.ini", 0);
}

TEST_F(OptionsDialogTest, MemoryDisplay) {
  const uint64_t gib = 1ull << 30;
  EXPECT_EQ(FormatRatioMemory(999ull << 20, 100), "999 MB");
  EXPECT_EQ(FormatRatioMemory(1000ull << 20, 100), "1.0 GB");
  EXPECT_EQ(FormatRatioMemory(16 * gib, 0), "0 MB");
  EXPECT_EQ(FormatRatioMemory(16 * gib, 50), "8.0 GB");
}

TEST_F(OptionsDialogTest, SavedSettingsAreReadBackByTheNextStart) {
  Open(m_File.string());
  // The dialog the options command opens, shown without its modal loop.
  {
    TOptionsDialog dialog(m_pWindow.get());
    dialog.show();
    EXPECT_EQ(static_cast<QLineEdit *>(dialog.Control(925))->text(),
              "6"); // the file's 5, plus one
    static_cast<QLineEdit *>(dialog.Control(951))->setText("33");
    static_cast<QLineEdit *>(dialog.Control(925))->setText("3");
    static_cast<QLineEdit *>(dialog.Control(229))->setText("00");
    SaveGrab(dialog.grab().toImage(), "options_dialog");
    // A refused field keeps the dialog open and writes nothing.
    static_cast<QPushButton *>(dialog.Control(955))->click();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(std::filesystem::exists(m_Folder / "options.ini"));
    static_cast<QLineEdit *>(dialog.Control(229))->setText("0");
    static_cast<QPushButton *>(dialog.Control(955))->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
  }
  EXPECT_EQ(platform::GetPrivateProfileInt("chess", "MaxMemRatioForTempReg", 0,
                                           m_Folder / "options.ini"),
            33);
  ReadOptions(m_Folder / "none.ini", 0);
  Reopen();
  EXPECT_EQ(MaxMemRatioForTempReg.load(), 33);
  EXPECT_EQ(SchedulerLevels.load(), 3);
}

// The number of threads is never refused, the levels follow it, and the
// threads of all levels together have a bound.
TEST_F(OptionsDialogTest, ThreadsAndLevelsFollowTheirRules) {
  ReadOptions(m_Folder / "none.ini", 0);
  const uint64_t threadsBefore = NumberOfThreads.load();
  struct TCase {
    const char *threads, *levels;
    bool bAccepted, bTold;
    uint64_t nThreads;
    uint8_t nLevels;
  };
  const TCase cases[] = {
      {"-3", "1", true, false, 64, 1}, {"0", "7", true, false, 1, 1},
      {"4", "0", true, true, 4, 1},    {"4", "-5", true, false, 4, 1},
      {"2", "14", true, false, 2, 14}, {"2", "15", false, false, 0, 0},
      {"32", "3", false, false, 0, 0}, {"64", "2", true, false, 64, 2},
  };
  for (const TCase &c : cases) {
    TOptionsFields f = FieldsFromSettings();
    f.sThreads = c.threads;
    f.sLevels = c.levels;
    std::vector<std::string> told;
    bool bChanged = false;
    const bool bAccepted = ValidateOptionsFields(
        f, 1ull << 34,
        [&](const std::string &text, const std::string &) {
          told.push_back(text);
        },
        bChanged);
    EXPECT_EQ(bAccepted, c.bAccepted) << c.threads << "^" << c.levels;
    if (bAccepted) {
      EXPECT_EQ(NumberOfThreads.load(), c.nThreads) << c.threads;
      EXPECT_EQ(MultithreadingLevels.load(), c.nLevels) << c.levels;
      EXPECT_EQ(!told.empty(), c.bTold) << c.threads << "^" << c.levels;
    } else {
      ASSERT_EQ(told.size(), 1u);
      EXPECT_EQ(told[0], "Too many threads and/or multithreading levels.");
    }
  }
  NumberOfThreads.store(threadsBefore);
}

// The board's threads control shows the threads and levels typed in the
// options, not the problem's own count.
TEST_F(OptionsDialogTest, TheThreadsControlShowsTheCountTypedInTheOptions) {
  WriteFile(m_File, "UTF-8\n1 #2 THREADS 3\n{\n\tWhite: Kb1, Qd1, Rh1\n\tBlack: Ka8, a7, b7\n}\n");
  Open(m_File.string());
  const uint64_t threadsBefore = NumberOfThreads.load();
  const uint8_t levelsBefore = MultithreadingLevels.load();
  // A count the problem does not have of itself (on a machine of eight
  // processors the problem's count can be eight).
  const unsigned typed = m_pWindow->CurrentProblem()->m_byThreads == 8 ? 6 : 8;
  {
    TOptionsDialog dialog(m_pWindow.get());
    dialog.show();
    static_cast<QLineEdit *>(dialog.Control(861))->setText(QString::number(typed));
    static_cast<QLineEdit *>(dialog.Control(866))->setText("2");
    static_cast<QPushButton *>(dialog.Control(955))->click();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
  }
  const TBoardPaintState s = m_pWindow->PaintState();
  ASSERT_NE(m_pWindow->CurrentProblem()->m_byThreads, typed);
  EXPECT_EQ(s.nThreads, typed);
  EXPECT_EQ(s.nLevels, 2u);
  EXPECT_EQ(s.nProblemThreads, m_pWindow->CurrentProblem()->m_byThreads);
  SaveGrab(Grab(), "threads_control_typed_8");
  NumberOfThreads.store(threadsBefore);
  MultithreadingLevels.store(levelsBefore);
}

// The note that the thread settings are not saved carries the caption
// "Information" whatever the language.
TEST_F(OptionsDialogTest, TheThreadsNoteIsCaptionedInformationInEveryLanguage) {
  Open(m_File.string());
  const uint64_t threadsBefore = NumberOfThreads.load();
  const int32_t languageBefore = LanguageId.load();
  std::vector<std::string> captions;
  auto services = WindowServices();
  auto keep = services.messageBox;
  services.messageBox = [&](const std::string &text, const std::string &caption, unsigned flags) {
    if (text == "Note that thread settings will not be saved")
      captions.push_back(caption);
    return keep(text, caption, flags);
  };
  SetWindowServices(services);
  LanguageId.store(0);
  {
    TOptionsDialog dialog(m_pWindow.get());
    dialog.show();
    static_cast<QLineEdit *>(dialog.Control(861))->setText(QString::number(threadsBefore == 3 ? 5 : 3));
    static_cast<QPushButton *>(dialog.Control(955))->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
  }
  LanguageId.store(languageBefore);
  NumberOfThreads.store(threadsBefore);
  EXPECT_EQ(captions, std::vector<std::string>{"Information"});
}

// A long explanation breaks into lines of at most 750 pixels and keeps
// every word.
TEST_F(OptionsDialogTest, LongExplanationsWrapAt750Pixels) {
  Open(m_File.string());
  TOptionsDialog dialog(m_pWindow.get());
  const QFontMetrics metrics(QToolTip::font());
  bool bWrapped = false;
  for (int id : OptionsToolTipIds()) {
    const QString tip = dialog.Control(id)->toolTip();
    const QString plain = QString::fromUtf8(OptionsToolTip(id));
    EXPECT_EQ(tip.simplified(), plain.simplified()) << id;
    for (const QString &line : tip.split('\n')) {
      if (line.contains(' '))
        EXPECT_LE(metrics.horizontalAdvance(line), 750) << id;
    }
    bWrapped = bWrapped || tip.count('\n') > plain.count('\n');
  }
  EXPECT_TRUE(bWrapped);
}

// Every field and choice but the observer levels explains itself.
TEST_F(OptionsDialogTest, TheFieldsCarryTheirExplanations) {
  Open(m_File.string());
  TOptionsDialog dialog(m_pWindow.get());
  EXPECT_EQ(OptionsToolTipIds().size(), 29u);
  for (int id : OptionsToolTipIds()) {
    ASSERT_NE(dialog.Control(id), nullptr) << id;
    EXPECT_FALSE(dialog.Control(id)->toolTip().isEmpty()) << id;
  }
  EXPECT_EQ(static_cast<QLineEdit *>(dialog.Control(861))->text().toStdString(),
            std::to_string(NumberOfThreads.load()));
  EXPECT_FALSE(dialog.Control(926)->isEnabled());
  // The dialog fits a 1,366 x 768 screen.
  EXPECT_LE(dialog.sizeHint().width(), 900);
  EXPECT_LE(dialog.sizeHint().height(), 700);
}

// Every label stands by its id with its text; the online tablebase's
// address is part of the move-levels label.
TEST_F(OptionsDialogTest, EveryLabelHasItsText) {
  WriteFile(m_Folder / "options.ini", "[chess]\nLanguageId=1\n");
  Open(m_File.string());
  TOptionsDialog dialog(m_pWindow.get());
  const std::pair<int, const char *> labels[] = {
      {860, "Num.of threads ^ num.of multithreading levels"},
      {865, "^"},
      {910, "Add repeated positions to temporary data"},
      {950, "Max. % of RAM that temporary data of a problem can occupy"},
      {960, "Num.of scheduler levels (default=6, off=0)"},
      {971, "Custom scheduler"},
      {235, "Thr.pool"},
      {975, "Use main variant as sort indications for engine (can speed up solving)"},
      {961, "Num.of observer levels (default=0, off=0)"},
      {968, "Max. % of memory that precalculated/Nalimov data can occupy"},
      {965, "Always clear temporary data when starting solving"},
      {930, "Always display heuristics selection dialog"},
      {974, "Always display main variant when navigating to a problem"},
      {980, "Minimize program to notification area (sys.tray)"},
      {985, "Write full log of analysis (unrecommended)"},
      {992, "Warn if not the first instance of program"},
      {993, "Enable manual engine control"},
      {996, "Use predefined optimized settings for known compositions"},
      {224, "Autosave of temporary data"},
      {227, "every"},
      {228, "min.; file size:"},
      {231, "MB"},
  };
  for (const auto &[id, text] : labels) {
    auto *label = qobject_cast<QLabel *>(dialog.Control(id));
    ASSERT_NE(label, nullptr) << id;
    EXPECT_EQ(label->text().toStdString(), text) << id;
  }
  auto *levels = qobject_cast<QLabel *>(dialog.Control(988));
  ASSERT_NE(levels, nullptr);
  const std::string text = levels->text().toStdString();
  EXPECT_EQ(text.rfind("Num.of move levels with solutions taken from ", 0), 0u) << text;
  EXPECT_NE(text.find(" (default=1, off=0, even in GUI off=-1)"), std::string::npos) << text;
  for (int id : {952, 970})
    EXPECT_NE(qobject_cast<QLabel *>(dialog.Control(id)), nullptr) << id;
}

// OK with nothing changed keeps the memory limits the settings gave, and
// the displays show the machine's share, not "0 MB".
TEST_F(OptionsDialogTest, OkWithoutAChangeKeepsTheMemoryLimits) {
  Open(m_File.string());
  ReadOptions();
  const uint32_t tempMB = TempRegMemoryLimitMB.load();
  const uint64_t precalc = PrecalcMemoryLimitBytes.load();
  ASSERT_GT(tempMB, 0u);
  ASSERT_GT(precalc, 0u);
  {
    TOptionsDialog dialog(m_pWindow.get());
    dialog.show();
    EXPECT_NE(static_cast<QLabel *>(dialog.Control(952))->text(), "0 MB");
    EXPECT_NE(static_cast<QLabel *>(dialog.Control(970))->text(), "0 MB");
    QPushButton *ok = nullptr;
    for (QPushButton *b : dialog.findChildren<QPushButton *>())
      if (b->text() == "&OK")
        ok = b;
    ASSERT_NE(ok, nullptr);
    ok->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
  }
  EXPECT_EQ(TempRegMemoryLimitMB.load(), tempMB);
  EXPECT_EQ(PrecalcMemoryLimitBytes.load(), precalc);
}

// Switching the scheduler's thread pool off ends the threads parked in it.
TEST_F(OptionsDialogTest, ThePoolSwitchedOffEndsItsParkedThreads) {
  ReadOptions(m_Folder / "none.ini", 0);
  ASSERT_TRUE(ParkOneSchedulerThread());
  ASSERT_GT(CountIdleSchedulerWorkers(), 0u);
  TOptionsFields f = FieldsFromSettings();
  f.bThreadPool = false;
  bool bLevels = false;
  EXPECT_TRUE(ValidateOptionsFields(
      f, 1ull << 34, [](const std::string &, const std::string &) {}, bLevels));
  EXPECT_EQ(CountIdleSchedulerWorkers(), 0u);
  SchedulerThreadPool.store(true);
}

// The program's exit steps end the threads parked in the pool too.
TEST_F(OptionsDialogTest, ProgramExitEndsTheParkedPoolThreads) {
  ReadOptions(m_Folder / "none.ini", 0);
  ASSERT_TRUE(ParkOneSchedulerThread());
  ASSERT_GT(CountIdleSchedulerWorkers(), 0u);
  ui::TStartupState state;
  state.sModulePath = (m_Folder / "torvale").string();
  ui::EndProgram(state);
  EXPECT_EQ(CountIdleSchedulerWorkers(), 0u);
}

} // namespace

// The displays open on the limits in force, which a ratio need not give,
// and follow a ratio as it is typed.
TEST_F(OptionsDialogTest, TheMemoryDisplaysOpenOnTheLimitsInForce) {
  Open(m_File.string());
  ReadOptions();
  const uint32_t tempMB = TempRegMemoryLimitMB.load();
  const uint64_t precalc = PrecalcMemoryLimitBytes.load();
  TempRegMemoryLimitMB.store(700);
  PrecalcMemoryLimitBytes.store(3ull << 30);
  {
    TOptionsDialog dialog(m_pWindow.get());
    auto display = [&](int id) { return static_cast<QLabel *>(dialog.Control(id))->text().toStdString(); };
    EXPECT_EQ(display(952), "700 MB");
    EXPECT_EQ(display(970), "3.0 GB");
    static_cast<QLineEdit *>(dialog.Control(951))->setText("0");
    EXPECT_EQ(display(952), "0 MB");
  }
  TempRegMemoryLimitMB.store(tempMB);
  PrecalcMemoryLimitBytes.store(precalc);
}

namespace {

class TPaintCounter : public QObject {
public:
  int paints = 0;
  bool eventFilter(QObject *, QEvent *e) override {
    if (e->type() == QEvent::Paint)
      ++paints;
    return false;
  }
};

// OK closes the dialog through the window's dialog service and repaints the
// window with the settings in force.
TEST_F(OptionsDialogTest, OkRepaintsTheWholeWindow) {
  Open(m_File.string());
  m_pWindow->show();
  // The first paints of the window come and go first.
  for (int i = 0; i < 10; ++i) {
    QApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  TPaintCounter counter;
  m_pWindow->View().installEventFilter(&counter);
  int shown = 0;
  Script().dialog = [&shown](QDialog &d) {
    ++shown;
    d.show();
    for (QPushButton *b : d.findChildren<QPushButton *>())
      if (b->text() == "&OK")
        b->click();
    return d.result();
  };
  m_pWindow->OnCommand(ID_OPTIONS);
  QApplication::processEvents();
  EXPECT_EQ(shown, 1);
  EXPECT_GT(counter.paints, 0);
  m_pWindow->View().removeEventFilter(&counter);
}

} // namespace
