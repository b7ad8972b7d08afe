// KAM_Face: a trimmed surface, a private surface copy with an outer loop and holes.
#pragma once

#include <cstdint>

#include "core/array.h"
#include "core/object_array.h"
#include "kernel/base/geometry.h"
#include "kernel/base/point2d.h"
#include "kernel/base/surface.h"
#include "kernel/strips/face_loop.h"
#include "kernel/strips/face_trim.h"

// A trimmed surface: a private copy of a surface and an ordered list of loops in its parameter
// plane, loop 0 the outer boundary and every further loop a hole. The face owns its loops, each
// loop its trims; loops and trims given to the face are always copied. The binary form writes the
// trims of all loops as one list and each loop as positions in it, so that a reader may share a trim
// between loops (each loop still takes its own copy).
KAM_DECLARE_BUILDER(KAM_Face);
class KAM_Face : public KAM_Geometry3d {
    KAM_DECLARE_KIND(KAM_Face, "KAM_Geometry3d", "KAM_Geometry", "KAM_Serializable")
    KAM_DECLARE_SERIALIZABLE(KAM_Face, 202, 1)
public:
    // Validation flag bits; 0 is a valid face, -1 not yet validated.
    static constexpr int kBadSurface = 1;
    static constexpr int kBadLoop = 2;
    // The largest gap between trims after default construction.
    static constexpr double kDefaultTolerance = 1e-6;
    static constexpr double kMinimumTolerance = 1e-6;
    static constexpr double kMaximumTolerance = 0.1;

    // Construction
    // No surface, no loops, flags kBadSurface: what the builder makes before Read.
    KAM_Face();
    // A duplicate of the surface (none when the copy is no surface) bounded by its natural
    // boundary. Tolerance: negative gives 1e-6, positive is held in [1e-6, 0.1], 0 stays 0.
    KAM_Face(const KAM_Surface_ptr& surface, double tolerance);
    KAM_Face(const KAM_Face& other);
    // Deep copy: a duplicate of the other's surface (kept as it is when the other has none), its
    // tolerance and duplicates of its loops, revalidated.
    KAM_Face& operator=(const KAM_Face& other);
    ~KAM_Face() override;

    // Binary body: tolerance, the surface element, the trim count T and T trim elements (loop by
    // loop), the loop count L, then per loop its trim count and the positions of its trims in the
    // trim list. The bytes, kNotRegistered or the code of the failing step; a count read that is
    // negative, or a position outside the trim list, fails its step. A surface read gives the face
    // its natural boundary before the loops replace it.
    static constexpr int kToleranceFailed = -2;
    static constexpr int kSurfaceFailed = -3;  // Write: also no surface
    static constexpr int kTrimCountFailed = -4;
    static constexpr int kTrimFailed = -5;
    static constexpr int kLoopCountFailed = -6;
    static constexpr int kLoopTrimCountFailed = -7;
    static constexpr int kPositionFailed = -8;
    static constexpr int kEmptyLoopPlace = -11;    // Write
    static constexpr int kNoSurface = -11;         // Read: the element is none, and the face has none
    static constexpr int kEmptyTrimPlace = -12;    // Write
    static constexpr int kNotATrim = -12;          // Read
    static constexpr int kOuterLoopRefused = -13;  // Read
    static constexpr int kEmptyInnerLoop = -14;    // Read
    int Write(KAM_BinaryWriter& writer) const override;
    int Read(KAM_BinaryReader& reader) override;

    // Geometry
    bool IsValid() const override { return m_flags == 0; }
    KAM_Geometry_ptr Duplicate() const override;
    // The surface's box (the trims do not narrow it); false for an invalid face.
    [[nodiscard]] bool GetBoundingBox(KAM_BoundingBox& box) const override;
    // Transforms the surface; the loops stay in its parameter plane. False without a surface.
    [[nodiscard]] bool Transform(const KAM_Xform& xform) override;

    // Validation
    int ValidationFlags() const { return m_flags; }
    // kBadSurface for a missing or invalid surface, else kBadLoop at the first loop (or empty place)
    // that is not valid; deep makes every loop recompute its own flags first (its trims as they are).
    int Validate(bool deep);
    // Every loop closes its open junctions (CloseGaps) with the tolerance; answers the new flags.
    int RepairLoops(double tolerance);
    // Every loop merges its short trims with the tolerance; answers the new flags.
    int MergeShortTrims(double tolerance);
    // Every trim becomes a trim of its used curve's NURBS form in loop direction over that curve's
    // whole domain, not reversed, which is the form the host's trims take; trims without an exact
    // NURBS form stay as they are. The kernel's plane curves all convert exactly, so the tolerance
    // (held in the face's range) is accepted for approximating kinds and not needed. Answers the new
    // flags of a deep validation.
    int ConvertTrims(double tolerance);

    // Queries
    KAM_Surface_ptr Surface() const { return m_surface; }
    double Tolerance() const { return m_tolerance; }
    int LoopCount() const { return m_loops.GetCount(); }
    // Loop i (new reference); empty out of range or for an empty place.
    KAM_FaceLoop_ptr Loop(int i) const;
    KAM_FaceLoop_ptr OuterLoop() const { return Loop(0); }
    const KAM_ObjectArray<KAM_FaceLoop_ptr>& Loops() const { return m_loops; }
    // The outer loop has four trims that are, in any order, the four sides of the surface's domain.
    bool HasNaturalBoundary() const;
    // The natural boundary and no other loop.
    bool IsUntrimmedSingleLoop() const;

    // Point classification (face_classification.cpp). Per parameter point a code and a boundary
    // flag: -1 inside (flag 1: on the outer loop), 0 outside the loop or the parameter box, j >= 1
    // inside hole j, -(j + 1) on hole j (flag 1), KAM_FACE_POINT_UNCLASSIFIED when a loop polygon or
    // its test fails. The tolerance (<= 0: 1e-5, else held in [1.490116119385e-8, 0.01]) widens the
    // box and the loops. False, every code KAM_FACE_POINT_UNCLASSIFIED and flag 0, for an invalid face.
    [[nodiscard]] bool ClassifyPoints(const KAM_ObjectArray<KAM_Point2d>& points, KAM_Array<int>& codes,
                                      KAM_Array<unsigned char>& flags, double tolerance) const;
    [[nodiscard]] bool GetLoopPolygons(const KAM_ObjectArray<KAM_Point2d>& points, KAM_Array<int>& codes,
                                       KAM_Array<unsigned char>& flags, double tolerance) const {
        return ClassifyPoints(points, codes, flags, tolerance);
    }
    // Inside the face or on any of its loops; false for an invalid face.
    bool IsPointInside(const KAM_Point2d& point, double tolerance) const;

    // Edits: each makes a new loop of copies of the trims and revalidates the face.
    // Appends a hole (even of no trims); true.
    bool AddInnerLoop(const KAM_ObjectArray<KAM_FaceTrim_ptr>& trims);
    // False when the face has no loop place or the list is empty.
    [[nodiscard]] bool SetOuterLoop(const KAM_ObjectArray<KAM_FaceTrim_ptr>& trims);
    [[nodiscard]] bool AddOuterLoop(const KAM_ObjectArray<KAM_FaceTrim_ptr>& trims) { return SetOuterLoop(trims); }
    // Place i gets an outer loop (i = 0) or a hole; false for i out of range or an empty list.
    [[nodiscard]] bool ReplaceLoop(int i, const KAM_ObjectArray<KAM_FaceTrim_ptr>& trims);
    // Removes loop i (the later ones move down); false for i out of range.
    [[nodiscard]] bool RemoveLoop(int i);
    // Place 0 gets the counter-clockwise loop of the four sides of the surface's domain; false
    // without a valid surface or without a loop place.
    [[nodiscard]] bool CreateNaturalBoundary();

private:
    int32_t m_flags = kBadSurface;
    KAM_Surface_ptr m_surface;
    KAM_ObjectArray<KAM_FaceLoop_ptr> m_loops;
    double m_tolerance = kDefaultTolerance;
};
KAM_DECLARE_PTR(KAM_Face);
