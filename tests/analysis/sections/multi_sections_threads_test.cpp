// The multi-plane passes on the pool: surfaces and meshes prepared and sectioned by several workers
// give exactly the sections of a run on one worker, and a second run on many workers queues nothing.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "analysis/sections/section_analysis_n_definition_impl.h"
#include "core/thread_pool.h"
#include "document/wrappers/wrapper_factories.h"
#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_mesh.h"
#include "platform/opennurbs/on_nurbs_surface.h"

namespace {

using Impl = KAM_SectionAnalysisNDefinitionImpl;

// A brep of one bumpy bicubic face, shifted by dx.
ON_Brep* Bumpy(double dx, int k) {
    ON_NurbsSurface s(3, false, 4, 4, 4, 4);
    (void)s.MakeClampedUniformKnotVector(0, 1.0);
    (void)s.MakeClampedUniformKnotVector(1, 1.0);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) (void)s.SetCV(i, j, ON_3dPoint(dx + i, j, 0.4 * ((i + j + k) % 3) - 0.2));
    return ON_BrepFromSurface(s);
}

ON_Mesh* Ramp(double dx) {
    auto* m = new ON_Mesh;
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) (void)m->SetVertex(j * 4 + i, ON_3dPoint(dx + i, j, 0.25 * i - 0.3));
    int f = 0;
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            (void)m->SetQuad(f++, j * 4 + i, j * 4 + i + 1, (j + 1) * 4 + i + 1, (j + 1) * 4 + i);
    return m;
}

std::vector<std::vector<KAM_Point3d>> AllSections(const Impl& impl) {
    std::vector<std::vector<KAM_Point3d>> out;
    for (const Impl::ObjectRecord* record : impl.GetActiveRecords())
        for (const Impl::ResultVector& results : record->results)
            for (const Impl::PlaneResult& r : results)
                for (const KAM_Polyline3d_ptr& p : *r.polylines) {
                    out.emplace_back();
                    for (const KAM_Point3d& q : p->Points()) out.back().push_back(q);
                }
    return out;
}

TEST(MultiSectionsThreads, ManyWorkersGiveTheSectionsOfOne) {
    std::vector<KAM_FeatureObj_ptr> objects;
    for (int k = 0; k < 16; ++k)
        objects.push_back(KAM_FeatureObj_ptr(CreateRhinoObjectFromONGeometry(Bumpy(4.0 * k, k))));
    for (int k = 0; k < 4; ++k) objects.push_back(KAM_FeatureObj_ptr(CreateRhinoObjectFromONGeometry(Ramp(5.0 * k))));
    KAM_ObjectArray<KAM_Plane> planes(20);
    for (int j = 0; j < 12; ++j) {
        KAM_Plane p;
        ASSERT_TRUE(p.CreateFromNormal({0, 0, -0.25 + 0.045 * j}, {0.002, 0.01, 1}));
        planes.Append(p);
    }
    const int saved = KAM::Concurrency::CachedWorkerCount.load();
    std::vector<std::vector<KAM_Point3d>> reference;
    for (const int workers : {1, 8}) {
        KAM::Concurrency::CachedWorkerCount.store(workers);
        auto impl = KAM_SectionAnalysisNDefinitionImpl_ptr::Adopt(new Impl);
        for (const KAM_FeatureObj_ptr& o : objects) {
            ASSERT_TRUE(o);
            impl->AddObject(o);
        }
        impl->RunPrepareWorkers(planes);
        impl->RunSectionWorkers(planes);
        EXPECT_EQ(impl->GetLastFaceItemCount(), 16);
        EXPECT_EQ(impl->GetLastMeshItemCount(), 4);
        const auto sections = AllSections(*impl);
        EXPECT_GT(sections.size(), 40u);
        if (workers == 1) {
            reference = sections;
        } else {
            ASSERT_EQ(sections.size(), reference.size());
            for (std::size_t i = 0; i < sections.size(); ++i) {
                ASSERT_EQ(sections[i].size(), reference[i].size()) << i;
                for (std::size_t k = 0; k < sections[i].size(); ++k) EXPECT_EQ(sections[i][k], reference[i][k]);
            }
            impl->RunPrepareWorkers(planes);
            impl->RunSectionWorkers(planes);
            EXPECT_EQ(impl->GetLastFaceItemCount(), 0);
        }
    }
    KAM::Concurrency::CachedWorkerCount.store(saved);
}

}  // namespace
