#pragma once
#include <QDialog>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The options dialog: the settings in memory, changed for the running
// program (OK) or also stored in options.ini ("Save settings").
namespace ui {

// What the dialog's fields hold: texts as typed, buttons as chosen.
struct TOptionsFields {
    std::string sThreads, sLevels, sTempRatio, sSchedulerLevels, sPrecalcRatio, sLichessLevels, sAutoSaveMinutes, sAutoSaveMB;
    bool bQuickMode = false, bCustomScheduler = false, bThreadPool = false, bClearRegister = false;
    bool bPromptHeuristics = false, bShowMainVariant = false, bLogMoves = false, bManualControl = false;
    int nMainVariantSort = 0, nMinimizeToTray = 0, nPredefined = 0;
    int nWarnSecondInstance = -1; // 0, 1 or 2; -1 when no choice is marked
};

// The fields as the settings in memory fill them.
TOptionsFields FieldsFromSettings();

// "999 MB", "1.0 GB": the memory a ratio of the total allows.
std::string FormatRatioMemory(uint64_t nTotalBytes, uint32_t nRatio);
// The same for the limits in force, as the dialog opens: the precalculated
// data's budget and the temporary data's.
std::string FormatPrecalcMemoryLimit();
std::string FormatTempRegMemoryLimit();

// Checks every field and, only when all are accepted, stores them in the
// settings; a refusal names the field through tell(text, caption) and
// changes no setting.  Advice is told the same way.  bLevelsChanged: the
// number of threads or the multithreading levels differ from before.
// manualControlChanged is called once the fields before the autosave ones
// are accepted and the manual engine control is switched, with the new
// value in force, so that the menus follow it; a refusal of the autosave
// fields after it puts the setting back but leaves the menus as they are.
bool ValidateOptionsFields(const TOptionsFields& fields, uint64_t nTotalBytes,
                           const std::function<void(const std::string&, const std::string&)>& tell,
                           bool& bLevelsChanged, const std::function<void()>& manualControlChanged = {});

// The explanation of a field or choice (English in every language), null for
// none, and the controls that have one, in the order they are made.
const char* OptionsToolTip(int id);
const std::vector<int>& OptionsToolTipIds();

class TOptionsDialog : public QDialog {
public:
    explicit TOptionsDialog(QWidget* parent);
    // Fields and buttons by their control numbers ("951", "955").
    QWidget* Control(int id) const;
    TOptionsFields Fields() const;

private:
    void Finish(bool bSave);
    void Fill(const TOptionsFields& f);
};

} // namespace ui
