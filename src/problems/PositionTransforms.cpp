#include "problems/PositionTransforms.h"

#include "board/node/ChessException.h"
#include "board/node/PieceCodes.h"
#include "problems/ChessProblem.h"
#include "registers/ProblemRegisters.h"
#include "search/heuristics/forcedmatesteps/ForcedMateSettings.h"

#include <algorithm>

#include <cstdlib>
#include <limits>

std::array<uint8_t, 64> ShiftSquares(const std::array<uint8_t, 64>& squares, int delta)
{
    std::array<uint8_t, 64> out{};
    const int df = delta == 1 ? 1 : delta == -1 ? -1 : 0;
    const int dr = delta == 8 ? 1 : delta == -8 ? -1 : 0;
    for (int s = 0; s < 64; ++s) {
        const int f = s % 8 + df, r = s / 8 + dr;
        if (f >= 0 && f < 8 && r >= 0 && r < 8)
            out[static_cast<size_t>(f + 8 * r)] = squares[static_cast<size_t>(s)];
    }
    return out;
}

std::array<uint8_t, 64> RotateSquares90(const std::array<uint8_t, 64>& squares)
{
    std::array<uint8_t, 64> out{};
    for (int s = 0; s < 64; ++s) {
        const int f = s % 8, r = s / 8;
        out[static_cast<size_t>(r + 8 * (7 - f))] = squares[static_cast<size_t>(s)];
    }
    return out;
}

std::string RotatedDescription(const std::string& description)
{
    static const std::string prefix = "Rotated ";
    static const std::string degree = "\xC2\xB0"; // the degree sign in UTF-8
    if (description.rfind(prefix, 0) != 0)
        return prefix + "90" + degree + ": " + description;
    // A note of ours without its ": " is left as the user wrote it.
    const size_t colon = description.find(": ");
    if (colon == std::string::npos)
        return description;
    // The earlier angle: the number the note begins with, read as far as it
    // goes (none: 0).
    const long long angle = std::clamp<long long>(std::strtoll(description.c_str() + prefix.size(), nullptr, 10),
                                                  std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    if (angle % 90 != 0)
        return prefix + "90" + degree + ": " + description;
    const std::string rest = description.substr(colon + 2);
    if (angle == 270)
        return rest;
    return prefix + std::to_string(angle + 90) + degree + ": " + rest;
}

namespace {

std::array<uint8_t, 64> SquaresOf(const TChessboard& node)
{
    std::array<uint8_t, 64> out{};
    std::copy(std::begin(node.m_squares), std::end(node.m_squares), out.begin());
    return out;
}

void SetSquares(TChessboard& node, const std::array<uint8_t, 64>& squares)
{
    std::copy(squares.begin(), squares.end(), node.m_squares);
}

} // namespace

void TChessProblem::AfterTransform()
{
    // A result that is no legal diagram stays on the board for the user to
    // see and undo; the window's own checks report it.
    try {
        m_pStartBoard->CheckValidity(true);
    } catch (const ChessException&) {
    }
    SetRegisterRootPosition(m_Register.get(), *m_pStartBoard, nullptr);
}

void TChessProblem::SwapColors()
{
    if (!m_pStartBoard)
        return;
    SwapColorsAndMirror(*m_pStartBoard);
    AfterTransform();
    SetDescription("B&Wh.swapped: " + GetDescription());
}

void TChessProblem::ShiftPieces(int32_t delta)
{
    if (!m_pStartBoard)
        return;
    SetSquares(*m_pStartBoard, ShiftSquares(SquaresOf(*m_pStartBoard), delta));
    AfterTransform();
}

void TChessProblem::Rotate()
{
    if (!m_pStartBoard)
        return;
    SetSquares(*m_pStartBoard, RotateSquares90(SquaresOf(*m_pStartBoard)));
    AfterTransform();
    SetDescription(RotatedDescription(GetDescription()));
}
