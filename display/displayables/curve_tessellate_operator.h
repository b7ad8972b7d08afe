// KAM_CurveTessellateOperator and its KAM_CurveTessellateOpImpl: a host curve feature turned into a
// polyline feature, so that it can be shown as a polyline displayable.
#pragma once

#include "core/base_unknown.h"
#include "document/model/doc_element.h"
#include "document/wrappers/rhino_curve_object.h"

// Configured by the caller, run once per conversion.
class KAM_CurveTessellateOperator : public KAM_BaseUnknown {
    KAM_DECLARE_KIND(KAM_CurveTessellateOperator)

public:
    KAM_CurveTessellateOperator() = default;

    void SetInput(const KAM_FeatureObj_ptr& feature) { m_input = feature; }
    // Replaces the previous result; true when the new one holds geometry. False, and no result, for a
    // missing input, one that is no host curve object or a curve that cannot be fetched.
    bool Tessellate();
    KAM_FeatureObj_ptr GetResult() const { return m_result; }

    int m_pointCount = 30;
    double m_tolerance = 0.01;  // carried to the implementation, used by no step

private:
    KAM_FeatureObj_ptr m_result;
    KAM_FeatureObj_ptr m_input;
};
KAM_DECLARE_PTR(KAM_CurveTessellateOperator);

class KAM_CurveTessellateOpImpl : public KAM_BaseUnknown {
    KAM_DECLARE_KIND(KAM_CurveTessellateOpImpl)

public:
    KAM_CurveTessellateOpImpl(const KAM_Rhino_Curve_Object_ptr& input, int pointCount, double tolerance)
        : m_pointCount(pointCount), m_tolerance(tolerance), m_input(input) {}

    // A polyline curve keeps exactly its own vertices; any other curve is sampled with the point
    // count (SampleCurveToPolyline). True when a result is held.
    bool Tessellate();
    KAM_Rhino_Curve_Object_ptr GetResult() const { return m_result; }

    int m_pointCount = 100;
    double m_tolerance = 0.01;

private:
    KAM_Rhino_Curve_Object_ptr m_result;
    KAM_Rhino_Curve_Object_ptr m_input;
};
KAM_DECLARE_PTR(KAM_CurveTessellateOpImpl);
