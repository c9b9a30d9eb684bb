#pragma once
#include <QDialog>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

class TChessProblem;

namespace ui {

// What a load of a register file has to tell: its text, whether it is a
// warning (the file held invalid records; a file that could not be read is
// told as information), and whether the box is shown at all (a quiet load
// that went well shows none).
struct TRegisterLoadReport {
    std::string sText;
    bool bWarning = false;
    bool bShow = true;
};

// Loads a .tmpReg file into the problem's temporary register.  The register
// keeps what was read before a failure.  Runs on any thread that owns the
// problem; the caller shows the report.
TRegisterLoadReport LoadTemporaryRegisterFile(TChessProblem& problem, const std::filesystem::path& file, bool bQuiet);

// What the save dialog of a temporary register asks: the file's size limit
// in MiB (1 to a tebibyte) and whether it is compressed.
struct TSaveRegisterChoice {
    uint64_t nMegabytes = 0;
    bool bCompress = true;
};
inline constexpr uint64_t kMaxSaveRegisterMB = uint64_t{1} << 20;

// The choice of the last save dialog that was accepted (GUI thread only):
// the size limit in MiB and whether the data is compressed.
extern int32_t MaxTempRegFileSizeMB;
extern uint8_t bCompressTempRegFile;

// The limit as typed: the leading decimal number after blanks (" 64",
// "64abc" give 64); nothing, zero, a negative number or one past a
// tebibyte is refused.
std::optional<TSaveRegisterChoice> ReadSaveRegisterFields(const std::string& megabytes, bool bCompress);

// Dialog 1006: the limit (1700, "32" at first) and compression (1715); a
// value refused keeps the dialog open with "Invalid value".  An accepted
// choice is kept in the two globals above.
class TSaveRegisterDialog : public QDialog {
public:
    explicit TSaveRegisterDialog(QWidget* parent);
    const std::optional<TSaveRegisterChoice>& Choice() const { return m_Choice; }

private:
    std::optional<TSaveRegisterChoice> m_Choice;
};

// Runs dialog 1006 owned by the window: QDialog::Accepted after a valid
// choice (the globals then hold it), QDialog::Rejected otherwise.
int ShowSaveTempRegisterDialog(QWidget* owner);

} // namespace ui
