// The chain highlight built on the display thread while the growth goes on: a row of 500 squares,
// its render meshes read by the worker and by this thread's average normals at once, and drawn into
// the host display container; under ThreadSanitizer too.
#include <gtest/gtest.h>

#include "commands/selection/topological_selection.h"
#include "display/displayables/displayable_shaded.h"
#include "display/host/rhino_display_container.h"
#include "platform/rhino/rhino_object.h"
#include "tests/commands/selection/chain_fixtures.h"

namespace {

using namespace chain_fixtures;

class TopologicalSelectionThreads : public ChainDocument {
protected:
    void TearDown() override {
        impl.Reset();
        ChainDocument::TearDown();
    }
    // The row's squares of side 10 from x = 0 on (their collinear sides, touching at a corner only, fail
    // the prefilter, so that each pair is compared along its shared side alone); the first is the seed.
    KAM_FeatureList Row(int n) {
        KAM_FeatureList seeds(10);
        for (int i = 0; i < n; ++i) {
            KAM_FeatureObj_ptr f = Add(Square(10.0 * i, 0, 10.0));
            if (i == 0) seeds.Append(f);
        }
        return seeds;
    }
    KAM_TopologicalSelectionOpImpl_ptr impl =
        KAM_TopologicalSelectionOpImpl_ptr::Adopt(new KAM_TopologicalSelectionOpImpl);
};

TEST_F(TopologicalSelectionThreads, AverageNormalsReadRenderMeshesWhileTheHighlightIsBuilt) {
    const KAM_FeatureList seeds = Row(500);
    impl->m_checkTangency = true;
    impl->m_checkAverageNormals = true;
    impl->m_tangencyLimit = std::cos(10 * kPi / 180);
    impl->m_shadedDisplay = true;
    ASSERT_EQ(impl->Prepare(), 500);
    EXPECT_EQ(impl->Execute(seeds), 500);
    EXPECT_FALSE(impl->GetDisplayThread()->IsRunning());
    EXPECT_EQ(impl->GetDisplayContainer()->GetCount(false), 500);
    ON_3dVector n;
    ASSERT_TRUE(impl->ComputeAverageNormal(499, n));
    EXPECT_NEAR(std::fabs(n.z), 1.0, 1e-12);
}

// Without the average normals nothing on this thread asks for the meshes during the growth: the
// hand-over makes them, here, before the worker reads them (a build on the worker aborts).
TEST_F(TopologicalSelectionThreads, TheHandOverMakesTheRenderMeshesOnThisThread) {
    const KAM_FeatureList seeds = Row(500);
    impl->m_shadedDisplay = true;
    ASSERT_EQ(impl->Prepare(), 500);
    const int before = CRhinoObject::RenderMeshBuildCount();
    EXPECT_EQ(impl->Execute(seeds), 500);
    EXPECT_EQ(CRhinoObject::RenderMeshBuildCount() - before, 500);
    int shaded = 0;
    for (const auto& [id, d] : impl->GetDisplayContainer()->GetDisplayables()) {
        const auto* s = KAM_KindCast<const KAM_DisplayableSurface>(d.Get());
        shaded += s && s->m_renderMesh ? 1 : 0;
    }
    EXPECT_EQ(shaded, 500);
}

}  // namespace
