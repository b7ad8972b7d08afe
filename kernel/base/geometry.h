// KAM_Geometry, root of the kernel geometry, and its 1D, 2D and 3D families.
#pragma once

#include "core/array_holder.h"
#include "core/serializable.h"
#include "kernel/base/bounding_box.h"

class KAM_TypedArchive;
struct KAM_Xform;
struct KAM_Matrix3x3;

class KAM_Geometry;
KAM_DECLARE_PTR(KAM_Geometry);

// Root of all kernel geometry. Every concrete kind lists its own name and its abstract bases down to
// its family in its chain of kinds, then "KAM_Geometry" and "KAM_Serializable".
class KAM_Geometry : public KAM_Serializable {
    KAM_DECLARE_KIND(KAM_Geometry, "KAM_Serializable")
public:
    // Queries
    virtual int Dimension() const = 0;  // 1, 2 or 3 by family
    virtual bool IsValid() const { return true; }
    // A new, independent copy of the same kind; its creation reference is the pointer's.
    virtual KAM_Geometry_ptr Duplicate() const = 0;

    // Typed archive form: the defaults write and read nothing and answer true.
    [[nodiscard]] virtual bool WriteArchive(KAM_TypedArchive& archive) const;
    virtual bool ReadArchive(KAM_TypedArchive& archive);
};

// Scalar functions of one parameter: no box and no transformation.
class KAM_Geometry1d : public KAM_Geometry {
    KAM_DECLARE_KIND(KAM_Geometry1d, "KAM_Geometry", "KAM_Serializable")
public:
    int Dimension() const override { return 1; }
};

// Geometry of a surface's parameter plane.
class KAM_Geometry2d : public KAM_Geometry {
    KAM_DECLARE_KIND(KAM_Geometry2d, "KAM_Geometry", "KAM_Serializable")
public:
    int Dimension() const override { return 2; }
    // False when the box cannot be given; the out box is then not to be used.
    [[nodiscard]] virtual bool GetBoundingBox(KAM_BoundingBox2d& box) const = 0;
    // (u, v) becomes (m00 u + m01 v + m02, m10 u + m11 v + m12); the third row is not read.
    // False when the kind refuses or is invalid.
    [[nodiscard]] virtual bool Transform(const KAM_Matrix3x3& map) = 0;
};

// Geometry in space.
class KAM_Geometry3d : public KAM_Geometry {
    KAM_DECLARE_KIND(KAM_Geometry3d, "KAM_Geometry", "KAM_Serializable")
public:
    int Dimension() const override { return 3; }
    // False when the box cannot be given; the out box is then not to be used.
    [[nodiscard]] virtual bool GetBoundingBox(KAM_BoundingBox& box) const = 0;
    // Applies the transformation in place; false when the kind refuses or is invalid.
    [[nodiscard]] virtual bool Transform(const KAM_Xform& xform) = 0;
};

KAM_DECLARE_PTR(KAM_Geometry1d);
KAM_DECLARE_PTR(KAM_Geometry2d);
KAM_DECLARE_PTR(KAM_Geometry3d);

// The target's count becomes the source's; each non-empty source entry i puts its Duplicate into the
// target's entry i when the copy passes the "KAM_Geometry3d" test (else that entry is emptied); an
// empty source entry leaves the target's entry as it was.
void CopyGeometry3dArray(const KAM_ArrayHolder<KAM_Geometry3d_ptr>& source,
                         KAM_ArrayHolder<KAM_Geometry3d_ptr>& target);
