// Centroid, principal axes (inertia eigenvectors) and the circle through three points.
#include "kernel/nurbs/point_set_geometry.h"

#include <cmath>

#include "kernel/base/kernel_constants.h"
#include "kernel/base/numeric_functions.h"

namespace {

// Rows of the shifted inertia tensor are taken as parallel within a tenth of a degree.
constexpr double kParallelAngle = KAM_ANGLE_TOLERANCE;
constexpr double kTwoPi = KAM_TWO_PI;

bool IsUsable(const KAM_Point3d& p) { return KAM_IsNumber(p.x) && KAM_IsNumber(p.y) && KAM_IsNumber(p.z); }

bool IsNegligible(const KAM_Point3d& v) { return !(v.SquaredLength() >= KAM_ZERO_TOLERANCE); }

// An eigenvector of the symmetric matrix m for the eigenvalue lambda: the cross product of two
// independent rows of m - lambda I; when its rows span at most one direction (a repeated
// eigenvalue), a vector perpendicular to the one row that is left.
KAM_Point3d EigenVector(const double m[3][3], double lambda) {
    const KAM_Point3d r[3] = {{m[0][0] - lambda, m[0][1], m[0][2]},
                              {m[1][0], m[1][1] - lambda, m[1][2]},
                              {m[2][0], m[2][1], m[2][2] - lambda}};
    for (int i = 0; i < 3; ++i) {
        const KAM_Point3d& p = r[i];
        const KAM_Point3d& q = r[(i + 1) % 3];
        if (!IsNegligible(p) && !IsNegligible(q) && !AreParallel3d(p, q, kParallelAngle)) return CrossProduct3d(p, q);
    }
    // A coordinate axis for each row, with the part along that row taken off, so that the answer
    // stays perpendicular to it when the row is not itself along a coordinate axis.
    const KAM_Point3d candidates[3] = {{0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}, {1.0, 0.0, 0.0}};
    for (int i = 0; i < 3; ++i) {
        if (IsNegligible(r[i])) continue;
        const KAM_Point3d& e = candidates[i];
        const KAM_Point3d axis = e - r[i] * (DotProduct3d(r[i], e) / r[i].SquaredLength());
        if (!IsNegligible(axis)) return axis;
    }
    return {0.0, 0.0, 0.0};
}

bool Unitize(KAM_Point3d& v) {
    if (IsNegligible(v)) return false;
    v.Normalize();
    return true;
}

}  // namespace

bool ComputeCentroid(const KAM_ObjectArray<KAM_Point3d>& points, KAM_Point3d& centroid) {
    centroid = {0.0, 0.0, 0.0};
    const int n = points.GetCount();
    if (n <= 0) return false;
    KAM_Point3d sum;
    for (const KAM_Point3d& p : points) {
        if (!IsUsable(p)) return false;
        sum += p;
    }
    sum *= 1.0 / n;
    if (!IsUsable(sum)) return false;
    centroid = sum;
    return true;
}

bool ComputePrincipalAxes(const KAM_ObjectArray<KAM_Point3d>& points, KAM_Point3d& centroid, KAM_Point3d& axis1,
                          KAM_Point3d& axis2, KAM_Point3d& axis3) {
    axis1 = axis2 = axis3 = {0.0, 0.0, 0.0};
    if (points.GetCount() < 3) return false;
    if (!ComputeCentroid(points, centroid)) return false;

    double tensor[3][3] = {};
    for (const KAM_Point3d& p : points) {
        const KAM_Point3d offset = p - centroid;
        tensor[0][0] += offset.y * offset.y + offset.z * offset.z;
        tensor[1][1] += offset.z * offset.z + offset.x * offset.x;
        tensor[2][2] += offset.x * offset.x + offset.y * offset.y;
        tensor[0][1] -= offset.x * offset.y;
        tensor[1][2] -= offset.y * offset.z;
        tensor[0][2] -= offset.x * offset.z;
    }
    tensor[1][0] = tensor[0][1];
    tensor[2][1] = tensor[1][2];
    tensor[2][0] = tensor[0][2];

    // The frame does not depend on the scale of the tensor; dividing by the mean eigenvalue makes the
    // zero-tolerance tests below relative, so that a model in millimetres and one in metres agree.
    double mean = (tensor[0][0] + tensor[1][1] + tensor[2][2]) / 3.0;
    if (!std::isfinite(mean)) return false;
    if (mean > 0.0) {
        for (auto& row : tensor)
            for (double& x : row) x /= mean;
        mean = 1.0;
    }

    const double minors = (tensor[0][0] * tensor[1][1] - tensor[0][1] * tensor[0][1] + tensor[1][1] * tensor[2][2] -
                           tensor[1][2] * tensor[1][2] + tensor[2][2] * tensor[0][0] - tensor[0][2] * tensor[0][2]) /
                          3.0;
    const double spread = mean * mean - minors;
    // Eigenvalues that agree to about eight digits are taken as equal: the points spread alike in
    // every direction and any frame serves, so the coordinate axes are given.
    if (spread <= KAM_ZERO_TOLERANCE * KAM_ZERO_TOLERANCE) {
        axis1 = {1.0, 0.0, 0.0};
        axis2 = {0.0, 1.0, 0.0};
        axis3 = {0.0, 0.0, 1.0};
        return true;
    }
    const double det = tensor[0][0] * (tensor[1][1] * tensor[2][2] - tensor[1][2] * tensor[2][1]) -
                       tensor[0][1] * (tensor[1][0] * tensor[2][2] - tensor[1][2] * tensor[2][0]) +
                       tensor[0][2] * (tensor[1][0] * tensor[2][1] - tensor[1][1] * tensor[2][0]);
    const double sine = -((1.5 * minors - mean * mean) * mean - det / 2.0) / std::sqrt(spread * spread * spread);
    const double phi = sine >= 1.0 ? KAM_PI / 2.0 : (sine <= -1.0 ? -KAM_PI / 2.0 : std::asin(sine));
    double smallest = 0.0, largest = 0.0;
    for (int k = -1; k <= 1; ++k) {
        const double lambda = mean - 2.0 * std::sqrt(spread) * std::sin((phi + k * kTwoPi) / 3.0);
        if (k == -1 || lambda < smallest) smallest = lambda;
        if (k == -1 || lambda > largest) largest = lambda;
    }

    KAM_Point3d a1 = EigenVector(tensor, smallest);
    if (!Unitize(a1)) return false;
    axis1 = a1;
    KAM_Point3d a3 = EigenVector(tensor, largest);
    if (!Unitize(a3)) return false;
    axis3 = a3;
    KAM_Point3d a2 = CrossProduct3d(a3, a1);
    if (!Unitize(a2)) return false;
    axis2 = a2;
    // Rebuilt from the other two, so that rounding in the eigenvectors cannot leave the frame skew.
    axis3 = CrossProduct3d(axis1, axis2);
    return true;
}

bool CircleThroughPoints(const KAM_Point3d& a, const KAM_Point3d& b, const KAM_Point3d& c, KAM_Point3d& centre,
                         double& radius) {
    const KAM_Point3d ea = b - a, eb = c - b, ec = a - c;
    const double u = DotProduct3d(ec, eb), v = DotProduct3d(ea, ec), w = DotProduct3d(ea, eb);
    // |ea x eb|^2, the squared double area; a NaN fails the test as well.
    const double g = u * v + u * w + w * v;
    if (!(g >= KAM_ZERO_TOLERANCE) || !std::isfinite(g)) return false;
    const double k = 1.0 / (6.0 * g);
    constexpr double kThird = 0.3333333333333333;
    const KAM_Point3d mean{(a.x + b.x + c.x) * kThird, (a.y + b.y + c.y) * kThird, (a.z + b.z + c.z) * kThird};
    const KAM_Point3d shift = (v * (u - w)) * eb + (w * (v - u)) * ec + (u * (w - v)) * ea;
    const double r2 = ec.SquaredLength() * eb.SquaredLength() * ea.SquaredLength() / g;
    if (!std::isfinite(r2)) return false;
    centre = mean + k * shift;
    radius = 0.5 * std::sqrt(r2);
    return true;
}
