// KAM_SurfaceTrimOperator: the untrimmed NURBS parts of a surface on either side of a split curve
// (or of a limiting surface or plane), each refitted so that its new edge runs along the split.
#pragma once

#include "core/base_unknown.h"
#include "core/object_array.h"
#include "kernel/base/curve3d.h"
#include "kernel/base/plane.h"
#include "kernel/base/surface.h"

// The caller writes the fields and calls Execute. The low part lies between the domain start of the
// cut direction and the split, the high part between the split and the domain end.
class KAM_SurfaceTrimOperator : public KAM_BaseUnknown {
    KAM_DECLARE_KIND(KAM_SurfaceTrimOperator)
public:
    // The closedness test of the target in the cut direction.
    static constexpr double kClosedTolerance = 1.490116119385e-8;
    // Exact trims and the knot-vector trim of a refit.
    static constexpr double kTrimTolerance = 0x1p-23;
    // Knots left within this share of their span from the split are dropped before a refit.
    static constexpr double kShortSpanShare = 0.05;

    KAM_SurfaceTrimOperator();
    ~KAM_SurfaceTrimOperator() override;

    // True when at least one part exists afterwards.
    bool Execute();
    // The part at that index, or the target itself when there are fewer parts.
    KAM_Surface_ptr GetPart(int index) const;

    // 1 (v) when the split joins the u-min and u-max edges, 0 (u) when it joins the v edges; -1 builds
    // nothing.
    int m_cutDirection = -1;
    // -1 both parts, 0 only the low part, 1 only the high part.
    int m_partSelection = -1;
    KAM_Curve3d_ptr m_splitCurve;
    KAM_Surface_ptr m_limitSurface;  // used without a split curve
    KAM_Plane m_limitPlane;          // used without either
    KAM_Surface_ptr m_target;        // must hold a KAM_NurbsSurface
    KAM_ObjectArray<KAM_Surface_ptr> m_parts;
};
KAM_DECLARE_PTR(KAM_SurfaceTrimOperator);
