// RhinoMergeCurves: ends indexed in a grid of tolerance-sized cells, chains grown greedily.
#include "platform/rhino/rhino_merge_curves.h"

#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/opennurbs/on_polyline_curve.h"

namespace {

struct Cell {
    int64_t x, y, z;
    bool operator==(const Cell& o) const { return x == o.x && y == o.y && z == o.z; }
};
struct CellHash {
    size_t operator()(const Cell& c) const {
        return static_cast<size_t>(c.x * 73856093LL) ^ static_cast<size_t>(c.y * 19349663LL) ^
               static_cast<size_t>(c.z * 83492791LL);
    }
};

class EndIndex {
public:
    EndIndex(const std::vector<std::vector<ON_3dPoint>>& pieces, double tolerance)
        : m_pieces(pieces), m_tol(tolerance), m_cell(std::max(tolerance, ON_ZERO_TOLERANCE)) {
        for (size_t i = 0; i < pieces.size(); ++i) {
            m_grid[Key(pieces[i].front())].push_back(static_cast<int>(2 * i));
            m_grid[Key(pieces[i].back())].push_back(static_cast<int>(2 * i + 1));
        }
    }
    // The nearest end (2 piece + 0 for its start, 1 for its end) of a free piece within the
    // tolerance of p, of the kinds allowed; -1 for none.
    int Nearest(const ON_3dPoint& p, const std::vector<char>& used, bool starts, bool ends) const {
        const Cell k = Key(p);
        int best = -1;
        double best_d = INFINITY;
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                for (int dz = -1; dz <= 1; ++dz) {
                    const auto it = m_grid.find(Cell{k.x + dx, k.y + dy, k.z + dz});
                    if (it == m_grid.end()) continue;
                    for (int e : it->second) {
                        const size_t piece = static_cast<size_t>(e / 2);
                        if (used[piece] || (e % 2 == 0 && !starts) || (e % 2 == 1 && !ends)) continue;
                        const ON_3dPoint& q = e % 2 ? m_pieces[piece].back() : m_pieces[piece].front();
                        const double d = q.DistanceTo(p);
                        if (d <= m_tol && (d < best_d || (d == best_d && e < best))) {
                            best = e;
                            best_d = d;
                        }
                    }
                }
        return best;
    }

private:
    Cell Key(const ON_3dPoint& p) const {
        return Cell{static_cast<int64_t>(std::floor(p.x / m_cell)), static_cast<int64_t>(std::floor(p.y / m_cell)),
                    static_cast<int64_t>(std::floor(p.z / m_cell))};
    }
    const std::vector<std::vector<ON_3dPoint>>& m_pieces;
    double m_tol, m_cell;
    std::unordered_map<Cell, std::vector<int>, CellHash> m_grid;
};

}  // namespace

bool RhinoMergeCurves(const ON_SimpleArray<const ON_Curve*>& input, ON_SimpleArray<ON_Curve*>& output, double tolerance,
                      bool keep_direction) {
    if (!(tolerance > 0.0) || !std::isfinite(tolerance)) tolerance = ON_ZERO_TOLERANCE;
    const int before = output.Count();
    std::vector<std::vector<ON_3dPoint>> pieces;
    for (int i = 0; i < input.Count(); ++i) {
        const ON_Curve* c = input[i];
        if (!c) continue;
        ON_SimpleArray<ON_3dPoint> points;
        bool finite = true;
        if (c->IsPolyline(&points) >= 2) {
            for (int k = 0; k < points.Count(); ++k) finite = finite && points[k].IsValid();
            if (finite) {
                pieces.emplace_back(points.Array(), points.Array() + points.Count());
                continue;
            }
        }
        if (ON_Curve* copy = c->DuplicateCurve()) output.Append(copy);
    }
    EndIndex index(pieces, tolerance);
    std::vector<char> used(pieces.size(), 0);
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (used[i]) continue;
        used[i] = 1;
        std::vector<ON_3dPoint> chain = pieces[i];
        const auto closed = [&] { return chain.size() >= 3 && chain.front().DistanceTo(chain.back()) <= tolerance; };
        // Onwards from the end: a start that meets it, or (reversed) an end.
        for (size_t guard = 0; guard < pieces.size() && !closed(); ++guard) {
            const int e = index.Nearest(chain.back(), used, true, !keep_direction);
            if (e < 0) break;
            used[static_cast<size_t>(e / 2)] = 1;
            const std::vector<ON_3dPoint>& p = pieces[static_cast<size_t>(e / 2)];
            if (e % 2 == 0)
                chain.insert(chain.end(), p.begin() + 1, p.end());
            else
                chain.insert(chain.end(), p.rbegin() + 1, p.rend());
        }
        // Backwards from the start: an end that meets it, or (reversed) a start.
        for (size_t guard = 0; guard < pieces.size() && !closed(); ++guard) {
            const int e = index.Nearest(chain.front(), used, !keep_direction, true);
            if (e < 0) break;
            used[static_cast<size_t>(e / 2)] = 1;
            const std::vector<ON_3dPoint>& p = pieces[static_cast<size_t>(e / 2)];
            if (e % 2 == 1)
                chain.insert(chain.begin(), p.begin(), p.end() - 1);
            else
                chain.insert(chain.begin(), p.rbegin(), p.rend() - 1);
        }
        if (closed()) chain.back() = chain.front();
        ON_3dPointArray points;
        for (const ON_3dPoint& p : chain)
            if (points.Count() == 0 || *points.Last() != p) points.Append(p);
        if (points.Count() < 2) continue;
        output.Append(new ON_PolylineCurve(points));
    }
    return output.Count() > before;
}
