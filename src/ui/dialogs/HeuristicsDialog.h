#pragma once
#include <QDialog>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "board/node/Move.h"

class QVBoxLayout;
class QWidget;
class TChessboard;
class TChessProblem;

// The heuristics dialog: before a solve goes on, the user sees the special
// heuristics and the forced-mate settings chosen for the root and may change
// them.  The dialog works on the root board of that solve, its search
// context and its problem themselves; OK stores the controls (after they
// are checked), Cancel stores nothing and the solve stops.
namespace ui {

class THeuristicsDialog : public QDialog {
public:
    // analysisMoves: the first moves the root preparation tried, in which
    // the dialog looks for a sea-snake structure.
    THeuristicsDialog(TChessboard& root, QWidget* parent, std::vector<TMove> analysisMoves = {});
    ~THeuristicsDialog() override;
    // Cancel, Escape and the close box: nothing of the controls is stored.
    void reject() override;
    // Controls by their numbers ("1010", "1626").
    QWidget* Control(int id) const;
    // Checks the controls and stores them in the board, its context and its
    // problem; false (with the reason told) when a field is refused, and then
    // nothing is stored.
    bool Validate();
    // The passes the engine would run from the stored choice, one a line
    // ("Pass 1: ...", "Pass 1b: ..."), or the reason there are none.
    std::string RelaxationPreview();

private:
    struct TControlGrid;
    // The steps of building the dialog, page by page.
    void BuildKingAndFiguresPage(TControlGrid& form);
    void BuildRelaxationPage(TControlGrid& form);
    void BuildForcedMateGroup(TControlGrid& form);
    void BuildButtons(QVBoxLayout* outer);
    void Fill();
    // With no sea snake chosen, the dialog proposes one when the key
    // structure shows it (the forced-mate switch then goes).
    void ProposeSeaSnake();
    // The key-structure analysis over the analysis moves; true when it gave
    // the sea snake first moves to wait for (the moves the root is held to).
    bool FindSeaSnakeStartMoves();
    std::string ZugzwangMovesText(const TChessProblem& problem) const;
    void SetText(int id, const QString& text);
    std::string Text(int id) const;
    bool IsOn(int id) const;
    void SetOn(int id, bool bOn);
    void Tell(const std::string& text) const;
    bool Refuse(const std::string& text) const; // told; false
    std::function<void(const std::string&)> TellFunction() const;
    void SetSwitch(uint32_t bit, bool bOn);
    // The steps of Validate, each a group of controls stored as it is read;
    // false (told) at a refused field.
    bool StoreKingGroups();
    bool StoreEdgeRelaxation();
    bool StoreFigureGroups();
    bool StoreGuardedFigures();
    bool StoreKeyFigures();
    bool StoreSeaSnake();
    bool StoreZugzwang();
    bool StoreForcedMate();
    bool StoreQuickerMateDepth();
    // The time the dialog has been open since the last OK (or since it
    // opened) added to the total that the solve does not count; taken again
    // at each OK and at Cancel, so that a refused OK is not counted twice.
    void TakeOpenTime();
    void SetMarkedOpen(bool bOpen) const;
    TChessboard& m_root;
    std::vector<TMove> m_AnalysisMoves;
    uint32_t m_nOpenTick = 0; // the tick up to which the open time is counted
};

// A square field: "e4", "E4" or with a piece letter in front ("Be4"); empty
// gives 255 when allowed.  Anything else is told as "Invalid piece (name)"
// and gives 254.
uint8_t ParseHeuristicPieceField(const std::string& text, const std::string& fieldName, bool bAllowEmpty,
                                 const std::function<void(const std::string&)>& tell);
// The sea snake's "only after" list: legal moves on the board separated by
// blanks, appended to moves; 0xFFFF for an empty field, 0xFFFE (told) for a
// move that is not one, else the number of moves.
uint16_t ParseHeuristicMoveField(const std::string& text, TChessboard& board, std::vector<TMove>& moves,
                                 const std::function<void(const std::string&)>& tell);

// The explanation of a control (English in every language), null for none,
// and the controls that have one, in the order their tooltips are made.
const char* HeuristicsToolTip(int id);
const std::vector<int>& HeuristicsToolTipIds();

// "> Quick Mode implicit heuristics ON (see Options)" and its two other forms.
std::string QuickModeLine(const TChessProblem& problem);

// The prompt the solving threads call before a solve goes on: opens the
// dialog on the window's thread when the options ask for it every time or
// the one-shot request is set, one dialog at a time, and waits for it.
// False when the user cancelled.
// The first moves the root preparation tried go to the dialog.
bool PromptForHeuristics(TChessProblem& problem, TChessboard& root, uint8_t nMoves = 0, const TMove* moves = nullptr);

} // namespace ui
