#pragma once
#include "problems/DatabaseLinks.h"

#include <string>
#include <utility>
#include <vector>
#include <QFont>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>

#include "ui/solvinghost/ProgressDisplay.h"
#include "ui/helpers/RectRecord.h"

// The client area of the main window, 640 x 557 pixels: title strip, the
// board with its coordinates, the column of controls at its right, the
// start/stop button, the progress panel and the status line.  Drawn with our
// own shapes and a font's chess symbols; while drawing it records the
// rectangle of every area that a click can hit.
namespace ui {

// Everything a paint shows, copied from the window's state on the GUI thread.
// The faces of the start/stop button.
enum class TStartStopFace : uint8_t {
    Start,          // the plain START
    NotInRegister,  // the defending side to move, the position not in the register
    InRegister,     // the same, the position in the register
    MateStored,     // the start position, the register records its mate
    Solved,         // the register records the position as solved (one book)
    Greyed,         // the defending side to move with no ply left
    Stop,
    Paused,
};

// What the button's face depends on, as the window knows it.
struct TStartStopInputs {
    bool bBusy = false;   // a solve, a presentation or a regression run
    bool bPaused = false;
    bool bMovesMode = true;
    uint16_t wRemainingPlies = 0;
    bool bPlay = false;   // a problem of play, with no defending side
    bool bAtStart = true;
    bool bDirectMate = true;  // a direct mate (not a selfmate)
    bool bInRegister = false; // the position shown is in the problem's register
    bool bRootMate = false;   // the start position's record holds its mates (all solutions)
    bool bRootSolved = false; // the start position's record answers for one solution
    bool bLaterSolved = false; // a later position, White to move, is in the register
};
// The largest pixel size, from the font's own down to nMinimum, at which the
// text laid out with the flags fits the area's height.
int FitFontPixelSize(QFont font, const QRect& area, int flags, const QString& text, int nMinimum);

TStartStopFace ChooseStartStopFace(const TStartStopInputs& in);

struct TBoardPaintState {
    bool bReady = false;
    size_t nProblemsLoaded = 0; // for the initialisation screen
    int64_t nProblem = -1;      // -1 no current problem
    std::string sStipulation;   // "#3", "s#2" or empty
    bool bStipulationRefused = false; // the problem's kind has no title: the paint fails
    std::string sDescription;
    bool bKnownComposition = false; // known settings are used: green title and frame
    bool bBoard = false;
    std::array<uint8_t, 64> squares = {};
    bool bFlipped = false;
    bool bMovesMode = true;
    bool bSolving = false;
    bool bMainSolveActive = false; // a main solving thread runs, of whichever problem
    bool bRegressionTest = false; // a regression test runs: the toolbar counts it as busy
    bool bPlayingVariant = false; // a main-variant demonstration or a presentation runs (or is paused)
    bool bPaused = false;
    TStartStopFace startStop = TStartStopFace::Start;
    bool bModified = false;
    bool bAtStart = true;
    bool bRedo = false;
    int32_t nElapsedSeconds = -1;
    uint16_t wRemainingPlies = 0;
    // The engine's threads per level and multithreading levels as the options
    // set them: what the threads control shows.
    uint32_t nThreads = 1;
    uint32_t nLevels = 1;
    // The current problem's own first-level thread count (the thread peek).
    uint32_t nProblemThreads = 1;
    // The machine's cores and logical processors, against which the threads
    // control colours the threads a solve would start.
    uint32_t nCores = 1, nLogical = 1;
    int16_t shPeekThread = -1;
    int32_t nMarkedSquare = -1;
    // The square under a dragged piece (-1 none); the move there is illegal;
    // the dragged pawn would promote there.
    int32_t nHoverSquare = -1;
    bool bHoverMoveIllegal = false;
    bool bHoverPromotion = false;
    uint32_t nTempRegisterCount = 0;
    bool bTempRegisterCountShown = true;
    std::vector<std::string> tags;    // of the current problem, for the tag icon's tooltip
    bool bShowRemainingPlies = false; // move numbers of the line as remaining plies
    uint8_t byPalettePiece = 0;       // the piece the position-setting palette places, 0 none
    std::vector<std::string> movesMade; // texts of the half-moves from the start, then
    std::vector<std::string> movesRedo; // of the moves redo makes, next one first
    // Marks of the moves made, one a move: "+" check, "++" double check,
    // and on the last move "x" mate or "=" stalemate.
    std::vector<std::string> movesMadeMarks;
    // The comment of each move made, from the main variant where the line
    // follows it, else from the best-matching variant; empty when none.
    std::vector<std::string> movesMadeComments;
    // Half-moves of the line (made, then redo) that agree with the main
    // variant and with the best-matching variant.
    uint16_t wMainAgreement = 0, wBestAgreement = 0;
    // Where the line stands against the main variant: at the start, the
    // moves made are exactly the main variant, or anything else.
    enum class TMainVariantMark : uint8_t { AtStart, EqualsMain, Other };
    TMainVariantMark mainMark = TMainVariantMark::AtStart;
    // Half-moves of the line beside which stored variants branch off; the
    // half-move after the line's end when variants go on from there in
    // different ways.
    std::vector<size_t> variantMarkCells;
    TProgressSnapshot progress;
    // The current problem's solve is stopped for every thread: the panel
    // shows its status text or nothing.
    bool bStoppedForAllThreads = false;
    // Searches of Black's defences running (their reports give no share).
    uint32_t nBlackDefenceThreads = 0;
    // Pixels the tall layout adds below the progress panel (0 normal).
    int nPanelExtra = 0;
    // The position details in place of the line: every move of the position
    // with its outcome from the tables, in the order they are listed.
    struct TDetailCell {
        std::string sMove, sValue;
        uint32_t nRgb = 0;
        uint8_t byFrom = 0, byTo = 0, byPromotion = 0; // the move itself

    };
    bool bDetails = false;
    std::vector<TDetailCell> details;
    // A table knows the position shown in moves mode: the moves-made and
    // position-details tabs take the palette's place (details active when
    // bDetailsMode).
    bool bTabs = false;
    bool bDetailsMode = false;
};

// The colour (0xRRGGBB) of the threads control's count: red when the threads
// a solve starts (threads to the power of the levels) pass the cores and
// logical processors together, orange when they pass the cores, else green.
uint32_t ThreadsControlColour(uint32_t nThreads, uint32_t nLevels, uint32_t nCores, uint32_t nLogical);

struct TWindowLayout {
    std::array<TRectRecord, 64> squares; // by square number, f + 8 r
    TRectRecord previousArrow, nextArrow, problemNumber, stipulation, description;
    TRectRecord startStop, progressPanel, undoArrow, redoArrow, saveControl, threadsControl;
    TRectRecord addTag, options, threadPeek, positionSetting, tempRegisterCount;
    TRectRecord mainVariantMark; // empty when not drawn
    TRectRecord movesTab, detailsTab; // empty when the tabs are not shown
    // The variant marks of the moves column and the half-move of each.
    std::vector<std::pair<TRectRecord, size_t>> variantMarks;
    // The links of the description line and their addresses.
    std::vector<std::pair<TRectRecord, std::string>> descriptionLinks;
    // The cells of the position details and the move (from, to, promotion) of each.
    std::vector<std::pair<TRectRecord, std::array<uint8_t, 3>>> detailCells;
};

// The description's segments as the line shows them: keys of problem
// databases and web addresses become links (the services' addresses from
// the settings), fitted to the shortened text the line has room for.
std::vector<TDescriptionSegment> DescriptionSegments(const std::string& description, const std::string& shown);
// The description line beside the title: with s the number's width, the
// stipulation control's 22 pixels and the title's width together, the line
// starts at s / 2 and the text has 580 - s pixels.
struct TDescriptionPlace {
    int left = 0, room = 0;
};
TDescriptionPlace DescriptionPlace(int nNumberWidth, int nTitleWidth);

// Which part of the line the moves column shows, 21 rows of two cells.  The
// cells count from the line's first (a blank one first when Black begins).
// A long line keeps its last rows; when taken-back moves crowd out the moves
// made, those farthest ahead are cut first, so that the moves made keep ten
// rows, and the first row shown always starts with the first side's move.
struct TMovesListGeometry {
    int rowHeight = 25;    // 16 for a line of 25 half-moves or more
    size_t firstRow = 0;   // the line's row shown at the top
    size_t redoShown = 0;  // taken-back moves shown, the nearest ones
    // The cell that ends in "..." because taken-back moves are cut: the last
    // one shown of the second column; SIZE_MAX when none is cut.
    size_t ellipsisCell = SIZE_MAX;
};
TMovesListGeometry ComputeMovesListGeometry(size_t nOffset, size_t nMade, size_t nRedo);
// Whether the move of the half-move carries a comment, and the left edge of
// its text cell (moved left over the comment's bubble).
bool MoveCellHasComment(const TBoardPaintState& s, size_t nHalfMove);
int MoveCellLeft(const TBoardPaintState& s, size_t nHalfMove);

// The order of the chess symbols and of the palette's columns: king, queen,
// rook, bishop, knight, pawn (0 to 5); -1 for any other kind.
int PieceColumn(int kind);

class TBoardView : public QWidget {
    Q_OBJECT
public:
    static constexpr int ClientWidth = 640;
    static constexpr int ClientHeight = 557;

    explicit TBoardView(QWidget* parent = nullptr);

    // The state of the next paint; called by the paint on the GUI thread.
    std::function<TBoardPaintState()> stateProvider;
    // The left button pressed, and a left or middle button released, at a
    // client point.
    std::function<void(QPoint pos)> onPress;
    std::function<void(QPoint pos)> onRightPress;
    // The pointer moved outside the progress panel.
    std::function<void(QPoint pos)> onMove;
    std::function<void(QPoint pos, bool bMiddle)> onRelease;
    // After a paint that found the display's text scaling non-standard.
    std::function<void()> onScalingDetected;
    // After every paint of the window, and after every full paint state drawn
    // (also into an image) once its areas are recorded.
    std::function<void()> onPainted;
    std::function<void()> onLayoutRecorded;
    bool NonStandardScalingDetected() const { return m_bNonStandardScaling; }

    const TWindowLayout& Layout() const { return m_Layout; }
    // The half-move of the moves column under a client point (0 the line's
    // first), or -1 where the last paint showed none.
    int MovesColumnCellAt(int x, int y) const;
    // The line's row shown first and the taken-back moves shown, as the last
    // paint of the moves column drew them.
    size_t MovesListFirstRow() const { return m_MovesColumn.firstRow; }
    size_t MovesListRedoShown() const { return m_MovesColumn.redoShown; }

    // Paints the state into the painter and records the areas.
    void PaintState(QPainter& painter, const TBoardPaintState& state);
    // The pixel size the last paint gave the position-setting help, so
    // that all of it fits its panel.
    int HelpFontPixels() const { return m_nHelpFontPixels; }

    // The place of a square: x = 50 f', y = 380 - 50 r', mirrored when flipped.
    static QPoint SquareOrigin(int square, bool bFlipped);

    // The pointer over the progress panel: a move of the line is hovered (the
    // board shows the position after it), or the pass line (the heuristics'
    // names follow it).  True when the point is in the panel, off the pass line.
    bool HitTestProgressPanel(int x, int y);
    int16_t HoveredItem() const { return m_shHoveredItem; }
    // The hovered move of the line as the last paint showed it, or null.
    const TVariationItem* HoveredVariationItem() const
    {
        return m_shHoveredItem >= 0 && static_cast<size_t>(m_shHoveredItem) < m_PaintedVariation.size()
                   ? &m_PaintedVariation[static_cast<size_t>(m_shHoveredItem)]
                   : nullptr;
    }
    bool PassLineHovered() const { return m_bPassLineHovered; }
    // The tooltip of the control under a client point; an empty body when
    // none shows there.
    std::string ToolTipAt(int x, int y, const TBoardPaintState& state) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // A double click is one more press and release for the board.
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void PaintProgressPanel(QPainter& painter, const TBoardPaintState& state, const QRect& panel);
    // The panel's lines of a running search inside the area: the found
    // moves, the pass, memory and threads, the heuristics' names while the
    // pass line is hovered, the line of moves, then the figures.
    void PaintProgressLines(QPainter& painter, const TBoardPaintState& state, const QRect& area);
    // The moves the search has at the hovered move's ply, in columns of 20
    // from (x, y) over a white box; only the box when the ply had no list.
    void DrawPlyMovesPopup(QPainter& painter, int x, int y, const TPlyMoves* pMoves);
    // The piece palette at (430, 30), the chosen piece framed; greyed in
    // moves mode.
    void PaintPalette(QPainter& painter, const TBoardPaintState& state, bool bGreyed);
    // The right column's help while the position is being set.
    void PaintPositionSettingHelp(QPainter& painter);
    void PaintTabs(QPainter& painter, const TBoardPaintState& state);
    void PaintMainVariantMark(QPainter& painter, TBoardPaintState::TMainVariantMark mark, int y);
    void PaintMovesColumn(QPainter& painter, const TBoardPaintState& state);
    // The layers of a paint, in their order.
    void PaintTitle(QPainter& painter, const TBoardPaintState& state);
    void PaintBoardSquares(QPainter& painter, const TBoardPaintState& state);
    void PaintStartStop(QPainter& painter, const TBoardPaintState& state);
    void PaintRightColumn(QPainter& painter, const TBoardPaintState& state);
    void PaintModeMarks(QPainter& painter, const TBoardPaintState& state);
    void PaintStatusLine(QPainter& painter, const TBoardPaintState& state);

    TWindowLayout m_Layout;
    int m_nHelpFontPixels = 0;
    // Where the last paint put the pass line and the moves of the line.
    TRectRecord m_PassLineRect;
    std::vector<TRectRecord> m_ItemRects;
    std::vector<TVariationItem> m_PaintedVariation;
    bool m_bHeuristicsShown = false; // the last paint had heuristics to name
    int16_t m_shHoveredItem = -1;
    bool m_bPassLineHovered = false;
    // The status texts counted when the hover was last valid.
    uint32_t m_nHoverStatusTexts = 0;
    bool m_bNonStandardScaling = false;
    // The last paint of the moves column.
    struct TMovesColumn {
        int rowHeight = 25;
        size_t firstRow = 0, offset = 0, total = 0, redoShown = 0;
        bool bListShown = false; // the last paint drew the list
    } m_MovesColumn;
};

} // namespace ui
