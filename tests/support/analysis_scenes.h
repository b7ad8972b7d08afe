// Scene texts of the closed-form shapes the analysis session tests open (a rational circle and sphere,
// two planes and a paraboloid patch), and the pixel counts of their pictures.
#pragma once

#include <array>
#include <sstream>
#include <string>

#include "tests/support/snapshot_image.h"

namespace kam_analysis_scenes {

constexpr double kW = 0.70710678118654752;
// The rational quadratic circle's unit control points with their weights, four quarter arcs.
constexpr double kUnit[9][3] = {{1, 0, 1},    {1, 1, kW}, {0, 1, 1},   {-1, 1, kW}, {-1, 0, 1},
                                {-1, -1, kW}, {0, -1, 1}, {1, -1, kW}, {1, 0, 1}};

// The circle of radius r about (cx, cy, 0).
inline std::string CircleJson(double r, double cx = 0.0, double cy = 0.0) {
    std::ostringstream s;
    s.precision(17);
    s << R"({"type": "nurbs_curve", "degree": 2, "knots": [0, 0, 1, 1, 2, 2, 3, 3, 4, 4], "points": [)";
    for (int i = 0; i < 9; ++i)
        s << (i ? ", [" : "[") << cx + r * kUnit[i][0] << ", " << cy + r * kUnit[i][1] << ", 0, " << kUnit[i][2] << "]";
    s << "]}";
    return s.str();
}

// The rational sphere of radius r about (cx, 0, 0).
inline std::string SphereJson(double r, double cx) {
    const double meridian[5][3] = {{0, -1, 1}, {1, -1, kW}, {1, 0, 1}, {1, 1, kW}, {0, 1, 1}};
    std::ostringstream s;
    s.precision(17);
    s << R"({"type": "nurbs_surface", "degree": [2, 2], "knots": [[0, 0, 1, 1, 2, 2, 3, 3, 4, 4], [0, 0, 1, 1, 2, 2]], )"
      << R"("points": [)";
    for (int i = 0; i < 9; ++i) {
        s << (i ? ", [" : "[");
        for (int j = 0; j < 5; ++j) {
            const double radius = r * meridian[j][0];
            s << (j ? ", [" : "[") << cx + radius * kUnit[i][0] << ", " << radius * kUnit[i][1] << ", "
              << r * meridian[j][1] << ", " << kUnit[i][2] * meridian[j][2] << "]";
        }
        s << "]";
    }
    s << "]}";
    return s.str();
}

// The plane z = 0 over [-4, 4] x [-2, 2].
constexpr const char* kPlaneJson =
    R"({"type": "nurbs_surface", "degree": [1, 1], "knots": [[0, 1], [0, 1]], "points": [)"
    R"([[-4, -2, 0], [-4, 2, 0]], [[4, -2, 0], [4, 2, 0]]]})";
// Below the plane and wider, falling along x.
constexpr const char* kTiltedJson =
    R"({"type": "nurbs_surface", "degree": [1, 1], "knots": [[0, 1], [0, 1]], "points": [)"
    R"([[-6, -3, -0.4], [-6, 3, -0.4]], [[6, -3, -1.6], [6, 3, -1.6]]]})";
// A paraboloid patch over [-2, 2]^2, curved both ways.
constexpr const char* kPatchJson =
    R"({"type": "nurbs_surface", "degree": [2, 2], "knots": [[0, 0, 1, 1], [0, 0, 1, 1]], "points": [)"
    R"([[-2, -2, 4], [-2, 0, 0], [-2, 2, 4]], [[0, -2, 0], [0, 0, -4], [0, 2, 0]], [[2, -2, 4], [2, 0, 0], [2, 2, 4]]]})";

// A pixel of the picture that is grey, as the views draw the shapes, or not: an analysis colour. A
// pixel outside the picture is neither.
inline bool Grey(const std::array<int, 3>& p) { return p[0] >= 0 && p[0] == p[1] && p[1] == p[2]; }
inline bool Coloured(const std::array<int, 3>& p) { return p[0] >= 0 && !Grey(p); }

// How many pixels of the picture pass.
inline int CountPixels(const KAM_SnapshotImage& image, const KAM_SnapshotImage::Test& test) {
    int n = 0;
    for (int y = 0; y < image.h; ++y)
        for (int x = 0; x < image.w; ++x)
            if (test(image.At(x, y))) ++n;
    return n;
}

}  // namespace kam_analysis_scenes
