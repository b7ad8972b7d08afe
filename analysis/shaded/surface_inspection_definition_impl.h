// KAM_SurfaceInspectionDefinitionImpl and KAM_SurfaceInspectionDisplay: one surface point evaluated
// and shown with its tangents, normal and principal directions; and the inspection-frame rule that
// gives the principal curvatures and their spatial directions from the evaluation record.
#pragma once

#include "core/base_unknown.h"
#include "core/wstring.h"
#include "display/host/display_container.h"
#include "document/model/doc_element.h"
#include "kernel/base/surface_derivatives.h"

class ON_Surface;
class KAM_SurfaceInspectionDefinitionImpl;

// The principal curvatures and their directions at one record; every value unset (curvatures, and
// directions as unset points) where the curvatures are undefined.
struct KAM_SurfaceInspectionFrame {
    double kMin = KAM_UNSET_VALUE;
    double kMax = KAM_UNSET_VALUE;
    KAM_Point3d dMin{KAM_UNSET_VALUE, KAM_UNSET_VALUE, KAM_UNSET_VALUE};  // not unitized
    KAM_Point3d dMax{KAM_UNSET_VALUE, KAM_UNSET_VALUE, KAM_UNSET_VALUE};
    bool Defined() const { return KAM_IsSet(kMin); }
};
KAM_SurfaceInspectionFrame ComputeSurfaceInspectionFrame(const KAM_SurfaceDerivatives& record);

// "Min:"/"Max:" text: 4 decimals, up to 6 for a small positive value.
KAM_WString SurfaceInspectionLabelText(const wchar_t* prefix, double value);

class KAM_SurfaceInspectionDisplay : public KAM_BaseUnknown {
    KAM_DECLARE_KIND(KAM_SurfaceInspectionDisplay)

public:
    explicit KAM_SurfaceInspectionDisplay(KAM_SurfaceInspectionDefinitionImpl* impl);
    ~KAM_SurfaceInspectionDisplay() override;

    // The lines of the switched-on parts from the implementation's record; an invalid record
    // (order -1) draws nothing.
    bool Build(bool redraw);

    KAM_SurfaceInspectionDefinitionImpl* m_impl;  // not counted
    KAM_DisplayContainer_ptr m_container;
};
KAM_DECLARE_PTR(KAM_SurfaceInspectionDisplay);

class KAM_SurfaceInspectionDefinitionImpl : public KAM_BaseUnknown {
    KAM_DECLARE_KIND(KAM_SurfaceInspectionDefinitionImpl)

public:
    static constexpr double kZero = 1.490116119385e-8;

    KAM_SurfaceInspectionDefinitionImpl() = default;
    ~KAM_SurfaceInspectionDefinitionImpl() override;

    // Exactly one surface feature; (u, v) clamped into its domain and evaluated to order 2. A failed
    // evaluation answers false with the display empty.
    bool Calculate(const KAM_FeatureList& features);
    virtual void ClearDisplay(bool redraw);
    virtual bool BuildDisplay(bool redraw);
    void GetSurfacePoint(KAM_SurfaceDerivatives& out) const { out = m_evaluation; }
    static const ON_Surface* GetFeatureSurface(const KAM_FeatureObj_ptr& feature);

    const ON_Surface* m_surface = nullptr;
    double m_u = KAM_UNSET_VALUE;
    double m_v = KAM_UNSET_VALUE;
    KAM_SurfaceDerivatives m_evaluation;
    bool m_showTangents = false;
    bool m_showNormal = false;
    bool m_showPrincipalDirections = false;
    double m_scalingFactor = 1.0;
    bool m_showLabels = false;
    bool m_useLength = false;
    KAM_SurfaceInspectionDisplay_ptr m_display;
};
KAM_DECLARE_PTR(KAM_SurfaceInspectionDefinitionImpl);
