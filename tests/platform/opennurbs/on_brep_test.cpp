// Breps: brep forms of each surface kind, the validity check against fixtures broken one way, edge
// rebuilding and archive round trips.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/opennurbs/on_arc_curve.h"
#include "platform/opennurbs/on_binary_archive.h"
#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_extrusion.h"
#include "platform/opennurbs/on_line_curve.h"
#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/opennurbs/on_nurbs_surface.h"
#include "platform/opennurbs/on_polyline_curve.h"
#include "platform/opennurbs/on_rev_surface.h"
#include "tests/support/on_mesh_fixtures.h"

namespace {

std::unique_ptr<ON_Surface> PlanePatch() {
    auto s = std::make_unique<ON_NurbsSurface>(3, false, 2, 2, 2, 2);
    s->SetKnot(0, 0, 0.0), s->SetKnot(0, 1, 2.0), s->SetKnot(1, 0, 0.0), s->SetKnot(1, 1, 1.0);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) s->SetCV(i, j, ON_3dPoint(2.0 * i, 1.0 * j, 0.1 * i * j));
    return s;
}
std::unique_ptr<ON_Surface> NurbsCylinder() {
    ON_RevSurface rev;
    if (!rev.Create(ON_LineCurve(ON_3dPoint(1, 0, 0), ON_3dPoint(1, 0, 2)),
                    ON_Line(ON_3dPoint(0, 0, 0), ON_3dPoint(0, 0, 1)), ON_Interval(0.0, 2.0 * ON_PI)))
        return nullptr;
    auto n = std::make_unique<ON_NurbsSurface>();
    if (rev.GetNurbForm(*n) <= 0) return nullptr;
    return n;
}
std::unique_ptr<ON_Surface> Sphere() {
    const ON_Plane plane(ON_3dPoint(0, 0, 0), ON_3dVector(0, 0, -1), ON_3dVector(1, 0, 0));
    // A NURBS profile: the revolution's iso curves follow its parameters.
    ON_NurbsCurve profile;
    if (ON_ArcCurve(ON_Arc(plane, 2.0, ON_PI)).GetNurbForm(profile) <= 0) return nullptr;
    auto rev = std::make_unique<ON_RevSurface>();
    if (!rev->Create(profile, ON_Line(ON_3dPoint(0, 0, 0), ON_3dPoint(0, 0, 1)), ON_Interval(0.0, 2.0 * ON_PI)))
        return nullptr;
    return rev;
}
// An arc profile has no NURBS form in its own parameters, so the revolution has no iso curves to give.
std::unique_ptr<ON_Surface> SphereOfArc() {
    const ON_Plane plane(ON_3dPoint(1, 0, 0), ON_3dVector(0, 0, -1), ON_3dVector(1, 0, 0));
    auto rev = std::make_unique<ON_RevSurface>();
    if (!rev->Create(ON_ArcCurve(ON_Arc(plane, 2.0, ON_PI)), ON_Line(ON_3dPoint(1, 0, 0), ON_3dPoint(1, 0, 1)),
                     ON_Interval(0.0, 2.0 * ON_PI)))
        return nullptr;
    return rev;
}
std::unique_ptr<ON_Surface> Torus() {
    const ON_Circle circle(ON_Plane(ON_3dPoint(3, 0, 0), ON_3dVector(1, 0, 0), ON_3dVector(0, 0, 1)), 1.0);
    ON_NurbsCurve profile;
    if (ON_ArcCurve(circle).GetNurbForm(profile) <= 0) return nullptr;
    auto rev = std::make_unique<ON_RevSurface>();
    if (!rev->Create(profile, ON_Line(ON_3dPoint(0, 0, 0), ON_3dPoint(0, 0, 1)), ON_Interval(0.0, 2.0 * ON_PI)))
        return nullptr;
    return rev;
}
std::unique_ptr<ON_Extrusion> Extrusion(bool capped, bool clockwise = false) {
    ON_Plane plane;
    if (clockwise) plane = ON_Plane(ON_3dPoint(0, 0, 0), ON_3dVector(0, 1, 0), ON_3dVector(1, 0, 0));
    auto e = std::make_unique<ON_Extrusion>();
    if (!e->Create(ON_ArcCurve(ON_Circle(plane, 1.5)), ON_Line(ON_3dPoint(0, 0, 0), ON_3dPoint(0, 0, 3))))
        return nullptr;
    if (!e->SetCapped(capped)) return nullptr;
    return e;
}

// The greatest distance of any trim, mapped through its face's surface, from its edge.
double EdgeToTrimDistance(const ON_Brep& brep, const ON_BrepTrim& trim, int samples = 200) {
    const ON_BrepEdge* edge = trim.Edge();
    const ON_Surface* surface = trim.SurfaceOf();
    if (!edge || !surface) return ON_UNSET_VALUE;
    double worst = 0.0;
    const ON_Interval dom = trim.Domain();
    for (int i = 0; i <= samples; ++i) {
        const ON_3dPoint uv = trim.PointAt(dom.ParameterAt(static_cast<double>(i) / samples));
        const ON_3dPoint p = surface->PointAt(uv.x, uv.y);
        double t = 0.0;
        if (!edge->GetClosestPoint(p, &t)) return ON_UNSET_VALUE;
        worst = std::max(worst, edge->PointAt(t).DistanceTo(p));
    }
    (void)brep;
    return worst;
}
double SignedArea(const ON_BrepLoop& loop) {
    double area = 0.0;
    for (int k = 0; k < loop.TrimCount(); ++k) {
        const ON_BrepTrim& t = *loop.Trim(k);
        const ON_Interval d = t.Domain();
        ON_3dPoint a = t.PointAtStart();
        for (int i = 1; i <= 64; ++i) {
            const ON_3dPoint b = t.PointAt(d.ParameterAt(i / 64.0));
            area += 0.5 * (a.x * b.y - b.x * a.y);
            a = b;
        }
    }
    return area;
}
int CountTrims(const ON_Brep& b, ON_BrepTrim::TYPE type) {
    int n = 0;
    for (int i = 0; i < b.m_T.Count(); ++i) n += b.m_T[i].m_type == type;
    return n;
}

struct FormCase {
    std::string name;
    std::function<std::unique_ptr<ON_Surface>()> make;
    int faces, edges, vertices, seams, singulars;
    bool solid;
};

TEST(OnBrep, BrepFormsOfEachSurfaceKind) {
    const std::vector<FormCase> cases = {
        {"plane", PlanePatch, 1, 4, 4, 0, 0, false},
        {"nurbs cylinder", NurbsCylinder, 1, 3, 2, 2, 0, false},
        {"sphere", Sphere, 1, 1, 2, 2, 2, true},
        {"sphere of an arc profile", SphereOfArc, 1, 1, 2, 2, 2, true},
        {"torus", Torus, 1, 2, 1, 4, 0, true},
        {"uncapped extrusion", [] { return std::unique_ptr<ON_Surface>(Extrusion(false)); }, 1, 3, 2, 2, 0, false},
        {"capped extrusion", [] { return std::unique_ptr<ON_Surface>(Extrusion(true)); }, 3, 3, 2, 2, 0, true},
        {"capped clockwise", [] { return std::unique_ptr<ON_Surface>(Extrusion(true, true)); }, 3, 3, 2, 2, 0, true},
    };
    for (const FormCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<ON_Surface> surface = c.make();
        ASSERT_TRUE(surface);
        std::unique_ptr<ON_Brep> brep(surface->BrepForm());
        ASSERT_TRUE(brep);
        EXPECT_TRUE(brep->IsValid());
        EXPECT_EQ(brep->m_F.Count(), c.faces);
        EXPECT_EQ(brep->m_E.Count(), c.edges);
        EXPECT_EQ(brep->m_V.Count(), c.vertices);
        EXPECT_EQ(CountTrims(*brep, ON_BrepTrim::seam), c.seams);
        EXPECT_EQ(CountTrims(*brep, ON_BrepTrim::singular), c.singulars);
        EXPECT_EQ(brep->IsSolid(), c.solid);
        EXPECT_TRUE(brep->IsManifold());
        EXPECT_EQ(brep->IsSurface(), c.faces == 1);
        // The side face: four trims S, E, N, W, counter-clockwise around the domain.
        const ON_BrepFace& face = brep->m_F[0];
        ASSERT_EQ(face.LoopCount(), 1);
        const ON_BrepLoop& loop = *face.OuterLoop();
        ASSERT_EQ(loop.TrimCount(), 4);
        const ON_BrepTrim::ISO iso[4] = {ON_BrepTrim::S_iso, ON_BrepTrim::E_iso, ON_BrepTrim::N_iso,
                                         ON_BrepTrim::W_iso};
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(loop.Trim(k)->m_iso, iso[k]);
            // The flag the construction set is the one the trim's own curve shows.
            EXPECT_EQ(face.SurfaceOf()->IsIsoparametric(*loop.Trim(k)), iso[k]) << k;
        }
        const double area = (face.Domain(0).Length()) * (face.Domain(1).Length());
        EXPECT_NEAR(SignedArea(loop), area, 1e-9 * area);
        // Every loop turns as its type asks, every seam's edge has both its trims on the face.
        for (int li = 0; li < brep->m_L.Count(); ++li)
            EXPECT_GT(SignedArea(brep->m_L[li]) * (brep->m_L[li].m_type == ON_BrepLoop::outer ? 1 : -1), 0.0);
        for (int ti = 0; ti < brep->m_T.Count(); ++ti) {
            const ON_BrepTrim& t = brep->m_T[ti];
            if (t.m_type == ON_BrepTrim::singular) {
                EXPECT_EQ(t.Edge(), nullptr);
                EXPECT_TRUE(t.m_iso == ON_BrepTrim::S_iso || t.m_iso == ON_BrepTrim::N_iso);
                continue;
            }
            ASSERT_TRUE(t.Edge());
            if (t.m_type == ON_BrepTrim::seam) {
                ASSERT_EQ(t.Edge()->TrimCount(), 2);
                EXPECT_EQ(t.Edge()->Trim(0)->Face(), t.Edge()->Trim(1)->Face());
                EXPECT_NE(t.Edge()->Trim(0)->m_bRev3d, t.Edge()->Trim(1)->m_bRev3d);
            }
            EXPECT_LE(EdgeToTrimDistance(*brep, t), std::max(t.Edge()->m_tolerance, 0.0) + ON_Brep::kToleranceFloor);
        }
    }
}

TEST(OnBrep, CapsFaceOutwardAndShareEdgesWithTheSide) {
    for (const bool clockwise : {false, true}) {
        SCOPED_TRACE(clockwise);
        const auto e = Extrusion(true, clockwise);
        std::unique_ptr<ON_Brep> brep(e->BrepForm());
        ASSERT_TRUE(brep && brep->m_F.Count() == 3);
        int mated = CountTrims(*brep, ON_BrepTrim::mated);
        EXPECT_EQ(mated, 4);
        // Outward normals: the box centre lies behind every face.
        const ON_3dPoint centre = brep->BoundingBox().Center();
        for (int fi = 0; fi < 3; ++fi) {
            const ON_BrepFace& f = brep->m_F[fi];
            const ON_BrepTrim& t = *f.OuterLoop()->Trim(0);
            const ON_3dPoint uv = t.PointAt(t.Domain().Mid());
            ON_3dVector n = f.NormalAt(uv.x, uv.y);
            if (f.m_bRev) n = -n;
            EXPECT_GT(n * (f.PointAt(uv.x, uv.y) - centre), 0.0) << "face " << fi;
        }
    }
}

TEST(OnBrep, ComponentsAnswerTheirOwners) {
    const auto e = Extrusion(true);
    std::unique_ptr<ON_Brep> brep(e->BrepForm());
    ASSERT_TRUE(brep);
    const ON_BrepFace* face = brep->Face(ON_COMPONENT_INDEX(ON_COMPONENT_INDEX::brep_face, 1));
    ASSERT_TRUE(face);
    EXPECT_TRUE(face->IsKindOf(ON_CLASS_RTTI(ON_SurfaceProxy)));
    EXPECT_EQ(face->Brep(), brep.get());
    EXPECT_EQ(face->SurfaceOf(), brep->m_S[face->m_si]);
    EXPECT_EQ(brep->BrepComponent(face->ComponentIndex()), face);
    const ON_BrepEdge* edge = brep->Edge(ON_COMPONENT_INDEX(ON_COMPONENT_INDEX::brep_edge, 0));
    ASSERT_TRUE(edge);
    EXPECT_TRUE(ON_Curve::Cast(edge));
    EXPECT_EQ(edge->EdgeCurveOf(), brep->m_C3[edge->m_c3i]);
    EXPECT_EQ(brep->Edge(ON_COMPONENT_INDEX(ON_COMPONENT_INDEX::brep_face, 0)), nullptr);
    EXPECT_EQ(brep->Face(7), nullptr);
    for (int k = 0; k < edge->TrimCount(); ++k) {
        const ON_BrepTrim* t = edge->Trim(k);
        EXPECT_EQ(t->Edge(), edge);
        EXPECT_EQ(t->Loop()->Face(), t->Face());
        EXPECT_EQ(t->TrimCurveOf()->Dimension(), 2);
        EXPECT_EQ(t->Brep(), brep.get());
    }
    // The loop box is the parameter-space box of its trims.
    const ON_BoundingBox box = brep->m_L[0].BoundingBox();
    EXPECT_NEAR(box.m_min.x, brep->m_F[0].Domain(0)[0], 1e-12);
    EXPECT_NEAR(box.m_max.y, brep->m_F[0].Domain(1)[1], 1e-12);
    // A copy refers to its own arrays.
    std::unique_ptr<ON_Brep> copy(brep->Duplicate());
    EXPECT_TRUE(copy->IsValid());
    EXPECT_EQ(copy->m_F[0].ProxySurface(), copy->m_S[0]);
    EXPECT_EQ(copy->m_E[0].ProxyCurve(), copy->m_C3[copy->m_E[0].m_c3i]);
    EXPECT_EQ(copy->m_T[0].Brep(), copy.get());
    EXPECT_EQ(ON_Brep::Cast(static_cast<ON_Object*>(copy.get())), copy.get());
    EXPECT_TRUE(copy->BoundingBox().IsValid());
    EXPECT_NEAR(copy->BoundingBox().m_max.z, 3.0, 1e-9);
}

// A valid fixture broken one way: each break must make IsValid (or IsSolid) refuse it.
struct Break {
    std::string name;
    std::function<std::unique_ptr<ON_Surface>()> make;
    std::function<void(ON_Brep&)> apply;
    bool solid_after = false;
};

void SetTolerances(ON_Brep& b, double tol) {
    for (int i = 0; i < b.m_T.Count(); ++i) b.m_T[i].m_tolerance[0] = b.m_T[i].m_tolerance[1] = tol;
    for (int i = 0; i < b.m_E.Count(); ++i) b.m_E[i].m_tolerance = tol;
    for (int i = 0; i < b.m_V.Count(); ++i) b.m_V[i].m_tolerance = tol;
}

TEST(OnBrep, ValidityRefusesFixturesBrokenOneWay) {
    constexpr double tol = 1e-6;
    const auto capped = [] { return std::unique_ptr<ON_Surface>(Extrusion(true)); };
    const std::vector<Break> breaks = {
        {"trim end moved by ten tolerances", PlanePatch,
         [](ON_Brep& b) {
             ON_NurbsCurve* c = ON_NurbsCurve::Cast(b.m_C2[b.m_T[0].m_c2i]);
             c->CV(1)[1] += 10 * tol;
         }},
        {"loop reversed", PlanePatch,
         [](ON_Brep& b) {
             ON_BrepLoop& l = b.m_L[0];
             l.m_ti.Reverse();
             for (int k = 0; k < l.m_ti.Count(); ++k) {
                 ON_BrepTrim& t = b.m_T[l.m_ti[k]];
                 b.m_C2[t.m_c2i]->Reverse();
                 t.SetProxyCurve(b.m_C2[t.m_c2i]);
                 t.m_bRev3d = !t.m_bRev3d;
                 std::swap(t.m_vi[0], t.m_vi[1]);
             }
         }},
        {"vertex moved off its edge end", PlanePatch, [](ON_Brep& b) { b.m_V[0].point.z += 10 * tol; }},
        {"surface index out of range", PlanePatch, [](ON_Brep& b) { b.m_F[0].m_si = 5; }},
        {"trim whose edge is missing", PlanePatch, [](ON_Brep& b) { b.m_T[1].m_ei = -1; }},
        {"edge index beyond the edges", PlanePatch, [](ON_Brep& b) { b.m_T[1].m_ei = 9; }},
        {"trim curve in space", PlanePatch,
         [](ON_Brep& b) {
             ON_Curve* c = b.m_C2[b.m_T[0].m_c2i];
             c->ChangeDimension(3);
         }},
        {"face without a surface", PlanePatch,
         [](ON_Brep& b) {
             delete b.m_S[0];
             b.m_S[0] = nullptr;
             b.m_F[0].SetProxySurface(nullptr);
         }},
        {"vertex not a number", PlanePatch, [](ON_Brep& b) { b.m_V[2].point.x = std::nan(""); }},
        {"loop of no trims", PlanePatch,
         [](ON_Brep& b) {
             ON_BrepLoop& l = b.NewLoop(ON_BrepLoop::inner, b.m_F[0]);
             (void)l;
         }},
        {"edge curve off its trim", NurbsCylinder,
         [](ON_Brep& b) {
             ON_NurbsCurve* c = ON_NurbsCurve::Cast(b.m_C3[b.m_E[0].m_c3i]);
             c->CV(2)[2] += 10 * tol;
         }},
        {"edge with one trim", capped,
         [](ON_Brep& b) {
             // The top cap's trim leaves its edge.
             ON_BrepTrim& t = b.m_T[b.m_T.Count() - 1];
             ON_BrepEdge& e = b.m_E[t.m_ei];
             e.m_ti.Remove(e.m_ti.Search(t.m_trim_index));
         }},
    };
    for (const Break& br : breaks) {
        SCOPED_TRACE(br.name);
        const std::unique_ptr<ON_Surface> s = br.make();
        std::unique_ptr<ON_Brep> brep(s->BrepForm());
        ASSERT_TRUE(brep);
        SetTolerances(*brep, tol);
        const bool solid = brep->IsSolid();
        ASSERT_TRUE(brep->IsValid());
        br.apply(*brep);
        EXPECT_FALSE(brep->IsValid());
        if (solid) {
            EXPECT_FALSE(brep->IsSolid());
        }
        (void)brep->BoundingBox();
    }
}

// The builder by hand: two unit squares sharing an edge, as a kernel-to-host conversion would make them.
TEST(OnBrep, BuilderMatesTheTrimsOfASharedEdge) {
    ON_Brep b;
    for (int f = 0; f < 2; ++f) {
        auto s = std::make_unique<ON_NurbsSurface>(3, false, 2, 2, 2, 2);
        s->SetKnot(0, 0, 0), s->SetKnot(0, 1, 1), s->SetKnot(1, 0, 0), s->SetKnot(1, 1, 1);
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j) s->SetCV(i, j, ON_3dPoint(f + i, j, 0));
        b.AddSurface(s.release());
    }
    const ON_3dPoint p[6] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {0, 1, 0}};
    for (const ON_3dPoint& q : p) b.NewVertex(q, 0.0);
    // Edges: 0-1, 1-4 (shared), 4-5, 5-0, 1-2, 2-3, 3-4.
    const int ev[7][2] = {{0, 1}, {1, 4}, {4, 5}, {5, 0}, {1, 2}, {2, 3}, {3, 4}};
    for (const auto& e : ev) {
        const int c3 = b.AddEdgeCurve(new ON_LineCurve(p[e[0]], p[e[1]]));
        b.NewEdge(b.m_V[e[0]], b.m_V[e[1]], c3, nullptr, 0.0);
    }
    const auto line2d = [](double x0, double y0, double x1, double y1) {
        auto* c = new ON_NurbsCurve(2, false, 2, 2);
        c->SetKnot(0, 0), c->SetKnot(1, 1);
        c->CV(0)[0] = x0, c->CV(0)[1] = y0, c->CV(1)[0] = x1, c->CV(1)[1] = y1;
        return c;
    };
    // Face 0 runs edges 0, 1, 2, 3; face 1 runs 4, 5, 6 and then edge 1 backwards.
    const int edges[2][4] = {{0, 1, 2, 3}, {4, 5, 6, 1}};
    const bool rev[2][4] = {{false, false, false, false}, {false, false, false, true}};
    const double sq[5][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
    for (int f = 0; f < 2; ++f) {
        ON_BrepFace& face = b.NewFace(f);
        ON_BrepLoop& loop = b.NewLoop(ON_BrepLoop::outer, face);
        for (int k = 0; k < 4; ++k) {
            const int c2 = b.AddTrimCurve(line2d(sq[k][0], sq[k][1], sq[k + 1][0], sq[k + 1][1]));
            ON_BrepTrim& t = b.NewTrim(b.m_E[edges[f][k]], rev[f][k], loop, c2);
            t.m_tolerance[0] = t.m_tolerance[1] = 0.0;
        }
    }
    EXPECT_TRUE(b.IsValid());
    EXPECT_EQ(b.m_E[1].TrimCount(), 2);
    EXPECT_EQ(b.m_T[1].m_type, ON_BrepTrim::mated);
    EXPECT_EQ(b.m_T[7].m_type, ON_BrepTrim::mated);
    EXPECT_EQ(b.m_T[0].m_type, ON_BrepTrim::boundary);
    EXPECT_FALSE(b.IsSolid());
    EXPECT_TRUE(b.IsManifold());
    EXPECT_FALSE(b.IsSurface());
    // Switching a face to a new surface and culling the old one renumbers the faces' surfaces.
    auto moved = std::unique_ptr<ON_Surface>(b.m_S[1]->DuplicateSurface());
    const int si = b.AddSurface(moved.release());
    EXPECT_TRUE(b.ChangeSurface(1, si));
    EXPECT_FALSE(b.ChangeSurface(1, 17));
    EXPECT_TRUE(b.CullUnusedSurfaces());
    EXPECT_EQ(b.m_S.Count(), 2);
    EXPECT_EQ(b.m_F[1].m_si, 1);
    EXPECT_TRUE(b.IsValid());
}

ON_PolylineCurve* Chords(const ON_Curve& c, int n) {
    ON_3dPointArray pts;
    const ON_Interval d = c.Domain();
    for (int i = 0; i <= n; ++i) pts.Append(c.PointAt(d.ParameterAt(static_cast<double>(i) / n)));
    return new ON_PolylineCurve(pts);
}
void ReplaceEdgeCurve(ON_Brep& b, int ei, ON_Curve* curve) {
    ON_BrepEdge& e = b.m_E[ei];
    delete b.m_C3[e.m_c3i];
    b.m_C3[e.m_c3i] = curve;
    ASSERT_TRUE(e.SetProxyCurve(curve));
}

TEST(OnBrep, RebuildEdgesRefitsChordsWithinTheTolerance) {
    constexpr double tol = 1e-6;
    for (const auto& make : std::vector<std::function<std::unique_ptr<ON_Surface>()>>{NurbsCylinder, Sphere, Torus}) {
        const std::unique_ptr<ON_Surface> s = make();
        std::unique_ptr<ON_Brep> b(s->BrepForm());
        ASSERT_TRUE(b);
        for (int ei = 0; ei < b->m_E.Count(); ++ei) ReplaceEdgeCurve(*b, ei, Chords(b->m_E[ei], 4));
        EXPECT_FALSE(b->IsValid());
        ASSERT_TRUE(b->RebuildEdges(b->m_F[0], tol, true, true));
        EXPECT_TRUE(b->IsValid());
        for (int ti = 0; ti < b->m_T.Count(); ++ti)
            if (b->m_T[ti].Edge()) {
                EXPECT_LE(EdgeToTrimDistance(*b, b->m_T[ti]), tol);
                EXPECT_LE(b->m_T[ti].Edge()->m_tolerance, tol);
            }
    }
}

TEST(OnBrep, RebuildEdgesLeavesSharedEdgesWhenAsked) {
    const auto e = Extrusion(true);
    std::unique_ptr<ON_Brep> b(e->BrepForm());
    ASSERT_TRUE(b);
    // The bottom edge, which the side and the bottom cap share.
    int shared = -1;
    for (int i = 0; i < b->m_T.Count(); ++i)
        if (b->m_T[i].m_iso == ON_BrepTrim::S_iso) shared = b->m_T[i].m_ei;
    ASSERT_GE(shared, 0);
    ON_PolylineCurve* chords = Chords(b->m_E[shared], 6);
    ReplaceEdgeCurve(*b, shared, chords);
    ASSERT_TRUE(b->RebuildEdges(b->m_F[0], 1e-6, false, true));
    EXPECT_EQ(b->m_E[shared].EdgeCurveOf(), chords);
    EXPECT_FALSE(b->IsValid());
    ASSERT_TRUE(b->RebuildEdges(b->m_F[0], 1e-6, true, true));
    EXPECT_NE(b->m_E[shared].EdgeCurveOf(), chords);
    EXPECT_TRUE(b->IsValid());
    // A face without a surface cannot rebuild.
    b->m_F[1].SetProxySurface(nullptr);
    b->m_F[1].m_si = -1;
    EXPECT_FALSE(b->RebuildEdges(b->m_F[1], 1e-6, true, true));
}

// A degree-2 surface over [0, 10] x [0, 10]: one column of control points per u value, one row per v
// value, the height the sum of the two profiles. A double knot whose profile turns is a crease.
std::unique_ptr<ON_NurbsSurface> ProfileSurface(const std::vector<double>& uknots, const std::vector<double>& u,
                                                const std::vector<double>& zu, const std::vector<double>& vknots,
                                                const std::vector<double>& v, const std::vector<double>& zv) {
    auto s = std::make_unique<ON_NurbsSurface>(3, false, 3, 3, static_cast<int>(u.size()), static_cast<int>(v.size()));
    for (size_t i = 0; i < uknots.size(); ++i) EXPECT_TRUE(s->SetKnot(0, static_cast<int>(i), uknots[i]));
    for (size_t j = 0; j < vknots.size(); ++j) EXPECT_TRUE(s->SetKnot(1, static_cast<int>(j), vknots[j]));
    for (size_t i = 0; i < u.size(); ++i)
        for (size_t j = 0; j < v.size(); ++j)
            EXPECT_TRUE(s->SetCV(static_cast<int>(i), static_cast<int>(j), ON_3dPoint(u[i], v[j], zu[i] + zv[j])));
    EXPECT_TRUE(s->IsValid());
    return s;
}
std::unique_ptr<ON_NurbsSurface> Dome() {
    return ProfileSurface({0, 0, 10, 10}, {0, 5, 10}, {0, 3, 0}, {0, 0, 10, 10}, {0, 5, 10}, {0, 2, 0});
}
// A ridge at u = 5.
std::unique_ptr<ON_NurbsSurface> Ridge() {
    return ProfileSurface({0, 0, 5, 5, 10, 10}, {0, 2.5, 5, 7.5, 10}, {0, 2, 4, 2.5, 0}, {0, 0, 10, 10}, {0, 5, 10},
                          {0, 1.5, 0});
}
// The ridge and a valley across it at v = 4.
std::unique_ptr<ON_NurbsSurface> RidgeAndValley() {
    return ProfileSurface({0, 0, 5, 5, 10, 10}, {0, 2.5, 5, 7.5, 10}, {0, 2, 4, 2.5, 0}, {0, 0, 4, 4, 10, 10},
                          {0, 2, 4, 7, 10}, {1, 0.2, -0.6, 0.4, 1.5});
}
ON_NurbsCurve* Trim2d(int degree, const std::vector<double>& knots, const std::vector<ON_2dPoint>& cvs) {
    auto* c = new ON_NurbsCurve(2, false, degree + 1, static_cast<int>(cvs.size()));
    for (size_t i = 0; i < knots.size(); ++i) EXPECT_TRUE(c->SetKnot(static_cast<int>(i), knots[i]));
    for (size_t i = 0; i < cvs.size(); ++i)
        EXPECT_TRUE(c->SetCV(static_cast<int>(i), ON_3dPoint(cvs[i].x, cvs[i].y, 0)));
    EXPECT_TRUE(c->IsValid());
    return c;
}
// One face over the surface: the bottom trim given from (0, 0) to (10, 0), lines up the sides and a
// top of two lines joined at u = 5; the edges start as chords between the corners.
std::unique_ptr<ON_Brep> FaceWithChordEdges(const ON_NurbsSurface& surface, ON_NurbsCurve* bottom) {
    auto b = std::make_unique<ON_Brep>();
    const int si = b->AddSurface(new ON_NurbsSurface(surface));
    const double corner[4][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    for (const auto& c : corner) b->NewVertex(surface.PointAt(c[0], c[1]), 0.0);
    ON_NurbsCurve* trims[4] = {bottom, Trim2d(1, {0, 1}, {{10, 0}, {10, 10}}),
                               Trim2d(1, {0, 1, 2}, {{10, 10}, {5, 10}, {0, 10}}),
                               Trim2d(1, {0, 1}, {{0, 10}, {0, 0}})};
    for (int i = 0; i < 4; ++i) {
        const int c3 = b->AddEdgeCurve(new ON_LineCurve(b->m_V[i].point, b->m_V[(i + 1) % 4].point));
        b->NewEdge(b->m_V[i], b->m_V[(i + 1) % 4], c3, nullptr, 0.0);
    }
    ON_BrepLoop& loop = b->NewLoop(ON_BrepLoop::outer, b->NewFace(si));
    for (int i = 0; i < 4; ++i) {
        ON_BrepTrim& t = b->NewTrim(b->m_E[i], false, loop, b->AddTrimCurve(trims[i]));
        t.m_tolerance[0] = t.m_tolerance[1] = 0.0;
    }
    return b;
}
// The largest distance between the trim on the surface and its edge at the same share of their
// domains, densely sampled: a bound on their distance both ways.
double EdgeToTrimDistanceAlong(const ON_BrepTrim& trim, int samples = 4000) {
    const ON_BrepEdge* edge = trim.Edge();
    const ON_Surface* surface = trim.SurfaceOf();
    if (!edge || !surface) return ON_UNSET_VALUE;
    const ON_Interval td = trim.Domain(), ed = edge->Domain();
    double worst = 0.0;
    for (int i = 0; i <= samples; ++i) {
        const double s = static_cast<double>(i) / samples;
        const ON_3dPoint uv = trim.PointAt(td.ParameterAt(s));
        const ON_3dPoint p = surface->PointAt(uv.x, uv.y);
        worst = std::max(worst, edge->PointAt(ed.ParameterAt(trim.m_bRev3d ? 1.0 - s : s)).DistanceTo(p));
    }
    return worst;
}

TEST(OnBrep, RebuildEdgesFollowsKinksOfTheTrimOnItsSurface) {
    // Kinks of the trims themselves, and creases of the surface that smooth trims cross: each part
    // between them is smooth, but a one-sided derivative at a kink bends every segment reaching it.
    const struct {
        const char* name;
        std::unique_ptr<ON_NurbsSurface> surface;
        ON_NurbsCurve* bottom;
    } cases[] = {
        {"cubic with a C0 knot on a dome", Dome(),
         Trim2d(3, {0, 0, 0, 1, 1, 1, 2, 2, 2}, {{0, 0}, {1, 2}, {3, 3}, {5, 4}, {6, 2}, {8, 1.5}, {10, 0}})},
        {"polyline corner on the ridge", Ridge(), Trim2d(1, {0, 1, 2}, {{0, 0}, {5, 3}, {10, 0}})},
        {"smooth cubic over the ridge and twice over the valley", RidgeAndValley(),
         Trim2d(3, {0, 0, 0, 1, 1, 1}, {{0, 0}, {2, 9}, {8, 9}, {10, 0}})},
        {"polyline crossing the ridge and the valley between its corners", RidgeAndValley(),
         Trim2d(1, {0, 1, 2, 3}, {{0, 0}, {3, 5.5}, {7.3, 2.1}, {10, 0}})},
    };
    for (const double tol : {1e-3, 1e-6}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << ", tolerance " << tol);
            std::unique_ptr<ON_Brep> b =
                FaceWithChordEdges(*c.surface, ON_NurbsCurve::Cast(c.bottom->DuplicateCurve()));
            EXPECT_FALSE(b->IsValid());
            if (!b->RebuildEdges(b->m_F[0], tol, true, true)) {
                ADD_FAILURE() << "no refit within the tolerance";
                continue;
            }
            EXPECT_TRUE(b->IsValid());
            for (int ti = 0; ti < b->m_T.Count(); ++ti) {
                SCOPED_TRACE(ti);
                const ON_BrepTrim& t = b->m_T[ti];
                const double d = EdgeToTrimDistanceAlong(t);
                EXPECT_LE(d, tol);
                // The edge's tolerance covers the distance.
                EXPECT_LE(d, t.Edge()->m_tolerance + ON_Brep::kToleranceFloor);
                EXPECT_LE(t.Edge()->m_tolerance, tol);
            }
        }
    }
    for (const auto& c : cases) delete c.bottom;
}

std::vector<unsigned char> WriteBytes(const ON_Object& o) {
    ON_MemoryArchive out(ON::write3dm);
    EXPECT_TRUE(out.WriteObject(o));
    return out.Bytes();
}

TEST(OnBrep, ArchiveRoundTripsAndTruncationsFail) {
    const std::vector<std::function<std::unique_ptr<ON_Surface>()>> makers = {
        PlanePatch, NurbsCylinder, Sphere, Torus, [] { return std::unique_ptr<ON_Surface>(Extrusion(true, true)); }};
    for (const auto& make : makers) {
        const std::unique_ptr<ON_Surface> s = make();
        std::unique_ptr<ON_Brep> b(s->BrepForm());
        ASSERT_TRUE(b);
        const std::vector<unsigned char> bytes = WriteBytes(*b);
        ON_MemoryArchive in(bytes.data(), bytes.size());
        ON_Object* read = nullptr;
        ASSERT_EQ(in.ReadObject(&read), ON_BinaryArchive::kReadObject);
        std::unique_ptr<ON_Object> owned(read);
        const ON_Brep* back = ON_Brep::Cast(read);
        ASSERT_TRUE(back);
        EXPECT_TRUE(back->IsValid());
        EXPECT_EQ(back->m_F.Count(), b->m_F.Count());
        EXPECT_EQ(back->m_T.Count(), b->m_T.Count());
        for (int i = 0; i < b->m_T.Count(); ++i) {
            EXPECT_EQ(back->m_T[i].m_type, b->m_T[i].m_type);
            EXPECT_EQ(back->m_T[i].m_iso, b->m_T[i].m_iso);
            EXPECT_EQ(back->m_T[i].PointAt(back->m_T[i].Domain().Mid()), b->m_T[i].PointAt(b->m_T[i].Domain().Mid()));
        }
        for (int i = 0; i < b->m_E.Count(); ++i)
            EXPECT_EQ(back->m_E[i].PointAt(back->m_E[i].Domain().Mid()), b->m_E[i].PointAt(b->m_E[i].Domain().Mid()));
        EXPECT_EQ(back->BoundingBox(), b->BoundingBox());
        EXPECT_EQ(WriteBytes(*back), bytes);
        for (size_t n = 0; n < bytes.size(); ++n) {
            ON_MemoryArchive cut(bytes.data(), n);
            ON_Object* none = nullptr;
            EXPECT_EQ(cut.ReadObject(&none), ON_BinaryArchive::kReadFailed) << n;
            EXPECT_EQ(none, nullptr);
        }
    }
}

TEST(OnBrep, ArchiveRefusesCountsBeyondTheBytesAndIndicesOutOfRange) {
    const std::unique_ptr<ON_Surface> s = PlanePatch();
    std::unique_ptr<ON_Brep> b(s->BrepForm());
    ON_Brep broken(*b);
    broken.m_L[0].m_fi = 4;
    ON_MemoryArchive refuse(ON::write3dm);
    EXPECT_FALSE(broken.Write(refuse));
    // A payload claiming a billion vertices fails before allocating them.
    ON_MemoryArchive out(ON::write3dm);
    ASSERT_TRUE(out.WriteInt(1) && out.WriteInt(0) && out.WriteInt(0) && out.WriteInt(0) && out.WriteInt(1 << 27));
    ON_MemoryArchive in(out.Bytes().data(), out.Bytes().size());
    ON_Brep target;
    EXPECT_FALSE(target.Read(in));
    EXPECT_EQ(target.m_V.Count(), 0);
}

// A brep of one face is a surface only while its loop runs along the surface's sides: trimmed
// faces and faces with holes are not. The star fixture closes for every count, odd ones included.
TEST(OnBrep, OnlyAnUntrimmedSingleFaceIsASurface) {
    auto dome = on_mesh_fixtures::Dome(3, 3);
    std::unique_ptr<ON_Brep> whole(dome->BrepForm());
    ASSERT_TRUE(whole);
    EXPECT_TRUE(whole->IsSurface());
    const auto tube = on_mesh_fixtures::Cylinder();
    std::unique_ptr<ON_Brep> cylinder(tube->BrepForm());
    ASSERT_TRUE(cylinder);
    EXPECT_TRUE(cylinder->IsSurface()) << "seam trims run along sides";
    auto inside = on_mesh_fixtures::FaceWithLoops(*dome, {on_mesh_fixtures::Rectangle2d(0.5, 0.5, 3.5, 2.5)});
    EXPECT_FALSE(inside->IsSurface());
    std::unique_ptr<ON_Brep> holed(dome->BrepForm());
    ASSERT_TRUE(holed);
    ON_BrepLoop& hole = holed->NewLoop(ON_BrepLoop::inner, holed->m_F[0]);
    EXPECT_EQ(hole.m_type, ON_BrepLoop::inner);
    EXPECT_FALSE(holed->IsSurface()) << "a second loop";
    for (int n = 3; n <= 9; ++n) {
        SCOPED_TRACE(n);
        const std::vector<ON_Curve*> star = on_mesh_fixtures::Star2d(n, 2.0, 1.5, 1.1);
        EXPECT_LE(star.back()->PointAtEnd().DistanceTo(star.front()->PointAtStart()), 1e-12);
        auto face = on_mesh_fixtures::FaceWithLoops(*dome, {star});
        EXPECT_FALSE(face->IsSurface());
    }
}

}  // namespace

namespace {

ON_Curve* Polyline2d(std::initializer_list<ON_3dPoint> points) {
    ON_3dPointArray p;
    for (const ON_3dPoint& q : points) p.Append(q);
    auto* c = new ON_PolylineCurve(p);
    EXPECT_TRUE(c->ChangeDimension(2));
    return c;
}

double WorstEdgeDistance(const ON_Brep& b) {
    double worst = 0.0;
    for (int ti = 0; ti < b.m_T.Count(); ++ti)
        if (b.m_T[ti].Edge()) worst = std::max(worst, EdgeToTrimDistance(b, b.m_T[ti]));
    return worst;
}

TEST(OnBrep, EditsKeepTheBrepValidOrLeaveItAsItWas) {
    const std::unique_ptr<ON_Surface> s = PlanePatch();  // over [0, 2] x [0, 1], its south side along y = 0
    std::unique_ptr<ON_Brep> b(s->BrepForm());
    ASSERT_TRUE(b && b->IsValid());
    int south = -1;
    for (int i = 0; i < b->m_T.Count(); ++i)
        if (b->m_T[i].m_iso == ON_BrepTrim::S_iso) south = i;
    ASSERT_GE(south, 0);
    ON_BrepTrim& trim = b->m_T[south];

    // A trim curve that runs along the same side: taken, the iso kind found again.
    const int along = b->AddTrimCurve(Polyline2d({ON_3dPoint(0, 0, 0), ON_3dPoint(0.5, 0, 0), ON_3dPoint(2, 0, 0)}));
    const int off = b->AddTrimCurve(Polyline2d({ON_3dPoint(0, 0.3, 0), ON_3dPoint(2, 0.3, 0)}));
    trim.m_iso = ON_BrepTrim::not_iso;
    ASSERT_TRUE(trim.ChangeTrimCurve(along));
    EXPECT_EQ(trim.m_c2i, along);
    EXPECT_EQ(trim.TrimCurveOf(), b->m_C2[along]);
    EXPECT_EQ(trim.m_iso, ON_BrepTrim::S_iso);
    EXPECT_TRUE(b->IsValid());
    EXPECT_LE(WorstEdgeDistance(*b), 1e-12);
    // One off its edge, and indices out of range, are refused with the trim as it was.
    for (const int c2i : {off, -1, b->m_C2.Count()}) {
        EXPECT_FALSE(trim.ChangeTrimCurve(c2i)) << c2i;
        EXPECT_EQ(trim.m_c2i, along);
        EXPECT_EQ(trim.TrimCurveOf(), b->m_C2[along]);
        EXPECT_EQ(trim.m_iso, ON_BrepTrim::S_iso);
        EXPECT_TRUE(b->IsValid());
    }

    // The same plane with more knots, over the same domain: the face keeps its trims.
    auto refined = std::make_unique<ON_NurbsSurface>(*ON_NurbsSurface::Cast(s.get()));
    ASSERT_TRUE(refined->InsertKnot(0, 0.7, 1) && refined->InsertKnot(1, 0.4, 1));
    const int fine = b->AddSurface(refined.release());
    // A plane lifted off the edges, and one over another domain.
    auto lifted = std::make_unique<ON_NurbsSurface>(*ON_NurbsSurface::Cast(s.get()));
    ASSERT_TRUE(lifted->Translate(ON_3dVector(0, 0, 0.5)));
    const int away = b->AddSurface(lifted.release());
    ON_BrepFace& face = b->m_F[0];
    for (const int si : {away, -1, b->m_S.Count()}) {
        EXPECT_FALSE(face.ChangeSurface(si)) << si;
        EXPECT_EQ(face.m_si, 0);
        EXPECT_EQ(face.SurfaceOf(), b->m_S[0]);
        EXPECT_TRUE(b->IsValid());
    }
    ASSERT_TRUE(face.ChangeSurface(fine));
    EXPECT_EQ(face.m_si, fine);
    EXPECT_EQ(face.SurfaceOf(), b->m_S[fine]);
    EXPECT_EQ(trim.m_iso, ON_BrepTrim::S_iso);
    EXPECT_TRUE(b->IsValid());
    EXPECT_LE(WorstEdgeDistance(*b), 1e-12);

    // Compact drops the first surface, the lifted one and the unused 2D curves, the indices following.
    const ON_Surface* kept_surface = b->m_S[fine];
    const ON_Curve* kept_curve = b->m_C2[along];
    const int c3 = b->m_C3.Count();
    ASSERT_TRUE(b->Compact());
    EXPECT_EQ(b->m_S.Count(), 1);
    EXPECT_EQ(b->m_F[0].m_si, 0);
    EXPECT_EQ(b->m_S[0], kept_surface);
    EXPECT_EQ(b->m_C2.Count(), b->m_T.Count());
    EXPECT_EQ(b->m_C2[trim.m_c2i], kept_curve);
    EXPECT_EQ(b->m_C3.Count(), c3);
    EXPECT_TRUE(b->IsValid());
    EXPECT_LE(WorstEdgeDistance(*b), 1e-12);
    // A brep that is not valid is left as it was.
    (void)b->AddEdgeCurve(new ON_LineCurve(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 1, 1)));
    b->m_T[south].m_vi[0] = 99;
    EXPECT_FALSE(b->Compact());
    EXPECT_EQ(b->m_C3.Count(), c3 + 1);
}

}  // namespace
