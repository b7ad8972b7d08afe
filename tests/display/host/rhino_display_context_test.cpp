// The host display context through a host container in a running host: a scene of every kind against
// a golden draw log and a golden PNG, channel gating, labels (placement, plain text, dots), the
// pipeline-only drawing without GL, reversed faces, and bad input.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <set>

#include "display/displayables/display_label.h"
#include "display/displayables/display_options.h"
#include "display/displayables/display_parameter.h"
#include "display/displayables/displayable_curves.h"
#include "display/displayables/displayable_primitives.h"
#include "display/displayables/displayable_shaded.h"
#include "display/displayables/light_line_state.h"
#include "display/host/rhino_display_container.h"
#include "display/host/rhino_display_context.h"
#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_mesh.h"
#include "platform/opennurbs/on_nurbs_surface.h"
#include "tests/display/host/host_display_fixture.h"
#include "tests/support/display_fixtures.h"
#include "tests/support/golden_files.h"

namespace {

using display_fixtures::Cubic;

template <class P>
KAM_Ptr<P> Param() {
    return KAM_Ptr<P>::Adopt(new P);
}

template <class D, class... A>
KAM_Ptr<D> Make(A&&... args) {
    return KAM_Ptr<D>::Adopt(new D(std::forward<A>(args)...));
}

class HostDisplayContext : public HostDisplayTest {
protected:
    void SetUp() override {
        HostDisplayTest::SetUp();
        m_container = KAM_RhinoDisplayContainer_ptr::Adopt(new KAM_RhinoDisplayContainer);
    }
    void TearDown() override {
        m_container = nullptr;
        KAM_PlyraDisplayOptions::Instance()->m_displayScale = 1;
        HostDisplayTest::TearDown();
    }
    int Serial() const { return m_container->SerialNumber(); }
    std::vector<CRhinoDrawRecord> Drawn(const char* call, const char* view = "Top") const {
        return Calls(Serial(), view, call);
    }

    KAM_RhinoDisplayContainer_ptr m_container;
};

// The scene of the issue in the Top view at display scale 2: a point with a dot label, a thick
// polyline (raw GL, so not in the log), a curve with control points, knots and end points, a brep
// edge, a surface with u/v arrows and segments, a shaded brep and a mesh.
TEST_F(HostDisplayContext, SceneMatchesTheGoldenDrawLogAndImage) {
    KAM_PlyraDisplayOptions::Instance()->m_displayScale = 2;
    auto point = Make<KAM_DisplayablePoint>(ON_3dPoint(-14, 10, 0), Param<KAM_DisplayParameterPoint>());
    (void)point->AddLabel(KAM_DisplayLabel_ptr::Adopt(new KAM_DisplayLabelPoint(L"P1")));
    auto polylineParameter = Param<KAM_DisplayParameterPolyline>();
    polylineParameter->m_width = 2;
    polylineParameter->m_showVertices = true;
    auto thick = Make<KAM_DisplayablePolyline>(display_fixtures::Polyline({{-17, -11, 0}, {-13, -6, 0}, {-9, -9, 0}}),
                                               polylineParameter);
    auto curveParameter = Param<KAM_DisplayParameterCurve>();
    curveParameter->m_showKnots = true;
    auto cubic = Cubic(3);
    ON_Xform shift = ON_Xform::IdentityTransformation();
    shift[0][3] = 5.0, shift[1][3] = 5.0;
    ASSERT_TRUE(cubic->Transform(shift));
    auto curve = Make<KAM_DisplayableCurve>(*cubic, curveParameter);
    (void)curve->AddLabel(KAM_DisplayLabel_ptr::Adopt(new KAM_DisplayLabelCurve(L"t=1.5", 1.5)));

    auto patch = Patch(-4, -4);
    std::unique_ptr<ON_Mesh> patchMesh(patch->CreateMesh(ON_MeshParameters()));
    ASSERT_TRUE(patchMesh);
    auto surfaceParameter = Param<KAM_DisplayParameterSurface>();
    surfaceParameter->m_showUV = true;
    surfaceParameter->m_showSegments = true;
    auto surface = Make<KAM_DisplayableSurface>(patch.get(), surfaceParameter);
    surface->m_renderMesh = patchMesh.get();
    surface->SetDefaultMaterial();

    auto brepPatch = Patch(8, -12);
    std::unique_ptr<ON_Brep> brep(ON_BrepFromSurface(*brepPatch, nullptr));
    ASSERT_TRUE(brep);
    std::unique_ptr<ON_Mesh> brepMesh(brep->m_F[0].CreateMesh(ON_MeshParameters()));
    ASSERT_TRUE(brepMesh);
    auto brepParameter = Param<KAM_DisplayParameterBrep>();
    brepParameter->m_shaded = true;
    auto shadedBrep = Make<KAM_DisplayableBrep>(brep.get(), brepParameter);
    shadedBrep->m_renderMeshes.push_back(brepMesh.get());
    shadedBrep->SetDefaultMaterial();
    auto edge = Make<KAM_DisplayableBrepEdge>(brep->m_E[0], Param<KAM_DisplayParameterBrepEdge>());

    auto meshShape = display_fixtures::SmallMesh();
    ON_Xform meshShift = ON_Xform::IdentityTransformation();
    meshShift[0][3] = 12.0, meshShift[1][3] = 8.0;
    ASSERT_TRUE(meshShape->Transform(meshShift));
    auto mesh = Make<KAM_DisplayableMesh>(*meshShape, Param<KAM_DisplayParameterMesh>());
    mesh->SetDefaultMaterial();

    for (const KAM_Displayable_ptr& d : std::vector<KAM_Displayable_ptr>{
             KAM_Displayable_ptr(point), KAM_Displayable_ptr(thick), KAM_Displayable_ptr(curve),
             KAM_Displayable_ptr(edge), KAM_Displayable_ptr(surface), KAM_Displayable_ptr(shadedBrep),
             KAM_Displayable_ptr(mesh)})
        ASSERT_GT(m_container->Add(d).GetId(), 0) << d->GetClassName();
    Redraw();
    EXPECT_TRUE(Drawn("DrawPolyline").size() > 10);
    ExpectMatchesGoldenText(LogText(Calls(Serial())), kDisplayGolden, "context_scene_top");
    ExpectMatchesGoldenImage(Top(), kDisplayGolden, "context_scene_top");
}

// Only the channels of the parameter's masks, never those of 0x703F, labels only in the label mask.
TEST_F(HostDisplayContext, DrawsOnlyInTheChannelsOfItsMasks) {
    struct Case {
        const char* name;
        int geometryMask, labelMask;
        std::set<unsigned int> points, dots;
    };
    const Case cases[] = {
        {"defaults", 0x200, 0x400, {0x200}, {0x400}},
        {"geometry in the foreground", 0x800, 0x400, {0x800}, {0x400}},
        {"labels with the geometry", 0x200, 0x200, {0x200}, {0x200}},
        {"only channels outside the conduit", 0x1000, 0x80, {}, {}},
        {"the bounding-box channel", 0x8, 0x8, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto parameter = Param<KAM_DisplayParameterPoint>();
        parameter->m_geometryMask = c.geometryMask;
        parameter->m_labelMask = c.labelMask;
        auto point = Make<KAM_DisplayablePoint>(ON_3dPoint(1, 1, 0), parameter);
        (void)point->AddLabel(KAM_DisplayLabel_ptr::Adopt(new KAM_DisplayLabelPoint(L"L")));
        ASSERT_TRUE(m_container->RemoveByKind(nullptr, false));
        ASSERT_GT(m_container->Add(KAM_Displayable_ptr(point)).GetId(), 0);
        Redraw();
        std::set<unsigned int> points, dots;
        for (const CRhinoDrawRecord& r : Drawn("DrawPoint"))
            if (Num(r, "size") == 10) points.insert(r.channel);  // the point itself, not a dot's marker
        for (const CRhinoDrawRecord& r : Drawn("DrawDot")) dots.insert(r.channel);
        EXPECT_EQ(points, c.points);
        EXPECT_EQ(dots, c.dots);
    }
    // A channel inside 0x703F draws nothing, whatever the masks say.
    auto point = Make<KAM_DisplayablePoint>(ON_3dPoint(1, 1, 0), Param<KAM_DisplayParameterPoint>());
    struct Probe : CRhinoDisplayConduit {
        Probe(const KAM_DisplayablePoint& p) : CRhinoDisplayConduit(0x200), point(p) { (void)Enable(); }
        bool ExecConduit(CRhinoDisplayPipeline& dp, unsigned int, bool&) override {
            KAM_RhinoDisplayContext context;
            context.m_pipeline = &dp;
            for (unsigned int channel : {0x1u, 0x20u, 0x1000u, 0x4000u, 0x201u}) {
                context.m_channel = channel;
                point.Draw(context);
                context.DrawStyledPoint(ON_3dPoint(0, 0, 0), 3, 1, 0);
            }
            return true;
        }
        const KAM_DisplayablePoint& point;
    } probe(*point);
    Redraw();
    EXPECT_TRUE(Calls(probe.SerialNumber(), "Top", "DrawPoint").empty());
}

TEST_F(HostDisplayContext, LabelsArePlacedTextCutAndDotsScaled) {
    KAM_PlyraDisplayOptions::Instance()->m_displayScale = 3;
    auto polyline = Make<KAM_DisplayablePolyline>(display_fixtures::Polyline({{2, 3, 0}, {4, 3, 0}, {4, 6, 0}}),
                                                  Param<KAM_DisplayParameterPolyline>());
    auto beyond = KAM_DisplayLabelPolyline_ptr::Adopt(new KAM_DisplayLabelPolyline(L"twenty characters!!!"));
    beyond->m_index = 9;
    beyond->m_dot = false;
    (void)polyline->AddLabel(KAM_DisplayLabel_ptr(beyond));
    auto curve = Make<KAM_DisplayableCurve>(*Cubic(2), Param<KAM_DisplayParameterCurve>());
    (void)curve->AddLabel(KAM_DisplayLabel_ptr::Adopt(new KAM_DisplayLabelCurve(L"outside", 7.5)));
    // A label of another kind on the polyline is skipped.
    (void)polyline->AddLabel(KAM_DisplayLabel_ptr::Adopt(new KAM_DisplayLabelPoint(L"wrong kind")));
    ASSERT_GT(m_container->Add(KAM_Displayable_ptr(polyline)).GetId(), 0);
    ASSERT_GT(m_container->Add(KAM_Displayable_ptr(curve)).GetId(), 0);
    Redraw();
    const auto strings = Drawn("DrawString");
    ASSERT_EQ(strings.size(), 1u);
    EXPECT_EQ(Arg(strings[0], "text")->text, "twenty characte");
    EXPECT_EQ(Num(strings[0], "length"), 15);
    EXPECT_EQ(Num(strings[0], "middle"), 1);
    EXPECT_NEAR(Num(strings[0], "at", 0), Column(2), 1e-6);  // at the first vertex
    EXPECT_NEAR(Num(strings[0], "at", 1), Row(3), 1e-6);
    const auto dots = Drawn("DrawDot");
    ASSERT_EQ(dots.size(), 1u);
    EXPECT_EQ(Arg(dots[0], "text")->text, "outside");
    const ON_3dPoint start = Cubic(2)->PointAtStart();  // a parameter outside the domain: the start
    EXPECT_NEAR(Num(dots[0], "at", 0), Column(start.x) + 20, 1e-3);
    EXPECT_NEAR(Num(dots[0], "at", 1), Row(start.y) - 20, 1e-3);
    EXPECT_EQ(Num(dots[0], "font_height"), 18);
    for (const CRhinoDrawRecord& r : Drawn("DrawPoint"))
        if (r.channel == 0x400) EXPECT_EQ(Num(r, "size"), 2) << "the dot's marker";
}

TEST_F(HostDisplayContext, WithoutGlArrowsAndThickLinesGoThroughThePipeline) {
    ASSERT_EQ(Run("@gl off\n"), kamhost::kExitOk);
    KAM_PlyraDisplayOptions::Instance()->m_displayScale = 2;
    auto patch = Patch(0, 0);
    std::unique_ptr<ON_Brep> brep(ON_BrepFromSurface(*patch, nullptr));
    ASSERT_TRUE(brep);
    brep->m_F[0].m_bRev = true;
    auto parameter = Param<KAM_DisplayParameterSurface>();
    parameter->m_showUV = true;
    parameter->m_showControlPoints = false;
    parameter->m_borderWidth = 0;
    auto face = Make<KAM_DisplayableSurface>(&brep->m_F[0], parameter);
    auto lineParameter = Param<KAM_DisplayParameterPolyline>();
    lineParameter->m_width = 2;
    auto thick = Make<KAM_DisplayablePolyline>(display_fixtures::Polyline({{-5, -5, 0}, {-3, -5, 0}}), lineParameter);
    ASSERT_GT(m_container->Add(KAM_Displayable_ptr(face)).GetId(), 0);
    ASSERT_GT(m_container->Add(KAM_Displayable_ptr(thick)).GetId(), 0);
    Redraw();
    const auto polylines = Drawn("DrawPolyline");
    ASSERT_EQ(polylines.size(), 1u);
    EXPECT_EQ(Num(polylines[0], "thickness"), 4);
    // Three arrows of 22 lines each; the last line of each is its shaft, ending at the base.
    const auto lines = Drawn("DrawLine");
    ASSERT_EQ(lines.size(), 66u);
    // The "N" arrow of a reversed face points against the surface normal (+z here): down.
    const CRhinoDrawRecord& normalHead = lines[44];
    EXPECT_LT(Num(normalHead, "from", 2), 0.0);
    const auto dots = Drawn("DrawDot");
    ASSERT_EQ(dots.size(), 3u);
    EXPECT_EQ(Arg(dots[2], "text")->text, "N");
}

TEST_F(HostDisplayContext, BadInputDrawsNothingForItsPart) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A parameter of the wrong kind: nothing.
    ASSERT_GT(m_container
                  ->Add(KAM_Displayable_ptr(
                      Make<KAM_DisplayablePoint>(ON_3dPoint(1, 1, 0), Param<KAM_DisplayParameterLine>())))
                  .GetId(),
              0);
    // Not-a-number points and a polyline with one.
    ASSERT_GT(m_container
                  ->Add(KAM_Displayable_ptr(Make<KAM_DisplayableLine>(ON_3dPoint(nan, 0, 0), ON_3dPoint(1, 0, 0),
                                                                      Param<KAM_DisplayParameterLine>())))
                  .GetId(),
              0);
    auto thick = Param<KAM_DisplayParameterPolyline>();
    thick->m_width = 9;
    thick->m_fill = true;
    ASSERT_GT(m_container
                  ->Add(KAM_Displayable_ptr(Make<KAM_DisplayablePolyline>(
                      display_fixtures::Polyline({{0, 0, 0}, {nan, 1, 0}, {2, 0, 0}}), thick)))
                  .GetId(),
              0);
    // Label indices out of range on a mesh, and a mesh without normals while light lines are on.
    ON_Mesh bare;
    for (const ON_3fPoint& p : {ON_3fPoint(6, 6, 0), ON_3fPoint(9, 6, 0), ON_3fPoint(9, 9, 0)}) bare.m_V.Append(p);
    ON_MeshFace f;
    f.vi[0] = 0, f.vi[1] = 1, f.vi[2] = f.vi[3] = 2;
    bare.m_F.Append(f);
    auto meshParameter = Param<KAM_DisplayParameterMesh>();
    meshParameter->m_wires = false;
    auto mesh = Make<KAM_DisplayableMesh>(bare, meshParameter);
    for (int kind : {0, 1, 2, 7}) {
        auto label = KAM_DisplayLabelMesh_ptr::Adopt(new KAM_DisplayLabelMesh(L"m"));
        label->m_placement = kind;
        label->m_index = 99;
        (void)mesh->AddLabel(KAM_DisplayLabel_ptr(label));
    }
    ASSERT_GT(m_container->Add(KAM_Displayable_ptr(mesh)).GetId(), 0);
    KAM_LightLineState& state = KAM_LightLineState::Get();
    const KAM_LightLineState saved = state;
    state.m_active = true;
    state.m_scale = 4.0;
    Redraw();
    state = saved;
    EXPECT_TRUE(Drawn("DrawLine").empty());
    EXPECT_TRUE(Drawn("DrawShadedMesh").empty()) << "stripes replace the shading, and there are none without normals";
    for (const CRhinoDrawRecord& r : Drawn("DrawPoint"))
        EXPECT_NE(Num(r, "size"), 10) << "the point of the wrong parameter";
    // Out-of-range indices fall back to index 0; the unknown placement has no place.
    const auto dots = Drawn("DrawDot");
    EXPECT_EQ(dots.size(), 3u);
    EXPECT_EQ(Pixel(Top(), int(Column(8.5)), int(Row(6.5))), (std::array<int, 3>{190, 190, 190}));
    // The fixture fails on display faults: no GL error, no unbalanced stack, no point not finite.
}

}  // namespace
