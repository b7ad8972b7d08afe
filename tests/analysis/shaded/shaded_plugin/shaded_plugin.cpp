// A plug-in that runs the shaded curvature computation over the selected surfaces, for the session
// tests: TestShadedCurvature computes (type and range as the arguments give them, by answer lines:
// none here, so Gaussian over the found range), TestShadedCurvatureRange sets the colour range to
// [0.5, 1] without recomputing, TestShadedCurvatureEnd takes the analysis off the objects.
// TestDraftAngle classifies the selected objects against D = x with a 3 degree draft and prints the
// class shares, TestDraftAngleCPlane adds the construction plane, TestDraftAngleEnd ends it;
// TestSurfaceInspection shows the normal (scale 2) at the middle of the selected surface's domain.
#include <memory>

#include "analysis/shaded/draft_angle_analysis_definition_impl.h"
#include "analysis/shaded/shaded_curvature_computation.h"
#include "analysis/shaded/surface_inspection_definition_impl.h"
#include "document/wrappers/rhino_brep_object.h"
#include "document/wrappers/rhino_surface_object.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_command.h"
#include "platform/rhino/rhino_doc.h"
#include "platform/rhino/rhino_object_iterator.h"
#include "platform/rhino/rhino_plugin.h"

KAM_RHINO_PLUG_IN_ENTRY_POINTS()

namespace {

ON_UUID Id(const char* text) {
    ON_UUID id;
    (void)ON_UuidFromString(text, id);
    return id;
}

std::unique_ptr<KAM_ShadedCurvatureAnalysisDefinitionImpl> g_analysis;
int g_calculations = 0;
KAM_DraftAngleAnalysisDefinitionImpl_ptr g_draft;
KAM_SurfaceInspectionDefinitionImpl_ptr g_inspection;

KAM_FeatureList SelectedFeatures(CRhinoDoc& doc) {
    KAM_FeatureList features = NewFeatureList(10);
    CRhinoObjectIterator it(doc, CRhinoObjectIterator::normal_or_locked_objects);
    for (CRhinoObject* o = it.First(); o; o = it.Next()) {
        if (!o->IsSelected()) continue;
        if (CRhinoSurfaceObject::Cast(o))
            features.Append(KAM_FeatureObj_ptr::Adopt(new KAM_Rhino_Surface_Object(o)));
        else if (CRhinoBrepObject::Cast(o))
            features.Append(KAM_FeatureObj_ptr::Adopt(new KAM_Rhino_Brep_Object(o)));
    }
    return features;
}

class ShadedPlugIn : public CRhinoPlugIn {
public:
    ON_UUID PlugInID() const override { return Id("6a3c1f0e-2b4d-4c8e-9f10-0000000077a1"); }
    const wchar_t* PlugInName() const override { return L"ShadedCurvaturePlugIn"; }
    const wchar_t* PlugInVersion() const override { return L"1.0"; }
    int OnLoadPlugIn() override { return 1; }
    void OnUnloadPlugIn() override {
        g_analysis.reset();
        g_draft.Reset();
        g_inspection.Reset();
    }
} the_plugin;

void Report(const char* what) {
    RhinoApp().Print(L"shaded %hs: meshes %d, calculations %d, min %.6f, max %.6f\n", what,
                     g_analysis ? g_analysis->m_display->m_valueMeshes->GetCount() : 0, g_calculations,
                     g_analysis ? g_analysis->m_minimum : 0.0, g_analysis ? g_analysis->m_maximum : 0.0);
}

class ShadedCommand : public CRhinoTestCommand {
public:
    ON_UUID CommandUUID() const override { return Id("6a3c1f0e-2b4d-4c8e-9f10-0000000077a2"); }
    const wchar_t* EnglishCommandName() override { return L"TestShadedCurvature"; }
    result RunCommand(const CRhinoCommandContext&) override {
        CRhinoDoc* doc = RhinoApp().ActiveDoc();
        if (!doc) return failure;
        if (!g_analysis) g_analysis = std::make_unique<KAM_ShadedCurvatureAnalysisDefinitionImpl>();
        KAM_FeatureList features = NewFeatureList(10);
        CRhinoObjectIterator it(*doc, CRhinoObjectIterator::normal_or_locked_objects);
        for (CRhinoObject* o = it.First(); o; o = it.Next()) {
            if (!o->IsSelected()) continue;
            if (CRhinoSurfaceObject::Cast(o))
                features.Append(KAM_FeatureObj_ptr::Adopt(new KAM_Rhino_Surface_Object(o)));
            else if (CRhinoBrepObject::Cast(o))
                features.Append(KAM_FeatureObj_ptr::Adopt(new KAM_Rhino_Brep_Object(o)));
        }
        g_analysis->m_type = 0;
        g_analysis->m_lower = g_analysis->m_upper = 0.0;
        ++g_calculations;
        const bool ok = g_analysis->Calculate(features);
        Report(ok ? "computed" : "failed");
        doc->Redraw();
        return ok ? success : failure;
    }
} the_shaded;

class RangeCommand : public CRhinoTestCommand {
public:
    ON_UUID CommandUUID() const override { return Id("6a3c1f0e-2b4d-4c8e-9f10-0000000077a3"); }
    const wchar_t* EnglishCommandName() override { return L"TestShadedCurvatureRange"; }
    result RunCommand(const CRhinoCommandContext&) override {
        if (!g_analysis) return failure;
        g_analysis->m_lower = 0.5;
        g_analysis->m_upper = 1.0;
        g_analysis->ApplyColorRange();
        Report("recoloured");
        return success;
    }
} the_range;

class EndCommand : public CRhinoTestCommand {
public:
    ON_UUID CommandUUID() const override { return Id("6a3c1f0e-2b4d-4c8e-9f10-0000000077a4"); }
    const wchar_t* EnglishCommandName() override { return L"TestShadedCurvatureEnd"; }
    result RunCommand(const CRhinoCommandContext&) override {
        g_analysis.reset();
        return success;
    }
} the_end;

class DraftAngleCommand : public CRhinoTestCommand {
public:
    ON_UUID CommandUUID() const override { return Id("6a3c1f0e-2b4d-4c8e-9f10-0000000085a1"); }
    const wchar_t* EnglishCommandName() override { return L"TestDraftAngle"; }
    result RunCommand(const CRhinoCommandContext&) override {
        CRhinoDoc* doc = RhinoApp().ActiveDoc();
        if (!doc) return failure;
        if (!g_draft)
            g_draft = KAM_DraftAngleAnalysisDefinitionImpl_ptr::Adopt(new KAM_DraftAngleAnalysisDefinitionImpl);
        g_draft->m_draft[0] = 1.0;
        g_draft->m_draft[1] = g_draft->m_draft[2] = 0.0;
        g_draft->m_angle = 3.0 * 3.141592653589793 / 180.0;
        const bool ok = g_draft->Calculate(SelectedFeatures(*doc));
        const double* a = g_draft->m_areas;
        const double total = ok ? a[0] + a[1] + a[2] : 1.0;
        RhinoApp().Print(L"draft %hs: entries %d, bad %.2f, critical %.2f, good %.2f\n", ok ? "computed" : "failed",
                         g_draft->m_entryCount, ok ? 100 * a[0] / total : 0.0, ok ? 100 * a[1] / total : 0.0,
                         ok ? 100 * a[2] / total : 0.0);
        doc->Redraw();
        return ok ? success : failure;
    }
} the_draft;

class DraftAngleCPlaneCommand : public CRhinoTestCommand {
public:
    ON_UUID CommandUUID() const override { return Id("6a3c1f0e-2b4d-4c8e-9f10-0000000085a2"); }
    const wchar_t* EnglishCommandName() override { return L"TestDraftAngleCPlane"; }
    result RunCommand(const CRhinoCommandContext&) override {
        return g_draft && g_draft->CreateConstructionPlane() ? success : failure;
    }
} the_draft_cplane;

class DraftAngleEndCommand : public CRhinoTestCommand {
public:
    ON_UUID CommandUUID() const override { return Id("6a3c1f0e-2b4d-4c8e-9f10-0000000085a3"); }
    const wchar_t* EnglishCommandName() override { return L"TestDraftAngleEnd"; }
    result RunCommand(const CRhinoCommandContext&) override {
        g_draft.Reset();
        if (CRhinoDoc* doc = RhinoApp().ActiveDoc()) doc->Redraw();
        return success;
    }
} the_draft_end;

class InspectionCommand : public CRhinoTestCommand {
public:
    ON_UUID CommandUUID() const override { return Id("6a3c1f0e-2b4d-4c8e-9f10-0000000085a4"); }
    const wchar_t* EnglishCommandName() override { return L"TestSurfaceInspection"; }
    result RunCommand(const CRhinoCommandContext&) override {
        CRhinoDoc* doc = RhinoApp().ActiveDoc();
        if (!doc) return failure;
        if (!g_inspection)
            g_inspection = KAM_SurfaceInspectionDefinitionImpl_ptr::Adopt(new KAM_SurfaceInspectionDefinitionImpl);
        const KAM_FeatureList features = SelectedFeatures(*doc);
        const ON_Surface* s =
            features.GetCount() == 1 ? KAM_SurfaceInspectionDefinitionImpl::GetFeatureSurface(features[0]) : nullptr;
        if (s) {
            g_inspection->m_u = s->Domain(0).Mid();
            g_inspection->m_v = s->Domain(1).Mid();
        }
        g_inspection->m_showNormal = true;
        g_inspection->m_scalingFactor = 2.0;
        const bool ok = g_inspection->Calculate(features);
        RhinoApp().Print(L"inspection %hs\n", ok ? "computed" : "failed");
        doc->Redraw();
        return ok ? success : failure;
    }
} the_inspection;

}  // namespace
