// TrimFaceAlongCurve: a face split at a cutting curve's crossings with its loops, holes merged, one part removed.
#include "kernel/strips/face_cutting.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "kernel/base/kernel_constants.h"
#include "kernel/base/numeric_functions.h"
#include "kernel/strips/face_classification.h"
#include "kernel/strips/face_loop.h"
#include "kernel/strips/face_trim.h"

namespace {

// Trimming and closure tolerance of the pieces: 2^-23.
constexpr double kPieceTolerance = 1.1920928955078125e-7;
// Squared distance within which consecutive pieces join.
constexpr double kJointTolerance = 1e-4;
constexpr double kClosedCutTolerance = 1.490116119385e-8;
constexpr double kPolygonTolerance = 1e-5;

using Curves = KAM_ObjectArray<KAM_NurbsCurve2d_ptr>;

KAM_NurbsCurve2d_ptr Copy(const KAM_NurbsCurve2d& curve) {
    return KAM_NurbsCurve2d_ptr::Adopt(new KAM_NurbsCurve2d(curve));
}

// The loop-direction curve of the trim restricted to [t0, t1]; empty on failure. A piece shorter
// than the trimming tolerance is reported through tiny and not made.
bool Piece(const KAM_FaceTrim& trim, double t0, double t1, Curves& curves) {
    KAM_NurbsCurve2d_ptr c = LoopDirectionCurve(trim);
    if (!c) return false;
    const KAM_Interval d = c->Domain();
    t0 = std::max(t0, d.Min());
    t1 = std::min(t1, d.Max());
    if (!(t1 - t0 > kPieceTolerance * std::max(1.0, d.Length()))) return true;  // a crossing at the trim's end
    if (t0 > d.Min() || t1 < d.Max()) {
        if (!c->Trim(KAM_Interval(t0, t1), kPieceTolerance)) return false;
    }
    curves.Append(c);
    return true;
}

// The arc of the loop from start to end, forward along the loop.
bool CollectDirected(const KAM_FaceLoop& loop, int trimS, double parS, int trimE, double parE, Curves& curves) {
    const int m = loop.TrimCount();
    KAM_FaceTrim_ptr first = loop.Trim(trimS), last = loop.Trim(trimE);
    if (!first || !last) return false;
    if (trimS == trimE && parS < parE) return Piece(*first, parS, parE, curves);
    if (!Piece(*first, parS, KAM_UNSET_VALUE, curves)) return false;
    for (int k = (trimS + 1) % m; k != trimE; k = (k + 1) % m) {
        KAM_FaceTrim_ptr t = loop.Trim(k);
        if (!t || !Piece(*t, -KAM_UNSET_VALUE, KAM_UNSET_VALUE, curves)) return false;
    }
    return Piece(*last, -KAM_UNSET_VALUE, parE, curves);
}

KAM_ObjectArray<KAM_FaceTrim_ptr> TrimsOf(const Curves& curves) {
    KAM_ObjectArray<KAM_FaceTrim_ptr> trims(std::max(curves.GetCount(), 1));
    for (const KAM_NurbsCurve2d_ptr& c : curves) trims.Append(KAM_FaceTrim_ptr::Adopt(new KAM_FaceTrim(*c)));
    return trims;
}

// A region polygon fit for point tests: valid, parameters increasing, closed.
bool BuildRegionPolygon(const Curves& curves, KAM_PolylineCurve2d& polygon) {
    if (!BuildPolygonFromCurves(curves, FaceCuttingSettings(), polygon, kJointTolerance)) return false;
    const KAM_Array<double>& t = polygon.Parameters();
    if (!polygon.Polyline().IsValid(kPieceTolerance) || t.GetCount() != polygon.PointCount()) return false;
    for (int i = 1; i < t.GetCount(); ++i)
        if (!(t[i] > t[i - 1])) return false;
    return polygon.Polyline().IsClosed(kPieceTolerance);
}

// A decision of which side holds the reference point needs it clearly inside or outside.
bool IsDecisive(int code) { return code != KAM_WINDING_TOO_FEW_POINTS && code != KAM_WINDING_ON_BOUNDARY; }

int NextOnOuterLoop(const KAM_LoopIntersectionRegistry& r, int after) {
    for (int i = after + 1; i < r.EventCount(); ++i)
        if (r.Event(i)->m_loopIndex == 0) return i;
    return KAM_LOOP_INDEX_UNSET;
}

KAM_Face_ptr CopyFace(const KAM_Face& face) { return KAM_Face_ptr::Adopt(new KAM_Face(face)); }

bool FaceParameterBoxHolds(const KAM_Face& face, const KAM_Point2d& p) {
    KAM_Surface_ptr s = face.Surface();
    if (!s) return false;
    const KAM_Interval du = s->Domain(0), dv = s->Domain(1);
    if (!KAM_IsNumber(du.Min()) || !KAM_IsNumber(du.Max()) || !KAM_IsNumber(dv.Min()) || !KAM_IsNumber(dv.Max()))
        return false;
    if (!(du.Min() < du.Max()) || !(dv.Min() < dv.Max())) return false;
    return p.x >= du.Min() && p.x <= du.Max() && p.y >= dv.Min() && p.y <= dv.Max();
}

}  // namespace

KAM_TessellationSettings FaceCuttingSettings() {
    KAM_TessellationSettings s;
    s.initialSegmentCount = 10;
    s.insertCount = 1;
    s.minimumLength = 1e-4;
    s.maximumLength = 10.0;
    s.chordTolerance = 0.1;
    s.angleTolerance = -1.0;
    return s;
}

bool BuildPolygonFromCurves(const Curves& curves, const KAM_TessellationSettings& settings,
                            KAM_PolylineCurve2d& polygon, double jointTolerance) {
    polygon.Empty();
    if (curves.IsEmpty()) return false;
    KAM_Point2d end(KAM_UNSET_VALUE, KAM_UNSET_VALUE);
    KAM_PolylineCurve2d piece;
    for (const KAM_NurbsCurve2d_ptr& c : curves) {
        if (!c) return false;
        bool joined = false;
        if (end.IsSet()) {
            if (!((c->PointAtStart() - end).SquaredLength() < jointTolerance)) return false;
            joined = true;
        }
        piece.Empty();
        if (!TessellateCurve2d(*c, settings, piece)) return false;
        // Points closer than 2^-23 are one point.
        KAM_PolylineCurve2d merged;
        const KAM_ObjectArray<KAM_Point2d>& pts = piece.Polyline().Points();
        for (int i = 0; i < pts.GetCount(); ++i) {
            const int n = merged.PointCount();
            if (n > 0 &&
                (pts[i] - merged.Polyline().Points()[n - 1]).SquaredLength() < kPieceTolerance * kPieceTolerance)
                continue;
            (void)merged.AppendPoint(pts[i]);  // always true
        }
        const int start = joined ? 1 : 0;
        const int expected = merged.PointCount() - start;
        if (expected <= 0 || polygon.Append(merged, start) != expected) {
            polygon.Empty();
            return false;
        }
        const int n = polygon.PointCount();
        end = polygon.Polyline().Points()[n - 1];
    }
    return true;
}

bool CollectLoopArc(const KAM_Face& face, int loopIndex, int trimA, double parameterA, int trimB, double parameterB,
                    Curves& curves, bool clear, bool& forward, int referenceTrim, double referenceParameter) {
    if (clear) curves.Empty();
    forward = true;
    KAM_FaceLoop_ptr loop = face.Loop(loopIndex);
    const int m = loop ? loop->TrimCount() : 0;
    if (trimA < 0 || trimA >= m || trimB < 0 || trimB >= m || !KAM_IsNumber(parameterA) || !KAM_IsNumber(parameterB)) {
        curves.Empty();
        return false;
    }
    const bool refSet = KAM_IsNumber(referenceParameter) && referenceParameter != KAM_LOOP_INDEX_UNSET;
    if (trimA != trimB) {
        if (referenceTrim >= 0 && referenceTrim < m && referenceTrim != KAM_LOOP_INDEX_UNSET) {
            const int span = (trimB - trimA + m) % m, at = (referenceTrim - trimA + m) % m;
            const bool between = at > 0 && at < span;
            const bool onA = referenceTrim == trimA && refSet && referenceParameter >= parameterA;
            const bool onB = referenceTrim == trimB && refSet && referenceParameter <= parameterB;
            forward = !(between || onA || onB);
        }
    } else if (refSet) {
        const double lo = std::min(parameterA, parameterB), hi = std::max(parameterA, parameterB);
        forward = !(referenceParameter >= lo && referenceParameter <= hi);
    }
    const bool ok = forward ? CollectDirected(*loop, trimA, parameterA, trimB, parameterB, curves)
                            : CollectDirected(*loop, trimB, parameterB, trimA, parameterA, curves);
    if (!ok) {
        curves.Empty();
        return false;
    }
    return true;
}

int NextCrossing(const KAM_Face& face, const KAM_LoopIntersectionRegistry& r, int i, bool alongCut) {
    const int n = r.EventCount();
    if (n == 0) return KAM_NO_CROSSINGS;
    if (i < 0 || i >= n) return KAM_LOOP_INDEX_UNSET;
    if (alongCut) return i + 1 < n ? i + 1 : 0;
    const KAM_LoopIntersectionEvent& e = *r.Event(i);
    KAM_FaceLoop_ptr loop = face.Loop(e.m_loopIndex);
    const int m = loop ? loop->TrimCount() : 0;
    if (m == 0) return KAM_LOOP_INDEX_UNSET;
    double trimLength = 0.0;
    if (m == 1) {
        KAM_FaceTrim_ptr t = loop->Trim(0);
        KAM_NurbsCurve2d_ptr c = t ? LoopDirectionCurve(*t) : KAM_NurbsCurve2d_ptr();
        if (c) trimLength = c->Domain().Length();
    }
    int best = KAM_LOOP_INDEX_UNSET;
    bool bestOnTrim = false, seenAhead = false;
    double bestDistance = 0.0;
    int bestTrimDistance = 0;
    for (int k = 1; k < n; ++k) {
        const int j = (i + k) % n;
        const KAM_LoopIntersectionEvent& f = *r.Event(j);
        if (f.m_loopIndex != e.m_loopIndex) continue;
        if (f.m_trimIndex == e.m_trimIndex) {
            double distance;
            if (f.m_trimParameter >= e.m_trimParameter) {
                distance = f.m_trimParameter - e.m_trimParameter;
                seenAhead = true;
            } else if (m == 1 && !seenAhead) {
                distance = trimLength + (f.m_trimParameter - e.m_trimParameter);
            } else if (m > 1) {
                // Behind on the same trim: reached only after the whole loop.
                if (!bestOnTrim && (best == KAM_LOOP_INDEX_UNSET || m < bestTrimDistance)) {
                    best = j;
                    bestTrimDistance = m;
                }
                continue;
            } else {
                continue;
            }
            if (!bestOnTrim || distance < bestDistance) {
                best = j;
                bestDistance = distance;
                bestOnTrim = true;
            }
        } else if (!bestOnTrim) {
            const int d = ((f.m_trimIndex - e.m_trimIndex) % m + m) % m;
            if (best == KAM_LOOP_INDEX_UNSET || d < bestTrimDistance) {
                best = j;
                bestTrimDistance = d;
            }
        }
    }
    return best;
}

int RemoveUncrossedInnerLoopsOutside(KAM_Face& face, const KAM_PolylineCurve2d& polygon,
                                     KAM_LoopIntersectionRegistry& r) {
    int removed = 0;
    for (int i = face.LoopCount() - 1; i >= 1; --i) {
        if (r.LoopEventCount(i) != 0) continue;
        KAM_FaceLoop_ptr loop = face.Loop(i);
        KAM_FaceTrim_ptr first = loop ? loop->Trim(0) : KAM_FaceTrim_ptr();
        if (!first) continue;
        if (ClassifyPointInPolygon2d(polygon, first->StartPoint(), kPolygonTolerance) != 0) continue;
        if (!face.RemoveLoop(i)) continue;
        // A hole beyond the registry's entries (the closed cut's own) has no count to remove.
        (void)r.RemoveLoop(i, false);
        ++removed;
    }
    return removed;
}

bool LeftSideIsOutside(const KAM_NurbsCurve2d& curve, const KAM_PolylineCurve2d& polygon) {
    KAM_BoundingBox2d box;
    if (!curve.GetBoundingBox(box) || box.IsEmpty()) return false;
    const KAM_Interval d = curve.Domain();
    KAM_Point2d p, dp;
    if (!curve.Ev1Der(0.5 * (d.Min() + d.Max()), p, dp, 0)) return false;
    const double len = std::hypot(dp.x, dp.y);
    if (!(len > 0.0) || !std::isfinite(len)) return false;
    const double diag = std::hypot(box.m_max.x - box.m_min.x, box.m_max.y - box.m_min.y);
    const double h = std::max(diag / 1000.0, 1e-4);
    const KAM_Point2d q{p.x - h * dp.y / len, p.y + h * dp.x / len};
    return ClassifyPointInPolygon2d(polygon, q, kPolygonTolerance) == 0;
}

namespace {

// Case A: the outer loop is crossed; regions between consecutive outer crossings are cut off.
bool SplitAtOuterCrossings(const KAM_Face& face, const KAM_NurbsCurve2d& cut, const KAM_Point2d& reference,
                           const KAM_LoopIntersectionRegistry& r, KAM_ObjectArray<KAM_Face_ptr>& faces,
                           KAM_ObjectArray<KAM_LoopIntersectionRegistry_ptr>& registries) {
    const int outerCount = r.LoopEventCount(0);
    int u = NextOnOuterLoop(r, -1);
    Curves arc;
    KAM_PolylineCurve2d polygon;
    for (int guard = 0; guard <= r.EventCount(); ++guard) {
        const int o = NextOnOuterLoop(r, u);
        if (o == KAM_LOOP_INDEX_UNSET) return false;
        int e = NextOnOuterLoop(r, o);
        if (e == KAM_LOOP_INDEX_UNSET && outerCount >= 3) e = NextOnOuterLoop(r, -1);
        const KAM_LoopIntersectionEvent& U = *r.Event(u);
        const KAM_LoopIntersectionEvent& O = *r.Event(o);
        const int refTrim = e == KAM_LOOP_INDEX_UNSET ? KAM_LOOP_INDEX_UNSET : r.Event(e)->m_trimIndex;
        const double refParameter =
            e == KAM_LOOP_INDEX_UNSET ? double(KAM_LOOP_INDEX_UNSET) : r.Event(e)->m_trimParameter;
        bool forward = true;
        if (!CollectLoopArc(face, 0, U.m_trimIndex, U.m_trimParameter, O.m_trimIndex, O.m_trimParameter, arc, true,
                            forward, refTrim, refParameter) ||
            arc.IsEmpty())
            return false;
        KAM_NurbsCurve2d_ptr piece = Copy(cut);
        if (!piece->Trim(KAM_Interval(U.m_cutParameter, O.m_cutParameter), kPieceTolerance)) return false;
        // The region's boundary runs along the arc, then back along the cut.
        bool pieceReversed = forward;
        if (pieceReversed && !piece->Reverse()) return false;
        Curves boundary = arc;
        boundary.Append(piece);
        if (!BuildRegionPolygon(boundary, polygon)) return false;
        const int code = ClassifyPointInPolygon2d(polygon, reference, kPolygonTolerance);
        if (!IsDecisive(code)) return false;
        KAM_LoopIntersectionRegistry_ptr narrowed =
            KAM_LoopIntersectionRegistry_ptr::Adopt(new KAM_LoopIntersectionRegistry(r));
        (void)narrowed->KeepRange(u + 1, o - 1);  // the crossings strictly between u and o
        if (code != 0) {
            // The region holds the reference point: the rest of the face is the one result.
            faces.Empty();
            registries.Empty();
            if (!piece->Reverse()) return false;
            pieceReversed = !pieceReversed;
            // The rest runs the other way round the loop: from o to u when the region's arc ran from u to o.
            arc.Empty();
            const KAM_FaceLoop& outerLoop = *face.OuterLoop();
            const bool complementOk = forward ? CollectDirected(outerLoop, O.m_trimIndex, O.m_trimParameter,
                                                                U.m_trimIndex, U.m_trimParameter, arc)
                                              : CollectDirected(outerLoop, U.m_trimIndex, U.m_trimParameter,
                                                                O.m_trimIndex, O.m_trimParameter, arc);
            if (!complementOk || arc.IsEmpty()) return false;
            KAM_Face_ptr rest = CopyFace(face);
            Curves loop = arc;
            loop.Append(piece);
            if (!rest->SetOuterLoop(TrimsOf(loop))) return false;
            KAM_PolylineCurve2d outer;
            if (!rest->OuterLoop() || !rest->OuterLoop()->ToPolyline(outer, nullptr)) return false;
            (void)RemoveUncrossedInnerLoopsOutside(*rest, outer, *narrowed);
            if (pieceReversed) narrowed->ReverseEvents();
            narrowed->SetCutTrim(0, arc.GetCount());
            faces.Append(rest);
            registries.Append(narrowed);
            return true;
        }
        KAM_Face_ptr region = CopyFace(face);
        if (!region->SetOuterLoop(TrimsOf(boundary))) return false;
        (void)RemoveUncrossedInnerLoopsOutside(*region, polygon, *narrowed);
        narrowed->SetCutTrim(0, boundary.GetCount() - 1);
        if (pieceReversed) narrowed->ReverseEvents();
        faces.Append(region);
        registries.Append(narrowed);
        u = NextOnOuterLoop(r, o);
        if (u == KAM_LOOP_INDEX_UNSET) return true;
    }
    return false;
}

// Case B: a closed cut inside the face becomes a hole (reference inside it) or the outer loop.
bool SplitAtClosedCut(const KAM_Face& face, const KAM_NurbsCurve2d& cut, const KAM_Point2d& reference,
                      const KAM_LoopIntersectionRegistry& r, KAM_ObjectArray<KAM_Face_ptr>& faces,
                      KAM_ObjectArray<KAM_LoopIntersectionRegistry_ptr>& registries) {
    if (!cut.IsClosed(kClosedCutTolerance)) return false;
    KAM_PolylineCurve2d polygon;
    if (!TessellateCurve2d(cut, FaceCuttingSettings(), polygon)) return false;
    const int k = ClassifyPointInPolygon2d(polygon, reference, kPolygonTolerance);
    if (!IsDecisive(k)) return false;
    const bool reverse = k != 0 ? k > 0 : LeftSideIsOutside(cut, polygon);
    KAM_Face_ptr result = CopyFace(face);
    faces.Append(result);
    KAM_NurbsCurve2d_ptr loopCurve = Copy(cut);
    if (reverse && !loopCurve->Reverse()) return false;
    KAM_ObjectArray<KAM_FaceTrim_ptr> trims(1);
    trims.Append(KAM_FaceTrim_ptr::Adopt(new KAM_FaceTrim(*loopCurve)));
    bool inserted;
    int cutLoop = 0;
    if (k != 0) {
        inserted = result->AddInnerLoop(trims);
        cutLoop = result->LoopCount() - 1;
    } else {
        inserted = result->SetOuterLoop(trims);
    }
    KAM_LoopIntersectionRegistry_ptr copy =
        KAM_LoopIntersectionRegistry_ptr::Adopt(new KAM_LoopIntersectionRegistry(r));
    registries.Append(copy);
    if (k == 0) (void)RemoveUncrossedInnerLoopsOutside(*result, polygon, *copy);
    if (reverse) copy->ReverseEvents();
    copy->SetCutTrim(cutLoop, 0);
    return inserted;
}

}  // namespace

bool SplitFaceAlongCurve(const KAM_Face& face, const KAM_NurbsCurve2d& cut, const KAM_Point2d& reference,
                         const KAM_LoopIntersectionRegistry& registry, KAM_ObjectArray<KAM_Face_ptr>& faces,
                         KAM_ObjectArray<KAM_LoopIntersectionRegistry_ptr>& registries) {
    faces.Empty();
    registries.Empty();
    if (registry.LoopEventCount(0) != 0)
        return SplitAtOuterCrossings(face, cut, reference, registry, faces, registries);
    return SplitAtClosedCut(face, cut, reference, registry, faces, registries);
}

bool ResolveInnerLoopCrossings(const KAM_Face& face, const KAM_LoopIntersectionRegistry& registry,
                               const KAM_Point2d& reference, KAM_ObjectArray<KAM_Face_ptr>& faces) {
    // The working registry keeps naming this face's loops; the copy per path follows its face.
    KAM_LoopIntersectionRegistry work(registry);
    Curves curves;
    std::vector<int> path, loops;
    KAM_PolylineCurve2d polygon;
    while (work.EventCount() > 0) {
        KAM_Face_ptr g = CopyFace(face);
        faces.Append(g);
        curves.Empty();
        int c = work.Event(0)->m_cutLoop;
        const bool check = c >= 1 && registry.EventCount() >= 3;
        path.assign(1, 0);
        for (int q = 0;;) {
            const KAM_LoopIntersectionEvent& e = *work.Event(q);
            const bool alongCut = e.m_kind == KAM_LoopIntersectionEvent::kRightToLeft;
            const int next = NextCrossing(face, work, q, alongCut);
            if (next < 0 || next >= work.EventCount()) return false;
            const KAM_LoopIntersectionEvent& f = *work.Event(next);
            bool forward = true;
            const bool ok =
                alongCut ? CollectLoopArc(face, c, e.m_cutTrim, e.m_cutParameter, f.m_cutTrim, f.m_cutParameter, curves,
                                          false, forward, KAM_LOOP_INDEX_UNSET, double(KAM_LOOP_INDEX_UNSET))
                         : CollectLoopArc(face, e.m_loopIndex, e.m_trimIndex, e.m_trimParameter, f.m_trimIndex,
                                          f.m_trimParameter, curves, false, forward, KAM_LOOP_INDEX_UNSET,
                                          double(KAM_LOOP_INDEX_UNSET));
            if (!ok) return false;
            if (next == 0) break;
            // Every event once at most: a path that does not come back is refused.
            if (std::find(path.begin(), path.end(), next) != path.end()) return false;
            path.push_back(next);
            q = next;
        }
        if (curves.IsEmpty()) return false;
        int marked = -1;
        if (check) {
            if (!BuildRegionPolygon(curves, polygon)) return false;
            const int code = ClassifyPointInPolygon2d(polygon, reference, kPolygonTolerance);
            if (!IsDecisive(code)) return false;
            if (code == 0) {
                marked = c;
                c = 0;
            }
        }
        if (!g->ReplaceLoop(c, TrimsOf(curves))) return false;
        KAM_LoopIntersectionRegistry_ptr followed =
            KAM_LoopIntersectionRegistry_ptr::Adopt(new KAM_LoopIntersectionRegistry(work));
        loops.clear();
        std::sort(path.begin(), path.end());
        for (int i = int(path.size()) - 1; i >= 0; --i) {
            const int at = path[static_cast<std::size_t>(i)];
            loops.push_back(work.Event(at)->m_loopIndex);
            (void)work.RemoveEvent(at);  // at is in range: the path's indices are distinct
        }
        if (marked >= 0) loops.push_back(marked);
        std::sort(loops.begin(), loops.end());
        loops.erase(std::unique(loops.begin(), loops.end()), loops.end());
        for (int i = int(loops.size()) - 1; i >= 0; --i) {
            const int loop = loops[static_cast<std::size_t>(i)];
            if (loop >= g->LoopCount()) return false;
            if (loop == 0) {
                if (marked < 0 && !g->CreateNaturalBoundary()) return false;
            } else if (!g->RemoveLoop(loop)) {
                return false;
            }
            // The closed cut's own loop has no entry: nothing to remove there.
            if (loop < followed->LoopCountEntries()) (void)followed->RemoveLoop(loop, true);
        }
        if (c == 0) {
            if (!g->OuterLoop() || !g->OuterLoop()->ToPolyline(polygon, nullptr)) return false;
            (void)RemoveUncrossedInnerLoopsOutside(*g, polygon, *followed);
        }
    }
    return true;
}

bool TrimFaceAlongCurve(const KAM_Face& face, const KAM_NurbsCurve2d& cut, const KAM_Point2d& reference,
                        KAM_ObjectArray<KAM_Face_ptr>& out) {
    out.Empty();
    if (!face.IsValid() || !HasFiniteControlPoints(cut) || !KAM_IsNumber(reference.x) || !KAM_IsNumber(reference.y))
        return false;
    if (!FaceParameterBoxHolds(face, reference)) return false;
    KAM_LoopIntersectionRegistry_ptr r;
    if (!BuildLoopIntersections(face, cut, r) || !r || !r->IsBalanced()) return false;
    if (r->EventCount() > 0) {
        const int k0 = r->Event(0)->m_kind, k1 = r->Event(r->EventCount() - 1)->m_kind;
        if (!((k0 == 1 && k1 == 2) || (k0 == 2 && k1 == 1))) return false;
    }
    KAM_ObjectArray<KAM_Face_ptr> faces;
    KAM_ObjectArray<KAM_LoopIntersectionRegistry_ptr> registries;
    if (!SplitFaceAlongCurve(face, cut, reference, *r, faces, registries)) return false;
    if (faces.GetCount() != registries.GetCount()) return false;
    for (const KAM_LoopIntersectionRegistry_ptr& produced : registries)
        if (!produced || !produced->IsBalanced()) return false;
    for (int i = 0; i < faces.GetCount(); ++i) {
        if (registries[i]->EventCount() == 0) {
            out.Append(CopyFace(*faces[i]));
            continue;
        }
        const int before = out.GetCount();
        if (!ResolveInnerLoopCrossings(*faces[i], *registries[i], reference, out)) return false;
        if (out.GetCount() == before) out.Append(CopyFace(*faces[i]));
    }
    if (out.IsEmpty()) out.Append(CopyFace(face));
    return true;
}
