// The false-colour conduit and the host analysis mode: the ramps byte for byte, the ramp coordinate
// rules, the page-export buffers, the colours a pass draws at known pixels, and the mode's objects,
// materials and switching off.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>

#include "analysis/shaded/shaded_analysis_mode.h"
#include "analysis/shaded/shaded_curvature_display.h"
#include "display/displayables/light_line_state.h"
#include "platform/opennurbs/on_line_curve.h"
#include "platform/rhino/rhino_object.h"
#include "tests/analysis/shaded/shaded_fixtures.h"
#include "tests/display/host/host_display_fixture.h"

namespace {

using shaded_fixtures::Grid;
using shaded_fixtures::WithValues;

// Hue to RGB by sectors of 60 degrees, rounded half up: the reference for the gradient ramp.
std::array<int, 3> HueRgb(double degrees) {
    auto byte = [](double x) { return static_cast<int>(std::floor(x * 255.0 + 0.5)); };
    const double h = degrees / 60.0;
    const int sector = static_cast<int>(std::floor(h)) % 6;
    const double f = h - std::floor(h);
    switch (sector) {
        case 0: return {255, byte(f), 0};
        case 1: return {byte(1 - f), 255, 0};
        case 2: return {0, 255, byte(f)};
        case 3: return {0, byte(1 - f), 255};
        default: return {byte(f), 0, 255};
    }
}

std::array<int, 3> RampAt(const unsigned char* ramp, int i) { return {ramp[3 * i], ramp[3 * i + 1], ramp[3 * i + 2]}; }

TEST(ShadedCurvatureDisplay, Ramps) {
    KAM_ShadedCurvatureDisplay display;
    int count = 0;
    const unsigned char* g = display.GetColorRamp(count);
    ASSERT_EQ(count, 64);
    // Blue, cyan, green, yellow, and 3.75 degrees at the end.
    EXPECT_EQ(RampAt(g, 0), (std::array<int, 3>{0, 0, 255}));
    EXPECT_EQ(RampAt(g, 16), (std::array<int, 3>{0, 255, 255}));
    EXPECT_EQ(RampAt(g, 32), (std::array<int, 3>{0, 255, 0}));
    EXPECT_EQ(RampAt(g, 48), (std::array<int, 3>{255, 255, 0}));
    EXPECT_EQ(RampAt(g, 63), (std::array<int, 3>{255, 16, 0}));
    for (int i = 0; i < 64; ++i) {
        const std::array<int, 3> want = HueRgb(240.0 - 3.75 * i), got = RampAt(g, i);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], want[k], 1) << "entry " << i;
    }
    display.m_gradient = false;
    const unsigned char* t = display.GetColorRamp(count);
    ASSERT_EQ(count, 12);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(RampAt(t, i), i < 4   ? (std::array<int, 3>{0, 255, 0})
                                : i < 8 ? (std::array<int, 3>{255, 255, 0})
                                        : (std::array<int, 3>{255, 0, 0}))
            << i;
    display.FreeBuffers();
    EXPECT_EQ(display.GetColorRamp(count), nullptr);
    EXPECT_EQ(count, 0);
}

TEST(ShadedCurvatureDisplay, TexCoordRules) {
    struct Case {
        bool gradient;
        double lower, upper, rangeMin, rangeMax, value, want;
        const char* what;
    };
    const Case cases[] = {
        {true, 0, 1, 0, 1, kValueUnset, 0.5, "unset"},
        {true, 0, 1, 0, 1, NAN, 0.5, "NaN as unset"},
        {false, 0.5, 0.5, 0, 1, kValueUnset, 0.5, "unset in threshold mode"},
        {false, 0.5, -1, 0, 1, 0.6, 0.9, "above the minimal-radius threshold"},
        {false, 0.5, -1, 0, 1, 0.5, 0.1, "at it"},
        {false, -1, 0.5, 0, 1, 0.5, 0.9, "at most the maximal-radius threshold"},
        {false, -1, 0.5, 0, 1, 0.51, 0.1, "above it"},
        {true, 0, 1, 2, 2, 2, 0.5, "all values equal"},
        {true, 0, 1, 1000, 1000.5, 1000.2, 0.5, "values within a thousandth of their size"},
        {true, 0, 1, -3, 7, 5, 0.99, "clamped above"},
        {true, 0, 1, -3, 7, -5, 0.01, "clamped below"},
        {true, 0, 1, -3, 7, 0.25, 0.25, "inside"},
        {true, 3, 3, 2, 4, 2.5, 0.25, "lower == upper spans the meshes' range"},
        {true, 1, 0, 0, 1, 0.5, 0.5, "empty range"},
        {true, 0, 1, kValueUnset, -kValueUnset, 0.5, 0.5, "no range yet"},
    };
    KAM_ShadedCurvatureDisplay display;
    for (const Case& c : cases) {
        display.m_gradient = c.gradient;
        display.m_lower = c.lower;
        display.m_upper = c.upper;
        display.m_rangeMinimum = c.rangeMin;
        display.m_rangeMaximum = c.rangeMax;
        EXPECT_DOUBLE_EQ(display.TexCoord(c.value), c.want) << c.what;
    }
}

TEST(ShadedCurvatureDisplay, MeshBuffers) {
    KAM_ShadedCurvatureDisplay display;
    int n = -1;
    float *p = nullptr, *nn = nullptr, *t = nullptr;
    display.GetMeshBuffers(n, p, nn, t);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(p, nullptr);

    // A quad mesh of 4 faces (values x) and a triangle mesh without normals (values 2 + y).
    display.m_valueMeshes->Append(WithValues(Grid(2, true), [](const ON_3dPoint& q) { return q.x; }));
    ON_Mesh flat = Grid(1, false);
    flat.m_N.SetCount(0);
    for (int i = 0; i < flat.VertexCount(); ++i) flat.m_V[i].z = flat.m_V[i].x;  // tilted: normal (-1, 0, 1)/sqrt2
    display.m_valueMeshes->Append(WithValues(flat, [](const ON_3dPoint& q) { return 2 + q.y; }));
    display.m_lower = 0;
    display.m_upper = 3;
    display.GetMeshBuffers(n, p, nn, t);
    ASSERT_EQ(n, 8 + 2);
    // The range comes from the meshes without a draw.
    EXPECT_EQ(display.m_rangeMinimum, 0);
    EXPECT_EQ(display.m_rangeMaximum, 3);
    const KAM_ON_ValueMesh& quads = *(*display.m_valueMeshes)[0];
    for (int tri = 0; tri < 8; ++tri) {
        const ON_MeshFace& f = quads.m_mesh->m_F[tri / 2];
        const int corners[2][3] = {{0, 1, 2}, {0, 2, 3}};
        for (int k = 0; k < 3; ++k) {
            const ON_3fPoint& v = quads.m_mesh->m_V[f.vi[corners[tri % 2][k]]];
            EXPECT_EQ(p[9 * tri + 3 * k], v.x);
            EXPECT_EQ(p[9 * tri + 3 * k + 1], v.y);
            EXPECT_EQ(nn[9 * tri + 3 * k + 2], 1.0f);
            EXPECT_FLOAT_EQ(t[3 * tri + k], static_cast<float>(std::clamp(v.x / 3.0, 0.01, 0.99)));
        }
    }
    for (int tri = 8; tri < 10; ++tri)
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(nn[9 * tri + 3 * k], -std::sqrt(0.5), 1e-6);
            EXPECT_NEAR(nn[9 * tri + 3 * k + 2], std::sqrt(0.5), 1e-6);
            EXPECT_FLOAT_EQ(t[3 * tri + k],
                            static_cast<float>(std::clamp((2 + p[9 * tri + 3 * k + 1]) / 3.0, 0.01, 0.99)));
        }
    delete[] p;
    delete[] nn;
    delete[] t;
}

class ShadedDisplayInHost : public HostDisplayTest {
protected:
    // The colour the ramp's linear texture gives at coordinate s, times the grey level.
    static std::array<double, 3> Expected(const unsigned char* ramp, int count, double s, double grey) {
        double x = s * count - 0.5;
        x = std::clamp(x, 0.0, count - 1.0);
        const int i = std::min(static_cast<int>(std::floor(x)), count - 2);
        const double f = x - i;
        std::array<double, 3> c;
        for (int k = 0; k < 3; ++k) c[k] = grey * ((1 - f) * ramp[3 * i + k] + f * ramp[3 * (i + 1) + k]);
        return c;
    }
    static void ExpectColour(const std::array<int, 3>& got, const std::array<double, 3>& want, double tolerance,
                             const char* what) {
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], want[k], tolerance) << what << " channel " << k;
    }
};

// Value x over [0, 10]^2 in z = 0 seen from the top, range [0, 10]: the gradient across the columns,
// dimmed by the normals' turn from the camera, no lighter than 0.3 edge-on; nothing while light lines
// show; the threshold ramp's three colours.
TEST_F(ShadedDisplayInHost, ColoursAtKnownPixels) {
    KAM_ShadedCurvatureDisplay display;
    ON_Mesh mesh = Grid(20, false);
    for (int i = 0; i < mesh.VertexCount(); ++i) {
        mesh.m_V[i].x *= 10;
        mesh.m_V[i].y *= 10;
    }
    KAM_ON_ValueMesh_ptr vm = WithValues(mesh, [](const ON_3dPoint& q) { return q.x; });
    display.m_valueMeshes->Append(vm);
    display.m_lower = 0;
    display.m_upper = 10;
    int count = 0;
    const unsigned char* ramp = display.GetColorRamp(count);
    const int row = static_cast<int>(Row(5.0));
    for (double grey : {1.0, 0.6, 0.3}) {
        // A normal at angle acos(grey) from the camera; edge-on for the last.
        const float nz = grey == 0.3 ? 0.0f : static_cast<float>(grey);
        for (int i = 0; i < vm->m_mesh->VertexCount(); ++i)
            vm->m_mesh->m_N[i] = ON_3fVector(std::sqrt(1.0f - nz * nz), 0.0f, nz);
        Redraw();
        for (double x : {0.3, 2.6, 5.1, 7.4, 9.6}) {
            const int column = static_cast<int>(Column(x));
            const double centre = (column + 0.5 - 400.0) / 20.0;
            ExpectColour(Pixel(Top(), column, row), Expected(ramp, count, std::clamp(centre / 10, 0.01, 0.99), grey), 8,
                         "gradient");
        }
    }
    KAM_LightLineState::Get().m_active = true;
    Redraw();
    KAM_LightLineState::Get().m_active = false;
    ExpectColour(Pixel(Top(), static_cast<int>(Column(5)), row), {190, 190, 190}, 0, "light lines on");

    // Threshold mode at 0.5 over values x / 10, with the left fifth unset.
    for (int i = 0; i < vm->m_mesh->VertexCount(); ++i) vm->m_mesh->m_N[i] = ON_3fVector(0, 0, 1);
    const ON_MeshTopology& top = vm->m_mesh->Topology();
    for (int i = 0; i < vm->m_count; ++i) {
        const double x = top.TopVertexPoint(i).x;
        vm->m_values[static_cast<size_t>(i)] = x < 2.01 ? kValueUnset : x / 10;
    }
    display.m_gradient = false;
    display.m_lower = 0.5;
    display.m_upper = -1;
    Redraw();
    ExpectColour(Pixel(Top(), static_cast<int>(Column(0.5)), row), {255, 255, 0}, 4, "unset: yellow");
    ExpectColour(Pixel(Top(), static_cast<int>(Column(3.5)), row), {0, 255, 0}, 4, "not above: green");
    ExpectColour(Pixel(Top(), static_cast<int>(Column(8.5)), row), {255, 0, 0}, 4, "above: red");

    // An empty list draws nothing.
    display.m_valueMeshes->Empty();
    Redraw();
    ExpectColour(Pixel(Top(), static_cast<int>(Column(8.5)), row), {190, 190, 190}, 0, "no meshes");
}

TEST_F(ShadedDisplayInHost, AnalysisModeObjectsAndMaterials) {
    ON_UUID id;
    ON_CreateUuid(id);
    KAM_ShadedAnalysisMode mode(id, L"KAMShadedCurvatureDisplay");
    ON_wString name;
    mode.GetAnalysisModeName(name);
    EXPECT_EQ(name, ON_wString(L"KAMShadedCurvatureDisplay"));
    EXPECT_EQ(mode.Style(), 2);
    EXPECT_EQ(CRhinoVisualAnalysisMode::Mode(id), &mode);

    std::unique_ptr<ON_NurbsSurface> patch = Patch(0, 0);
    CRhinoObject* surface = Doc().AddSurfaceObject(*patch);
    ON_Brep brep;
    (void)patch->BrepForm(&brep);
    CRhinoObject* brepObject = Doc().AddBrepObject(brep);
    CRhinoObject* meshObject = Doc().AddMeshObject(Grid(2, true));
    CRhinoObject* curve = Doc().AddCurveObject(ON_LineCurve(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 1, 0)));
    CRhinoObject* point = Doc().AddPointObject(ON_3dPoint(1, 2, 3));
    struct Case {
        const CRhinoObject* object;
        bool meshes, want;
        const char* what;
    };
    for (const Case& c :
         {Case{surface, true, true, "surface"}, Case{brepObject, true, true, "brep"},
          Case{meshObject, true, true, "mesh, allowed"}, Case{meshObject, false, false, "mesh, not"},
          Case{curve, true, false, "curve"}, Case{point, true, false, "point"}, Case{nullptr, true, false, "none"}}) {
        mode.m_meshesAllowed = c.meshes;
        EXPECT_EQ(mode.ObjectSupportsAnalysisMode(c.object), c.want) << c.what;
    }
    mode.m_meshesAllowed = true;
    EXPECT_TRUE(CRhinoBrepObject::Cast(surface)) << "a surface object is a brep object";

    mode.EnableForObject(surface);
    mode.EnableForObject(nullptr);
    EXPECT_TRUE(surface->InAnalysisMode(id));
    EXPECT_EQ(mode.m_objects.Count(), 1);
    EXPECT_FALSE(curve->EnableAnalysisMode(id, true)) << "refused by the mode";
    // In the mode but not listed: the next pass switches it off from inside the mode's call.
    ASSERT_TRUE(brepObject->EnableAnalysisMode(id, true));
    Redraw();
    EXPECT_TRUE(surface->InAnalysisMode(id));
    EXPECT_FALSE(brepObject->InAnalysisMode(id));
    // The listed object is shaded clear on both sides, the other as before.
    int clear = 0, opaque = 0;
    for (const CRhinoDrawRecord& r : RhinoDrawLog()) {
        if (r.call != "DrawShadedMesh" || r.view != "Top") continue;
        const double front = Num(r, "front", 3), back = Num(r, "back", 3);
        EXPECT_EQ(front, back);
        (front == 1.0 ? clear : opaque) += 1;
    }
    EXPECT_GT(clear, 0);
    EXPECT_GT(opaque, 0);
    ON_SimpleArray<const ON_Mesh*> faces;
    EXPECT_EQ(clear, surface->GetMeshes(1, faces)) << "one clear render mesh per face of the listed surface";

    // The clear material: reflectivity and shine 0, transparency 1.
    CDisplayPipelineMaterial material;
    CDisplayPipelineAttributes attributes;
    attributes.m_pMaterial = &material;
    mode.SetUpDisplayAttributes(surface, attributes);
    for (const CDisplayAttributeMaterial* m : {&material.m_FrontMaterial, &material.m_BackMaterial}) {
        EXPECT_EQ(m->Reflectivity(), 0.0);
        EXPECT_EQ(m->Shine(), 0.0);
        EXPECT_EQ(m->Transparency(), 1.0);
    }

    mode.EnableForObject(meshObject);
    mode.DisableForObject(surface);
    EXPECT_FALSE(surface->InAnalysisMode(id));
    EXPECT_EQ(mode.m_objects.Count(), 1);
    mode.EnableForObject(surface);
    mode.DisableForAllObjects();
    EXPECT_EQ(mode.m_objects.Count(), 0);
    EXPECT_FALSE(surface->InAnalysisMode(id));
    EXPECT_FALSE(meshObject->InAnalysisMode(id));
}

TEST_F(ShadedDisplayInHost, ModeGoneLeavesObjectsDrawnPlainly) {
    ON_UUID id;
    ON_CreateUuid(id);
    CRhinoObject* surface = Doc().AddSurfaceObject(*Patch(0, 0));
    {
        KAM_ShadedAnalysisMode mode(id, L"m");
        mode.EnableForObject(surface);
    }
    EXPECT_FALSE(surface->InAnalysisMode(id)) << "the destructor switched it off";
    EXPECT_EQ(CRhinoVisualAnalysisMode::Mode(id), nullptr);
    EXPECT_FALSE(surface->EnableAnalysisMode(id, true)) << "no live mode of the id";
}

// A mode that outlives the document of its objects leaves them alone: they went with the document.
TEST_F(ShadedDisplayInHost, ModeOutlivingTheDocumentTouchesNoObjectOfIt) {
    ON_UUID id;
    ON_CreateUuid(id);
    for (const bool destroyed : {false, true}) {
        auto mode = std::make_unique<KAM_ShadedAnalysisMode>(id, L"m");
        mode->EnableForObject(Doc().AddSurfaceObject(*Patch(0, 0)));
        (void)RhinoApp().NewDocument();
        CRhinoObject* next = Doc().AddSurfaceObject(*Patch(0, 0));
        mode->EnableForObject(next);
        if (destroyed) {
            mode.reset();
        } else {
            mode->DisableForAllObjects();
            EXPECT_EQ(mode->m_objects.Count(), 0);
        }
        EXPECT_FALSE(next->InAnalysisMode(id)) << "the new document's object is switched off";
    }
}

}  // namespace
