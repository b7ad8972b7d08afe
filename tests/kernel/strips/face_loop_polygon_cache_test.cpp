// Tests of the loop polygon cache: every edit of a loop or its trims drops it, and several threads
// classifying points on one face see what one thread sees.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <thread>
#include <vector>

#include "kernel/base/tessellation_settings.h"
#include "kernel/nurbs/nurbs_curve2d.h"
#include "kernel/nurbs/polyline_curve2d.h"
#include "kernel/strips/face.h"
#include "kernel/strips/face_loop.h"
#include "tests/kernel/strips/face_cutting_fixture.h"

using namespace face_cutting_fixture;

namespace {

// The settings the cache uses, given explicitly so that ToPolyline builds afresh.
KAM_TessellationSettings LoopDefaults() {
    KAM_TessellationSettings s;
    s.initialSegmentCount = 10;
    s.insertCount = 1;
    s.minimumLength = 1e-4;
    s.maximumLength = 10.0;
    s.chordTolerance = 0.0;
    s.angleTolerance = 0.5235987755982989;
    return s;
}

void ExpectCacheIsFresh(const KAM_FaceLoop& loop) {
    KAM_PolylineCurve2d fresh;
    const KAM_TessellationSettings s = LoopDefaults();
    const bool built = loop.ToPolyline(fresh, &s);
    const std::shared_ptr<const KAM_PolylineCurve2d> cached = loop.CachedPolygon();
    ASSERT_EQ(bool(cached), built);
    if (!built) return;
    ASSERT_EQ(cached->PointCount(), fresh.PointCount());
    for (int i = 0; i < fresh.PointCount(); ++i)
        EXPECT_EQ(cached->Polyline().Points()[i], fresh.Polyline().Points()[i]);
}

KAM_Matrix3x3 Shift(double dx, double dy) {
    KAM_Matrix3x3 m;
    m.a[0][0] = m.a[1][1] = m.a[2][2] = 1;
    m.a[0][2] = dx;
    m.a[1][2] = dy;
    return m;
}

TEST(FaceLoopPolygonCache, EveryEditDropsIt) {
    struct Edit {
        const char* name;
        std::function<void(KAM_FaceLoop&)> apply;
    };
    const std::vector<Edit> edits = {
        {"loop transform", [](KAM_FaceLoop& l) { EXPECT_TRUE(l.Transform(Shift(0.5, 0.25))); }},
        {"trim transform", [](KAM_FaceLoop& l) { EXPECT_TRUE(l.Trim(1)->Transform(Shift(0.1, 0))); }},
        {"trim end points",
         [](KAM_FaceLoop& l) {
             EXPECT_TRUE(l.Trim(0)->SetEndPoints({1, 1}, {2.1, 1}, true));
         }},
        {"gap closing",
         [](KAM_FaceLoop& l) {
             EXPECT_TRUE(l.Trim(1)->Transform(Shift(0.01, 0)));
             EXPECT_TRUE(l.CloseGaps(0.0, true));
         }},
        {"trim reversed", [](KAM_FaceLoop& l) { l.Trim(2)->SetReversed(!l.Trim(2)->IsReversed()); }},
        {"trim interval",
         [](KAM_FaceLoop& l) {
             const KAM_Interval d = l.Trim(3)->BaseCurve()->Domain();
             EXPECT_TRUE(l.Trim(3)->SetInterval(KAM_Interval(d.Min(), 0.5 * (d.Min() + d.Max()))));
         }},
        {"revalidation", [](KAM_FaceLoop& l) { l.Validate(true, KAM_FaceLoop::kAllChecks); }},
        {"assignment",
         [](KAM_FaceLoop& l) {
             KAM_Face other = SquareFace({{0.5, 1.5, 2.5, 3.5}});
             l = *other.Loop(1);
         }},
    };
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.name);
        KAM_Face face = SquareFace({{1, 2, 1, 2}});
        KAM_FaceLoop_ptr hole = face.Loop(1);
        const std::shared_ptr<const KAM_PolylineCurve2d> first = hole->CachedPolygon();
        ASSERT_TRUE(first);
        EXPECT_EQ(hole->CachedPolygon().get(), first.get());  // kept while nothing changes
        e.apply(*hole);
        ExpectCacheIsFresh(*hole);
    }
    // The point test follows a moved hole.
    KAM_Face face = SquareFace({{1, 2, 1, 2}});
    EXPECT_FALSE(face.IsPointInside({1.5, 1.5}, 0));
    EXPECT_TRUE(face.Loop(1)->Transform(Shift(2, 0)));
    EXPECT_TRUE(face.IsPointInside({1.5, 1.5}, 0));
    EXPECT_FALSE(face.IsPointInside({3.5, 1.5}, 0));
}

// Edits made on a trim's curve itself, past the trim's operations: the cache sees each of them,
// and the point test follows. The square hole [1, 2]^2 is four NURBS lines, or one closed polyline.
TEST(FaceLoopPolygonCache, EditsOnATrimsCurveDropIt) {
    struct Edit {
        const char* name;
        bool polyline;
        std::function<void(KAM_FaceLoop&)> apply;
    };
    auto nurbsOf = [](const KAM_Curve2d_ptr& c) { return KAM_KindCast<KAM_NurbsCurve2d>(c.Get()); };
    const std::vector<Edit> edits = {
        {"control point of the used curve", false,
         [&](KAM_FaceLoop& l) {
             // Trim 2 runs from (2, 2) to (2, 1): its side moves out to x = 3.
             KAM_NurbsCurve2d* c = nurbsOf(l.Trim(2)->Curve());
             ASSERT_TRUE(c);
             ASSERT_TRUE(c->SetCV(0, KAM_Point2d(3, 2)));
             ASSERT_TRUE(c->SetCV(1, KAM_Point2d(3, 1)));
         }},
        {"raw control values of the base curve", false,
         [&](KAM_FaceLoop& l) {
             KAM_NurbsCurve2d* c = nurbsOf(l.Trim(2)->BaseCurve());
             ASSERT_TRUE(c);
             double* v = c->Engine().Values();
             const int stride = c->Engine().Stride();
             v[0] = 3.0 * (c->Engine().IsRational() ? v[2] : 1.0);
             v[stride] = 3.0 * (c->Engine().IsRational() ? v[stride + 2] : 1.0);
         }},
        {"points of a polyline curve", true,
         [&](KAM_FaceLoop& l) {
             KAM_PolylineCurve2d* c = KAM_KindCast<KAM_PolylineCurve2d>(l.Trim(0)->BaseCurve().Get());
             ASSERT_TRUE(c);
             KAM_ObjectArray<KAM_Point2d> points(5);
             for (const KAM_Point2d& p :
                  {KAM_Point2d(1, 1), KAM_Point2d(1, 2), KAM_Point2d(3, 2), KAM_Point2d(3, 1), KAM_Point2d(1, 1)})
                 points.Append(p);
             ASSERT_TRUE(c->SetPoints(points));
         }},
    };
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.name);
        KAM_Face face = SquareFace();
        const KAM_Point2d corners[5] = {{1, 1}, {1, 2}, {2, 2}, {2, 1}, {1, 1}};
        KAM_ObjectArray<KAM_FaceTrim_ptr> trims;
        if (e.polyline) {
            KAM_ObjectArray<KAM_Point2d> points(5);
            for (const KAM_Point2d& p : corners) points.Append(p);
            trims.Append(KAM_FaceTrim_ptr::Adopt(new KAM_FaceTrim(KAM_PolylineCurve2d(points))));
        } else {
            for (int i = 0; i < 4; ++i)
                trims.Append(
                    KAM_FaceTrim_ptr::Adopt(new KAM_FaceTrim(KAM_Curve2d_ptr(Line(corners[i], corners[i + 1])))));
        }
        ASSERT_TRUE(face.AddInnerLoop(trims));
        ASSERT_TRUE(face.IsValid());
        KAM_FaceLoop_ptr hole = face.Loop(1);
        ASSERT_TRUE(hole->CachedPolygon());
        EXPECT_TRUE(face.IsPointInside({2.5, 1.5}, 0));
        e.apply(*hole);
        ExpectCacheIsFresh(*hole);
        EXPECT_FALSE(face.IsPointInside({2.5, 1.5}, 0));
        EXPECT_TRUE(face.IsPointInside({3.5, 1.5}, 0));
    }
}

TEST(FaceLoopPolygonCache, ThreadsClassifyAsOneThreadDoes) {
    const KAM_Face face = SquareFace({{0.5, 1.5, 0.5, 1.5}, {2.2, 3.6, 2.5, 3.1}});
    std::mt19937 rng(77);
    std::uniform_real_distribution<double> coord(-0.2, 4.2);
    KAM_ObjectArray<KAM_Point2d> points(2000);
    for (int i = 0; i < 2000; ++i) {
        const double x = coord(rng);
        const double y = coord(rng);
        points.Append({x, y});
    }
    // The threads start before any polygon is cached.
    constexpr int kThreads = 6;
    std::vector<KAM_Array<int>> codes(kThreads);
    std::vector<int> ok(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            KAM_Array<unsigned char> flags;
            ok[static_cast<std::size_t>(t)] = face.ClassifyPoints(points, codes[static_cast<std::size_t>(t)], flags, 0);
        });
    for (std::thread& th : threads) th.join();
    KAM_Array<int> reference;
    KAM_Array<unsigned char> flags;
    ASSERT_TRUE(face.ClassifyPoints(points, reference, flags, 0));
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_TRUE(ok[static_cast<std::size_t>(t)]);
        ASSERT_EQ(codes[static_cast<std::size_t>(t)].GetCount(), reference.GetCount());
        for (int i = 0; i < reference.GetCount(); ++i) ASSERT_EQ(codes[static_cast<std::size_t>(t)][i], reference[i]);
    }
    // Against the closed form of squares.
    for (int i = 0; i < points.GetCount(); ++i) {
        const KAM_Point2d& p = points[i];
        const bool far = p.x < -1e-3 || p.x > 4.001 || p.y < -1e-3 || p.y > 4.001;
        const bool inHole1 = p.x > 0.501 && p.x < 1.499 && p.y > 0.501 && p.y < 1.499;
        if (far) {
            EXPECT_EQ(reference[i], 0);
        }
        if (inHole1) {
            EXPECT_EQ(reference[i], 1);
        }
    }
}

}  // namespace
