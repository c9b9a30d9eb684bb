#include "ui/helpers/RectRecord.h"

#include <algorithm>

namespace ui {

TRectRecord TRectRecord::MakeRectFromSize(int32_t x, int32_t y, int32_t width, int32_t height)
{
    return {x, y, std::max(x, x + width - 1), std::max(y, y + height - 1)};
}

bool TRectRecord::RectContainsPoint(int32_t x, int32_t y) const
{
    if (IsEmpty())
        return false;
    return left <= x && x < right && top <= y && y <= bottom;
}

void TRectRecord::DeflateRectByOne()
{
    if (right - left > 1) {
        ++left;
        --right;
    }
    if (bottom - top > 1) {
        ++top;
        --bottom;
    }
}

bool RectsDiffer(const TRectRecord& a, const TRectRecord& b)
{
    return a.left != b.left || a.top != b.top || a.right != b.right || a.bottom != b.bottom;
}

} // namespace ui
