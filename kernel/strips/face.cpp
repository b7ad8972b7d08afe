// KAM_Face: binary form, loop edits and repair; point classification is in strips/face_classification.cpp.
#include "kernel/strips/face.h"

#include <algorithm>

#include "core/binary_reader.h"
#include "core/binary_writer.h"
#include "kernel/nurbs/nurbs_curve2d.h"
#include "kernel/nurbs/polyline_curve2d.h"

namespace {

constexpr KAM_ToleranceRule kFaceToleranceRule{KAM_Face::kDefaultTolerance, KAM_Face::kMinimumTolerance,
                                               KAM_Face::kMaximumTolerance};

KAM_FaceTrim_ptr StraightTrim(const KAM_Point2d& from, const KAM_Point2d& to) {
    KAM_ObjectArray<KAM_Point2d> points(2);
    points.Append(from);
    points.Append(to);
    return KAM_FaceTrim_ptr::Adopt(new KAM_FaceTrim(KAM_PolylineCurve2d(points)));
}

// Loops handed out before the face lets them go must not point back to it.
void DetachLoop(KAM_FaceLoop_ptr& loop, const KAM_Face* owner) {
    if (loop && loop->Face() == owner) loop->SetFace(nullptr);
    loop.Reset();
}

}  // namespace

KAM_Face::KAM_Face() = default;

KAM_Face::KAM_Face(const KAM_Surface_ptr& surface, double tolerance)
    : m_flags(-1), m_tolerance(kFaceToleranceRule.Apply(tolerance)) {
    if (surface) m_surface = KAM_Surface_ptr(surface->Duplicate());
    m_loops.Append(KAM_FaceLoop_ptr());
    (void)CreateNaturalBoundary();  // without a valid surface place 0 stays empty, which Validate reports
    Validate(false);
}

KAM_Face::KAM_Face(const KAM_Face& other) : KAM_Geometry3d(other), m_flags(-1) { *this = other; }

KAM_Face& KAM_Face::operator=(const KAM_Face& other) {
    if (this == &other) return *this;
    if (other.m_surface) m_surface = KAM_Surface_ptr(other.m_surface->Duplicate());
    m_tolerance = other.m_tolerance;
    KAM_ObjectArray<KAM_FaceLoop_ptr> copies(other.m_loops.GetCount());
    for (const KAM_FaceLoop_ptr& loop : other.m_loops) {
        KAM_FaceLoop_ptr copy;
        if (loop) copy = KAM_FaceLoop_ptr(loop->Duplicate());
        if (copy) {
            copy->SetFace(this);
            copy->Validate(true, KAM_FaceLoop::kAllChecks);
        }
        copies.Append(copy);
    }
    for (KAM_FaceLoop_ptr& loop : m_loops) DetachLoop(loop, this);
    m_loops = std::move(copies);
    Validate(false);
    return *this;
}

KAM_Face::~KAM_Face() {
    for (KAM_FaceLoop_ptr& loop : m_loops) DetachLoop(loop, this);
}

int KAM_Face::Write(KAM_BinaryWriter& writer) const {
    if (!EnsureRegistered()) return kNotRegistered;
    int total = writer.WriteDouble(m_tolerance);
    if (total <= 0) return kToleranceFailed;
    if (!m_surface) return kSurfaceFailed;
    int bytes = m_surface->WriteElement(writer);
    if (bytes <= 0) return kSurfaceFailed;
    total += bytes;
    const int loopCount = m_loops.GetCount();
    KAM_ObjectArray<KAM_FaceTrim_ptr> trims;
    for (const KAM_FaceLoop_ptr& loop : m_loops) {
        if (!loop) return kEmptyLoopPlace;
        for (const KAM_FaceTrim_ptr& trim : loop->Trims()) {
            if (!trim) return kEmptyTrimPlace;
            trims.Append(trim);
        }
    }
    bytes = writer.WriteInt(trims.GetCount());
    if (bytes <= 0) return kTrimCountFailed;
    total += bytes;
    for (const KAM_FaceTrim_ptr& trim : trims) {
        bytes = trim->WriteElement(writer);
        if (bytes <= 0) return kTrimFailed;
        total += bytes;
    }
    bytes = writer.WriteInt(loopCount);
    if (bytes <= 0) return kLoopCountFailed;
    total += bytes;
    int position = 0;
    for (const KAM_FaceLoop_ptr& loop : m_loops) {
        bytes = writer.WriteInt(loop->TrimCount());
        if (bytes <= 0) return kLoopTrimCountFailed;
        total += bytes;
        for (int j = 0; j < loop->TrimCount(); ++j) {
            bytes = writer.WriteInt(position++);
            if (bytes <= 0) return kPositionFailed;
            total += bytes;
        }
    }
    return total;
}

int KAM_Face::Read(KAM_BinaryReader& reader) {
    if (!EnsureRegistered()) return kNotRegistered;
    int total = reader.ReadDouble(m_tolerance);
    if (total <= 0) return kToleranceFailed;
    KAM_Serializable_ptr element;
    int bytes = reader.ReadElement(element);
    if (bytes <= 0) return kSurfaceFailed;
    total += bytes;
    KAM_Surface_ptr surface(element);
    if (surface) {
        m_surface = surface;
        for (KAM_FaceLoop_ptr& loop : m_loops) DetachLoop(loop, this);
        m_loops.Clear();
        m_loops.Append(KAM_FaceLoop_ptr());
        (void)CreateNaturalBoundary();  // an invalid surface leaves place 0 empty; the loops read replace it
    } else if (!m_surface) {
        return kNoSurface;
    }
    int trimCount = 0;
    bytes = reader.ReadInt(trimCount);
    if (bytes <= 0 || trimCount < 0) return kTrimCountFailed;
    total += bytes;
    // Grown element by element: a count from the stream reserves nothing.
    KAM_ObjectArray<KAM_FaceTrim_ptr> trims;
    for (int i = 0; i < trimCount; ++i) {
        KAM_Serializable_ptr trimElement;
        bytes = reader.ReadElement(trimElement);
        if (bytes <= 0) return kTrimFailed;
        KAM_FaceTrim_ptr trim(trimElement);
        if (!trim) return kNotATrim;
        trims.Append(trim);
        total += bytes;
    }
    int loopCount = 0;
    bytes = reader.ReadInt(loopCount);
    if (bytes <= 0 || loopCount < 0) return kLoopCountFailed;
    total += bytes;
    for (int i = 0; i < loopCount; ++i) {
        int k = 0;
        bytes = reader.ReadInt(k);
        if (bytes <= 0 || k < 0) return kLoopTrimCountFailed;
        total += bytes;
        KAM_ObjectArray<KAM_FaceTrim_ptr> loopTrims;
        for (int j = 0; j < k; ++j) {
            int position = -1;
            bytes = reader.ReadInt(position);
            if (bytes <= 0 || position < 0 || position >= trimCount) return kPositionFailed;
            total += bytes;
            loopTrims.Append(trims[position]);
        }
        if (i == 0) {
            if (!SetOuterLoop(loopTrims)) return kOuterLoopRefused;
        } else {
            if (loopTrims.IsEmpty()) return kEmptyInnerLoop;
            AddInnerLoop(loopTrims);
        }
    }
    return total;
}

KAM_Geometry_ptr KAM_Face::Duplicate() const { return KAM_Geometry_ptr::Adopt(new KAM_Face(*this)); }

bool KAM_Face::GetBoundingBox(KAM_BoundingBox& box) const {
    if (!IsValid()) return false;
    return m_surface->GetBoundingBox(box);
}

bool KAM_Face::Transform(const KAM_Xform& xform) {
    if (!m_surface) return false;
    const bool transformed = m_surface->Transform(xform);
    Validate(!(transformed && m_flags != -1));
    return transformed;
}

int KAM_Face::Validate(bool deep) {
    if (!m_surface || !m_surface->IsValid()) {
        m_flags = kBadSurface;
        return m_flags;
    }
    int flags = 0;
    for (const KAM_FaceLoop_ptr& loop : m_loops) {
        if (loop && deep) loop->Validate(false, KAM_FaceLoop::kAllChecks);
        if (!loop || !loop->IsValid()) {
            flags = kBadLoop;
            break;
        }
    }
    m_flags = flags;
    return flags;
}

int KAM_Face::RepairLoops(double tolerance) {
    for (const KAM_FaceLoop_ptr& loop : m_loops)
        if (loop) loop->CloseGaps(tolerance, true);
    return Validate(false);
}

int KAM_Face::MergeShortTrims(double tolerance) {
    for (const KAM_FaceLoop_ptr& loop : m_loops)
        if (loop) loop->MergeShortTrims(tolerance, true);
    return Validate(false);
}

int KAM_Face::ConvertTrims(double tolerance) {
    (void)kFaceToleranceRule.Apply(tolerance);  // every kind here converts exactly
    for (int i = 0; i < m_loops.GetCount(); ++i) {
        const KAM_FaceLoop_ptr& loop = m_loops[i];
        if (!loop) continue;
        KAM_ObjectArray<KAM_FaceTrim_ptr> converted(std::max(loop->TrimCount(), 1));
        for (const KAM_FaceTrim_ptr& trim : loop->Trims()) {
            const KAM_NurbsCurve2d_ptr nurbs = trim ? trim->ToNurbsCurve() : KAM_NurbsCurve2d_ptr();
            converted.Append(nurbs ? KAM_FaceTrim_ptr::Adopt(new KAM_FaceTrim(KAM_Curve2d_ptr(nurbs))) : trim);
        }
        const int type = loop->LoopType();
        if (converted.IsEmpty()) continue;
        (void)ReplaceLoop(i, converted);  // i in range, the list not empty
        m_loops[i]->SetLoopType(type);
    }
    return Validate(true);
}

KAM_FaceLoop_ptr KAM_Face::Loop(int i) const {
    if (i < 0 || i >= m_loops.GetCount()) return KAM_FaceLoop_ptr();
    return m_loops[i];
}

bool KAM_Face::HasNaturalBoundary() const {
    const KAM_FaceLoop_ptr outer = OuterLoop();
    if (!outer || outer->TrimCount() != 4) return false;
    constexpr int kSides[4] = {KAM_FaceTrim::kIsoConstantU | KAM_FaceTrim::kIsoAtMinimum,
                               KAM_FaceTrim::kIsoConstantU | KAM_FaceTrim::kIsoAtMaximum,
                               KAM_FaceTrim::kIsoConstantV | KAM_FaceTrim::kIsoAtMinimum,
                               KAM_FaceTrim::kIsoConstantV | KAM_FaceTrim::kIsoAtMaximum};
    bool seen[4] = {false, false, false, false};
    for (const KAM_FaceTrim_ptr& trim : outer->Trims()) {
        if (!trim) return false;
        const int code = trim->IsoFlags();
        const int side = int(std::find(kSides, kSides + 4, code) - kSides);
        if (side == 4 || seen[side]) return false;
        seen[side] = true;
    }
    return true;
}

bool KAM_Face::IsUntrimmedSingleLoop() const { return m_loops.GetCount() == 1 && HasNaturalBoundary(); }

bool KAM_Face::AddInnerLoop(const KAM_ObjectArray<KAM_FaceTrim_ptr>& trims) {
    m_loops.Append(KAM_FaceLoop_ptr::Adopt(new KAM_FaceLoop(this, trims, KAM_FaceLoop::kInnerLoop)));
    Validate(false);
    return true;
}

bool KAM_Face::SetOuterLoop(const KAM_ObjectArray<KAM_FaceTrim_ptr>& trims) { return ReplaceLoop(0, trims); }

bool KAM_Face::ReplaceLoop(int i, const KAM_ObjectArray<KAM_FaceTrim_ptr>& trims) {
    if (i < 0 || i >= m_loops.GetCount() || trims.IsEmpty()) return false;
    KAM_FaceLoop_ptr loop = KAM_FaceLoop_ptr::Adopt(
        new KAM_FaceLoop(this, trims, i == 0 ? KAM_FaceLoop::kOuterLoop : KAM_FaceLoop::kInnerLoop));
    DetachLoop(m_loops[i], this);
    m_loops[i] = loop;
    Validate(false);
    return true;
}

bool KAM_Face::RemoveLoop(int i) {
    if (i < 0 || i >= m_loops.GetCount()) return false;
    DetachLoop(m_loops[i], this);
    m_loops.RemoveAt(i);
    Validate(false);
    return true;
}

bool KAM_Face::CreateNaturalBoundary() {
    if (!m_surface || !m_surface->IsValid() || m_loops.IsEmpty()) return false;
    const KAM_Interval du = m_surface->Domain(0), dv = m_surface->Domain(1);
    const double u0 = du.Min(), u1 = du.Max(), v0 = dv.Min(), v1 = dv.Max();
    KAM_ObjectArray<KAM_FaceTrim_ptr> trims(4);
    trims.Append(StraightTrim({u0, v0}, {u1, v0}));
    trims.Append(StraightTrim({u1, v0}, {u1, v1}));
    trims.Append(StraightTrim({u1, v1}, {u0, v1}));
    trims.Append(StraightTrim({u0, v1}, {u0, v0}));
    KAM_FaceLoop_ptr loop = KAM_FaceLoop_ptr::Adopt(new KAM_FaceLoop(this, trims, KAM_FaceLoop::kOuterLoop));
    DetachLoop(m_loops[0], this);
    m_loops[0] = loop;
    Validate(false);
    return true;
}
