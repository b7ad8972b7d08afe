// The submesh selection control over the Submesh Creation operator's list, without host sides: which
// changes it handles, what each computes or resets, and the enable rules it writes.
#include <gtest/gtest.h>

#include <cmath>

#include "commands/selection/submesh_creation_control.h"
#include "commands/selection/submesh_creation_operator.h"
#include "commands/selection/submesh_selection_control.h"
#include "document/wrappers/wrapper_factories.h"
#include "framework/parameters/value_parameter.h"
#include "tests/commands/selection/mesh_fixtures.h"

namespace {

using namespace region_fixtures;

struct Fixture {
    KAM_Ptr<KAM_SubmeshCreationOperator> op =
        KAM_Ptr<KAM_SubmeshCreationOperator>::Adopt(new KAM_SubmeshCreationOperator);
    KAM_ParameterListUI_ptr list;
    KAM_Ptr<KAM_SubmeshCreationControl> owner;
    KAM_SubmeshSelectionControl_ptr selection;
    Fixture() {
        op->DefineParameters();
        list =
            KAM_ParameterListUI_ptr::Adopt(new KAM_ParameterListUI(KAM_EventSubscriber_ptr(), op->GetParameterList()));
        owner = KAM_Ptr<KAM_SubmeshCreationControl>::Adopt(
            new KAM_SubmeshCreationControl(1, KAM_CmdOperatorBase_ptr(op), list));
        selection = KAM_SubmeshSelectionControl_ptr::Adopt(new KAM_SubmeshSelectionControl(owner.Get()));
    }
    ~Fixture() {
        selection.Reset();
        owner->Close();
        op->Close();
        list->Invalidate();
    }
    KAM_ValueParameterUI_ptr Value(const char* key) const {
        KAM_ValueParameterUI_ptr p;
        (void)list->GetValueParameterUI(key, p);
        return p;
    }
    bool Enabled(const char* key) const { return Value(key)->GetAttributes().m_enabled; }
    void PickMesh() const {
        KAM_FeatureObj_ptr mesh;
        mesh = CreateRhinoObjectFromONGeometry(new ON_Mesh(Grid(6, 4)));
        selection->GetRefMeshSelection()->SetObject(mesh, false);
    }
    void PickPoint(double x, double y) const {
        KAM_FeatureObj_ptr point;
        point = MakePointWrapper(ON_3dPoint(x, y, 0));
        selection->GetPointSelection()->SetObject(point, false);
    }
    int RegionFaces() const { return Value("SubmeshCreation_PreviousSubmeshes")->GetIntListValue().GetCount(); }
};

TEST(SubmeshSelectionControl, HandlesItsKeysAndComputesOnlyAfterAPick) {
    Fixture f;
    // Tolerance changes before any point: handled, nothing computed.
    EXPECT_TRUE(f.selection->HandleParameterDependencies("SubmeshCreation_AddAngleTol", true));
    EXPECT_FALSE(f.selection->m_LastComputeSucceeded);
    f.PickMesh();
    EXPECT_TRUE(f.selection->HandleParameterDependencies("SubmeshCreation_SelectedRefMesh", true));
    EXPECT_TRUE(f.selection->m_RefMeshChanged);
    EXPECT_TRUE(f.Enabled("SubmeshCreation_StartPointSelection"));

    f.PickPoint(1.4, 1.3);
    f.owner->m_storeStateRequest = false;
    EXPECT_TRUE(f.selection->HandleParameterDependencies("SubmeshCreation_SelectedPoint", true));
    EXPECT_TRUE(f.selection->m_LastComputeSucceeded);
    EXPECT_TRUE(f.owner->m_storeStateRequest) << "a pick is an undoable step";
    EXPECT_TRUE(f.list->GetBoolValue("SubmeshCreation_RefPointIsValid"));
    EXPECT_EQ(f.RegionFaces(), 48);
    EXPECT_EQ(f.selection->GetResultSelection()->GetCount(), 1);

    // A mode change resets the point only; the region stays for Add and Reduce.
    f.list->SetIntValue("SubmeshCreation_SubmeshMode", 2);
    EXPECT_TRUE(f.selection->HandleParameterDependencies("SubmeshCreation_SubmeshMode", true));
    EXPECT_EQ(f.selection->GetPointSelection()->GetCount(), 0);
    EXPECT_FALSE(f.list->GetBoolValue("SubmeshCreation_RefPointIsValid"));
    EXPECT_EQ(f.RegionFaces(), 48);
    EXPECT_FALSE(f.Enabled("SubmeshCreation_AddAngleTol"));
    EXPECT_TRUE(f.Enabled("SubmeshCreation_ReduceAngleTol"));
    // The add tolerance in Reduce: not this mode's, not handled.
    EXPECT_FALSE(f.selection->HandleParameterDependencies("SubmeshCreation_AddAngleTol", true));
    EXPECT_TRUE(f.selection->HandleParameterDependencies("SubmeshCreation_ReduceAngleTol", true));
    EXPECT_FALSE(f.selection->m_LastComputeSucceeded) << "no point since the mode change";

    // Changes not from the user interface; other keys.
    EXPECT_TRUE(f.selection->HandleParameterDependencies("SubmeshCreation_SelectedPoint", false));
    EXPECT_FALSE(f.selection->HandleParameterDependencies("UndoRedoDone", false));
    EXPECT_FALSE(f.selection->HandleParameterDependencies("SubmeshCmdMode", true));

    // A second reference mesh empties the region and every result list.
    f.PickMesh();
    EXPECT_TRUE(f.selection->HandleParameterDependencies("SubmeshCreation_SelectedRefMesh", true));
    EXPECT_EQ(f.RegionFaces(), 0);
    EXPECT_EQ(f.selection->GetResultSelection()->GetCount(), 0);
    EXPECT_EQ(f.selection->GetBoundarySelection()->GetCount(), 0);
    EXPECT_EQ(f.selection->GetInverseSelection()->GetCount(), 0);

    // The complement on request, and gone when the switch is cleared.
    f.list->SetIntValue("SubmeshCreation_SubmeshMode", 0);
    f.PickPoint(1.4, 1.3);
    ASSERT_TRUE(f.selection->HandleParameterDependencies("SubmeshCreation_SelectedPoint", true));
    f.list->SetBoolValue("SubmeshCreation_CreateInverseMesh", true, false);
    EXPECT_TRUE(f.selection->HandleParameterDependencies("SubmeshCreation_CreateInverseMesh", true));
    EXPECT_EQ(f.selection->GetInverseSelection()->GetCount(), 0) << "the whole grid: no complement";
    f.list->SetBoolValue("SubmeshCreation_CreateInverseMesh", false, false);
    EXPECT_TRUE(f.selection->HandleParameterDependencies("SubmeshCreation_CreateInverseMesh", true));
}

TEST(SubmeshSelectionControl, PointButtonWaitsForTheMesh) {
    Fixture f;
    f.selection->UpdateEnableStates();
    EXPECT_FALSE(f.Enabled("SubmeshCreation_StartPointSelection"));
    EXPECT_TRUE(f.Enabled("SubmeshCreation_AddAngleTol"));
    EXPECT_FALSE(f.Enabled("SubmeshCreation_ReduceAngleTol"));
    f.PickMesh();
    f.selection->UpdateEnableStates();
    EXPECT_TRUE(f.Enabled("SubmeshCreation_StartPointSelection"));
    // The tolerances' range: 0 to 90 degrees in steps of one.
    const KAM_UIAttributes& a = f.Value("SubmeshCreation_AddAngleTol")->GetAttributes();
    EXPECT_EQ(a.m_minimum, 0.0);
    EXPECT_EQ(a.m_maximum, kPi / 2);
    EXPECT_NEAR(a.m_step, kPi / 180, 1e-15);
}

}  // namespace
