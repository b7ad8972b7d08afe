// KAM_FaceLoop: chaining, validation, gap closing and merging of trims; ToPolyline in face_classification.cpp.
#include "kernel/strips/face_loop.h"

#include <algorithm>
#include <cmath>

#include "kernel/base/kernel_constants.h"
#include "kernel/nurbs/arc_length.h"
#include "kernel/nurbs/nurbs_curve2d.h"
#include "kernel/nurbs/polyline_curve2d.h"
#include "kernel/queries/stored_key.h"
#include "kernel/strips/face.h"

namespace {

// The trim validation mask that loops pass.
constexpr int kTrimChecks = 31;
// Loop validation after a gap repair: the chain checks only, trims as they are.
constexpr int kChainChecks = 39;
// After a transformation of a loop that had been validated before.
constexpr int kTrimmedChecks = 4;

// Short-trim merging: the tolerance taken for 0 or less, and the range a given one is held in.
constexpr KAM_ToleranceRule kMergeRule{1e-4, 1e-6, 0.1, KAM_ToleranceRule::Zero::kDefault};

// Squared distance; unset points never meet anything.
double SquaredDistance(const KAM_Point2d& a, const KAM_Point2d& b) {
    if (!a.IsSet() || !b.IsSet()) return KAM_UNSET_VALUE;
    const double dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}

KAM_Point2d Midpoint(const KAM_Point2d& a, const KAM_Point2d& b) { return {0.5 * (a.x + b.x), 0.5 * (a.y + b.y)}; }

void DetachTrims(KAM_ObjectArray<KAM_FaceTrim_ptr>& trims, const KAM_FaceLoop* owner) {
    for (KAM_FaceTrim_ptr& trim : trims)
        if (trim && trim->Loop() == owner) trim->SetLoop(nullptr);
    trims.Clear();
}

}  // namespace

KAM_FaceLoop::KAM_FaceLoop() = default;

KAM_FaceLoop::KAM_FaceLoop(KAM_Face* face, const KAM_ObjectArray<KAM_FaceTrim_ptr>& trims, int loopType)
    : m_face(face), m_loopType(loopType) {
    AdoptCopiesOf(trims);
    Validate(false, kAllChecks);
}

KAM_FaceLoop::KAM_FaceLoop(const KAM_FaceLoop& other) : KAM_Geometry2d(other) { *this = other; }

KAM_FaceLoop& KAM_FaceLoop::operator=(const KAM_FaceLoop& other) {
    if (this == &other) return *this;
    InvalidatePolygon();
    m_face = nullptr;
    m_loopType = other.m_loopType;
    AdoptCopiesOf(other.m_trims);
    if (other.m_flags == -1)
        Validate(true, kAllChecks);
    else
        m_flags = (other.m_flags & (kNoTrims | kChainGap | kNotClosed)) | kNoFace;
    return *this;
}

// Trims handed out before the loop goes must not point back to it.
KAM_FaceLoop::~KAM_FaceLoop() { DetachTrims(m_trims, this); }

void KAM_FaceLoop::AdoptCopiesOf(const KAM_ObjectArray<KAM_FaceTrim_ptr>& trims) {
    KAM_ObjectArray<KAM_FaceTrim_ptr> copies(trims.GetCount());
    for (const KAM_FaceTrim_ptr& trim : trims) {
        KAM_FaceTrim_ptr copy;
        if (trim) copy = KAM_FaceTrim_ptr(trim->Duplicate());
        if (copy) {
            copy->SetLoop(this);
            copy->Validate(kTrimChecks);
        }
        copies.Append(copy);
    }
    DetachTrims(m_trims, this);
    m_trims = std::move(copies);
    InvalidatePolygon();
}

KAM_Geometry_ptr KAM_FaceLoop::Duplicate() const { return KAM_Geometry_ptr::Adopt(new KAM_FaceLoop(*this)); }

bool KAM_FaceLoop::GetBoundingBox(KAM_BoundingBox2d& box) const {
    box = KAM_BoundingBox2d();
    for (int i = m_trims.GetCount() - 1; i >= 0; --i) {
        const KAM_FaceTrim_ptr& trim = m_trims[i];
        KAM_BoundingBox2d trimBox;
        if (!trim || !trim->GetBoundingBox(trimBox)) return false;
        if (trimBox.IsEmpty()) continue;
        box.Union(trimBox.m_min);
        box.Union(trimBox.m_max);
    }
    return true;
}

bool KAM_FaceLoop::Transform(const KAM_Matrix3x3& map) {
    InvalidatePolygon();
    const bool validatedBefore = m_flags != -1;
    for (int i = m_trims.GetCount() - 1; i >= 0; --i) {
        const KAM_FaceTrim_ptr& trim = m_trims[i];
        if (!trim || !trim->Transform(map)) {
            Validate(true, kAllChecks);
            return false;
        }
    }
    Validate(true, validatedBefore ? kTrimmedChecks : kAllChecks);
    return true;
}

int KAM_FaceLoop::Validate(bool revalidateTrims, int) {
    // Validity decides whether a polygon exists, and the orientation may turn trims round.
    InvalidatePolygon();
    int flags = 0;
    if (!m_face) flags |= kNoFace;
    const int count = m_trims.GetCount();
    if (count == 0) flags |= kNoTrims;
    for (int i = 0; i < count; ++i) {
        const KAM_FaceTrim_ptr& trim = m_trims[i];
        if (trim && revalidateTrims) trim->Validate(kTrimChecks);
        if (!trim || !trim->IsValid()) {
            flags |= kBadTrim;
            break;
        }
    }
    if (flags & (kNoFace | kNoTrims | kBadTrim)) {
        m_flags = flags;
        return flags;
    }
    const double tolerance = m_face->Tolerance();
    const double limit = tolerance * tolerance;
    for (int i = 1; i < count; ++i) {
        KAM_FaceTrim& previous = *m_trims[i - 1];
        KAM_FaceTrim& trim = *m_trims[i];
        if (SquaredDistance(previous.EndPoint(), trim.StartPoint()) <= limit) continue;
        const bool previousWas = previous.IsReversed(), trimWas = trim.IsReversed();
        trim.SetReversed(!trimWas);
        if (SquaredDistance(previous.EndPoint(), trim.StartPoint()) <= limit) continue;
        if (i == 1) {
            // The first trim may be the one that runs the wrong way.
            previous.SetReversed(!previousWas);
            if (SquaredDistance(previous.EndPoint(), trim.StartPoint()) <= limit) continue;
            trim.SetReversed(trimWas);
            if (SquaredDistance(previous.EndPoint(), trim.StartPoint()) <= limit) continue;
        }
        // No orientation closes the gap: the trims keep their directions, so that a gap repair
        // afterwards joins the ends they were given with.
        previous.SetReversed(previousWas);
        trim.SetReversed(trimWas);
        flags |= kChainGap;
        break;
    }
    if (SquaredDistance(m_trims[0]->StartPoint(), m_trims[count - 1]->EndPoint()) > limit) flags |= kNotClosed;
    m_flags = flags;
    return flags;
}

bool KAM_FaceLoop::CloseGaps(double tolerance, bool revalidate) {
    const int count = m_trims.GetCount();
    if (count == 0) return false;
    for (const KAM_FaceTrim_ptr& trim : m_trims)
        if (!trim) return false;
    const double limit = tolerance > 0.0 ? tolerance * tolerance : 0.0;
    KAM_Array<KAM_Point2d> junctions(count);
    KAM_Array<bool> moved(count);
    for (int i = 0; i < count; ++i) {
        const KAM_Point2d end = m_trims[(i + count - 1) % count]->EndPoint();
        const KAM_Point2d start = m_trims[i]->StartPoint();
        const bool open = SquaredDistance(end, start) > limit;
        junctions.Append(open ? Midpoint(end, start) : start);
        moved.Append(open);
    }
    bool changed = false, failed = false;
    for (int i = 0; i < count && !failed; ++i) {
        const int next = (i + 1) % count;
        if (!moved[i] && !moved[next]) continue;
        if (m_trims[i]->SetEndPoints(junctions[i], junctions[next], revalidate))
            changed = true;
        else
            failed = true;
    }
    if (revalidate) {
        if (failed)
            Validate(true, kAllChecks);
        else if (changed)
            Validate(false, kChainChecks);
    }
    return changed;
}

int KAM_FaceLoop::MergeShortTrims(double tolerance, bool revalidate) {
    const double shortLength = kMergeRule.Apply(tolerance);
    const int count = m_trims.GetCount();
    KAM_Array<double> lengths(std::max(count, 1));
    double total = 0.0;
    bool anyShort = false, allShort = true;
    for (const KAM_FaceTrim_ptr& trim : m_trims) {
        if (!trim) return kNotMeasurable;
        KAM_NurbsCurve2d_ptr nurbs = trim->ToNurbsCurve();
        if (!nurbs) return kNotMeasurable;
        const double length = CurveLength2d(KAM_Curve2d_ptr(nurbs));
        // A NaN length (a curve whose derivatives overflow) fits neither side of the short test below.
        if (KAM_IsUnset(length) || std::isnan(length)) return kNotMeasurable;
        lengths.Append(length);
        total += length;
        anyShort = anyShort || length <= shortLength;
        allShort = allShort && length <= shortLength;
    }
    // A loop made of short trims alone would collapse; it is left as it is.
    if (!anyShort || total <= shortLength || allShort) return 0;

    // Groups are the maximal runs of consecutive short trims, never wrapping round.
    KAM_ObjectArray<KAM_FaceTrim_ptr> kept(count);
    int removed = 0;
    for (int i = 0; i < count;) {
        if (lengths[i] > shortLength) {
            kept.Append(m_trims[i]);
            ++i;
            continue;
        }
        const int first = i;
        double sum = 0.0;
        for (; i < count && lengths[i] <= shortLength; ++i) sum += lengths[i];
        const int last = i - 1;
        removed += last - first + 1;
        KAM_PolylineCurve2d line;
        // A run too short for a polyline of two vertices goes without replacement too.
        if (sum <= shortLength || !(sum > 2.0 * line.SnapTolerance())) continue;
        // An empty polyline takes any first vertex, and sum is above twice the snap tolerance.
        (void)line.Append(0.0, m_trims[first]->StartPoint());
        (void)line.Append(sum, m_trims[last]->EndPoint());
        KAM_FaceTrim_ptr straight = KAM_FaceTrim_ptr::Adopt(new KAM_FaceTrim(line));
        straight->SetLoop(this);
        straight->Validate(kTrimChecks);
        kept.Append(straight);
    }
    if (removed == 0) return 0;
    for (KAM_FaceTrim_ptr& trim : m_trims) {
        bool stays = false;
        for (const KAM_FaceTrim_ptr& keptTrim : kept) stays = stays || keptTrim == trim;
        if (!stays && trim->Loop() == this) trim->SetLoop(nullptr);
    }
    m_trims = std::move(kept);
    InvalidatePolygon();
    CloseGaps(0.0, revalidate);
    if (revalidate) Validate(false, kAllChecks);
    return removed;
}

KAM_NurbsCurve2d_ptr KAM_FaceLoop::ToNurbsCurve() const {
    const int n = m_trims.GetCount();
    if (!IsValid() || n == 0) return KAM_NurbsCurve2d_ptr();
    KAM_NurbsCurve2d_ptr joined = m_trims[0]->ToNurbsCurve();
    if (!joined) return KAM_NurbsCurve2d_ptr();
    const double tolerance = Tolerance();
    for (int i = 1; i < n; ++i) {
        KAM_NurbsCurve2d_ptr next = m_trims[i]->ToNurbsCurve();
        if (!next || !joined->Engine().Append(next->Engine(), false, tolerance)) return KAM_NurbsCurve2d_ptr();
    }
    if (!joined->IsClosed(KAM_ZERO_TOLERANCE)) return KAM_NurbsCurve2d_ptr();
    return joined;
}

KAM_FaceTrim_ptr KAM_FaceLoop::Trim(int i) const {
    if (i < 0 || i >= m_trims.GetCount()) return KAM_FaceTrim_ptr();
    return m_trims[i];
}

double KAM_FaceLoop::Tolerance() const { return m_face ? m_face->Tolerance() : KAM_UNSET_VALUE; }

void KAM_FaceLoop::InvalidatePolygon() const {
    std::lock_guard<std::mutex> lock(m_polygonMutex);
    m_polygon.reset();
    m_polygonKnown = false;
}

namespace {

// Source tags of RecordPolygonSources.
constexpr double kKeptPolyline = 0.0;
constexpr double kNurbsSource = 1.0;
constexpr double kPolylineSource = 2.0;
constexpr double kOtherSource = 3.0;

}  // namespace

void KAM_FaceLoop::RecordPolygonSources(std::vector<double>& key) const {
    key.clear();
    for (const KAM_FaceTrim_ptr& trim : m_trims) {
        if (!trim || trim->CachedPolyline()) {
            key.push_back(kKeptPolyline);
            continue;
        }
        const KAM_Curve2d_ptr curve = trim->Curve();
        if (const KAM_NurbsCurve2d* nurbs = KAM_KindCast<KAM_NurbsCurve2d>(curve.Get())) {
            key.push_back(kNurbsSource);
            kam_query::AppendEngineKey(nurbs->Engine(), key);
        } else if (const KAM_PolylineCurve2d* polyline = KAM_KindCast<KAM_PolylineCurve2d>(curve.Get())) {
            key.push_back(kPolylineSource);
            key.push_back(double(polyline->PointCount()));
            for (const KAM_Point2d& p : polyline->Polyline().Points()) key.insert(key.end(), {p.x, p.y});
            const KAM_Array<double>& t = polyline->Parameters();
            key.push_back(double(t.GetCount()));
            key.insert(key.end(), t.GetData(), t.GetData() + t.GetCount());
        } else {
            key.push_back(kOtherSource);
        }
    }
}

bool KAM_FaceLoop::SameSourcesAs(const std::vector<double>& key) const {
    kam_query::StoredKey stored(key);
    for (const KAM_FaceTrim_ptr& trim : m_trims) {
        if (!trim || trim->CachedPolyline()) {
            if (!stored.Same(&kKeptPolyline, 1)) return false;
            continue;
        }
        const KAM_Curve2d_ptr curve = trim->Curve();
        if (const KAM_NurbsCurve2d* nurbs = KAM_KindCast<KAM_NurbsCurve2d>(curve.Get())) {
            if (!stored.Same(&kNurbsSource, 1) || !stored.SameEngine(nurbs->Engine())) return false;
        } else if (const KAM_PolylineCurve2d* polyline = KAM_KindCast<KAM_PolylineCurve2d>(curve.Get())) {
            const double count = polyline->PointCount();
            if (!stored.Same(&kPolylineSource, 1) || !stored.Same(&count, 1)) return false;
            for (const KAM_Point2d& p : polyline->Polyline().Points()) {
                const double xy[2] = {p.x, p.y};
                if (!stored.Same(xy, 2)) return false;
            }
            const KAM_Array<double>& t = polyline->Parameters();
            const double parameters = t.GetCount();
            if (!stored.Same(&parameters, 1) || !stored.Same(t.GetData(), std::size_t(t.GetCount()))) return false;
        } else if (!stored.Same(&kOtherSource, 1)) {
            return false;
        }
    }
    return stored.AtEnd();
}

std::shared_ptr<const KAM_PolylineCurve2d> KAM_FaceLoop::CachedPolygon() const {
    std::lock_guard<std::mutex> lock(m_polygonMutex);
    // A trim's curve may have been edited in place, past the trims' operations.
    if (m_polygonKnown && !SameSourcesAs(m_polygonKey)) {
        m_polygon.reset();
        m_polygonKnown = false;
    }
    if (!m_polygonKnown) {
        auto polygon = std::make_shared<KAM_PolylineCurve2d>();
        if (BuildPolyline(*polygon, nullptr)) m_polygon = std::move(polygon);
        m_polygonKnown = true;
        RecordPolygonSources(m_polygonKey);
    }
    return m_polygon;
}
