// QuadrantCode2d and WindingNumber2d: the winding number of a plane polygon about a point.
#include "kernel/base/winding_number.h"

#include <algorithm>
#include <cmath>

#include "kernel/base/kernel_constants.h"

namespace {

// Default tolerance of the boundary test and the bounds a caller's tolerance is held in.
constexpr KAM_ToleranceRule kBoundaryRule{1e-5, KAM_ZERO_TOLERANCE, 0.01};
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
    tol = kBoundaryRule.Apply(tol);
    index = KAM_WINDING_TOO_FEW_POINTS;
    const bool closedList = polygon[0] == polygon[count - 1];
    int previous = closedList ? 0 : count - 1;
    const int first = closedList ? 1 : 0;
    int previousCode = QuadrantCode2d(polygon[previous], point, tol);
    if (previousCode == KAM_QUADRANT_COINCIDENT) {
        index = previous;
        return KAM_WINDING_ON_BOUNDARY;
    }
    int sum = 0;
    for (int i = first; i < count; ++i) {
        const KAM_Point2d& cur = polygon[i];
        const KAM_Point2d& prev = polygon[previous];
        const int code = QuadrantCode2d(cur, point, tol);
        if (code == KAM_QUADRANT_COINCIDENT) {
            index = i;
            return KAM_WINDING_ON_BOUNDARY;
        }
        int quarterTurns = (code & 3) - (previousCode & 3);
        if (quarterTurns == 2 || quarterTurns == -2) {
            // The edge jumps across the point: the side of its crossing with the point's height
            // tells the turn; a crossing at the point itself is on the boundary.
            bool onEdge = true;
            if (!(IsHalfAxis(code) && IsHalfAxis(previousCode)) && std::fabs(cur.y - prev.y) > kHorizontalEdge) {
                const double crossingX = (point.y - prev.y) * (cur.x - prev.x) / (cur.y - prev.y) + prev.x;
                if (std::fabs(crossingX - point.x) > tol) {
                    onEdge = false;
                    if (crossingX > point.x) quarterTurns = -quarterTurns;
                }
            }
            if (onEdge) {
                index = (i == 0) ? -count : -i;
                return KAM_WINDING_ON_BOUNDARY;
            }
        } else if (quarterTurns == -3) {
            quarterTurns = 1;
        } else if (quarterTurns == 3) {
            quarterTurns = -1;
        }
        sum += quarterTurns;
        previous = i;
        previousCode = code;
    }
    return sum / 4;
}
