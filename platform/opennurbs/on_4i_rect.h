// ON_2iPoint and ON_4iRect: a point and a rectangle of whole pixels, as window rectangles are.
#pragma once

#include <algorithm>
#include <climits>

// Whole pixels of a screen coordinate, clamped before the conversion: a point projected from far
// away (a coordinate of 1e12) lies far outside every view either way, and sums of a few such values
// (a text's offsets and width) stay inside int. NaN gives 0.
inline constexpr double kON_PixelLimit = 268435456.0;  // 2^28
inline int ON_WholePixel(double v) {
    if (!(v == v)) return 0;  // NaN
    return static_cast<int>(std::clamp(v, -kON_PixelLimit, kON_PixelLimit));
}
// A pixel count of wider arithmetic, clamped into int.
inline int ON_ClampedPixels(long long v) { return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX)); }

class ON_2iPoint {
public:
    ON_2iPoint() = default;
    ON_2iPoint(int x_, int y_) : x(x_), y(y_) {}
    int x = 0;
    int y = 0;
};

class ON_4iRect {
public:
    ON_4iRect() = default;
    ON_4iRect(int l, int t, int r, int b) : left(l), top(t), right(r), bottom(b) {}
    // Taken in wider arithmetic: corners far apart do not overflow.
    int Width() const { return ON_ClampedPixels(static_cast<long long>(right) - left); }
    int Height() const { return ON_ClampedPixels(static_cast<long long>(bottom) - top); }

    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};
