// Tests of KAM_Face: natural boundary, loops as copies, repair, transformation and the binary form.
#include "kernel/strips/face.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/base/xform.h"
#include "kernel/nurbs/polyline_curve2d.h"
#include "tests/support/archive_streams.h"
#include "tests/support/face_fixtures.h"
#include "tests/support/test_util.h"

using namespace face_fixtures;

namespace {

// The flat surface (u, v, 0) over domains given in any order, without a binary form.
class FlatSurface : public KAM_Surface {
    KAM_DECLARE_KIND(FlatSurface, "KAM_Surface", "KAM_Geometry3d", "KAM_Geometry", "KAM_Serializable")
public:
    FlatSurface(const KAM_Interval& u, const KAM_Interval& v) : m_domain{u, v} {}
    KAM_Geometry_ptr Duplicate() const override { return KAM_Geometry_ptr::Adopt(new FlatSurface(*this)); }
    bool GetBoundingBox(KAM_BoundingBox& box) const override {
        box = KAM_BoundingBox({m_domain[0].Min(), m_domain[1].Min(), 0}, {m_domain[0].Max(), m_domain[1].Max(), 0});
        return true;
    }
    bool Transform(const KAM_Xform&) override { return false; }
    bool IsClosed(int, double) const override { return false; }
    bool IsPeriodic(int) const override { return false; }
    KAM_Interval Domain(int direction) const override { return m_domain[direction ? 1 : 0]; }
    bool SetDomain(int, const KAM_Interval&) override { return false; }
    bool Evaluate(double u, double v, double* values, int n, int, int) const override {
        for (int i = 0; i < 3 * (n + 1) * (n + 2) / 2; ++i) values[i] = 0;
        values[0] = u, values[1] = v;
        if (n > 0) values[3] = 1, values[7] = 1;
        return true;
    }
    bool Reverse(int) override { return false; }
    bool Trim(int, const KAM_Interval&, double) override { return false; }
    bool Transpose() override { return false; }
    bool IsoCurve(int, double, KAM_Curve3d_ptr&) const override { return false; }

private:
    KAM_Interval m_domain[2];
};

std::vector<KAM_Point2d> Starts(const KAM_FaceLoop& loop) {
    std::vector<KAM_Point2d> points;
    for (const KAM_FaceTrim_ptr& trim : loop.Trims()) points.push_back(trim->StartPoint());
    return points;
}

void ExpectSameLoops(const KAM_Face& a, const KAM_Face& b) {
    ASSERT_EQ(a.LoopCount(), b.LoopCount());
    for (int i = 0; i < a.LoopCount(); ++i) {
        SCOPED_TRACE("loop " + std::to_string(i));
        const KAM_FaceLoop_ptr la = a.Loop(i), lb = b.Loop(i);
        ASSERT_TRUE(la && lb);
        ASSERT_EQ(la->TrimCount(), lb->TrimCount());
        EXPECT_EQ(la->LoopType(), lb->LoopType());
        for (int j = 0; j < la->TrimCount(); ++j) {
            EXPECT_NEAR2D(la->Trim(j)->StartPoint(), lb->Trim(j)->StartPoint(), 0);
            EXPECT_NEAR2D(la->Trim(j)->EndPoint(), lb->Trim(j)->EndPoint(), 0);
            EXPECT_EQ(la->Trim(j)->IsReversed(), lb->Trim(j)->IsReversed());
        }
    }
}

const std::vector<KAM_Point2d> kHole = {{0.5, 0.25}, {1.5, 0.25}, {1, 0.75}};

TEST(Face, NaturalBoundaryRunsCounterClockwiseWhateverTheDomainOrder) {
    const struct {
        const char* name;
        KAM_Surface_ptr surface;
    } cases[] = {{"nurbs", Plane(0, 2, 0, 1)},
                 {"decreasing u", KAM_Surface_ptr::Adopt(new FlatSurface({2, 0}, {0, 1}))},
                 {"decreasing both", KAM_Surface_ptr::Adopt(new FlatSurface({2, 0}, {1, 0}))}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_Face face(c.surface, 1e-6);
        EXPECT_EQ(face.ValidationFlags(), 0);
        EXPECT_FALSE(face.Surface() == c.surface);  // a private copy
        ASSERT_EQ(face.LoopCount(), 1);
        const KAM_FaceLoop_ptr outer = face.OuterLoop();
        ASSERT_TRUE(outer);
        EXPECT_EQ(outer->LoopType(), KAM_FaceLoop::kOuterLoop);
        EXPECT_EQ(outer->Face(), &face);
        const std::vector<KAM_Point2d> expected = {{0, 0}, {2, 0}, {2, 1}, {0, 1}};
        const std::vector<KAM_Point2d> starts = Starts(*outer);
        ASSERT_EQ(starts.size(), 4u);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR2D(starts[i], expected[i], 0);
        const int iso[] = {6, 9, 10, 5};  // v min, u max, v max, u min
        for (int i = 0; i < 4; ++i) EXPECT_EQ(outer->Trim(i)->IsoFlags(), iso[i]);
        EXPECT_TRUE(face.HasNaturalBoundary());
        EXPECT_TRUE(face.IsUntrimmedSingleLoop());
    }
}

TEST(Face, ToleranceAndEmptyFaces) {
    const double given[] = {-5, 0, 1e-9, 3, 0.01}, held[] = {1e-6, 0, 1e-6, 0.1, 0.01};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(KAM_Face(Plane(0, 1, 0, 1), given[i]).Tolerance(), held[i]);

    KAM_Face empty;
    EXPECT_EQ(empty.ValidationFlags(), KAM_Face::kBadSurface);
    EXPECT_FALSE(empty.IsValid());
    EXPECT_EQ(empty.LoopCount(), 0);
    EXPECT_FALSE(empty.CreateNaturalBoundary());
    EXPECT_FALSE(empty.HasNaturalBoundary());
    EXPECT_FALSE(empty.SetOuterLoop(PolygonTrims(kHole)));
    KAM_BoundingBox box;
    EXPECT_FALSE(empty.GetBoundingBox(box));
    EXPECT_FALSE(empty.Transform(KAM_Xform()));
    int result = 0;
    Written(empty, &result);
    EXPECT_EQ(result, KAM_Face::kSurfaceFailed);

    // An invalid surface keeps one empty place for the outer loop.
    KAM_Face invalid(KAM_Surface_ptr::Adopt(new KAM_NurbsSurface()), 1e-6);
    EXPECT_EQ(invalid.ValidationFlags(), KAM_Face::kBadSurface);
    EXPECT_EQ(invalid.LoopCount(), 1);
    EXPECT_TRUE(invalid.OuterLoop().IsEmpty());
    Written(invalid, &result);
    EXPECT_LT(result, 0);
}

TEST(Face, LoopsAreCopiesOfTheGivenTrims) {
    KAM_Face face(Plane(0, 2, 0, 1), 1e-6);
    KAM_ObjectArray<KAM_FaceTrim_ptr> hole = PolygonTrims(kHole);
    ASSERT_TRUE(face.AddInnerLoop(hole));
    EXPECT_EQ(face.ValidationFlags(), 0);
    EXPECT_EQ(hole[0]->Loop(), nullptr);
    const KAM_FaceLoop_ptr inner = face.Loop(1);
    ASSERT_TRUE(inner);
    EXPECT_EQ(inner->LoopType(), KAM_FaceLoop::kInnerLoop);
    EXPECT_FALSE(inner->Trim(0) == hole[0]);
    EXPECT_TRUE(face.HasNaturalBoundary());
    EXPECT_FALSE(face.IsUntrimmedSingleLoop());
    EXPECT_TRUE(face.Loop(2).IsEmpty());
    EXPECT_TRUE(face.Loop(-1).IsEmpty());

    // An empty hole is appended and spoils the face; an empty outer loop is refused.
    EXPECT_TRUE(face.AddInnerLoop(KAM_ObjectArray<KAM_FaceTrim_ptr>()));
    EXPECT_EQ(face.ValidationFlags(), KAM_Face::kBadLoop);
    EXPECT_EQ(face.Loop(2)->ValidationFlags(), KAM_FaceLoop::kNoTrims);
    EXPECT_TRUE(face.RemoveLoop(2));
    EXPECT_EQ(face.ValidationFlags(), 0);
    EXPECT_FALSE(face.SetOuterLoop(KAM_ObjectArray<KAM_FaceTrim_ptr>()));
    EXPECT_FALSE(face.ReplaceLoop(2, hole));
    EXPECT_FALSE(face.RemoveLoop(2));

    ASSERT_TRUE(face.SetOuterLoop(PolygonTrims({{0.1, 0.1}, {1.9, 0.1}, {1.9, 0.9}, {0.1, 0.9}})));
    EXPECT_EQ(face.ValidationFlags(), 0);
    EXPECT_FALSE(face.HasNaturalBoundary());
    EXPECT_TRUE(face.CreateNaturalBoundary());
    EXPECT_TRUE(face.HasNaturalBoundary());
    ASSERT_TRUE(face.ReplaceLoop(0, hole));
    EXPECT_EQ(face.OuterLoop()->LoopType(), KAM_FaceLoop::kOuterLoop);
    ASSERT_TRUE(face.ReplaceLoop(1, PolygonTrims(kHole)));
    EXPECT_EQ(face.Loop(1)->LoopType(), KAM_FaceLoop::kInnerLoop);
}

TEST(Face, OpenAndCrossingLoopsAreReportedNotFollowed) {
    KAM_ObjectArray<KAM_FaceTrim_ptr> open = PolygonTrims({{0.2, 0.2}, {1.8, 0.2}, {1.8, 0.8}, {0.2, 0.8}});
    open.RemoveAt(3);
    const struct {
        const char* name;
        KAM_ObjectArray<KAM_FaceTrim_ptr> trims;
        int loopFlags;
    } cases[] = {{"open", open, KAM_FaceLoop::kNotClosed},
                 {"crossing diagonals", Trims({Polyline({{0, 0}, {2, 1}}), Polyline({{2, 0}, {0, 1}})}),
                  KAM_FaceLoop::kChainGap | KAM_FaceLoop::kNotClosed},
                 {"bow tie", PolygonTrims({{0, 0}, {2, 1}, {2, 0}, {0, 1}}), 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_Face face(Plane(0, 2, 0, 1), 1e-6);
        ASSERT_TRUE(face.AddInnerLoop(c.trims));
        EXPECT_EQ(face.Loop(1)->ValidationFlags(), c.loopFlags);
        EXPECT_EQ(face.ValidationFlags(), c.loopFlags ? KAM_Face::kBadLoop : 0);
        EXPECT_EQ(face.Loop(1)->ToNurbsCurve().IsEmpty(), c.loopFlags != 0);
        KAM_BoundingBox box;
        EXPECT_EQ(face.GetBoundingBox(box), c.loopFlags == 0);
        // The binary form carries the loop as it is.
        const std::string bytes = WrittenElement(face);
        std::istringstream in(bytes);
        KAM_BinaryReader reader(in);
        KAM_Face_ptr read;
        ASSERT_EQ(reader.ReadElement(read), int(bytes.size()));
        EXPECT_EQ(read->Loop(1)->ValidationFlags(), c.loopFlags);
    }
}

TEST(Face, RepairAndMergeMakeLoopsValid) {
    KAM_Face face(Plane(0, 2, 0, 1), 1e-6);
    // The hole's third junction is 1e-4 open, and its second side has a 3e-5 long piece.
    ASSERT_TRUE(
        face.AddInnerLoop(Trims({Polyline({{0.5, 0.25}, {1.5, 0.25}}), Polyline({{1.5, 0.25}, {1.5, 0.25 + 3e-5}}),
                                 Polyline({{1.5, 0.25 + 3e-5}, {1, 0.75}}), Polyline({{1, 0.7501}, {0.5, 0.25}})})));
    EXPECT_EQ(face.ValidationFlags(), KAM_Face::kBadLoop);
    EXPECT_EQ(face.RepairLoops(0), 0);
    EXPECT_EQ(face.Loop(1)->TrimCount(), 4);
    EXPECT_EQ(LargestJunctionGap(*face.Loop(1)), 0.0);
    EXPECT_EQ(face.MergeShortTrims(0), 0);
    EXPECT_EQ(face.Loop(1)->TrimCount(), 3);
    EXPECT_EQ(LargestJunctionGap(*face.Loop(1)), 0.0);
    EXPECT_TRUE(face.HasNaturalBoundary());  // the sides of the natural boundary are long
    EXPECT_EQ(face.OuterLoop()->TrimCount(), 4);
}

TEST(Face, TransformAndCopyKeepTheLoops) {
    KAM_Face face(Plane(0, 2, 0, 1), 1e-6);
    ASSERT_TRUE(face.AddInnerLoop(PolygonTrims(kHole)));
    KAM_Face copy(face);
    EXPECT_EQ(copy.ValidationFlags(), 0);
    EXPECT_FALSE(copy.Surface() == face.Surface());
    EXPECT_EQ(copy.Loop(1)->Face(), &copy);
    EXPECT_FALSE(copy.Loop(1) == face.Loop(1));
    ExpectSameLoops(face, copy);

    KAM_Xform scale;
    scale.Scale({0, 0, 0}, 3);
    ASSERT_TRUE(face.Transform(scale));
    EXPECT_EQ(face.ValidationFlags(), 0);
    ExpectSameLoops(face, copy);
    KAM_BoundingBox moved, kept;
    ASSERT_TRUE(face.GetBoundingBox(moved));
    ASSERT_TRUE(copy.GetBoundingBox(kept));
    EXPECT_NEAR3D(moved.m_max, KAM_Point3d(6, 3, 0), 1e-14);
    EXPECT_NEAR3D(kept.m_max, KAM_Point3d(2, 1, 0), 1e-14);

    KAM_Face_ptr duplicate(copy.Duplicate());
    ASSERT_TRUE(duplicate);
    ExpectSameLoops(copy, *duplicate);
    KAM_Face assigned;
    assigned = *duplicate;
    duplicate.Reset();  // the assigned face holds copies of its own
    EXPECT_EQ(assigned.ValidationFlags(), 0);
    EXPECT_EQ(assigned.Loop(0)->Face(), &assigned);
    ExpectSameLoops(copy, assigned);
}

// Writes a face body field by field.
struct Body {
    std::ostringstream out;
    KAM_BinaryWriter writer{out};
    Body& Double(double x) {
        writer.WriteDouble(x);
        return *this;
    }
    Body& Int(int x) {
        writer.WriteInt(x);
        return *this;
    }
    Body& Element(const KAM_Serializable& object) {
        object.WriteElement(writer);
        return *this;
    }
    std::string Bytes() const { return out.str(); }
};

TEST(Face, BinaryFormListsTrimsOnceAndLoopsByPosition) {
    KAM_Face face(Plane(0, 2, 0, 1), 1e-5);
    // The second side is the part [1, 2] of a longer polyline: a trimmed copy travels too.
    KAM_ObjectArray<KAM_FaceTrim_ptr> hole = PolygonTrims(kHole);
    hole[1] = KAM_FaceTrim_ptr::Adopt(new KAM_FaceTrim(Polyline({{2, -0.25}, kHole[1], kHole[2]})));
    ASSERT_TRUE(hole[1]->SetInterval(KAM_Interval(1, 2)));
    ASSERT_TRUE(face.AddInnerLoop(hole));
    ASSERT_EQ(face.ValidationFlags(), 0);
    int written = 0;
    const std::string body = Written(face, &written);
    ASSERT_EQ(written, int(body.size()));

    std::istringstream in(body);
    KAM_BinaryReader reader(in);
    double tolerance = 0;
    EXPECT_EQ(reader.ReadDouble(tolerance), 8);
    EXPECT_EQ(tolerance, 1e-5);
    KAM_Surface_ptr surface;
    EXPECT_GT(reader.ReadElement(surface), 0);
    std::vector<int> ints;
    int n = 0;
    reader.ReadInt(n);
    ints.push_back(n);
    for (int i = 0; i < n; ++i) {
        KAM_FaceTrim_ptr trim;
        EXPECT_GT(reader.ReadElement(trim), 0);
    }
    while (reader.ReadInt(n) > 0) ints.push_back(n);
    EXPECT_EQ(ints, std::vector<int>({7, 2, 4, 0, 1, 2, 3, 3, 4, 5, 6}));

    std::istringstream again(WrittenElement(face));
    KAM_BinaryReader elementReader(again);
    KAM_Face_ptr read;
    ASSERT_GT(elementReader.ReadElement(read), 0);
    EXPECT_EQ(read->ValidationFlags(), 0);
    EXPECT_EQ(read->Tolerance(), 1e-5);
    ExpectSameLoops(face, *read);
    EXPECT_EQ(read->Loop(1)->Trim(1)->Interval(), KAM_Interval(1, 2));
    EXPECT_FALSE(read->Loop(1)->Trim(1)->TrimmedCurve().IsEmpty());
    EXPECT_EQ(WrittenElement(*read), WrittenElement(face));
}

// A hole side that is a polyline used up to just past a vertex: its trimmed copy drops that vertex
// rather than keep a step the copy's reader refuses, so the face reads back as it was written.
TEST(Face, TrimEndingBesideAVertexReadsBack) {
    const double s = KAM_PolylineCurve2d::kDefaultSnapTolerance;
    const KAM_Point2d beyond = kHole[2] + (kHole[2] - kHole[1]);
    KAM_FaceTrim_ptr side = KAM_FaceTrim_ptr::Adopt(new KAM_FaceTrim(Polyline({kHole[1], kHole[2], beyond})));
    ASSERT_TRUE(side->SetInterval(KAM_Interval(0, 1 + 1.5 * s)));
    KAM_ObjectArray<KAM_FaceTrim_ptr> hole;
    hole.Append(KAM_FaceTrim_ptr::Adopt(new KAM_FaceTrim(Polyline({kHole[0], kHole[1]}))));
    hole.Append(side);
    hole.Append(KAM_FaceTrim_ptr::Adopt(new KAM_FaceTrim(Polyline({side->EndPoint(), kHole[0]}))));
    KAM_Face face(Plane(0, 2, 0, 1), 1e-5);
    ASSERT_TRUE(face.AddInnerLoop(hole));
    ASSERT_EQ(face.ValidationFlags(), 0);
    KAM_PolylineCurve2d_ptr copy(face.Loop(1)->Trim(1)->TrimmedCurve());
    ASSERT_FALSE(copy.IsEmpty());
    ASSERT_EQ(copy->PointCount(), 2);
    EXPECT_EQ(copy->Parameters()[1], 1 + 1.5 * s);

    const std::string bytes = WrittenElement(face);
    std::istringstream in(bytes);
    KAM_BinaryReader reader(in);
    KAM_Face_ptr read;
    ASSERT_EQ(reader.ReadElement(read), int(bytes.size()));
    EXPECT_EQ(read->ValidationFlags(), 0);
    ExpectSameLoops(face, *read);
    EXPECT_EQ(WrittenElement(*read), bytes);
}

TEST(Face, ReadShareTrimsBetweenLoopsAsCopies) {
    KAM_ObjectArray<KAM_FaceTrim_ptr> sides = PolygonTrims({{0, 0}, {2, 0}, {2, 1}, {0, 1}});
    KAM_FaceTrim_ptr diagonal = KAM_FaceTrim_ptr::Adopt(new KAM_FaceTrim(Polyline({{0, 0}, {2, 1}})));
    // Loop 0 is the whole square; loop 1 the triangle below the diagonal, sharing sides 0 and 1.
    Body body;
    body.Double(1e-6).Element(*KAM_Surface_ptr(Plane(0, 2, 0, 1))).Int(5);
    for (const KAM_FaceTrim_ptr& side : sides) body.Element(*side);
    body.Element(*diagonal).Int(2).Int(4).Int(0).Int(1).Int(2).Int(3).Int(3).Int(0).Int(1).Int(4);
    const std::string bytes = body.Bytes();
    std::istringstream in(bytes);
    KAM_BinaryReader reader(in);
    KAM_Face face;
    ASSERT_EQ(face.Read(reader), int(bytes.size()));
    EXPECT_EQ(face.ValidationFlags(), 0);
    ASSERT_EQ(face.LoopCount(), 2);
    const KAM_FaceLoop_ptr triangle = face.Loop(1);
    ASSERT_EQ(triangle->TrimCount(), 3);
    EXPECT_EQ(triangle->ValidationFlags(), 0);
    EXPECT_EQ(std::vector<bool>(
                  {triangle->Trim(0)->IsReversed(), triangle->Trim(1)->IsReversed(), triangle->Trim(2)->IsReversed()}),
              std::vector<bool>({false, false, true}));  // the diagonal runs back to the start
    for (int j = 0; j < 2; ++j) {
        EXPECT_FALSE(triangle->Trim(j) == face.OuterLoop()->Trim(j));
        EXPECT_EQ(triangle->Trim(j)->Loop(), triangle.Get());
        EXPECT_NEAR2D(triangle->Trim(j)->StartPoint(), face.OuterLoop()->Trim(j)->StartPoint(), 0);
    }
    // The writer numbers each loop's trims apart again: 4 + 3 trims.
    int written = 0;
    const std::string rewritten = Written(face, &written);
    ASSERT_GT(written, 0);
    std::istringstream back(rewritten);
    KAM_BinaryReader backReader(back);
    KAM_Face copy;
    ASSERT_EQ(copy.Read(backReader), written);
    ExpectSameLoops(face, copy);
}

TEST(Face, ReadReportsEachBadField) {
    const KAM_Surface_ptr plane = Plane(0, 1, 0, 1);
    const KAM_ObjectArray<KAM_FaceTrim_ptr> sides = PolygonTrims({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    // A body with the square's four sides, cut or altered after the given fields.
    const auto square = [&](const std::function<void(Body&)>& loops) {
        Body body;
        body.Double(1e-6).Element(*plane).Int(4);
        for (const KAM_FaceTrim_ptr& side : sides) body.Element(*side);
        loops(body);
        return body.Bytes();
    };
    const std::string good = square([](Body& b) { b.Int(1).Int(4).Int(0).Int(1).Int(2).Int(3); });
    const std::string naturalOnly = square([](Body& b) { b.Int(0); });
    const struct {
        const char* name;
        std::string body;
        int code;
    } cases[] = {
        {"good", good, int(good.size())},
        {"no loops keep the natural boundary", naturalOnly, int(naturalOnly.size())},
        {"nothing", "", KAM_Face::kToleranceFailed},
        {"no surface element", Body().Double(1e-6).Bytes(), KAM_Face::kSurfaceFailed},
        {"no surface", Body().Double(1e-6).Element(*sides[0]).Int(0).Int(0).Bytes(), KAM_Face::kNoSurface},
        {"no trim count", Body().Double(1e-6).Element(*plane).Bytes(), KAM_Face::kTrimCountFailed},
        {"negative trim count", Body().Double(1e-6).Element(*plane).Int(-1).Bytes(), KAM_Face::kTrimCountFailed},
        {"trims cut short", Body().Double(1e-6).Element(*plane).Int(5).Element(*sides[0]).Bytes(),
         KAM_Face::kTrimFailed},
        {"a trim that is a surface", Body().Double(1e-6).Element(*plane).Int(1).Element(*plane).Bytes(),
         KAM_Face::kNotATrim},
        {"no loop count", square([](Body&) {}), KAM_Face::kLoopCountFailed},
        {"negative loop count", square([](Body& b) { b.Int(-2); }), KAM_Face::kLoopCountFailed},
        {"negative trim count of a loop", square([](Body& b) { b.Int(1).Int(-1); }), KAM_Face::kLoopTrimCountFailed},
        {"position past the trims", square([](Body& b) { b.Int(1).Int(2).Int(0).Int(4); }), KAM_Face::kPositionFailed},
        {"negative position", square([](Body& b) { b.Int(1).Int(1).Int(-1); }), KAM_Face::kPositionFailed},
        {"positions cut short", square([](Body& b) { b.Int(1).Int(4).Int(0); }), KAM_Face::kPositionFailed},
        {"empty outer loop", square([](Body& b) { b.Int(1).Int(0); }), KAM_Face::kOuterLoopRefused},
        {"empty hole", square([](Body& b) { b.Int(2).Int(4).Int(0).Int(1).Int(2).Int(3).Int(0); }),
         KAM_Face::kEmptyInnerLoop},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::istringstream in(c.body);
        KAM_BinaryReader reader(in);
        KAM_Face face;
        EXPECT_EQ(face.Read(reader), c.code);
        if (c.code > 0) {
            EXPECT_EQ(face.ValidationFlags(), 0);
            EXPECT_TRUE(face.IsUntrimmedSingleLoop());
        }
    }
}

}  // namespace

TEST(Face, ConvertTrimsGivesForwardNurbsTrimsOverTheirWholeCurves) {
    // Outer loop: reversed trims, a polyline and a NURBS arc used over part of its domain; a hole of
    // three sides. Converted, every trim is a NURBS curve, not reversed, over its whole domain, and the
    // loops run through the same points in the same direction: the face classifies alike.
    KAM_Face face(Plane(0, 4, 0, 4), 1e-6);
    KAM_ObjectArray<KAM_FaceTrim_ptr> outer =
        Trims({Polyline({{0.5, 0.5}, {3.5, 0.5}}), Polyline({{3.5, 2.5}, {3.5, 0.5}}),  // to be reversed
               QuarterCircle({2.5, 2.5}, 0.0, 0.0, 1.0), Polyline({{1.5, 4.5}, {0.5, 0.5}})});
    outer[1]->SetReversed(true);
    // The arc runs (3.5, 2.5) to (2.5, 3.5); used from (3.5, 2.5) to a point before its end, which the
    // last trim then starts from.
    ASSERT_TRUE(outer[2]->SetInterval(KAM_Interval(0.0, 0.6)));
    const KAM_Point2d arc_end = outer[2]->EndPoint();
    outer[3] = KAM_FaceTrim_ptr::Adopt(new KAM_FaceTrim(Polyline({arc_end, {0.5, 0.5}})));
    ASSERT_TRUE(face.AddOuterLoop(outer));
    ASSERT_TRUE(face.AddInnerLoop(PolygonTrims({{1, 1}, {2, 1}, {1.5, 2}})));
    ASSERT_EQ(face.ValidationFlags(), 0);

    std::vector<std::vector<std::pair<KAM_Point2d, KAM_Point2d>>> ends;
    for (int i = 0; i < face.LoopCount(); ++i) {
        ends.emplace_back();
        for (const KAM_FaceTrim_ptr& t : face.Loop(i)->Trims())
            ends.back().emplace_back(t->StartPoint(), t->EndPoint());
    }
    KAM_ObjectArray<KAM_Point2d> grid;
    for (int i = 0; i <= 40; ++i)
        for (int j = 0; j <= 40; ++j) grid.Append(KAM_Point2d(0.1 * i, 0.1 * j + 0.013));
    KAM_Array<int> before, after;
    KAM_Array<unsigned char> flags;
    ASSERT_TRUE(face.ClassifyPoints(grid, before, flags, 0));

    EXPECT_EQ(face.ConvertTrims(1e-5), 0);
    ASSERT_EQ(face.LoopCount(), 2);
    EXPECT_EQ(face.Loop(0)->LoopType(), KAM_FaceLoop::kOuterLoop);
    EXPECT_EQ(face.Loop(1)->LoopType(), KAM_FaceLoop::kInnerLoop);
    for (int i = 0; i < face.LoopCount(); ++i) {
        const KAM_FaceLoop_ptr loop = face.Loop(i);
        ASSERT_EQ(loop->TrimCount(), static_cast<int>(ends[i].size()));
        for (int k = 0; k < loop->TrimCount(); ++k) {
            SCOPED_TRACE(testing::Message() << "loop " << i << " trim " << k);
            const KAM_FaceTrim_ptr t = loop->Trim(k);
            EXPECT_TRUE(t->Curve().PointeeIsKindOf("KAM_NurbsCurve2d"));
            EXPECT_FALSE(t->IsReversed());
            EXPECT_FALSE(t->TrimmedCurve()) << "used over the whole curve";
            EXPECT_LE(Distance(t->StartPoint(), ends[i][k].first), 1e-12);
            EXPECT_LE(Distance(t->EndPoint(), ends[i][k].second), 1e-12);
        }
    }
    ASSERT_TRUE(face.ClassifyPoints(grid, after, flags, 0));
    for (int i = 0; i < grid.GetCount(); ++i) EXPECT_EQ(after[i], before[i]) << i;
}
