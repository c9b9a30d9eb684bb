#pragma once
#include <QImage>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

// Reading a position from a picture of a clean digital diagram: the board is
// found by the lines between its squares, and every square's man by the
// shape that stands out of the square's colour, compared with the shapes the
// window draws.  White plays up the picture.
namespace ui {

// The 64 squares (a1 = 0), or none with the reason in sError.
std::optional<std::array<uint8_t, 64>> RecognizeDiagram(const QImage& image, std::string& sError);

} // namespace ui
