// ON_2iPoint and ON_4iRect: a point and a rectangle of whole pixels, as window rectangles are.
#pragma once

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
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }

    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};
