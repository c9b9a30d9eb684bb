#include "problems/PositionTransforms.h"

#include "board/node/PieceCodes.h"

#include <cstdlib>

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

std::array<uint8_t, 64> SwapColourSquares(const std::array<uint8_t, 64>& squares)
{
    std::array<uint8_t, 64> out{};
    for (int s = 0; s < 64; ++s) {
        uint8_t code = squares[static_cast<size_t>(s)];
        if (code != EMPTY && (code & (COLOR_WHITE | COLOR_BLACK)) != 0)
            code = static_cast<uint8_t>(code ^ (COLOR_WHITE | COLOR_BLACK));
        out[static_cast<size_t>(s % 8 + 8 * (7 - s / 8))] = code;
    }
    return out;
}

std::string RotatedDescription(const std::string& description)
{
    static const std::string prefix = "Rotated ";
    static const std::string degree = "\xC2\xB0"; // the degree sign in UTF-8
    // The angle of an earlier note: the number before its degree sign; -1,
    // no multiple of 90, when there is none.
    int angle = -1;
    if (description.rfind(prefix, 0) == 0 && description.find(degree, prefix.size()) != std::string::npos)
        angle = std::atoi(description.c_str() + prefix.size());
    if (angle % 90 != 0)
        return prefix + "90" + degree + ": " + description;
    const size_t colon = description.find(": ");
    if (colon == std::string::npos)
        return description;
    const std::string rest = description.substr(colon + 2);
    if (angle == 270)
        return rest;
    return prefix + std::to_string(angle + 90) + degree + ": " + rest;
}
