// A plug-in standing in for the commands that will fit surfaces to meshes and project curves: one
// command picks a mesh and adds the surface fitted to it, the other picks a curve and a target (a
// surface, a polysurface or a mesh) and adds the curves projected onto it. Each adds its results in
// one undo record, named (Fitted, Projected1, Projected2, ...) so that a saved document names them.
#include <memory>
#include <string>

#include "analysis/geometry/curve_projection.h"
#include "analysis/geometry/surface_from_mesh.h"
#include "platform/opennurbs/on_3dm_attributes.h"
#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_mesh.h"
#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/opennurbs/on_surface.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_command.h"
#include "platform/rhino/rhino_doc.h"
#include "platform/rhino/rhino_get.h"
#include "platform/rhino/rhino_get_object.h"
#include "platform/rhino/rhino_plugin.h"

KAM_RHINO_PLUG_IN_ENTRY_POINTS()

namespace {

ON_3dmObjectAttributes Named(const wchar_t* name) {
    ON_3dmObjectAttributes attributes;
    attributes.m_name = name;
    return attributes;
}

ON_UUID Id(const char* text) {
    ON_UUID id;
    (void)ON_UuidFromString(text, id);  // the literals below are well formed
    return id;
}

class FitPlugIn : public CRhinoPlugIn {
public:
    ON_UUID PlugInID() const override { return Id("6a3c1f0e-2b4d-4c8e-9f10-0000000080a1"); }
    const wchar_t* PlugInName() const override { return L"FitPlugIn"; }
    const wchar_t* PlugInVersion() const override { return L"1.0"; }
} the_plugin;

// One whole number within [lower, upper]; false when the get gave none.
bool GetNumber(const wchar_t* prompt, int lower, int upper, int& n) {
    CRhinoGetInteger get;
    get.SetCommandPrompt(prompt);
    get.SetLowerLimit(lower);
    get.SetUpperLimit(upper);
    if (get.GetNumber() != CRhinoGet::number) return false;
    n = get.Number();
    return true;
}

// The one object picked under the filter; null when the get gave none.
const CRhinoObjRef* PickOne(CRhinoGetObject& get, const wchar_t* prompt, unsigned int filter) {
    get.SetCommandPrompt(prompt);
    get.SetGeometryFilter(filter);
    if (get.GetObjects(1, 1) != CRhinoGet::object || get.ObjectCount() != 1) return nullptr;
    return &get.Object(0);
}

// Mesh, then maximum degree, extrapolate (0 or 1) and smoothing in thousandths.
class SurfaceFromMeshCommand : public CRhinoTestCommand {
public:
    ON_UUID CommandUUID() const override { return Id("6a3c1f0e-2b4d-4c8e-9f10-0000000080a2"); }
    const wchar_t* EnglishCommandName() override { return L"TestSurfaceFromMesh"; }
    result RunCommand(const CRhinoCommandContext&) override {
        CRhinoGetObject get;
        const CRhinoObjRef* picked = PickOne(get, L"Mesh", 0x20);
        const ON_Mesh* mesh = picked ? picked->Mesh() : nullptr;
        if (!mesh) return cancel;
        int degree = 0, extrapolate = 0, smoothing = 0;
        if (!GetNumber(L"MaximumDegree", 1, 32, degree) || !GetNumber(L"Extrapolate", 0, 1, extrapolate) ||
            !GetNumber(L"SmoothingThousandths", 0, 1000, smoothing))
            return cancel;
        std::unique_ptr<ON_Surface> surface(CreateSurfaceFromMesh(mesh, degree, extrapolate != 0, smoothing / 1000.0));
        CRhinoDoc* doc = RhinoApp().ActiveDoc();
        if (!surface || !doc) {
            RhinoApp().Print(L"no surface\n");
            return failure;
        }
        const unsigned int record = doc->BeginUndoRecord(L"Surface from mesh");
        const ON_3dmObjectAttributes name = Named(L"Fitted");
        const bool added = doc->AddSurfaceObject(*surface, &name) != nullptr;
        (void)doc->EndUndoRecord(record);
        RhinoApp().Print(L"surface of degrees %d %d\n", surface->Degree(0), surface->Degree(1));
        return added ? success : failure;
    }
} the_surface_from_mesh;

// Curve, target, then normal mode (0 along -z, 1 along the target's normals), join (0 or 1),
// maximum degree and tolerance in thousandths.
class ProjectCurveCommand : public CRhinoTestCommand {
public:
    ON_UUID CommandUUID() const override { return Id("6a3c1f0e-2b4d-4c8e-9f10-0000000080a3"); }
    const wchar_t* EnglishCommandName() override { return L"TestProjectCurve"; }
    result RunCommand(const CRhinoCommandContext&) override {
        CRhinoGetObject curve_get, target_get;
        const CRhinoObjRef* curve_ref = PickOne(curve_get, L"Curve", 0x4);
        const ON_Curve* curve = curve_ref ? curve_ref->Curve() : nullptr;
        if (!curve) return cancel;
        const CRhinoObjRef* target = PickOne(target_get, L"Target", 0x8 | 0x10 | 0x20);
        if (!target) return cancel;
        int normal = 0, join = 0, degree = 0, tolerance = 0;
        if (!GetNumber(L"NormalMode", 0, 1, normal) || !GetNumber(L"Join", 0, 1, join) ||
            !GetNumber(L"MaximumDegree", 1, 32, degree) || !GetNumber(L"ToleranceThousandths", 0, 100000, tolerance))
            return cancel;
        const ON_3dVector down(0, 0, -1);
        const double t = tolerance / 1000.0;
        ON_SimpleArray<ON_NurbsCurve*> curves;
        if (const ON_Mesh* mesh = target->Mesh()) {
            curves = ProjectCurveToMeshAlongVector(curve, join != 0, normal != 0, down, mesh, degree, t);
        } else if (const ON_Surface* surface = target->Surface()) {
            curves = ProjectCurveToSurfaceAlongVector(curve, join != 0, normal != 0, down, surface, degree, t);
        } else if (const ON_Brep* brep = target->Brep()) {
            if (ON_NurbsCurve* one = ProjectCurveToBrepAlongVector(curve, down, brep, degree, t)) curves.Append(one);
        }
        CRhinoDoc* doc = RhinoApp().ActiveDoc();
        bool added = doc && curves.Count() > 0;
        if (added) {
            const unsigned int record = doc->BeginUndoRecord(L"Project curve");
            for (int i = 0; i < curves.Count(); ++i) {
                const ON_3dmObjectAttributes name = Named((L"Projected" + std::to_wstring(i + 1)).c_str());
                added = doc->AddCurveObject(*curves[i], &name) != nullptr && added;
            }
            (void)doc->EndUndoRecord(record);
        }
        RhinoApp().Print(L"projected curves %d\n", curves.Count());
        for (int i = 0; i < curves.Count(); ++i) delete curves[i];
        return added ? success : failure;
    }
} the_project_curve;

}  // namespace
