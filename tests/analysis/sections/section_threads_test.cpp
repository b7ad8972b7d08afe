// The plane sections of many faces at once on the thread pool, one face per item as the multi-plane
// sections run them: each item's contours equal those of the same face sectioned alone.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "analysis/sections/surface_plane_intersection.h"
#include "core/thread_pool.h"
#include "kernel/base/polyline3d.h"
#include "kernel/nurbs/nurbs_surface.h"

namespace {

using KAM::Concurrency::ThreadPool;

KAM_Face_ptr BicubicFace(double x0, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> h(-1, 1);
    auto* s = new KAM_NurbsSurface(3, 3, 5, 5, false);
    const double knots[] = {0, 0, 0, 1, 2, 2, 2};
    EXPECT_TRUE(s->Knots(0).SetKnots(knots, 7));
    EXPECT_TRUE(s->Knots(1).SetKnots(knots, 7));
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j) EXPECT_TRUE(s->SetCV(i, j, KAM_Point3d(x0 + 2.0 * i, 2.0 * j, h(rng))));
    return KAM_Face_ptr::Adopt(new KAM_Face(KAM_Surface_ptr::Adopt(s), 1e-6));
}

using Sections = std::vector<std::vector<KAM_Point3d>>;

// Every plane's contours of one face, as 3D points, in the item's own output slot.
class FaceItem : public ThreadPool::WorkItem {
public:
    FaceItem(const KAM_Face_ptr& face, const std::vector<KAM_Plane>& planes, Sections& out)
        : m_face(face), m_planes(planes), m_out(out) {}
    void Run() override {
        KAM_SurfacePlaneIntersection context(0.75);
        context.SetFace(m_face);
        for (const KAM_Plane& p : m_planes) {
            context.plane = p;
            KAM_ObjectArray<KAM_CurveOnSurface_ptr> contours;
            context.Intersect(contours);
            for (const KAM_CurveOnSurface_ptr& c : contours) {
                KAM_Polyline3d polyline;
                EXPECT_TRUE(c->ToPolyline3d(polyline));
                m_out.emplace_back(polyline.Points().begin(), polyline.Points().end());
            }
        }
    }

private:
    KAM_Face_ptr m_face;
    const std::vector<KAM_Plane>& m_planes;
    Sections& m_out;
};

TEST(SectionThreads, FacesSectionedOnThePoolMatchTheirSerialSections) {
    std::vector<KAM_Face_ptr> faces;
    for (int k = 0; k < 12; ++k) faces.push_back(BicubicFace(8.0 * k, unsigned(31 + k)));
    std::vector<KAM_Plane> planes(15);
    for (int k = 0; k < 15; ++k)
        ASSERT_TRUE(
            planes[std::size_t(k)].CreateFromNormal(KAM_Point3d(0.3 + 6.4 * k, 0, 0), KAM_Point3d(1, 0.2, 0.1)));
    std::vector<Sections> serial(faces.size()), parallel(faces.size());
    for (std::size_t f = 0; f < faces.size(); ++f) FaceItem(faces[f], planes, serial[f]).Run();
    ThreadPool::WorkList items;
    for (std::size_t f = 0; f < faces.size(); ++f) items.Append(new FaceItem(faces[f], planes, parallel[f]));
    ThreadPool pool;
    pool.threadCount = 4;
    pool.Run(items);
    for (ThreadPool::WorkItem* item : items) delete item;
    std::size_t contours = 0;
    for (std::size_t f = 0; f < faces.size(); ++f) {
        ASSERT_EQ(parallel[f].size(), serial[f].size()) << "face " << f;
        for (std::size_t c = 0; c < serial[f].size(); ++c) EXPECT_EQ(parallel[f][c], serial[f][c]) << "face " << f;
        contours += serial[f].size();
    }
    EXPECT_GT(contours, faces.size()) << "the planes cut the faces";
}

}  // namespace
