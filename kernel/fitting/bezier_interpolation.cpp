// Bezier control points through 2 to 6 equally spaced points, from exact inverse Bernstein matrices.
#include "kernel/fitting/bezier_interpolation.h"

namespace {

// Interior rows of the inverse Bernstein matrices of degrees 2 to 5 at equally spaced parameters
// (entry [a][b] = C(d, b) (a/d)^b (1 - a/d)^(d - b) before inversion), exact fractions.
constexpr double kInverse2[1][3] = {{-0.5, 2.0, -0.5}};
constexpr double kInverse3[2][4] = {{-5.0 / 6.0, 3.0, -1.5, 1.0 / 3.0}, {1.0 / 3.0, -1.5, 3.0, -5.0 / 6.0}};
constexpr double kInverse4[3][5] = {{-13.0 / 12.0, 4.0, -3.0, 4.0 / 3.0, -0.25},
                                    {13.0 / 18.0, -32.0 / 9.0, 20.0 / 3.0, -32.0 / 9.0, 13.0 / 18.0},
                                    {-0.25, 4.0 / 3.0, -3.0, 4.0, -13.0 / 12.0}};
constexpr double kInverse5[4][6] = {
    {-77.0 / 60.0, 5.0, -5.0, 10.0 / 3.0, -1.25, 0.2},
    {269.0 / 240.0, -145.0 / 24.0, 295.0 / 24.0, -115.0 / 12.0, 185.0 / 48.0, -77.0 / 120.0},
    {-77.0 / 120.0, 185.0 / 48.0, -115.0 / 12.0, 295.0 / 24.0, -145.0 / 24.0, 269.0 / 240.0},
    {0.2, -1.25, 10.0 / 3.0, -5.0, 5.0, -77.0 / 60.0}};

double InverseEntry(int k, int i, int j) {
    switch (k) {
        case 3: return kInverse2[i - 1][j];
        case 4: return kInverse3[i - 1][j];
        case 5: return kInverse4[i - 1][j];
        default: return kInverse5[i - 1][j];
    }
}

template <class P>
bool Interpolate(const KAM_ArrayHolder<P>& points, KAM_ArrayHolder<P>& output) {
    const int k = points.GetCount();
    if (k < 2 || k > 6 || output.GetCount() != k) return false;
    const P* q = points->GetData();
    P* o = output->GetData();
    if (o == q) return false;
    o[0] = q[0];
    o[k - 1] = q[k - 1];
    for (int i = 1; i < k - 1; ++i)
        for (int j = 0; j < k; ++j) o[i] += InverseEntry(k, i, j) * q[j];
    return true;
}

}  // namespace

bool BezierFromInterpolationPoints(const KAM_ArrayHolder<KAM_Point3d>& points, KAM_ArrayHolder<KAM_Point3d>& output) {
    return Interpolate(points, output);
}

bool BezierFromInterpolationPoints2d(const KAM_ArrayHolder<KAM_Point2d>& points, KAM_ArrayHolder<KAM_Point2d>& output) {
    return Interpolate(points, output);
}

bool FitBezierThroughPoints(const KAM_ArrayHolder<KAM_Point3d>& points, KAM_ArrayHolder<KAM_Point3d>& output) {
    const int k = points.GetCount();
    if (k < 2 || k > 6) return false;
    KAM_ArrayHolder<KAM_Point3d> result(k);
    result.SetCount(k);
    for (int i = 0; i < k; ++i) result[i] = KAM_Point3d{0.0, 0.0, 0.0};
    if (!Interpolate(points, result)) return false;
    output.Swap(result);
    return true;
}
