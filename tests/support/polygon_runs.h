// Closed dense polygons cut into runs of sides with the box of each run, so that a brute-force test
// asked of many points visits only the sides that can change its answer: the sides a horizontal line
// may cross, or the sides within a reach of a point. The callers keep their own formulas per side,
// so their answers stay exactly those of a walk over every side.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace kam_test {

template <class Point>
class PolygonRuns {
public:
    static constexpr size_t kRun = 32;

    // Side k of polygon l runs from polygons[l][k] to polygons[l][(k + 1) % n].
    explicit PolygonRuns(const std::vector<std::vector<Point>>& polygons) {
        for (size_t l = 0; l < polygons.size(); ++l) {
            const std::vector<Point>& p = polygons[l];
            const size_t n = p.size();
            for (size_t begin = 0; begin < n; begin += kRun) {
                Run r{l, begin, std::min(begin + kRun, n), p[begin].x, p[begin].x, p[begin].y, p[begin].y};
                for (size_t k = begin; k < r.end; ++k)
                    for (const Point& q : {p[k], p[(k + 1) % n]}) {
                        r.x0 = std::fmin(r.x0, q.x), r.x1 = std::fmax(r.x1, q.x);
                        r.y0 = std::fmin(r.y0, q.y), r.y1 = std::fmax(r.y1, q.y);
                    }
                m_runs.push_back(r);
            }
        }
    }

    // Calls side(l, k) for every side with one end above y and the other not (and some others):
    // no other side meets the line through y.
    template <class Side>
    void SidesAcross(double y, Side side) const {
        for (const Run& r : m_runs) {
            if (r.y0 > y || r.y1 <= y) continue;  // every corner of the run on one side of the line
            for (size_t k = r.begin; k < r.end; ++k) side(r.polygon, k);
        }
    }

    // Calls side(l, k) for every side nearer to (x, y) than reach (and some others); a side's own
    // distance, however rounded, lies far within a billionth of its run's box distance.
    template <class Side>
    void SidesWithin(double x, double y, double reach, Side side) const {
        for (const Run& r : m_runs) {
            const double dx = std::fmax(std::fmax(r.x0 - x, 0.0), x - r.x1);
            const double dy = std::fmax(std::fmax(r.y0 - y, 0.0), y - r.y1);
            if (std::hypot(dx, dy) > reach + 1e-9) continue;
            for (size_t k = r.begin; k < r.end; ++k) side(r.polygon, k);
        }
    }

private:
    struct Run {
        size_t polygon, begin, end;  // sides begin .. end - 1
        double x0, x1, y0, y1;
    };
    std::vector<Run> m_runs;
};

}  // namespace kam_test
