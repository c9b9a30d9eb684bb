#pragma once
#include <QDialog>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

class TChessProblem;

namespace ui {

// What a load of a register file has to tell: its text, whether it is a
// warning (the file could not be read, or held invalid records), and whether
// the box is shown at all (a quiet load that went well shows none).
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

// The limit as typed ("0", "-3", "abc" are refused, " 64" is read).
std::optional<TSaveRegisterChoice> ReadSaveRegisterFields(const std::string& megabytes, bool bCompress);

// Dialog 1006: the limit (1007) and compression (1011); a value refused
// keeps the dialog open with "Invalid value".
class TSaveRegisterDialog : public QDialog {
public:
    TSaveRegisterDialog(QWidget* parent, uint64_t nDefaultMB);
    const std::optional<TSaveRegisterChoice>& Choice() const { return m_Choice; }

private:
    std::optional<TSaveRegisterChoice> m_Choice;
};

} // namespace ui
