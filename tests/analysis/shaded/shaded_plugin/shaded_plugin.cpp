// A plug-in that runs the shaded curvature computation over the selected surfaces, for the session
// tests: TestShadedCurvature computes (type and range as the arguments give them, by answer lines:
// none here, so Gaussian over the found range), TestShadedCurvatureRange sets the colour range to
// [0.5, 1] without recomputing, TestShadedCurvatureEnd takes the analysis off the objects.
#include <memory>

#include "analysis/shaded/shaded_curvature_computation.h"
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

class ShadedPlugIn : public CRhinoPlugIn {
public:
    ON_UUID PlugInID() const override { return Id("6a3c1f0e-2b4d-4c8e-9f10-0000000077a1"); }
    const wchar_t* PlugInName() const override { return L"ShadedCurvaturePlugIn"; }
    const wchar_t* PlugInVersion() const override { return L"1.0"; }
    int OnLoadPlugIn() override { return 1; }
    void OnUnloadPlugIn() override { g_analysis.reset(); }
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

}  // namespace
