// KAM_SnapshotImage: a view picture written by `@snapshot`, read back as RGB, for session tests that check
// pixels; and the view mapping the session scenes share.
#pragma once

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstddef>
#include <functional>
#include <stb_image.h>
#include <string>

// A view at the scenes' zoom: 20 pixels a unit, the origin at the middle of the 800 x 600 picture, the
// view's vertical axis up (y in Top, z in Front).
inline std::array<int, 2> KAM_ViewPixel(double across, double up) {
    return {static_cast<int>(std::lround(400 + 20 * across)), static_cast<int>(std::lround(300 - 20 * up))};
}

struct KAM_SnapshotImage {
    using Test = std::function<bool(const std::array<int, 3>&)>;

    explicit KAM_SnapshotImage(const std::string& path) { data = stbi_load(path.c_str(), &w, &h, &n, 3); }
    ~KAM_SnapshotImage() {
        if (data) stbi_image_free(data);
    }
    KAM_SnapshotImage(const KAM_SnapshotImage&) = delete;
    KAM_SnapshotImage& operator=(const KAM_SnapshotImage&) = delete;

    bool Loaded() const { return data != nullptr; }
    bool Inside(int x, int y) const { return data && x >= 0 && x < w && y >= 0 && y < h; }
    // {-1, -1, -1} outside the picture, or when it could not be read, so that no colour test passes there.
    std::array<int, 3> At(int x, int y) const {
        if (!Inside(x, y)) return {-1, -1, -1};
        const unsigned char* p = data + (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 3;
        return {p[0], p[1], p[2]};
    }
    std::array<int, 3> AtWorld(double across, double up) const {
        const auto [px, py] = KAM_ViewPixel(across, up);
        return At(px, py);
    }
    // Whether a pixel of the picture within `radius` of (px, py) passes.
    bool AnyNearPixel(int px, int py, const Test& test, int radius = 2) const {
        for (int dy = -radius; dy <= radius; ++dy)
            for (int dx = -radius; dx <= radius; ++dx)
                if (Inside(px + dx, py + dy) && test(At(px + dx, py + dy))) return true;
        return false;
    }
    // The same about a world point of the scenes' view.
    bool Near(double across, double up, const Test& test, int radius = 2) const {
        const auto [px, py] = KAM_ViewPixel(across, up);
        return AnyNearPixel(px, py, test, radius);
    }
    bool AllNear(double across, double up, const Test& test, int radius = 2) const {
        return !Near(
            across, up, [&](const std::array<int, 3>& p) { return !test(p); }, radius);
    }
    bool RedNear(double across, double up) const { return Near(across, up, IsRed); }
    // Within `tolerance` of the colour anywhere in the rows y - rows .. y + rows of the column.
    bool ColumnNear(int x, int y, std::array<int, 3> c, int tolerance = 12, int rows = 3) const {
        for (int dy = -rows; dy <= rows; ++dy) {
            const std::array<int, 3> p = At(x, y + dy);
            if (Inside(x, y + dy) && std::abs(p[0] - c[0]) <= tolerance && std::abs(p[1] - c[1]) <= tolerance &&
                std::abs(p[2] - c[2]) <= tolerance)
                return true;
        }
        return false;
    }
    // The mean of the three channels; -1 outside the picture.
    int Brightness(int x, int y) const {
        const std::array<int, 3> p = At(x, y);
        return Inside(x, y) ? (p[0] + p[1] + p[2]) / 3 : -1;
    }

    static bool IsRed(const std::array<int, 3>& p) { return p[0] > 200 && p[1] < 60 && p[2] < 60; }

    unsigned char* data = nullptr;
    int w = 0, h = 0, n = 0;
};
