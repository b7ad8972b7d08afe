// The shaded curvature computation's worker batches under several worker counts: two analyses of 70
// objects, one after the other and again after a recolour, give the same meshes and values whatever
// the count.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "analysis/shaded/shaded_curvature_computation.h"
#include "core/thread_pool.h"
#include "document/wrappers/rhino_surface_object.h"
#include "platform/opennurbs/on_nurbs_surface.h"

namespace {

// Small bicubic patches, each a little different, held by free wrappers (no host document).
KAM_FeatureList Patches(int count) {
    KAM_FeatureList list = NewFeatureList(count);
    for (int i = 0; i < count; ++i) {
        auto* s = new ON_NurbsSurface(3, false, 4, 4, 4, 4);
        (void)s->MakeClampedUniformKnotVector(0, 1.0);
        (void)s->MakeClampedUniformKnotVector(1, 1.0);
        for (int a = 0; a < 4; ++a)
            for (int b = 0; b < 4; ++b)
                (void)s->SetCV(a, b, ON_3dPoint(a, b, 0.01 * ((a * 3 + b * 5 + i) % 7) * (a % 3 ? 1 : -1)));
        list.Append(KAM_FeatureObj_ptr::Adopt(new KAM_Rhino_Surface_Object(s)));
    }
    return list;
}

struct Outcome {
    std::vector<int> batches;
    std::vector<int> counts;
    std::vector<double> values;
    double minimum = 0, maximum = 0;
};

Outcome Compute(KAM_ShadedCurvatureAnalysisDefinitionImpl& impl, const KAM_FeatureList& features) {
    Outcome o;
    EXPECT_TRUE(impl.Calculate(features));
    o.batches = impl.m_lastBatches;
    for (const KAM_ON_ValueMesh_ptr& vm : *impl.m_display->m_valueMeshes) {
        o.counts.push_back(vm->m_count);
        for (int i = 0; i < vm->m_count; i += 5) o.values.push_back(vm->m_values[static_cast<size_t>(i)]);
    }
    o.minimum = impl.m_minimum;
    o.maximum = impl.m_maximum;
    return o;
}

TEST(ShadedCurvatureThreads, SameResultForEveryWorkerCount) {
    const KAM_FeatureList features = Patches(70);
    Outcome reference;
    bool first = true;
    for (int processors : {1, 4, 16}) {
        KAM::Concurrency::CachedWorkerCount.store(processors);  // the test's reset between counts
        const int batch = ShadedCurvatureBatchSize(processors);
        std::vector<int> batches;
        for (int left = 70; left > 0; left -= batch) batches.push_back(std::min(left, batch));
        KAM_ShadedCurvatureAnalysisDefinitionImpl a, b;
        a.m_type = 1;
        b.m_type = 0;
        for (int round = 0; round < 2; ++round) {
            const Outcome oa = Compute(a, features), ob = Compute(b, features);
            EXPECT_EQ(oa.batches, batches) << processors;
            EXPECT_EQ(ob.batches, batches) << processors;
            EXPECT_EQ(oa.counts.size(), 70u);
            if (first) {
                reference = oa;
                first = false;
            }
            EXPECT_EQ(oa.counts, reference.counts) << processors;
            EXPECT_EQ(oa.values, reference.values) << processors;
            EXPECT_EQ(oa.minimum, reference.minimum);
            EXPECT_EQ(oa.maximum, reference.maximum);
            // A recolour between the rounds: range and buffers, no remeshing.
            a.m_lower = -0.1;
            a.m_upper = 0.1;
            a.ApplyColorRange();
            int n = 0;
            float *p = nullptr, *nn = nullptr, *t = nullptr;
            a.m_display->GetMeshBuffers(n, p, nn, t);
            EXPECT_GT(n, 0);
            delete[] p;
            delete[] nn;
            delete[] t;
        }
    }
    KAM::Concurrency::CachedWorkerCount.store(0);
}

}  // namespace
