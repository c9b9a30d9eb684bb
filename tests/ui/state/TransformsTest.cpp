// Whole-position transforms of the start position, and the database links.
#include "ui/WindowFixture.h"

#include "board/node/PieceCodes.h"
#include "platform/MessageBox.h"
#include "problems/PositionTransforms.h"
#include "search/heuristics/forcedmatesteps/ForcedMateSettings.h"
#include "settings/Options.h"
#include "ui/state/CommandTable.h"
#include "ui/helpers/ProblemDatabaseLinks.h"

#include <QClipboard>
#include <QGuiApplication>

#include <algorithm>
#include <cstring>

using namespace ui;
using namespace uitest;

namespace {

class TransformsTest : public WindowTest {
protected:
    std::array<uint8_t, 64> StartSquares() const { return SquaresOf(m_pWindow->CurrentProblem()->GetStartBoard()); }
};

constexpr int Sq(const char* s) { return (s[0] - 'a') + 8 * (s[1] - '1'); }

TEST_F(TransformsTest, ShiftsTurnsAndSwapsOfTheSquares)
{
    std::array<uint8_t, 64> squares{};
    squares[Sq("a1")] = COLOR_WHITE | KIND_KING;
    squares[Sq("h4")] = COLOR_WHITE | KIND_ROOK;
    squares[Sq("c7")] = COLOR_WHITE | KIND_PAWN;
    squares[Sq("e8")] = COLOR_BLACK | KIND_KING;
    const std::array<uint8_t, 64> right = ShiftSquares(squares, 1);
    EXPECT_EQ(right[Sq("b1")], COLOR_WHITE | KIND_KING);
    EXPECT_EQ(std::count(right.begin(), right.end(), COLOR_WHITE | KIND_ROOK), 0); // off the h-file
    EXPECT_EQ(ShiftSquares(squares, -1)[Sq("a1")], EMPTY);                          // the king went off
    EXPECT_EQ(ShiftSquares(squares, 8)[Sq("c8")], COLOR_WHITE | KIND_PAWN);
    EXPECT_EQ(ShiftSquares(squares, -8)[Sq("e7")], COLOR_BLACK | KIND_KING);

    const std::array<uint8_t, 64> turned = RotateSquares90(squares);
    EXPECT_EQ(turned[Sq("a8")], COLOR_WHITE | KIND_KING); // a1 goes to a8
    EXPECT_EQ(turned[Sq("d1")], COLOR_WHITE | KIND_ROOK); // h4 goes to d1
    std::array<uint8_t, 64> four = squares;
    std::string description = "Study";
    const char* expected[] = {"Rotated 90\xC2\xB0: Study", "Rotated 180\xC2\xB0: Study",
                              "Rotated 270\xC2\xB0: Study", "Study"};
    for (const char* text : expected) {
        four = RotateSquares90(four);
        description = RotatedDescription(description);
        EXPECT_EQ(description, text);
    }
    EXPECT_EQ(four, squares);
    // A note without ": " stays; an earlier note's angle is the number its
    // text begins with (none reads 0); with an angle no multiple of 90 a new
    // note goes in front.
    const std::pair<const char*, const char*> notes[] = {
        {"Rotated 180\xC2\xB0: X", "Rotated 270\xC2\xB0: X"},
        {"Rotated 45\xC2\xB0: X", "Rotated 90\xC2\xB0: Rotated 45\xC2\xB0: X"},
        {"Rotated 90\xC2\xB0X", "Rotated 90\xC2\xB0X"},
        {"Rotated 90: X", "Rotated 180\xC2\xB0: X"},
        {"Rotated 45X", "Rotated 45X"},
        {"Rotated study", "Rotated study"},
        {"Rotated abc\xC2\xB0: x", "Rotated 90\xC2\xB0: x"},
        {"Rotated \xC2\xB0: x", "Rotated 90\xC2\xB0: x"},
        {"Rotated +90\xC2\xB0: x", "Rotated 180\xC2\xB0: x"},
        {"Rotated 9x0\xC2\xB0: x", "Rotated 90\xC2\xB0: Rotated 9x0\xC2\xB0: x"},
        {"Rotated 0\xC2\xB0: X", "Rotated 90\xC2\xB0: X"},
        {"Rotated -90\xC2\xB0: X", "Rotated 0\xC2\xB0: X"},
        {"Rotated 180000\xC2\xB0: X", "Rotated 180090\xC2\xB0: X"},
        {"Rotated 99999999999\xC2\xB0: X", "Rotated 90\xC2\xB0: Rotated 99999999999\xC2\xB0: X"},
    };
    for (const auto& [before, after] : notes)
        EXPECT_EQ(RotatedDescription(before), after) << before;

    TChessboard board{};
    std::copy(squares.begin(), squares.end(), board.m_squares);
    SwapColorsAndMirror(board);
    const std::array<uint8_t, 64> swapped = SquaresOf(&board);
    EXPECT_EQ(swapped[Sq("a8")], COLOR_BLACK | KIND_KING);
    EXPECT_EQ(swapped[Sq("e1")], COLOR_WHITE | KIND_KING);
    SwapColorsAndMirror(board);
    EXPECT_EQ(SquaresOf(&board), squares);
}

TEST_F(TransformsTest, CommandsWorkOnTheStartPositionAsOneUndoStep)
{
    Open(m_File.string());
    const auto start = StartSquares();
    m_pWindow->OnCommand(ID_MOVE_REDO); // nothing to redo
    QGuiApplication::clipboard()->setText("Rh1-h2");
    m_pWindow->OnCommand(ID_PASTE);
    ASSERT_NE(m_pWindow->DisplayedBoard(), m_pWindow->CurrentProblem()->GetStartBoard());
    // With a move made the user is asked; Cancel changes nothing.
    Script().answers = {platform::IDCANCEL};
    m_pWindow->OnCommand(ID_ROTATE);
    EXPECT_EQ(StartSquares(), start);
    Script().answers = {platform::IDOK};
    m_pWindow->OnCommand(ID_SWAP_COLOURS);
    EXPECT_EQ(m_pWindow->DisplayedBoard(), m_pWindow->CurrentProblem()->GetStartBoard());
    EXPECT_TRUE(m_pWindow->RedoLists().IsEmpty(1));
    EXPECT_EQ(m_pWindow->CurrentProblem()->GetDescription(), "B&Wh.swapped: First");
    EXPECT_EQ(StartSquares()[Sq("b8")], COLOR_BLACK | KIND_KING);
    m_pWindow->OnCommand(ID_UNDO_CHANGE);
    EXPECT_EQ(StartSquares(), start);
    EXPECT_EQ(m_pWindow->CurrentProblem()->GetDescription(), "First");
}

TEST_F(TransformsTest, DatabaseLinksNameTheShownPieces)
{
    WriteFile(m_File, "UTF-8\n1 #2\n{\n\tWhite: Ke1, Qd1, Pb2, Nc3\n\tBlack: Ke8, Pa7\n}\n");
    Open(m_File.string());
    m_pWindow->OnCommand(ID_OPEN_IN_YACPDB);
    m_pWindow->OnCommand(ID_OPEN_IN_PDB);
    ASSERT_EQ(Script().urls.size(), 2u);
    const std::string& y = Script().urls[0];
    const std::string& p = Script().urls[1];
    EXPECT_EQ(y.substr(y.find('#')), "#q/Matrix(%22wKe1%20wQd1%20wPb2%20wNc3%20bKe8%20bPa7%22)/1");
    EXPECT_EQ(p.substr(p.find("expression=")), "expression=POSITION%3D%27wKe1%20wDd1%20wBb2%20wSc3%20sKe8%20sBa7%27");
    EXPECT_EQ(y.rfind("https://www.yacpdb.org/#q/Matrix(%22wKe1", 0), 0u) << y;
    EXPECT_EQ(p.rfind("https://pdb.dieschwalbe.de/search.jsp?expression=", 0), 0u) << p;

    // A moved database keeps its search: the address set by the user, with
    // or without a closing slash, then the search's own path and query.
    const std::string yacpdb = YacpdbAddress, pdb = PdbAddress;
    YacpdbAddress = "https://mirror.example.org/yacpdb/";
    PdbAddress = "https://mirror.example.org/pdb";
    m_pWindow->OnCommand(ID_OPEN_IN_YACPDB);
    m_pWindow->OnCommand(ID_OPEN_IN_PDB);
    YacpdbAddress = yacpdb;
    PdbAddress = pdb;
    ASSERT_EQ(Script().urls.size(), 4u);
    EXPECT_EQ(Script().urls[2].rfind("https://mirror.example.org/yacpdb/#q/Matrix(%22wKe1", 0), 0u) << Script().urls[2];
    EXPECT_EQ(Script().urls[3].rfind("https://mirror.example.org/pdb/search.jsp?expression=POSITION%3D%27wKe1", 0), 0u)
        << Script().urls[3];
}

} // namespace
