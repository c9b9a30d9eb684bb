#pragma once
#include <cstdint>

namespace ui {

// A click or tooltip area in client pixels.  A point is inside when
// left <= x < right and top <= y <= bottom (right edge out, bottom edge in);
// the mouse handlers rely on exactly that.  An all-zero record is never hit.
struct TRectRecord {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    // Right and bottom inclusive: max(x, x + width - 1), max(y, y + height - 1).
    static TRectRecord MakeRectFromSize(int32_t x, int32_t y, int32_t width, int32_t height);
    bool RectContainsPoint(int32_t x, int32_t y) const;
    void DeflateRectByOne();
    bool IsEmpty() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
};

bool RectsDiffer(const TRectRecord& a, const TRectRecord& b);

} // namespace ui
