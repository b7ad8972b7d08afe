// Face parameter-space queries and border polylines.
#include "document/conversions/face_queries.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/opennurbs/on_bounding_box.h"
#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_line_curve.h"
#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/opennurbs/on_nurbs_surface.h"
#include "platform/opennurbs/on_polyline.h"
#include "platform/opennurbs/on_polyline_curve.h"
#include "platform/opennurbs/on_x_event.h"

namespace {

constexpr double kDefaultTolerance = 1e-4;
constexpr double kSmallestTolerance = 1e-6;
constexpr double kLargestTolerance = 0.1;
// The ray leaves the loop's box by this fraction of its size beyond the nearest side.
constexpr double kRayMargin = 0.01;
// A direction is tried this fraction of its length away from the point.
constexpr double kDirectionStep = 1e-3;
// Inside tests of clipping at the curve's start and at overlap midpoints use this tolerance.
constexpr double kClipInsideTolerance = 1e-4;
constexpr int kMinimumBorderSamples = 12;
// Two-point border pieces shorter than this are dropped.
constexpr double kShortestBorderPiece = 1e-4;
// Sides of an untrimmed face's box lie within this fraction of the domain's length of the domain.
constexpr double kUntrimmedFraction = 1e-12;

ON_BoundingBox DomainBox(const ON_BrepFace& face) {
    const ON_Interval u = face.Domain(0), v = face.Domain(1);
    return ON_BoundingBox(ON_3dPoint(u.Min(), v.Min(), 0), ON_3dPoint(u.Max(), v.Max(), 0));
}

bool InBox2d(const ON_BoundingBox& box, double x, double y) {
    return x >= box.m_min.x && x <= box.m_max.x && y >= box.m_min.y && y <= box.m_max.y;
}

ON_3dPoint At(const ON_2dPoint& p) { return ON_3dPoint(p.x, p.y, 0.0); }

// The boxes of every trim of every loop, made once per query.
using TrimBoxes = std::vector<std::vector<ON_BoundingBox>>;

TrimBoxes BoxesOf(const ON_BrepFace& face) {
    TrimBoxes boxes(static_cast<size_t>(face.LoopCount()));
    for (int l = 0; l < face.LoopCount(); ++l) {
        const ON_BrepLoop* loop = face.Loop(l);
        for (int t = 0; loop && t < loop->TrimCount(); ++t) {
            const ON_BrepTrim* trim = loop->Trim(t);
            boxes[static_cast<size_t>(l)].push_back(trim ? trim->BoundingBox() : ON_BoundingBox());
        }
    }
    return boxes;
}

// Whether a trim's box comes within d of the box: a trim farther away can have no event or point
// within d, so the exact query is skipped.
bool BoxNear(const ON_BoundingBox& t, const ON_BoundingBox& box, double d) {
    if (!t.IsValid()) return true;  // no box: leave it to the exact query
    return !(t.m_min.x > box.m_max.x + d || t.m_max.x < box.m_min.x - d || t.m_min.y > box.m_max.y + d ||
             t.m_max.y < box.m_min.y - d);
}

void CollectEvents(const ON_BrepFace& face, const TrimBoxes& boxes, const ON_Curve& curve,
                   const ON_BoundingBox& curve_box, double tolerance, ON_SimpleArray<ON_X_EVENT>& events) {
    for (int l = 0; l < face.LoopCount(); ++l) {
        const ON_BrepLoop* loop = face.Loop(l);
        if (!loop) continue;
        for (int t = 0; t < loop->TrimCount(); ++t) {
            const ON_BrepTrim* trim = loop->Trim(t);
            if (!trim || !BoxNear(boxes[static_cast<size_t>(l)][static_cast<size_t>(t)], curve_box, tolerance))
                continue;
            (void)curve.IntersectCurve(trim, events, tolerance, 0.0);  // the events appended are what counts
        }
    }
}

int FindTrimAt(const ON_BrepFace& face, const TrimBoxes& boxes, const ON_2dPoint& p, double tol) {
    const ON_3dPoint q = At(p);
    const ON_BoundingBox point_box(q, q);
    for (int l = 0; l < face.LoopCount(); ++l) {
        const ON_BrepLoop* loop = face.Loop(l);
        if (!loop) continue;
        for (int t = 0; t < loop->TrimCount(); ++t) {
            const ON_BrepTrim* trim = loop->Trim(t);
            if (!trim || !BoxNear(boxes[static_cast<size_t>(l)][static_cast<size_t>(t)], point_box, tol)) continue;
            double s = 0;
            if (trim->GetClosestPoint(q, &s, tol) && trim->PointAt(s).DistanceTo(q) <= tol) return t;
        }
    }
    return -1;
}

// A loop side lies on a box side within this.
constexpr double kLoopSideTolerance = 1e-4;

// Whether a segment from a to b runs along a side of the box in the first coordinate (c = 0: constant
// u) with the other inside the box's range.
bool SegmentOnSide(const ON_3dPoint& a, const ON_3dPoint& b, const ON_BoundingBox& box, int c) {
    const int o = 1 - c;
    if (std::abs(b[c] - a[c]) > kLoopSideTolerance) return false;
    if (std::abs(b[c] - box.m_min[c]) > kLoopSideTolerance && std::abs(b[c] - box.m_max[c]) > kLoopSideTolerance)
        return false;
    return !(a[o] < box.m_min[o]) && !(b[o] > box.m_max[o]);
}

bool TrimOnBoxSide(const ON_BrepTrim& trim, const ON_BoundingBox& box) {
    if (trim.m_iso == ON_Surface::x_iso || trim.m_iso == ON_Surface::y_iso) {
        const int c = trim.m_iso == ON_Surface::x_iso ? 0 : 1;
        const int o = 1 - c;
        const ON_3dPoint s = trim.PointAtStart(), e = trim.PointAtEnd();
        if (std::abs(s[c] - box.m_min[c]) > kLoopSideTolerance && std::abs(s[c] - box.m_max[c]) > kLoopSideTolerance)
            return false;
        return !(s[o] < box.m_min[o]) && !(e[o] > box.m_max[o]);
    }
    if (trim.m_iso != ON_Surface::not_iso) return true;  // on a side of the surface's domain
    // Through the trim's NURBS form: it follows the trim's own domain and direction.
    ON_NurbsCurve nurbs;
    ON_SimpleArray<ON_3dPoint> points;
    if (!trim.GetNurbForm(nurbs) || nurbs.IsPolyline(&points) < 2 || points.Count() < 2) return false;
    for (int k = 1; k < points.Count(); ++k)
        if (!SegmentOnSide(points[k - 1], points[k], box, 0) && !SegmentOnSide(points[k - 1], points[k], box, 1))
            return false;
    return true;
}

bool LoopBox(const ON_BrepLoop& loop, ON_BoundingBox& box) {
    box = ON_BoundingBox();
    return loop.GetBBox(&box.m_min.x, &box.m_max.x, false);
}

}  // namespace

bool GetFaceOuterLoopBox(const ON_BrepFace& face, ON_BoundingBox& box, double shrink, const ON_Surface* surface) {
    const ON_BrepLoop* loop = face.OuterLoop();
    if (!loop) {
        box = ON_BoundingBox();
        return true;
    }
    (void)LoopBox(*loop, box);  // an empty box stays empty below
    if (!surface) surface = face.SurfaceOf();
    if (!surface || !box.IsValid()) return true;
    bool inner[2][2] = {{false, false}, {false, false}};
    for (int c = 0; c < 2; ++c) {
        const ON_Interval d = surface->Domain(c);
        if (box.m_min[c] <= d.Min())
            box.m_min[c] = d.Min();
        else
            inner[c][0] = true;
        if (box.m_max[c] >= d.Max())
            box.m_max[c] = d.Max();
        else
            inner[c][1] = true;
    }
    if (shrink >= 0.0 && shrink < 0.5 && shrink != 0.0) {
        for (int c = 0; c < 2; ++c) {
            const double pull = shrink * (box.m_max[c] - box.m_min[c]);
            if (inner[c][0]) box.m_min[c] += pull;
            if (inner[c][1]) box.m_max[c] -= pull;
        }
    }
    return true;
}

bool GetFaceOuterLoopCorners(const ON_BrepFace& face, ON_BoundingBox& box) {
    const ON_BrepLoop* loop = face.OuterLoop();
    if (!loop) {
        const ON_Surface* s = face.SurfaceOf();
        if (!s) return false;
        box = s->BoundingBox();
        return true;
    }
    if (loop->TrimCount() == 0) return false;
    if (!LoopBox(*loop, box)) return false;
    return LoopRunsAlongBox(*loop, box);
}

bool LoopRunsAlongBox(const ON_BrepLoop& loop, const ON_BoundingBox& box) {
    if (loop.TrimCount() == 0) return false;
    for (int i = 0; i < loop.TrimCount(); ++i) {
        const ON_BrepTrim* trim = loop.Trim(i);
        if (!trim || !TrimOnBoxSide(*trim, box)) return false;
    }
    return true;
}

double ClampFaceQueryTolerance(double tolerance) {
    if (!(tolerance > 0.0)) return kDefaultTolerance;
    return std::clamp(tolerance, kSmallestTolerance, kLargestTolerance);
}

int FindTrimAtFacePoint(const ON_BrepFace& face, const ON_2dPoint& p, double tolerance) {
    return FindTrimAt(face, BoxesOf(face), p, ClampFaceQueryTolerance(tolerance));
}

bool IsPointInFace(const ON_BrepFace& face, const ON_2dPoint& p, double tolerance) {
    const double tol = ClampFaceQueryTolerance(tolerance);
    ON_BoundingBox box = DomainBox(face);
    bool rectangular = false;
    // The loop box of a rectangular face stands for its domain. A face without loops keeps its domain
    // (the corner test would answer the surface's box in space).
    const ON_BrepLoop* outer = face.OuterLoop();
    const TrimBoxes boxes = BoxesOf(face);
    // The outer loop's box, from its trims' boxes as the loop makes it.
    ON_BoundingBox lb;
    for (int l = 0; outer && l < face.LoopCount(); ++l)
        if (face.Loop(l) == outer)
            for (const ON_BoundingBox& b : boxes[static_cast<size_t>(l)]) lb.Union(b);
    if (outer && face.LoopCount() <= 1 && lb.IsValid() && LoopRunsAlongBox(*outer, lb)) {
        box = lb;
        rectangular = true;
    }
    if (!InBox2d(box, p.x, p.y)) return false;
    if (rectangular || !outer || FindTrimAt(face, boxes, p, tol) >= 0) return true;
    if (!lb.IsValid()) return false;
    const double x0 = lb.m_min.x, x1 = lb.m_max.x, y0 = lb.m_min.y, y1 = lb.m_max.y;
    const double ex = kRayMargin * std::abs(x1 - x0), ey = kRayMargin * std::abs(y1 - y0);
    ON_2dPoint end;
    double dx = 0;
    if (std::abs(x0 - p.x) >= std::abs(x1 - p.x)) {
        end = ON_2dPoint(x1 + ex, p.y);
        dx = std::abs(x1 - p.x);
    } else {
        end = ON_2dPoint(x0 - ex, p.y);
        dx = std::abs(x0 - p.x);
    }
    if (std::abs(y0 - p.y) >= std::abs(y1 - p.y)) {
        if (dx >= std::abs(y1 - p.y)) end = ON_2dPoint(p.x, y1 + ey);
    } else {
        if (dx >= std::abs(y0 - p.y)) end = ON_2dPoint(p.x, y0 - ey);
    }
    const ON_LineCurve ray(At(p), At(end));
    ON_BoundingBox ray_box;
    ray_box.Set(At(p), false);
    ray_box.Set(At(end), true);
    ON_SimpleArray<ON_X_EVENT> events;
    CollectEvents(face, boxes, ray, ray_box, tol, events);
    std::vector<double> crossings;
    for (int i = 0; i < events.Count(); ++i)
        if (events[i].m_type == ON_X_EVENT::ccx_point) crossings.push_back(events[i].m_a[0]);
    std::sort(crossings.begin(), crossings.end());
    // Exactly equal parameters are one crossing: a ray through a vertex meets both trims there.
    const auto distinct = std::unique(crossings.begin(), crossings.end()) - crossings.begin();
    return distinct % 2 == 1;
}

int PointsIntoBrepFace(const ON_BrepFace& face, const ON_2dPoint& p, const ON_2dVector& d, double tolerance) {
    const double tol = ClampFaceQueryTolerance(tolerance);
    if (d.IsTiny(tol)) return 0;
    const ON_2dPoint q = p + d * kDirectionStep;
    return face.IsValid() && IsPointInFace(face, q, tol) ? 1 : -1;
}

int DirectionLeadsIntoFace(const ON_Object* object, const ON_2dPoint& p, const ON_2dVector& d, double tolerance) {
    if (const ON_BrepFace* face = ON_BrepFace::Cast(object)) return PointsIntoBrepFace(*face, p, d, tolerance);
    const ON_Surface* surface = ON_Surface::Cast(object);
    if (!surface) return 0;
    const double tol = ClampFaceQueryTolerance(tolerance);
    const double length = d.Length();
    if (!(length >= tol)) return 0;
    const ON_Interval u = surface->Domain(0), v = surface->Domain(1);
    const double shorter = std::min(u.Length(), v.Length());
    if (!(shorter > 0.0)) return -1;
    const ON_2dPoint q = p + d * (1.0 / (length * 2.0 * shorter));
    const bool inside = q.x > u.Min() && q.x < u.Max() && q.y > v.Min() && q.y < v.Max();
    return inside ? 1 : -1;
}

namespace {

// Ascending, NaN after every number and equal to NaN, so that the order stays a strict weak one.
int CompareParameters(double a, double b) {
    const bool na = std::isnan(a), nb = std::isnan(b);
    if (na || nb) return na == nb ? 0 : na ? 1 : -1;
    return a < b ? -1 : a > b ? 1 : 0;
}

}  // namespace

int CompareCurveIntersectionEvents(const ON_X_EVENT* a, const ON_X_EVENT* b) {
    // Every event by where it starts on the first curve; overlaps are not equal to everything, which
    // would leave crossings on either side of one unordered.
    if (const int c = CompareParameters(a->m_a[0], b->m_a[0])) return c;
    if (a->m_type != b->m_type) return a->m_type < b->m_type ? -1 : 1;
    return CompareParameters(a->m_a[1], b->m_a[1]);
}

bool ClipCurveToFace(const ON_BrepFace& face, const ON_Curve& curve, ON_SimpleArray<ON_Interval>& out,
                     double tolerance) {
    const double tol = ClampFaceQueryTolerance(tolerance);
    out.Empty();
    ON_SimpleArray<ON_X_EVENT> all;
    CollectEvents(face, BoxesOf(face), curve, curve.BoundingBox(), tol / 2.0, all);
    if (!all.QuickSort(&CompareCurveIntersectionEvents)) return false;
    std::vector<ON_X_EVENT> events;
    for (int i = 0; i < all.Count(); ++i)
        if (events.empty() || std::abs(all[i].m_a[0] - events.back().m_a[0]) > tol) events.push_back(all[i]);

    const ON_Interval dom = curve.Domain();
    const bool valid = face.IsValid();
    auto inside_at = [&](double t) {
        const ON_3dPoint q = curve.PointAt(t);
        return valid && IsPointInFace(face, ON_2dPoint(q.x, q.y), kClipInsideTolerance);
    };
    bool inside = inside_at(dom[0]);
    if (events.empty()) {
        if (inside) out.Append(dom);
        return true;
    }
    const ON_Interval unset(ON_UNSET_VALUE, ON_UNSET_VALUE);
    ON_Interval current = unset;
    const bool starts = events[0].m_a[0] - dom[0] >= tol;
    if (inside) {
        double t = 0;
        if (starts)
            t = 0.5 * (dom[0] + events[0].m_a[0]);
        else if (events.size() == 1)
            t = dom.Mid();
        else
            t = 0.5 * (dom[0] + events[1].m_a[0]);
        inside = inside_at(t);
        if (inside) current.m_t[0] = dom[0];
    }
    if (!starts) events.erase(events.begin());

    double e = ON_UNSET_VALUE;
    auto close = [&](double t) {
        current.m_t[1] = t;
        if (current.IsInterval()) {
            out.Append(current);
            e = t;
            current = unset;
        }
    };
    for (size_t k = 0; k < events.size(); ++k) {
        const ON_X_EVENT& x = events[k];
        if (x.m_type == ON_X_EVENT::ccx_point) {
            const double t = x.m_a[0];
            if (inside) {
                close(t);
                inside = false;
            } else if (t != e) {  // a crossing where the last interval ended starts nothing new
                current.m_t[0] = t;
                inside = true;
            }
        } else if (x.m_type == ON_X_EVENT::ccx_overlap) {
            const double t0 = x.m_a[0], t1 = x.m_a[1];
            bool m = !inside;
            if (std::abs(dom[1] - t1) > tol) {
                const double next = k + 1 < events.size() ? events[k + 1].m_a[0] : dom[1];
                m = inside_at(0.5 * (t1 + next));
            }
            if (!inside) {
                if (t0 != e) {
                    current.m_t[0] = t0;
                } else {
                    inside = m;
                    continue;
                }
            }
            if (!m) close(t1);
            inside = m;
        }
    }
    if (inside) {
        if (current.m_t[1] == ON_UNSET_VALUE) current.m_t[1] = dom[1];
        if (current.IsInterval()) out.Append(current);
    }
    return true;
}

bool SplitPointsInsideFace(const ON_BrepFace& face, const ON_SimpleArray<ON_3dPoint>& points,
                           ON_SimpleArray<ON_Polyline*>& out, double tolerance) {
    const double tol = ClampFaceQueryTolerance(tolerance);
    out.Empty();
    const bool valid = face.IsValid();
    ON_Polyline run;
    auto flush = [&] {
        if (run.Count() > 1) out.Append(new ON_Polyline(run));
        run.Empty();
    };
    for (int i = 0; i < points.Count(); ++i) {
        const ON_2dPoint p(points[i].x, points[i].y);
        if (valid && IsPointInFace(face, p, tol))
            run.Append(ON_3dPoint(p.x, p.y, 0.0));
        else
            flush();
    }
    flush();
    return true;
}

bool SplitPolylineByFace(const ON_BrepFace& face, const ON_PolylineCurve& polyline,
                         ON_SimpleArray<ON_PolylineCurve*>& out, double tolerance) {
    ON_SimpleArray<ON_Polyline*> runs;
    (void)SplitPointsInsideFace(face, polyline.m_pline, runs, tolerance);  // always true
    for (int i = 0; i < runs.Count(); ++i) {
        auto* c = new ON_PolylineCurve(*runs[i]);
        (void)c->ChangeDimension(2);  // 2 is always accepted
        out.Append(c);
        delete runs[i];
    }
    return true;
}

namespace {

// The distinct spans of a direction: the NURBS knot spans, else the whole domain.
std::vector<double> BorderSpans(const ON_Surface& s, int dir) {
    const ON_Interval d = s.Domain(dir);
    if (const ON_NurbsSurface* n = ON_NurbsSurface::Cast(&s)) {
        std::vector<double> k(static_cast<size_t>(n->SpanCount(dir)) + 1);
        if (!k.empty() && n->GetSpanVector(dir, k.data())) return k;
    }
    return {d[0], d[1]};
}

}  // namespace

bool ComputeSurfaceBorderPolylines(const ON_Surface* surface, ON_SimpleArray<ON_Polyline*>& out, int n) {
    if (!surface) return false;
    if (const ON_BrepFace* face = ON_BrepFace::Cast(surface)) return ComputeFaceBorderPolylines(*face, out, n);
    if (n < 2) return false;
    out.Empty();
    const std::vector<double> us = BorderSpans(*surface, 0), vs = BorderSpans(*surface, 1);
    const int nu = std::max(n / static_cast<int>(us.size() - 1), kMinimumBorderSamples);
    const int nv = std::max(n / static_cast<int>(vs.size() - 1), kMinimumBorderSamples);
    const double u0 = us.front(), u1 = us.back(), v0 = vs.front(), v1 = vs.back();
    ON_Polyline border;
    bool ok = true;
    auto add = [&](double u, double v) {
        ON_3dPoint p;
        if (ok && surface->EvPoint(u, v, p))
            border.Append(p);
        else
            ok = false;
    };
    // Along one side through its spans in order (forward or backward), m - 1 points a span.
    auto side = [&](const std::vector<double>& spans, int m, bool forward, auto point) {
        const int count = static_cast<int>(spans.size()) - 1;
        for (int s = 0; s < count; ++s) {
            const double a = forward ? spans[static_cast<size_t>(s)] : spans[static_cast<size_t>(count - s)];
            const double b = forward ? spans[static_cast<size_t>(s) + 1] : spans[static_cast<size_t>(count - s - 1)];
            for (int j = 1; j < m; ++j) point(a + j * (b - a) / (m - 1));
        }
    };
    add(u0, v0);
    side(us, nu, true, [&](double u) { add(u, v0); });
    side(vs, nv, true, [&](double v) { add(u1, v); });
    side(us, nu, false, [&](double u) { add(u, v1); });
    side(vs, nv, false, [&](double v) { add(u0, v); });
    if (!ok) return false;
    if (!border.IsValid(0.0)) (void)border.Clean(0.0);  // the count removed is not needed
    out.Append(new ON_Polyline(border));
    return true;
}

bool ComputeFaceBorderPolylines(const ON_BrepFace& face, ON_SimpleArray<ON_Polyline*>& out, int n) {
    if (n <= 1) return false;
    const ON_Brep* brep = face.Brep();
    if (!brep) return false;
    for (int l = 0; l < face.LoopCount(); ++l) {
        const ON_BrepLoop* loop = face.Loop(l);
        if (!loop || (loop->m_type != ON_BrepLoop::outer && loop->m_type != ON_BrepLoop::inner)) continue;
        for (int t = 0; t < loop->TrimCount(); ++t) {
            const ON_BrepTrim* trim = loop->Trim(t);
            if (!trim || trim->m_c2i < 0 || trim->m_c2i >= brep->m_C2.Count() || !brep->m_C2[trim->m_c2i]) continue;
            const ON_Curve& c2 = *brep->m_C2[trim->m_c2i];
            const int spans = c2.SpanCount();
            if (spans < 1) continue;
            std::vector<double> k(static_cast<size_t>(spans) + 1);
            if (!c2.GetSpanVector(k.data())) continue;
            const int m = std::max(n / spans, kMinimumBorderSamples);
            for (int s = 0; s < spans; ++s) {
                ON_Polyline piece;
                const double k0 = k[static_cast<size_t>(s)], k1 = k[static_cast<size_t>(s) + 1];
                for (int j = 0; j < m; ++j) {
                    ON_3dPoint uv, p;
                    if (!c2.EvPoint(k0 + j * (k1 - k0) / (m - 1), uv) || !face.EvPoint(uv.x, uv.y, p)) return false;
                    piece.Append(p);
                }
                if (piece.Count() < 2) continue;
                if (!piece.IsValid(0.0)) (void)piece.Clean(0.0);
                if (piece.Count() < 2 || (piece.Count() == 2 && piece[0].DistanceTo(piece[1]) < kShortestBorderPiece))
                    continue;
                out.Append(new ON_Polyline(piece));
            }
        }
    }
    return true;
}

bool IsFaceUntrimmed(const ON_Object* object) {
    const ON_BrepFace* face = ON_BrepFace::Cast(object);
    if (!face) return true;
    if (face->LoopCount() > 1) return false;
    if (!face->OuterLoop()) return true;  // nothing trims it (the corner test would answer a box in space)
    ON_BoundingBox box;
    if (!GetFaceOuterLoopCorners(*face, box)) return false;
    const ON_Surface* s = face->SurfaceOf();
    if (!s) return false;
    for (int c = 0; c < 2; ++c) {
        const ON_Interval d = s->Domain(c);
        const double slack = kUntrimmedFraction * d.Length();
        if (std::abs(box.m_min[c] - d.Min()) > slack || std::abs(box.m_max[c] - d.Max()) > slack) return false;
    }
    return true;
}
