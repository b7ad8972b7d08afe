// The Fillet Surface operator: its list, and the committed fillet measured by a rolling-ball check of
// this test's own (a circle fitted to each of 400 sections, its centre's distances to the bases, the
// edges' gaps and normals), chamfer sections, trimmed bases replacing their own inputs, the output
// order, and a radius no ball fits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "commands/blend/fillet_surface/fillet_surface_operator.h"
#include "document/wrappers/feature_converter.h"
#include "document/wrappers/feature_geometry.h"
#include "document/wrappers/rhino_object.h"
#include "document/wrappers/wrapper_factories.h"
#include "kernel/base/kernel_constants.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/strips/face.h"
#include "kernel/strips/face_classification.h"
#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_nurbs_surface.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_doc.h"
#include "platform/opennurbs/on_line_curve.h"
#include "tests/support/on_mesh_fixtures.h"

namespace {

// A bilinear plane patch o + s a + t b over [0, 1]^2.
std::unique_ptr<ON_NurbsSurface> Patch(ON_3dPoint o, ON_3dVector a, ON_3dVector b) {
    auto s = std::make_unique<ON_NurbsSurface>(3, false, 2, 2, 2, 2);
    for (int d = 0; d < 2; ++d) (void)s->SetKnot(d, 0, 0.0), (void)s->SetKnot(d, 1, 1.0);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
            const ON_3dPoint p = o + a * double(i) + b * double(j);
            (void)s->SetCV(i, j, ON_4dPoint(p.x, p.y, p.z, 1.0));
        }
    return s;
}

// A rational quadratic cylinder of radius R about the z axis from z = 0 to z = h.
std::unique_ptr<ON_NurbsSurface> Cylinder(double R, double h) {
    auto s = std::make_unique<ON_NurbsSurface>(3, true, 3, 2, 9, 2);
    const double k[] = {0, 0, 1, 1, 2, 2, 3, 3, 4, 4};
    for (int i = 0; i < 10; ++i) (void)s->SetKnot(0, i, k[i]);
    (void)s->SetKnot(1, 0, 0.0), (void)s->SetKnot(1, 1, 1.0);
    const double w = std::sqrt(0.5);
    const double cx[] = {1, 1, 0, -1, -1, -1, 0, 1, 1}, cy[] = {0, 1, 1, 1, 0, -1, -1, -1, 0};
    for (int i = 0; i < 9; ++i) {
        const double wi = i % 2 ? w : 1.0;
        for (int j = 0; j < 2; ++j) (void)s->SetCV(i, j, ON_4dPoint(R * cx[i] * wi, R * cy[i] * wi, h * j * wi, wi));
    }
    return s;
}

// The floor z = 0 as a polysurface of two unjoined faces, x in [0, 10] and [10, 20], y in [0, L].
std::unique_ptr<ON_Brep> TwoFaceFloor(double L) {
    auto brep = std::make_unique<ON_Brep>();
    for (int k = 0; k < 2; ++k) {
        const std::unique_ptr<ON_NurbsSurface> s = Patch({10.0 * k, 0, 0}, {10, 0, 0}, {0, L, 0});
        std::vector<ON_Curve*> loop;
        const ON_3dPoint c[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
        for (int e = 0; e < 4; ++e) {
            auto* line = new ON_LineCurve(c[e], c[(e + 1) % 4]);
            EXPECT_TRUE(line->ChangeDimension(2));
            loop.push_back(line);
        }
        (void)on_mesh_fixtures::AddFaceWithLoops(brep.get(), *s, {loop});
    }
    return brep;
}

class FilletOperator : public ::testing::Test {
protected:
    void SetUp() override {
        doc = RhinoApp().NewDocument();
        SetFeatureConverter(KAM_Abstract_FeatureConverter_ptr::Adopt(new KAM_Rhino_FeatureConverter));
        op = KAM_FilletSurfaceOperator_ptr::Adopt(new KAM_FilletSurfaceOperator);
        op->DefineParameters();
    }
    void TearDown() override {
        if (op && op->GetParameterList()) op->GetParameterList()->Invalidate();
        op.Reset();
        SetFeatureConverter(KAM_Abstract_FeatureConverter_ptr());
        RhinoApp().CloseDocument();
    }
    KAM_FeatureObj_ptr Whole(CRhinoObject* o) {
        return KAM_FeatureObj_ptr(CreateRhinoObjectWrapper(o, nullptr, nullptr, 0, nullptr, false));
    }
    KAM_ValueParameter_ptr Value(const char* key) const {
        KAM_ParameterBase_ptr p;
        (void)op->GetParameterList()->FindParameter(key, p, true);
        return KAM_ValueParameter_ptr(p);
    }
    // The floor z = 0 and the wall x = 0 over [0, L] along y; the sets, and the creator's start as the
    // control sets it up from two reference points.
    void RightAngle(double L) {
        Scene(*Patch({0, 0, 0}, {L, 0, 0}, {0, L, 0}), *Patch({0, 0, 0}, {0, L, 0}, {0, 0, L}), {0.3 * L, 0.5 * L, 0},
              {0, 0.5 * L, 0.3 * L});
    }
    void Scene(const ON_Surface& a, const ON_Surface& b, KAM_Point3d ref0, KAM_Point3d ref1) {
        floor = doc->AddSurfaceObject(a);
        wall = doc->AddSurfaceObject(b);
        ASSERT_TRUE(floor && wall);
        op->m_set[0]->SetObject(Whole(floor), false);
        op->m_set[1]->SetObject(Whole(wall), false);
        KAM_FilletSurfaceCreator& c = op->EnsureCreator();
        for (int i = 0; i < 2; ++i) {
            KAM_ArrayHolder<KAM_Geometry3d_ptr> faces;
            KAM_FilletSurfaceOperator::CollectSetFaces(op->m_set[i]->GetFeatures(), faces, nullptr);
            c.SetFaces(i, faces);
        }
        KAM_Point3d points[2] = {ref0, ref1}, vectors[2];
        c.ComputeStartPoints(points, vectors);
    }
    const ON_Surface* Output(int i) const {
        if (i < 0 || i >= op->GetOutputFeatures().GetCount()) return nullptr;
        const KAM_FeatureObj_ptr& f = op->GetOutputFeatures()[i];
        if (const ON_Surface* s = GetFeatureONSurface(f)) return s;
        const ON_Brep* b = GetFeatureONBrep(f);
        return b && b->m_F.Count() > 0 ? static_cast<const ON_Surface*>(b->Face(0)) : nullptr;
    }

    CRhinoDoc* doc = nullptr;
    CRhinoObject *floor = nullptr, *wall = nullptr;
    KAM_FilletSurfaceOperator_ptr op;
};

// A least-squares circle through points of one section: the plane of the first, middle and last
// point, then the algebraic fit in it. Returns false for collinear points.
struct Circle {
    ON_3dPoint centre;
    double radius = 0.0;
    double error = 0.0;  // largest | |p - c| - radius |
};
bool FitCircle(const std::vector<ON_3dPoint>& p, Circle& out) {
    const ON_3dPoint o = p.front();
    ON_3dVector e1 = p.back() - o;
    const ON_3dVector m = p[p.size() / 2] - o;
    ON_3dVector n = ON_CrossProduct(e1, m);
    if (n.Length() < 1e-12 || e1.Length() < 1e-12) return false;
    e1.Unitize(), n.Unitize();
    const ON_3dVector e2 = ON_CrossProduct(n, e1);
    // x^2 + y^2 + D x + E y + F = 0 by normal equations.
    double A[3][3] = {}, b[3] = {};
    for (const ON_3dPoint& q : p) {
        const double x = (q - o) * e1, y = (q - o) * e2, row[3] = {x, y, 1.0}, rhs = -(x * x + y * y);
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) A[i][j] += row[i] * row[j];
            b[i] += row[i] * rhs;
        }
    }
    for (int k = 0; k < 3; ++k)
        for (int i = k + 1; i < 3; ++i) {
            const double f = A[i][k] / A[k][k];
            for (int j = k; j < 3; ++j) A[i][j] -= f * A[k][j];
            b[i] -= f * b[k];
        }
    double x[3];
    for (int i = 2; i >= 0; --i) {
        double s = b[i];
        for (int j = i + 1; j < 3; ++j) s -= A[i][j] * x[j];
        x[i] = s / A[i][i];
    }
    const double cx = -x[0] / 2, cy = -x[1] / 2;
    out.centre = o + e1 * cx + e2 * cy;
    out.radius = std::sqrt(cx * cx + cy * cy - x[2]);
    out.error = 0.0;
    for (const ON_3dPoint& q : p) out.error = std::max(out.error, std::fabs(q.DistanceTo(out.centre) - out.radius));
    return true;
}

TEST_F(FilletOperator, ListHoldsItsKeysKindsAndDefaults) {
    const KAM_ParameterList_ptr l = op->GetParameterList();
    ASSERT_EQ(l->GetCount(), 41);
    EXPECT_TRUE(l->IsLocked());
    EXPECT_STREQ(l->GetKey().c_str(), "KAMFilletSurface");
    const struct {
        int row;
        const char* key;
        int persist;
    } rows[] = {{1, "FS_Set0", 1},
                {5, "ModificationInput", 1},
                {8, "FS_Radius", 1},
                {11, "FS_FilletType", 1},
                {23, "FS_Polygon", 1},
                {24, "FilletSurfaceEdge0", 0},
                {27, "TrimmedSurfaceEdge1", 0},
                {28, "FS_ResultDegree", 1},
                {31, "FS_DeviationValueEdge1", 1},
                {32, "FS_DeviationExactPositionEdge0", 0},
                {35, "FS_DeviationResultPositionEdge1", 0},
                {36, "FS_PositionSet0", 1},
                {39, "FS_NormalSet1", 1},
                {41, "FS_VectorToolSet1", 1}};
    for (const auto& r : rows) {
        const KAM_ParameterBase_ptr p = l->GetChild(r.row - 1);
        ASSERT_TRUE(p) << r.row;
        EXPECT_STREQ(p->GetKey().c_str(), r.key) << r.row;
        EXPECT_EQ(p->GetPersistFlag(), r.persist) << r.key;
    }
    EXPECT_DOUBLE_EQ(Value("FS_Radius")->GetDoubleValue(), 5.0);
    EXPECT_DOUBLE_EQ(Value("FS_SmoothingFactor")->GetDoubleValue(), 0.1);
    EXPECT_DOUBLE_EQ(Value("FS_ShapeFactor")->GetDoubleValue(), 0.2);
    EXPECT_EQ(Value("FS_FilletType")->GetIntValue(), 2);
    EXPECT_EQ(Value("FS_Continuity")->GetIntValue(), 2);
    EXPECT_TRUE(Value("FS_Match0")->GetBoolValue());
    EXPECT_FALSE(Value("FS_Trim1")->GetBoolValue());
    EXPECT_EQ(Value("FS_ResultSegments")->GetIntValue(), 2147483646);
    EXPECT_EQ(Value("FS_DeviationValueEdge0")->GetDoubleValue(), KAM_UNSET_VALUE);
    KAM_Point3d v;
    Value("FS_NormalSet0")->GetPointValue(v);
    EXPECT_EQ(v, KAM_Point3d(1, 0, 0));
    EXPECT_EQ(op->GetInputParameter().Get(), op->m_modificationInput.Get());
    // A second fetch keeps every reference.
    const KAM_ValueParameter_ptr radius = op->m_radius;
    op->FetchParameters();
    EXPECT_EQ(op->m_radius.Get(), radius.Get());
}

// Arc fillets between perpendicular planes: a quarter cylinder of radius r about x = z = r.
TEST_F(FilletOperator, ArcSectionsAreCirclesOfTheRadiusTouchingBothBases) {
    const double L = 20.0, r = 5.0;
    for (int type : {2, 3}) {
        SCOPED_TRACE(type);
        TearDown();
        SetUp();
        RightAngle(L);
        Value("FS_FilletType")->SetIntValue(type, false);
        ASSERT_EQ(op->Execute(0), kStepDone);
        ASSERT_EQ(op->GetOutputFeatures().GetCount(), 1);
        const ON_Surface* s = Output(0);
        ASSERT_NE(s, nullptr);
        EXPECT_NE(Value("FS_ResultDegree")->GetIntValue(), 2147483646);
        EXPECT_NE(Value("FS_ResultSegments")->GetIntValue(), 2147483646);
        const ON_Interval du = s->Domain(0), dv = s->Domain(1);
        double worstBall = 0, worstCentre = 0, gap[2] = {0, 0}, angle[2] = {0, 0};
        for (int i = 0; i < 400; ++i) {
            const double u = du.ParameterAt((i + 0.5) / 400.0);
            std::vector<ON_3dPoint> section;
            for (int j = 0; j <= 16; ++j) section.push_back(s->PointAt(u, dv.ParameterAt(j / 16.0)));
            Circle c;
            ASSERT_TRUE(FitCircle(section, c)) << i;
            worstBall = std::max({worstBall, c.error, std::fabs(c.radius - r)});
            // Distances of the centre to the floor (z) and the wall (x).
            worstCentre = std::max({worstCentre, std::fabs(c.centre.z - r), std::fabs(c.centre.x - r)});
            // Edge v min on side 0 (floor), v max on side 1 (wall).
            const ON_3dPoint e0 = section.front(), e1 = section.back();
            gap[0] = std::max(gap[0], std::fabs(e0.z));
            gap[1] = std::max(gap[1], std::fabs(e1.x));
            const ON_3dVector n0 = s->NormalAt(u, dv.Min()), n1 = s->NormalAt(u, dv.Max());
            angle[0] = std::max(angle[0], std::acos(std::min(1.0, std::fabs(n0.z))));
            angle[1] = std::max(angle[1], std::acos(std::min(1.0, std::fabs(n1.x))));
        }
        EXPECT_LE(worstBall, 2e-3 * r);
        EXPECT_LE(worstCentre, 2e-3 * r);
        for (int i = 0; i < 2; ++i) {
            EXPECT_LE(gap[i], 2e-3 * r) << i;
            EXPECT_LE(angle[i], 2e-3) << i;
            const double reported =
                Value(i == 0 ? "FS_DeviationValueEdge0" : "FS_DeviationValueEdge1")->GetDoubleValue();
            EXPECT_GE(reported + 1e-12, gap[i]) << i;
        }
        EXPECT_EQ(op->m_filletSurfaceEdge[0]->GetCount(), 1);
        EXPECT_EQ(op->m_filletSurfaceEdge[1]->GetCount(), 1);
    }
}

// Chamfer sections are straight lines between the ball's contacts (r, y, 0) and (0, y, r).
TEST_F(FilletOperator, ChamferSectionsAreStraightBetweenTheContacts) {
    const double L = 20.0, r = 5.0;
    RightAngle(L);
    Value("FS_FilletType")->SetIntValue(0, false);
    ASSERT_EQ(op->Execute(0), kStepDone);
    const ON_Surface* s = Output(op->GetOutputFeatures().GetCount() - 1);
    ASSERT_NE(s, nullptr);
    const ON_Interval du = s->Domain(0), dv = s->Domain(1);
    double off = 0, contact = 0;
    for (int i = 0; i < 400; ++i) {
        const double u = du.ParameterAt((i + 0.5) / 400.0);
        const ON_3dPoint a = s->PointAt(u, dv.Min()), b = s->PointAt(u, dv.Max());
        contact = std::max({contact, a.DistanceTo(ON_3dPoint(r, a.y, 0)), b.DistanceTo(ON_3dPoint(0, b.y, r))});
        ON_3dVector t = b - a;
        t.Unitize();
        for (int j = 1; j < 8; ++j) {
            const ON_3dVector w = s->PointAt(u, dv.ParameterAt(j / 8.0)) - a;
            off = std::max(off, (w - t * (w * t)).Length());
        }
    }
    EXPECT_LE(off, 1e-6);
    EXPECT_LE(contact, 2e-3 * r);
}

// Steps that cannot make a fillet answer 2 with no output and undefined results, inputs untouched:
// a radius larger than the faces (no ball touches both within them), a NaN radius or smoothing
// factor, and a set emptied by an outside delete (external update).
TEST_F(FilletOperator, StepsWithoutAFilletMakeNothing) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* name;
        const char* key;
        double value;
        bool emptySet;
    } rows[] = {{"radius beyond the faces", "FS_Radius", 50.0, false},
                {"NaN radius", "FS_Radius", nan, false},
                {"NaN smoothing", "FS_SmoothingFactor", nan, false},
                {"emptied set", nullptr, 0.0, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TearDown();
        SetUp();
        RightAngle(4.0);
        Value("FS_Radius")->SetDoubleValue(1.0, false);
        ASSERT_EQ(op->Execute(0), kStepDone) << "the scene makes a fillet before the change";
        const int objects = doc->ObjectSlotCount();
        if (row.key) Value(row.key)->SetDoubleValue(row.value, false);
        if (row.emptySet) op->m_set[1]->Clear(true);
        const int mode = row.emptySet ? 5 : 0;
        EXPECT_EQ(op->Execute(mode), kStepNothingDone);
        EXPECT_EQ(op->Compute(mode), kStepNothingDone);
        EXPECT_EQ(op->GetOutputGeometry().GetCount(), 0);
        EXPECT_EQ(Value("FS_ResultDegree")->GetIntValue(), 2147483646);
        EXPECT_EQ(Value("FS_ResultSegments")->GetIntValue(), 2147483646);
        EXPECT_EQ(Value("FS_DeviationValueEdge0")->GetDoubleValue(), KAM_UNSET_VALUE);
        EXPECT_EQ(Value("FS_DeviationValueEdge1")->GetDoubleValue(), KAM_UNSET_VALUE);
        EXPECT_EQ(doc->ObjectSlotCount(), objects);
    }
}

// Trimmed whole objects: each replaces its own input and lies on its own base; with curve and
// polygons on, the outputs run trimmed sides, spine, polygons, fillet.
TEST_F(FilletOperator, TrimmedBasesReplaceTheirOwnInputsInOutputOrder) {
    const double L = 20.0, r = 5.0;
    RightAngle(L);
    for (const char* k : {"FS_Trim0", "FS_Trim1", "FS_Curve", "FS_Polygon"}) Value(k)->SetBoolValue(true, false);
    ASSERT_EQ(op->Execute(0), kStepDone);
    ASSERT_EQ(op->m_modificationInput->GetCount(), 2);
    EXPECT_TRUE(op->m_modificationInput->GetObject(0)->IsSameObject(*Whole(floor)));
    EXPECT_TRUE(op->m_modificationInput->GetObject(1)->IsSameObject(*Whole(wall)));
    const KAM_Geometry3dList& g = op->GetOutputGeometry();
    ASSERT_EQ(g.GetCount(), 7);
    EXPECT_TRUE(KAM_KindCast<KAM_Surface>(g[0]) || KAM_KindCast<KAM_Face>(g[0]));
    for (int k = 2; k < 6; ++k) EXPECT_TRUE(KAM_KindCast<KAM_NurbsCurve3d>(g[k])) << k;
    for (int k = 3; k < 6; ++k) EXPECT_EQ(KAM_KindCast<KAM_NurbsCurve3d>(g[k])->Degree(), 1) << k;
    EXPECT_TRUE(KAM_KindCast<KAM_NurbsSurface>(g[6]));
    // Output 0 stands for the floor, output 1 for the wall: sample their surfaces.
    for (int k = 0; k < 2; ++k) {
        const ON_Surface* s = Output(k);
        ASSERT_NE(s, nullptr) << k;
        const ON_Interval du = s->Domain(0), dv = s->Domain(1);
        for (int i = 0; i <= 4; ++i)
            for (int j = 0; j <= 4; ++j) {
                const ON_3dPoint p = s->PointAt(du.ParameterAt(i / 4.0), dv.ParameterAt(j / 4.0));
                EXPECT_NEAR(k == 0 ? p.z : p.x, 0.0, 1e-9) << k;
            }
    }
    // Each trimmed base keeps exactly its part beyond the contact line x = r (floor) or z = r (wall):
    // the floor's u and the wall's v run across the contact, over [0, L].
    for (int k = 0; k < 2; ++k) {
        const KAM_Face* face = KAM_KindCast<KAM_Face>(g[k]);
        ASSERT_NE(face, nullptr) << k;
        for (int i = 0; i <= 40; ++i)
            for (int j = 1; j < 40; ++j) {
                const double across = i / 40.0, along = j / 40.0;
                if (std::fabs(across * L - r) < 2e-3 * r) continue;
                const KAM_Point2d uv = k == 0 ? KAM_Point2d(across, along) : KAM_Point2d(along, across);
                unsigned char onBoundary = 0;
                EXPECT_EQ(ClassifyPointsInFace(*face, uv, onBoundary, 1e-6), across * L < r ? 0 : -1)
                    << k << " " << across << " " << along;
            }
    }
    // The trimmed bases' edges go into both trimmed-edge lists.
    EXPECT_GT(op->m_trimmedSurfaceEdge[0]->GetCount(), 0);
    EXPECT_EQ(op->m_trimmedSurfaceEdge[0]->GetCount(), op->m_trimmedSurfaceEdge[1]->GetCount());
}

// A floor polysurface of two faces (x in [0, 10] and [10, 20]) against the wall: the fillet touches
// only the first face. Each entry of the input list gets its own first face's piece, so the wall's
// trimmed piece comes second and the untouched second floor face follows as a new object.
TEST_F(FilletOperator, APolysurfaceGivesItsOwnFirstFaceAndTheRestFollows) {
    const double L = 20.0;
    CRhinoObject* poly = doc->AddBrepObject(*TwoFaceFloor(L));
    wall = doc->AddSurfaceObject(*Patch({0, 0, 0}, {0, L, 0}, {0, 0, L}));
    ASSERT_TRUE(poly && wall);
    const KAM_FeatureObj_ptr polyFeature = Whole(poly);
    op->m_set[0]->SetObject(polyFeature, false);
    op->m_set[1]->SetObject(Whole(wall), false);
    KAM_FilletSurfaceCreator& c = op->EnsureCreator();
    for (int i = 0; i < 2; ++i) {
        KAM_ArrayHolder<KAM_Geometry3d_ptr> faces;
        KAM_Array<int> first;
        KAM_FilletSurfaceOperator::CollectSetFaces(op->m_set[i]->GetFeatures(), faces, &first);
        ASSERT_EQ(faces.GetCount(), i == 0 ? 2 : 1);
        EXPECT_EQ(first[0], 0);
        c.SetFaces(i, faces);
    }
    KAM_Point3d points[2] = {{3, 10, 0}, {0, 10, 3}}, vectors[2];
    c.ComputeStartPoints(points, vectors);
    Value("FS_Trim0")->SetBoolValue(true, false);
    Value("FS_Trim1")->SetBoolValue(true, false);
    ASSERT_EQ(op->Compute(0), kStepDone);
    ASSERT_EQ(op->m_modificationInput->GetCount(), 2);
    EXPECT_TRUE(op->m_modificationInput->GetObject(0)->IsSameObject(*polyFeature));
    const KAM_Geometry3dList& g = op->GetOutputGeometry();
    ASSERT_EQ(g.GetCount(), 4);
    // Where each output lies: sample its surface inside its trim loop's box.
    auto lies = [](const KAM_Geometry3d_ptr& geometry) {
        const KAM_Face* face = KAM_KindCast<KAM_Face>(geometry);
        const KAM_Surface* s = face ? face->Surface().Get() : KAM_KindCast<KAM_Surface>(geometry);
        EXPECT_NE(s, nullptr);
        if (!s) return KAM_Point3d(KAM_UNSET_POINT);
        return s->PointAt(s->Domain(0).Mid(), s->Domain(1).Mid(), 0, 0);
    };
    const KAM_Point3d p0 = lies(g[0]), p1 = lies(g[1]), p2 = lies(g[2]);
    EXPECT_NEAR(p0.z, 0.0, 1e-9);
    EXPECT_LT(p0.x, 10.0) << "the first floor face stands for the polysurface";
    EXPECT_NEAR(p1.x, 0.0, 1e-9) << "the wall's own piece replaces the wall";
    EXPECT_NEAR(p2.z, 0.0, 1e-9);
    EXPECT_GT(p2.x, 10.0);
    EXPECT_TRUE(KAM_KindCast<KAM_NurbsSurface>(g[3]));
}

// A cylinder of radius 3 standing on the floor, r = 2: every section is a circle of radius r whose
// centre lies r above the floor and r outside the cylinder.
TEST_F(FilletOperator, CylinderOnAPlaneRollsCirclesAroundIt) {
    const double R = 3.0, r = 2.0;
    Scene(*Patch({-10, -10, 0}, {20, 0, 0}, {0, 20, 0}), *Cylinder(R, 10), {6, 0, 0}, {R, 0, 3});
    Value("FS_Radius")->SetDoubleValue(r, false);
    ASSERT_EQ(op->Execute(0), kStepDone);
    const ON_Surface* s = Output(op->GetOutputFeatures().GetCount() - 1);
    ASSERT_NE(s, nullptr);
    const ON_Interval du = s->Domain(0), dv = s->Domain(1);
    double ball = 0, centre = 0, gap[2] = {0, 0};
    for (int i = 0; i < 400; ++i) {
        const double u = du.ParameterAt((i + 0.5) / 400.0);
        std::vector<ON_3dPoint> section;
        for (int j = 0; j <= 16; ++j) section.push_back(s->PointAt(u, dv.ParameterAt(j / 16.0)));
        Circle c;
        ASSERT_TRUE(FitCircle(section, c)) << i;
        ball = std::max({ball, c.error, std::fabs(c.radius - r)});
        centre = std::max({centre, std::fabs(c.centre.z - r), std::fabs(std::hypot(c.centre.x, c.centre.y) - (R + r))});
        gap[0] = std::max(gap[0], std::fabs(section.front().z));
        gap[1] = std::max(gap[1], std::fabs(std::hypot(section.back().x, section.back().y) - R));
    }
    EXPECT_LE(ball, 2e-3 * r);
    EXPECT_LE(centre, 2e-3 * r);
    EXPECT_LE(gap[0], 2e-3 * r);
    EXPECT_LE(gap[1], 2e-3 * r);
    EXPECT_GE(Value("FS_DeviationValueEdge0")->GetDoubleValue() + 1e-12, gap[0]);
    EXPECT_GE(Value("FS_DeviationValueEdge1")->GetDoubleValue() + 1e-12, gap[1]);
}

// The creator's stations are kept between steps unless the radius or an invert flag changed: a
// marked station survives a smoothing change and is recomputed after a radius change.
TEST_F(FilletOperator, OnlyRadiusAndInvertChangesRollTheBallAgain) {
    RightAngle(20.0);
    ASSERT_EQ(op->Execute(0), kStepDone);
    KAM_FilletSurfaceCreator& c = *op->GetCreator();
    ASSERT_GE(c.m_spinePoints.GetCount(), 2);
    const KAM_Point3d marked = c.m_spinePoints[0] + KAM_Point3d(0, 1e-4, 0);
    const struct {
        const char* key;
        double value;
        bool kept;
    } rows[] = {{"FS_SmoothingFactor", 0.2, true}, {"FS_ShapeFactor", 0.3, true}, {"FS_Radius", 4.0, false}};
    for (const auto& row : rows) {
        c.m_spinePoints[0] = marked;
        Value(row.key)->SetDoubleValue(row.value, false);
        ASSERT_EQ(op->Execute(0), kStepDone) << row.key;
        EXPECT_EQ(c.m_spinePoints[0] == marked, row.kept) << row.key;
    }
    c.m_spinePoints[0] = marked;
    c.m_invert[0] = true;  // differs from "FS_Invert0"
    (void)op->Execute(0);
    EXPECT_FALSE(c.m_spinePoints.GetCount() > 0 && c.m_spinePoints[0] == marked);
}

// A face picked out of a host object is not a whole object: its side is not trimmed.
TEST_F(FilletOperator, TrimNeedsWholeObjects) {
    RightAngle(20.0);
    Value("FS_Trim0")->SetBoolValue(true, false);
    Value("FS_Trim1")->SetBoolValue(true, false);
    CRhinoObject* poly = doc->AddBrepObject(*TwoFaceFloor(20.0));
    ASSERT_TRUE(poly);
    const ON_COMPONENT_INDEX ci(ON_COMPONENT_INDEX::brep_face, 0);
    const KAM_FeatureObj_ptr face(CreateRhinoObjectWrapper(poly, nullptr, nullptr, 8, &ci, false));
    ASSERT_TRUE(face);
    op->m_set[0]->SetObject(face, false);
    bool trim[2] = {true, true};
    op->DetermineTrimSides(trim);
    EXPECT_FALSE(trim[0]);
    EXPECT_TRUE(trim[1]);
    ASSERT_EQ(op->m_modificationInput->GetCount(), 1);
    EXPECT_TRUE(op->m_modificationInput->GetObject(0)->IsSameObject(*Whole(wall)));
    // A side with an empty set follows its trim value.
    op->m_set[1]->Clear(false);
    op->DetermineTrimSides(trim);
    EXPECT_TRUE(trim[1]);
}

// A shown label goes with the next step; an undefined deviation shows none.
TEST_F(FilletOperator, DeviationLabelsFollowTheSteps) {
    op->ShowMaxDeviationLabel(0, 1.0);
    EXPECT_FALSE(op->HasMaxDeviationLabel(0));
    RightAngle(20.0);
    ASSERT_EQ(op->Execute(0), kStepDone);
    op->UpdateMaxDeviationLabel(1, true, 0.5);
    EXPECT_TRUE(op->HasMaxDeviationLabel(1));
    Value("FS_Radius")->SetDoubleValue(50.0, false);
    EXPECT_EQ(op->Execute(0), kStepNothingDone);
    EXPECT_FALSE(op->HasMaxDeviationLabel(1));
}

// Blend fillets are G2 to both bases: at both edges the normal matches the base's and the normal
// curvatures along both parameter directions match the base's closed forms (plane 0; the cylinder
// of radius R about z: -(t . e_theta)^2 / R with the outward normal), at stations between knots.
TEST_F(FilletOperator, BlendTypeMeetsBothBasesToCurvature) {
    const struct {
        const char* name;
        double R;  // 0: the perpendicular planes
        double r;
    } rows[] = {{"planes", 0.0, 5.0}, {"cylinder on a plane", 3.0, 2.0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TearDown();
        SetUp();
        if (row.R == 0.0)
            RightAngle(20.0);
        else
            Scene(*Patch({-10, -10, 0}, {20, 0, 0}, {0, 20, 0}), *Cylinder(row.R, 10), {6, 0, 0}, {row.R, 0, 3});
        Value("FS_Radius")->SetDoubleValue(row.r, false);
        Value("FS_FilletType")->SetIntValue(6, false);
        ASSERT_EQ(op->Execute(0), kStepDone);
        const ON_Surface* s = Output(op->GetOutputFeatures().GetCount() - 1);
        ASSERT_NE(s, nullptr);
        const ON_Interval du = s->Domain(0), dv = s->Domain(1);
        double worstAngle = 0, worstCurvature = 0;
        for (int i = 0; i < 200; ++i) {
            const double u = du.ParameterAt((i + 0.37) / 200.0);
            for (int side = 0; side < 2; ++side) {
                const double v = side == 0 ? dv.Min() : dv.Max();
                ON_3dPoint p;
                ON_3dVector su, sv, suu, suv, svv;
                ASSERT_TRUE(s->Ev2Der(u, v, p, su, sv, suu, suv, svv));
                ON_3dVector n = ON_CrossProduct(su, sv);
                n.Unitize();
                // The base's outward normal at p.
                ON_3dVector nb(0, 0, 1);
                if (side == 1) nb = row.R == 0.0 ? ON_3dVector(1, 0, 0) : ON_3dVector(p.x, p.y, 0);
                nb.Unitize();
                if (n * nb < 0) n = -n;
                worstAngle = std::max(worstAngle, std::acos(std::min(1.0, n * nb)));
                const ON_3dVector e(-p.y, p.x, 0);
                const double rho = std::hypot(p.x, p.y);
                for (int d = 0; d < 2; ++d) {
                    const ON_3dVector t = d == 0 ? su : sv, tt = d == 0 ? suu : svv;
                    const double kf = (tt * n) / (t * t);
                    double kb = 0.0;
                    if (side == 1 && row.R > 0.0) {
                        const double c = (t * e) / (t.Length() * rho);
                        kb = -c * c / row.R;
                    }
                    const double allowed = std::max(0.01 * std::fabs(kb), 1e-3 / row.r);
                    worstCurvature = std::max(worstCurvature, std::fabs(kf - kb) / allowed);
                }
            }
        }
        EXPECT_LE(worstAngle, 2e-3);
        EXPECT_LE(worstCurvature, 1.0);
    }
}

// With two result surfaces only the last supplies the fillet edges; the earlier one's four edges go
// into both trimmed-edge lists, once each.
TEST_F(FilletOperator, EdgesOfEarlierOutputsAreTheTrimmedEdges) {
    CRhinoObject* first = doc->AddSurfaceObject(*Patch({0, 0, 0}, {10, 0, 0}, {0, 10, 0}));
    CRhinoObject* last = doc->AddSurfaceObject(*Patch({0, 0, 5}, {10, 0, 0}, {0, 10, 0}));
    ASSERT_TRUE(first && last);
    op->GetOutputFeatures().Append(Whole(first));
    op->GetOutputFeatures().Append(Whole(first));  // its edges a second time: no repeats
    op->GetOutputFeatures().Append(Whole(last));
    op->ClassifyResultEdges(0, 2);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(op->m_filletSurfaceEdge[i]->GetCount(), 1);
        int side = -1;
        bool reversed = false;
        (void)GetEdgeSurface(op->m_filletSurfaceEdge[i]->GetObject(0), side, reversed);
        EXPECT_EQ(side, i == 0 ? 0 : 2);
        // The fillet edges lie on the last output (z = 5).
        const ON_Curve* edge = GetFeatureONCurve(op->m_filletSurfaceEdge[i]->GetObject(0));
        ASSERT_NE(edge, nullptr);
        EXPECT_NEAR(edge->PointAtStart().z, 5.0, 1e-12);
    }
    // Edges of the outputs before the last: the first surface's four, each on z = 0.
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(op->m_trimmedSurfaceEdge[i]->GetCount(), 4) << i;
        for (const KAM_FeatureObj_ptr& e : op->m_trimmedSurfaceEdge[i]->GetFeatures())
            EXPECT_NEAR(GetFeatureONCurve(e)->PointAtEnd().z, 0.0, 1e-12);
    }
}

TEST(FilletLabels, DecimalsFollowTheValue) {
    const struct {
        double value;
        const wchar_t* text;
    } rows[] = {
        {0.12345678, L"Max 0.1235"}, {0.00005, L"Max 0.00005"}, {0.000005, L"Max 0.000005"}, {5e-8, L"Max 0.0000"}};
    for (const auto& r : rows)
        EXPECT_STREQ(KAM_FilletSurfaceOperator::MaxDeviationText(r.value).c_str(), r.text) << r.value;
}

}  // namespace
