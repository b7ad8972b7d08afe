#include "kernel/fitting/winding_number.h"

#include <algorithm>
#include <cmath>

#include "kernel/base/kernel_constants.h"

namespace {

// Default tolerance of the boundary test and the bounds a caller's tolerance is held in.
constexpr double kDefaultTolerance = 1e-5;
constexpr double kMaxTolerance = 0.01;
// Below this height difference an edge counts as horizontal: no crossing is computed for it.
constexpr double kHorizontalEdge = 1e-5;

bool IsHalfAxis(int code) { return code >= 4; }

}  // namespace

int QuadrantCode2d(const KAM_Point2d& a, const KAM_Point2d& b, double tol) {
    const double dx = a.x - b.x, dy = a.y - b.y;
    const bool zeroX = std::fabs(dx) <= tol, zeroY = std::fabs(dy) <= tol;
    if (zeroX && zeroY) return KAM_QUADRANT_COINCIDENT;
    if (zeroX) return dy > 0 ? 4 : 6;
    if (dx > 0) {
        if (zeroY) return 7;
        return dy > 0 ? 0 : 3;
    }
    if (zeroY) return 5;
    return dy > 0 ? 1 : 2;
}

int WindingNumber2d(const KAM_Point2d* polygon, int count, const KAM_Point2d& point, int& index, double tol) {
    if (!polygon || count < 3) return KAM_WINDING_TOO_FEW_POINTS;
    if (tol < 0.0)
        tol = kDefaultTolerance;
    else if (tol > 0.0)
        tol = std::clamp(tol, KAM_ZERO_TOLERANCE, kMaxTolerance);
    index = KAM_WINDING_TOO_FEW_POINTS;
    const bool closedList = polygon[0] == polygon[count - 1];
    int previous = closedList ? 0 : count - 1;
    const int first = closedList ? 1 : 0;
    int f = QuadrantCode2d(polygon[previous], point, tol);
    if (f == KAM_QUADRANT_COINCIDENT) {
        index = previous;
        return KAM_WINDING_ON_BOUNDARY;
    }
    int sum = 0;
    for (int i = first; i < count; ++i) {
        const KAM_Point2d& cur = polygon[i];
        const KAM_Point2d& prev = polygon[previous];
        const int c = QuadrantCode2d(cur, point, tol);
        if (c == KAM_QUADRANT_COINCIDENT) {
            index = i;
            return KAM_WINDING_ON_BOUNDARY;
        }
        int g = (c & 3) - (f & 3);
        if (g == 2 || g == -2) {
            // The edge jumps across the point: the side of its crossing with the point's height
            // tells the turn; a crossing at the point itself is on the boundary.
            bool onEdge = true;
            if (!(IsHalfAxis(c) && IsHalfAxis(f)) && std::fabs(cur.y - prev.y) > kHorizontalEdge) {
                const double x = (point.y - prev.y) * (cur.x - prev.x) / (cur.y - prev.y) + prev.x;
                if (std::fabs(x - point.x) > tol) {
                    onEdge = false;
                    if (x > point.x) g = -g;
                }
            }
            if (onEdge) {
                index = (i == 0) ? -count : -i;
                return KAM_WINDING_ON_BOUNDARY;
            }
        } else if (g == -3) {
            g = 1;
        } else if (g == 3) {
            g = -1;
        }
        sum += g;
        previous = i;
        f = c;
    }
    return sum / 4;
}
