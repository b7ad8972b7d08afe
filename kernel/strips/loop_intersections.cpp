// KAM_LoopIntersectionRegistry and BuildLoopIntersections: ordered crossings of a cutting curve with face loops.
#include "kernel/strips/loop_intersections.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "kernel/base/kernel_constants.h"
#include "kernel/base/numeric_functions.h"
#include "kernel/queries/closest_point_on_curve.h"
#include "kernel/queries/closest_points_between_curves.h"
#include "kernel/strips/face.h"
#include "kernel/strips/face_loop.h"
#include "kernel/strips/face_trim.h"

namespace {

// A pair of curve points this close (relative to the curves' size) is a crossing.
constexpr double kCrossingTolerance = 1e-7;
// Crossings this close along the cutting curve (relative to its domain) are one crossing, as where
// the cut passes through the vertex shared by two trims.
constexpr double kSameCutParameter = 1e-9;
// Unit tangents closer than this to parallel touch rather than cross.
constexpr double kTouchingSine = 1e-9;

double Diagonal(const KAM_Curve2d& curve) {
    KAM_BoundingBox2d box;
    if (!curve.GetBoundingBox(box) || box.IsEmpty()) return 0.0;
    const double dx = box.m_max.x - box.m_min.x, dy = box.m_max.y - box.m_min.y;
    return std::sqrt(dx * dx + dy * dy);
}

}  // namespace

bool HasFiniteControlPoints(const KAM_NurbsCurve2d& curve) {
    if (!curve.IsValid()) return false;
    for (int i = 0; i < curve.Count(); ++i) {
        KAM_Point2d p;
        if (!curve.GetCV(i, p) || !KAM_IsNumber(p.x) || !KAM_IsNumber(p.y) || !KAM_IsNumber(curve.Weight(i)))
            return false;
    }
    return true;
}

KAM_LoopIntersectionEvent::KAM_LoopIntersectionEvent()
    : m_cutParameter(KAM_UNSET_VALUE), m_point(KAM_UNSET_VALUE, KAM_UNSET_VALUE), m_trimParameter(KAM_UNSET_VALUE) {}

KAM_LoopIntersectionEvent::~KAM_LoopIntersectionEvent() = default;

int LoopCrossingKind(const KAM_Point2d& trimTangent, const KAM_Point2d& cutTangent) {
    const double lt = std::hypot(trimTangent.x, trimTangent.y), lc = std::hypot(cutTangent.x, cutTangent.y);
    if (!(lt > 0.0) || !(lc > 0.0) || !std::isfinite(lt) || !std::isfinite(lc))
        return KAM_LoopIntersectionEvent::kTouching;
    const double cross = (trimTangent.x * cutTangent.y - trimTangent.y * cutTangent.x) / (lt * lc);
    if (cross > kTouchingSine) return KAM_LoopIntersectionEvent::kRightToLeft;
    if (cross < -kTouchingSine) return KAM_LoopIntersectionEvent::kLeftToRight;
    return KAM_LoopIntersectionEvent::kTouching;
}

KAM_LoopIntersectionRegistry::KAM_LoopIntersectionRegistry(int loopCount)
    : m_events(10), m_loopCounts(std::max(loopCount, 10)) {
    for (int i = 0; i < loopCount; ++i) m_loopCounts.Append(0);
}

KAM_LoopIntersectionRegistry::KAM_LoopIntersectionRegistry(const KAM_LoopIntersectionRegistry& other)
    : KAM_BaseUnknown(other),
      m_events(other.m_events),
      m_eventCount(other.m_eventCount),
      m_loopCounts(other.m_loopCounts) {}

KAM_LoopIntersectionRegistry& KAM_LoopIntersectionRegistry::operator=(const KAM_LoopIntersectionRegistry& other) {
    if (this == &other) return *this;
    m_events = other.m_events;
    m_eventCount = other.m_eventCount;
    m_loopCounts = other.m_loopCounts;
    return *this;
}

KAM_LoopIntersectionRegistry::~KAM_LoopIntersectionRegistry() = default;

KAM_LoopIntersectionEvent_ptr KAM_LoopIntersectionRegistry::Event(int i) const {
    if (i < 0 || i >= m_eventCount) return KAM_LoopIntersectionEvent_ptr();
    return m_events[i];
}

int KAM_LoopIntersectionRegistry::LoopEventCount(int i) const {
    return i >= 0 && i < m_loopCounts.GetCount() ? m_loopCounts[i] : 0;
}

bool KAM_LoopIntersectionRegistry::AddEvent(const KAM_LoopIntersectionEvent_ptr& event) {
    if (!event || !KAM_IsNumber(event->m_cutParameter)) return false;
    const int loop = event->m_loopIndex;
    if (loop < 0 || loop >= m_loopCounts.GetCount()) return false;
    int at = 0;
    while (at < m_eventCount && m_events[at]->m_cutParameter < event->m_cutParameter) ++at;
    if (at < m_eventCount && m_events[at]->m_cutParameter == event->m_cutParameter) return false;
    m_events.Insert(at, event);
    ++m_eventCount;
    ++m_loopCounts[loop];
    return true;
}

bool KAM_LoopIntersectionRegistry::IsBalanced() const {
    if (m_eventCount % 2 != 0 || m_eventCount != m_events.GetCount()) return false;
    int sum = 0;
    for (int c : m_loopCounts) {
        if (c % 2 != 0) return false;
        sum += c;
    }
    return sum == m_eventCount;
}

bool KAM_LoopIntersectionRegistry::RemoveEvent(int i) {
    if (i < 0 || i >= m_eventCount) return false;
    const int loop = m_events[i]->m_loopIndex;
    if (loop >= 0 && loop < m_loopCounts.GetCount()) --m_loopCounts[loop];
    m_events.RemoveAt(i);
    --m_eventCount;
    return true;
}

int KAM_LoopIntersectionRegistry::KeepRange(int first, int last) {
    const int n = m_eventCount;
    if (n == 0) return 0;
    if (first == KAM_LOOP_INDEX_UNSET || first < 0 || first >= n) first = 0;
    if (last == KAM_LOOP_INDEX_UNSET || last < 0 || last >= n) last = n - 1;
    if (last < first) {
        m_events.Clear();
        m_eventCount = 0;
        for (int& c : m_loopCounts) c = 0;
        return n;
    }
    for (int i = n - 1; i > last; --i) (void)RemoveEvent(i);  // i is in range
    for (int i = first - 1; i >= 0; --i) (void)RemoveEvent(i);
    return n - m_eventCount;
}

// Events may be shared with other registries: one about to change is replaced by a private copy first.
namespace {
KAM_LoopIntersectionEvent& OwnEvent(KAM_ObjectArray<KAM_LoopIntersectionEvent_ptr>& events, int i) {
    if (events[i]->RefCount() > 1)
        events[i] = KAM_LoopIntersectionEvent_ptr::Adopt(new KAM_LoopIntersectionEvent(*events[i]));
    return *events[i];
}
}  // namespace

void KAM_LoopIntersectionRegistry::SetCutTrim(int cutLoop, int cutTrim) {
    for (int i = 0; i < m_eventCount; ++i) {
        KAM_LoopIntersectionEvent& e = OwnEvent(m_events, i);
        e.m_cutLoop = cutLoop;
        e.m_cutTrim = cutTrim;
    }
}

void KAM_LoopIntersectionRegistry::ReverseEvents() {
    for (int i = 0; i < m_eventCount; ++i) {
        KAM_LoopIntersectionEvent& e = OwnEvent(m_events, i);
        if (e.m_kind == KAM_LoopIntersectionEvent::kRightToLeft)
            e.m_kind = KAM_LoopIntersectionEvent::kLeftToRight;
        else if (e.m_kind == KAM_LoopIntersectionEvent::kLeftToRight)
            e.m_kind = KAM_LoopIntersectionEvent::kRightToLeft;
        if (KAM_IsNumber(e.m_cutParameter)) e.m_cutParameter = -e.m_cutParameter;
    }
    for (int i = 0, j = m_eventCount - 1; i < j; ++i, --j) std::swap(m_events[i], m_events[j]);
}

bool KAM_LoopIntersectionRegistry::RemoveLoop(int loop, bool removeEvents) {
    if (loop < 0 || loop >= m_loopCounts.GetCount()) return false;
    if (removeEvents && m_loopCounts[loop] != 0) {
        for (int i = m_eventCount - 1; i >= 0; --i)
            if (m_events[i]->m_loopIndex == loop) (void)RemoveEvent(i);  // i is in range
        m_loopCounts[loop] = 0;
    }
    if (m_loopCounts[loop] == 0) {
        m_loopCounts.Remove(loop);
        for (int i = 0; i < m_eventCount; ++i)
            if (m_events[i]->m_loopIndex > loop) --OwnEvent(m_events, i).m_loopIndex;
    }
    return true;
}

KAM_NurbsCurve2d_ptr LoopDirectionCurve(const KAM_FaceTrim& trim) {
    KAM_Curve2d_ptr curve = trim.Curve();
    if (!curve) return KAM_NurbsCurve2d_ptr();
    KAM_NurbsCurve2d_ptr nurbs = curve->ToNurbsCurve();
    if (!nurbs || !nurbs->IsValid()) return KAM_NurbsCurve2d_ptr();
    if (trim.IsReversed() && !nurbs->Reverse()) return KAM_NurbsCurve2d_ptr();
    return nurbs;
}

bool BuildLoopIntersections(const KAM_Face& face, const KAM_NurbsCurve2d& cut, KAM_LoopIntersectionRegistry_ptr& out) {
    out.Reset();
    const int loopCount = face.LoopCount();
    if (!HasFiniteControlPoints(cut) || loopCount == 0) return false;
    KAM_LoopIntersectionRegistry_ptr registry =
        KAM_LoopIntersectionRegistry_ptr::Adopt(new KAM_LoopIntersectionRegistry(loopCount));
    KAM_Curve2d_ptr cutCurve = KAM_Curve2d_ptr(cut.Duplicate());
    const KAM_Interval domain = cut.Domain();
    const double sameCut = kSameCutParameter * std::max(domain.Length(), 1.0);
    const double cutSize = Diagonal(cut);
    KAM_Array<double> distances, cutParameters;
    struct Found {
        KAM_LoopIntersectionEvent_ptr event;
        KAM_NurbsCurve2d_ptr trimCurve;
        double distance, tolerance;
    };
    std::vector<Found> found;
    for (int i = 0; i < loopCount; ++i) {
        KAM_FaceLoop_ptr loop = face.Loop(i);
        if (!loop) continue;
        found.clear();
        for (int j = 0; j < loop->TrimCount(); ++j) {
            KAM_FaceTrim_ptr trim = loop->Trim(j);
            KAM_NurbsCurve2d_ptr trimCurve = trim ? LoopDirectionCurve(*trim) : KAM_NurbsCurve2d_ptr();
            if (!trimCurve) continue;
            const KAM_Curve2d_ptr trimAsCurve(trimCurve);
            const int count = IntersectCurves2d(cutCurve, trimAsCurve, distances, &cutParameters);
            const double tolerance = kCrossingTolerance * std::max({1.0, cutSize, Diagonal(*trimCurve)});
            for (int k = 0; k < count; ++k) {
                if (!(distances[k] <= tolerance)) continue;
                const double a = cutParameters[k];
                const KAM_Point2d p = cut.PointAt(a, 0);
                KAM_Point2d q;
                double s = KAM_UNSET_VALUE, d = KAM_UNSET_VALUE;
                ClosestPointOnCurve2d(p, *trimCurve, q, &s, &d);
                if (!KAM_IsNumber(s) || !(d <= tolerance)) continue;
                KAM_LoopIntersectionEvent_ptr event =
                    KAM_LoopIntersectionEvent_ptr::Adopt(new KAM_LoopIntersectionEvent);
                event->m_cutParameter = a;
                event->m_point = p;
                event->m_loopIndex = i;
                event->m_trimIndex = j;
                event->m_trimParameter = s;
                event->m_kind = LoopCrossingKind(trimCurve->TangentAt(s, 0), cut.TangentAt(a, 0));
                found.push_back(Found{event, trimCurve, d, tolerance});
            }
        }
        std::sort(found.begin(), found.end(),
                  [](const Found& x, const Found& y) { return x.event->m_cutParameter < y.event->m_cutParameter; });
        // Where the cut runs along the loop between two crossings (a tangential touch, found once
        // from each side of it or at several places of the flat contact) they are one touch.
        auto inContact = [&](const Found& x, const Found& y) {
            const KAM_Point2d mid = cut.PointAt(0.5 * (x.event->m_cutParameter + y.event->m_cutParameter), 0);
            for (const Found* f : {&x, &y}) {
                KAM_Point2d q;
                double s = KAM_UNSET_VALUE, d = KAM_UNSET_VALUE;
                ClosestPointOnCurve2d(mid, *f->trimCurve, q, &s, &d);
                if (d <= std::max(x.tolerance, y.tolerance)) return true;
            }
            return false;
        };
        for (std::size_t first = 0; first < found.size();) {
            std::size_t last = first, best = first;
            bool enters = found[first].event->m_kind == 1, exits = found[first].event->m_kind == 2,
                 touches = found[first].event->m_kind == 0;
            while (last + 1 < found.size() && inContact(found[last], found[last + 1])) {
                ++last;
                const int kind = found[last].event->m_kind;
                enters = enters || kind == 1, exits = exits || kind == 2, touches = touches || kind == 0;
                if (found[last].distance < found[best].distance) best = last;
            }
            KAM_LoopIntersectionEvent_ptr event = found[best].event;
            if (last > first && (touches || (enters && exits))) event->m_kind = 0;
            // A crossing at a parameter already held (a shared vertex) is the same crossing.
            for (const KAM_LoopIntersectionEvent_ptr& e : registry->Events())
                if (std::fabs(e->m_cutParameter - event->m_cutParameter) <= sameCut)
                    event->m_cutParameter = e->m_cutParameter;
            // A refused event is a second crossing at one cut parameter: dropped.
            (void)registry->AddEvent(event);
            first = last + 1;
        }
    }
    out = registry;
    return true;
}
