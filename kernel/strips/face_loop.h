// KAM_FaceLoop: one boundary loop of a face in its surface's parameter plane.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "core/object_array.h"
#include "kernel/base/tessellation_settings.h"
#include "kernel/nurbs/curve2d.h"
#include "kernel/nurbs/polyline_curve2d.h"
#include "kernel/strips/face_trim.h"

class KAM_Face;

// One boundary loop of a face in its surface's parameter plane: trims in chain order, each meeting
// the next end to start within the face's tolerance, the last meeting the first. The loop owns its
// trims and points each back to itself; its face owns it and is pointed to without a count. Loops
// have no binary form of their own: the face writes their trims.
class KAM_FaceLoop : public KAM_Geometry2d {
    KAM_DECLARE_KIND(KAM_FaceLoop, "KAM_Geometry2d", "KAM_Geometry", "KAM_Serializable")
public:
    // Validation flag bits; 0 is a valid loop.
    static constexpr int kNoFace = 1;
    static constexpr int kNoTrims = 2;
    static constexpr int kBadTrim = 4;
    static constexpr int kChainGap = 8;    // two consecutive trims do not meet
    static constexpr int kNotClosed = 16;  // the last trim does not meet the first
    // Every check, and the masks the face and the repairs pass.
    static constexpr int kAllChecks = 63;
    // Loop types.
    static constexpr int kOuterLoop = 1;
    static constexpr int kInnerLoop = 2;
    // MergeShortTrims' answer when some trim cannot be measured.
    static constexpr int kNotMeasurable = 2147483646;

    // Construction
    // A free outer loop without trims, not yet validated.
    KAM_FaceLoop();
    // Duplicates of the given trims (an empty entry stays empty) pointed to this loop and
    // validated, then the loop validated without revalidating them.
    KAM_FaceLoop(KAM_Face* face, const KAM_ObjectArray<KAM_FaceTrim_ptr>& trims, int loopType);
    // A free copy with duplicates of the other's trims; it keeps the other's chain findings (bits
    // kNoTrims, kChainGap, kNotClosed) and adds kNoFace, or validates when the other never was.
    KAM_FaceLoop(const KAM_FaceLoop& other);
    KAM_FaceLoop& operator=(const KAM_FaceLoop& other);
    ~KAM_FaceLoop() override;

    // Geometry
    bool IsValid() const override { return m_flags == 0; }
    KAM_Geometry_ptr Duplicate() const override;
    // The union of the trims' boxes; false when a trim's box fails (or a place is empty).
    [[nodiscard]] bool GetBoundingBox(KAM_BoundingBox2d& box) const override;
    // Maps every trim (from the last to the first); revalidates in either case.
    [[nodiscard]] bool Transform(const KAM_Matrix3x3& map) override;

    // Validation
    int ValidationFlags() const { return m_flags; }
    // Recomputes the flags. A loop with a face and valid trims is also oriented: a trim that does
    // not meet its predecessor is turned round (and the first with it when that makes the first two
    // meet), so that trims given in any direction chain head to tail; at a junction that no
    // direction closes, the two trims keep the directions they had. Every check is made whatever
    // the mask.
    int Validate(bool revalidateTrims, int checkMask);

    // Repairs
    // Moves both ends of every junction that is more than the tolerance open to the junction's
    // midpoint (tolerance <= 0: every junction not exactly closed). True when a trim changed.
    bool CloseGaps(double tolerance, bool revalidate);
    // Removes runs of consecutive trims no longer than the tolerance (<= 0: 1e-4, else held in
    // [1e-6, 0.1]): a run whose total length is within the tolerance is dropped, a longer one is
    // replaced by one straight trim between its ends; the neighbours are then joined. Answers the
    // number of trims removed, 0 when nothing is short, kNotMeasurable (the loop unchanged) when a
    // trim has no NURBS form or its length is NaN.
    int MergeShortTrims(double tolerance, bool revalidate);

    // Queries
    // The whole loop as one closed NURBS curve; empty unless the loop is valid, every trim converts
    // and joins, and the result closes within the zero tolerance.
    KAM_NurbsCurve2d_ptr ToNurbsCurve() const;
    // The loop as one polygon in loop order (face_classification.cpp): each trim's kept polyline,
    // or its curve tessellated with the settings (null: 10 steps per trim, 30 degrees, segments of
    // 1e-4 to 10), joined end to start. False, and the polygon empty, for an invalid loop or a
    // trim that gives no polyline.
    // Without settings the polygon is a copy of the cached one.
    [[nodiscard]] bool ToPolyline(KAM_PolylineCurve2d& polygon, const KAM_TessellationSettings* settings) const;
    // The polygon of the default settings, built on first use and kept until the loop or one of its
    // trims is edited, through their operations or directly on a trim's curve; several threads may
    // ask at once. Null when it cannot be built.
    std::shared_ptr<const KAM_PolylineCurve2d> CachedPolygon() const;
    // Drops the cached polygon; the loop's and its trims' edits call it.
    void InvalidatePolygon() const;
    int TrimCount() const { return m_trims.GetCount(); }
    // Trim i (new reference); empty out of range.
    KAM_FaceTrim_ptr Trim(int i) const;
    const KAM_ObjectArray<KAM_FaceTrim_ptr>& Trims() const { return m_trims; }
    KAM_Face* Face() const { return m_face; }
    int LoopType() const { return m_loopType; }
    // The largest gap allowed between trims: the face's tolerance; unset for a free loop.
    double Tolerance() const;

    // Edits
    // The face that owns the loop (not counted); set by the face.
    void SetFace(KAM_Face* face) { m_face = face; }
    void SetLoopType(int loopType) { m_loopType = loopType; }

private:
    void AdoptCopiesOf(const KAM_ObjectArray<KAM_FaceTrim_ptr>& trims);
    [[nodiscard]] bool BuildPolyline(KAM_PolylineCurve2d& polygon, const KAM_TessellationSettings* settings) const;
    // What the polygon was built from, per trim: its kept polyline, or the shape of its used curve.
    void RecordPolygonSources(std::vector<double>& key) const;
    bool SameSourcesAs(const std::vector<double>& key) const;

    int32_t m_flags = -1;
    KAM_Face* m_face = nullptr;
    int32_t m_loopType = kOuterLoop;
    KAM_ObjectArray<KAM_FaceTrim_ptr> m_trims;
    // The cached polygon: built (or found impossible) once under the mutex, never changed after.
    mutable std::mutex m_polygonMutex;
    mutable std::shared_ptr<const KAM_PolylineCurve2d> m_polygon;
    mutable bool m_polygonKnown = false;
    mutable std::vector<double> m_polygonKey;  // RecordPolygonSources at the build
};
KAM_DECLARE_PTR(KAM_FaceLoop);
