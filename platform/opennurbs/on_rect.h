// ON_4iRect: an integer rectangle in pixels, left and top inclusive, right and bottom exclusive.
#pragma once

class ON_4iRect {
public:
    ON_4iRect() = default;
    ON_4iRect(int l, int t, int r, int b) : left(l), top(t), right(r), bottom(b) {}
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }

    int left = 0, top = 0, right = 0, bottom = 0;
};
