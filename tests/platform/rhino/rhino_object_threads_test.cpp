// Workers read the caches of document objects (render meshes, brep forms) that the UI thread made
// current; under ThreadSanitizer too.
#include <gtest/gtest.h>

#include <thread>

#include "tests/platform/rhino/rhino_test_fixture.h"

namespace {

using rhino_test::DocTest;
using rhino_test::Patch;

TEST_F(DocTest, WorkersReadCachesMadeCurrentOnTheUiThread) {
    const CRhinoObject* surface = doc->AddSurfaceObject(Patch(0));
    const CRhinoObject* mesh_owner = doc->AddSurfaceObject(Patch(1));
    ASSERT_TRUE(surface && mesh_owner);
    doc->MakeObjectCachesCurrent();
    const int builds = CRhinoObject::RenderMeshBuildCount();
    int counts[2] = {0, 0};
    const ON_Brep* breps[2] = {nullptr, nullptr};
    std::thread worker([&] {
        ON_SimpleArray<const ON_Mesh*> meshes;
        counts[0] = surface->GetMeshes(1, meshes);
        counts[1] = mesh_owner->GetMeshes(1, meshes);
        breps[0] = surface->Brep();
        breps[1] = mesh_owner->Brep();
    });
    worker.join();
    EXPECT_EQ(counts[0], 1);
    EXPECT_EQ(counts[1], 1);
    EXPECT_EQ(breps[0], surface->Brep());
    EXPECT_TRUE(breps[1] && breps[1]->IsValid());
    EXPECT_EQ(CRhinoObject::RenderMeshBuildCount(), builds);
}

}  // namespace
