// The Surface from Curves command's model side. KAM_PatchFromCurvesOperator holds the list
// "KAMSurfaceFromCurves" (the two to four curves, the reference, the crossing tolerance and the
// minimum degrees); KAM_PatchFromCurvesOpImpl builds the boundary-curve patch on host geometry and,
// with a reference, raises it to the minimum degrees and fits it onto that reference.
#pragma once

#include "commands/patches/patch_from_curves_keys.h"
#include "core/base_unknown.h"
#include "display/host/display.h"
#include "document/model/doc_element.h"
#include "framework/commands/cmd_operator_base.h"

class KAM_PatchFromCurvesOpImpl : public KAM_BaseUnknown {
    KAM_DECLARE_KIND(KAM_PatchFromCurvesOpImpl)

public:
    KAM_PatchFromCurvesOpImpl();
    ~KAM_PatchFromCurvesOpImpl() override;

    // True when a surface was made (the only result). Otherwise the preview shows the smallest gap
    // between curves that did not cross, and the command line says the creation failed.
    bool Execute();
    KAM_FeatureList CopyResults() const;

    KAM_FeatureList m_inputs{10};
    KAM_FeatureList m_references{10};
    KAM_FeatureList m_results{10};
    double m_tolerance = 1.0;
    int m_minimumDegreeU = 3;
    int m_minimumDegreeV = 3;
    KAM_Display m_preview;
    // After a made surface: the largest distance of the input curves' points from it; else -1.
    double m_curveDistance = -1.0;
};
KAM_DECLARE_PTR(KAM_PatchFromCurvesOpImpl);

class KAM_PatchFromCurvesOperator : public KAM_CmdOperatorBase {
    KAM_DECLARE_KIND(KAM_PatchFromCurvesOperator, "KAM_CmdOperatorBase", "KAM_EventSubscriber")

public:
    KAM_PatchFromCurvesOperator();

    void DefineParameters() override;
    // "PatchCurvesSelectEdges" holds more than one feature.
    bool CanExecute(const char* stepName, int mode) override;
    // 0 with the surface as the only result; 2 with fewer than two curves or no surface.
    int Execute(int mode) override;
    void Close() override;

    void FetchParameters();
    KAM_PatchFromCurvesOpImpl& GetImpl() { return *m_impl; }

private:
    KAM_PatchFromCurvesOpImpl_ptr m_impl;
    KAM_ObjListParameter_ptr m_curves, m_reference;
    KAM_ValueParameter_ptr m_tolerance, m_degreeU, m_degreeV;
    bool m_fetched = false;
};
KAM_DECLARE_PTR(KAM_PatchFromCurvesOperator);
