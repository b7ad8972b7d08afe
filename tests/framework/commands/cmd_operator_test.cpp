// The operators' own rules: the base answers, input changes during a background step, progress
// records, parameter restores, the modelling step cycle with its kept geometry, surplus inputs,
// pass-through, and the reference step of the comparison geometry.
#include "framework/parameters/par_factory.h"
#include "kernel/base/vertex3d.h"
#include "tests/document/wrappers/wrapper_fixtures.h"
#include "tests/support/command_run_fixtures.h"
#include "tests/support/offset_operators.h"

using namespace command_fixture;
using namespace wrapper_test;

namespace {

class OperatorTest : public WrapperTest {
protected:
    DocumentAccessScope access;
};

std::vector<double> CurveHeightsOf(CRhinoDoc& doc) {
    std::vector<double> z;
    CRhinoObjectIterator it(doc, CRhinoObjectIterator::undeleted_objects,
                            CRhinoObjectIterator::active_and_reference_objects);
    for (CRhinoObject* o = it.First(); o; o = it.Next()) z.push_back(o->BoundingBox().m_min.z);
    return z;
}

TEST(CmdOperator, BaseAnswersAndRestores) {
    CommandRun<PlainOperator> run(501);
    KAM_CmdOperatorBase& op = *run.op;
    bool handled = true;
    EXPECT_EQ(op.ExternalUpdate(KAM_TransactionExternalUpdate, nullptr, handled), kStepNothingDone);
    EXPECT_FALSE(handled);
    for (int mode = KAM_TransactionApply; mode <= KAM_TransactionUndefined; ++mode)
        EXPECT_TRUE(op.CanExecute("x", mode));
    EXPECT_TRUE(op.IsKindOf("KAM_CmdOperatorBase") && op.IsKindOf("KAM_EventSubscriber"));

    EXPECT_EQ(op.RestoreParameters(KAM_ParameterList_ptr()), kStepNothingDone);
    OwnedList stored(OffsetList(9.0));
    op.GetParameterList()->SetDoubleValue("Distance", 4.0, false);
    EXPECT_EQ(op.RestoreParameters(stored.list), kStepDone);
    EXPECT_EQ(op.GetParameterList()->GetDoubleValue("Distance"), 9.0);

    // Inputs and their serial numbers; a key that is no object list leaves no input list.
    op.GetInputParameter()->AddObjects(Features({5, 6}));
    KAM_Array<int> ids;
    op.GetInputSerialNumbers(ids);
    ASSERT_EQ(ids.GetCount(), 2);
    EXPECT_EQ(ids[1], 6);
    op.SetInputParameter("Distance");
    EXPECT_TRUE(op.GetInputParameter().IsEmpty());
    op.GetInputSerialNumbers(ids);
    EXPECT_EQ(ids.GetCount(), 0);
}

TEST(CmdOperator, ProgressRecordsAreHeldOncePerName) {
    CommandRun<PlainOperator> run(502);
    EXPECT_TRUE(run.op->AddProgressInfo("match"));
    KAM_ThreadProgressInfo_ptr first = run.op->GetProgressInfo("match");
    ASSERT_TRUE(first);
    EXPECT_FALSE(run.op->AddProgressInfo("match"));
    EXPECT_EQ(run.op->GetProgressInfo("match").Get(), first.Get());
    EXPECT_TRUE(run.op->GetProgressInfo("other").IsEmpty());
}

TEST(CmdOperator, InputChangesDuringABackgroundStepAreRemembered) {
    CommandRun<PlainOperator> run(503);
    const KAM_FeatureList inputs = Features({31, 32});
    run.op->GetInputParameter()->AddObjects(inputs);
    KAM_ObjectArray<KAM_FeatureModificationInfo> infos, applied;
    KAM_FeatureModificationInfo deleted;
    deleted.m_type = KAM_FeatureModificationInfo::Deleted;
    deleted.oldObject = KAM_BaseUnknown_ptr(inputs[0]);
    infos.Append(deleted);
    run.op->SetAsynchronousStep(true);
    EXPECT_FALSE(run.op->HandleInputModification(503, infos, applied));
    EXPECT_TRUE(run.op->InputsChangedMeanwhile());
    EXPECT_EQ(run.op->GetInputParameter()->GetCount(), 1);  // the list follows all the same
    // Outside a background step a change by the host (run -1) is reported.
    run.op->SetAsynchronousStep(false);
    deleted.oldObject = KAM_BaseUnknown_ptr(inputs[1]);
    infos[0] = deleted;
    EXPECT_TRUE(run.op->HandleInputModification(503, infos, applied));
    EXPECT_EQ(run.op->GetInputParameter()->GetCount(), 0);
}

TEST_F(OperatorTest, AStepThatFailsOrIsRefusedKeepsTheOutputs) {
    CommandRun<PlainModellingOperator> run(504);
    auto& op = run.Op();
    op.GetInputParameter()->AddObject(KAM_FeatureObj_ptr(Wrap(doc->AddCurveObject(Cubic(0)))), false);
    op.SetPassThrough(true);
    ASSERT_EQ(op.Execute(KAM_TransactionApply), kStepDone);
    EXPECT_FALSE(op.GetPassThrough());
    EXPECT_EQ(op.GetResultFeature().Get(), op.GetInputParameter()->GetObject(0).Get());
    ASSERT_EQ(op.GetOutputGeometry().GetCount(), 1);
    EXPECT_EQ(op.GetOutputGeometry()[0].Get(), op.GetInputGeometry()[0].Get());  // shared, not copied
    const KAM_Geometry3d_ptr kept = op.GetOutputGeometry()[0];
    const KAM_FeatureObj_ptr keptFeature = op.GetOutputFeatures()[0];
    // A Compute that fills the geometry and then answers 2 or a failure leaves the last step's; a
    // refused step touches nothing.
    for (const int answer : {kStepNothingDone, 5}) {
        op.answer = answer;
        op.fill = KAM_Geometry3d_ptr::Adopt(new KAM_Vertex3d);
        EXPECT_EQ(op.Execute(KAM_TransactionApply), answer);
        ASSERT_EQ(op.GetOutputGeometry().GetCount(), 1);
        EXPECT_EQ(op.GetOutputGeometry()[0].Get(), kept.Get());
        EXPECT_EQ(op.GetOutputFeatures()[0].Get(), keptFeature.Get());
    }
    CommandRun<OffsetOperator> refused(508);  // CanExecute is false without inputs
    refused.Op().GetOutputGeometry().Append(kept);
    refused.Op().GetOutputFeatures().Append(keptFeature);
    EXPECT_EQ(refused.op->Execute(KAM_TransactionApply), kStepNothingDone);
    ASSERT_EQ(refused.Op().GetOutputGeometry().GetCount(), 1);
    EXPECT_EQ(refused.Op().GetOutputGeometry()[0].Get(), kept.Get());
    EXPECT_EQ(refused.op->GetOutputFeatures().GetCount(), 1);
}

TEST_F(OperatorTest, OutputsBeyondTheInputsAreNewObjects) {
    ON_Layer layer;
    layer.SetLayerName(L"rails");
    ON_3dmObjectAttributes attributes;
    attributes.m_layer_index = doc->m_layer_table.AddLayer(layer);
    CRhinoObject* curve = doc->AddCurveObject(Cubic(0), &attributes);
    CommandRun<OffsetOperator> run(505);
    auto& op = run.Op();
    op.extraOutputs = 1;
    op.GetInputParameter()->AddObject(KAM_FeatureObj_ptr(Wrap(curve)), false);
    ASSERT_EQ(op.Execute(KAM_TransactionApply), kStepDone);
    ASSERT_EQ(op.GetOutputFeatures().GetCount(), 2);
    EXPECT_EQ(op.GetSurplusFeatures().GetCount(), 0);
    op.CommitResults(L"Offset");
    EXPECT_EQ(CurveHeightsOf(*doc), (std::vector<double>{1.0, 11.0}));
    // The replaced input keeps its attributes; the added object is new.
    EXPECT_EQ(doc->LookupObject(curve->ModelObjectId())->Attributes().m_layer_index, attributes.m_layer_index);
    EXPECT_FALSE(doc->IsUndoRecordOpen());
}

TEST_F(OperatorTest, TheReferenceStepFollowsItsType) {
    struct Case {
        int type;
        int stepBefore;
        int stepAfter;  // after one more successful step at transaction index 2
    } cases[] = {{1, 5, 0}, {3, 5, 5}, {0, 5, 2}};
    for (const Case& c : cases) {
        CommandRun<OffsetOperator> run(506);
        KAM_ParameterList_ptr list = run.List();
        KAM_ParFactory::CreateIntParameter(list, "ReferenceStepType", c.type, 1);
        KAM_ParFactory::CreateIntParameter(list, "ReferenceTransactionStep", c.stepBefore, 1);
        run.Op().BindComparisonParameters("ReferenceStepType", "ReferenceTransactionStep");
        run.op->GetInputParameter()->AddObject(KAM_FeatureObj_ptr(Wrap(doc->AddCurveObject(Cubic(0)))), false);
        run.Apply();
        list->SetIntValue("ReferenceTransactionStep", c.stepBefore);
        run.manager->BeginTransaction("Apply", 506, true);
        ASSERT_EQ(run.op->Execute(KAM_TransactionApply), kStepDone);
        EXPECT_EQ(list->GetIntValue("ReferenceTransactionStep"), c.stepAfter) << "type " << c.type;
        run.manager->CloseCurrentTransaction(list, KAM_TransactionApply, true);
    }
}

TEST_F(OperatorTest, ComparisonGeometryByReferenceStep) {
    CommandRun<OffsetOperator> run(507);
    KAM_ParameterList_ptr list = run.List();
    KAM_ParFactory::CreateIntParameter(list, "ReferenceStepType", 3, 1);
    KAM_ParFactory::CreateIntParameter(list, "ReferenceTransactionStep", 0, 1);
    auto& op = run.Op();
    op.BindComparisonParameters("ReferenceStepType", "ReferenceTransactionStep");
    op.GetInputParameter()->AddObject(KAM_FeatureObj_ptr(Wrap(doc->AddCurveObject(Cubic(0)))), false);
    list->SetDoubleValue("Distance", 2.0, false);
    run.Apply();
    list->SetDoubleValue("Distance", 4.0, false);
    run.Apply();
    const auto lowest = [](const KAM_Geometry3d_ptr& g) {
        KAM_BoundingBox box;
        EXPECT_TRUE(g && g->GetBoundingBox(box));
        return box.m_min.z;
    };
    KAM_Geometry3dList out;
    struct Case {
        int type, step;
        double z;
        bool fresh;  // objects of its own, neither the input nor the output geometry
    } cases[] = {
        {3, 0, 0.0, true},                      // step 0: copies of the input whatever the type
        {1, 0, 0.0, true},  {1, 2, 0.0, true},  // type 1: the input
        {3, 1, 2.0, true},                      // the result of transaction 1
        {3, 9, 4.0, false},                     // no such transaction: the current output
        {0, 1, 4.0, false}, {3, -1, 4.0, false},
    };
    for (const Case& c : cases) {
        list->SetIntValue("ReferenceStepType", c.type);
        list->SetIntValue("ReferenceTransactionStep", c.step);
        op.GetComparisonGeometry(out);
        ASSERT_EQ(out.GetCount(), 1) << c.type << "/" << c.step;
        EXPECT_NEAR(lowest(out[0]), c.z, 1e-9) << c.type << "/" << c.step;
        EXPECT_EQ(out[0].Get() != op.GetInputGeometry()[0].Get() && out[0].Get() != op.GetOutputGeometry()[0].Get(),
                  c.fresh)
            << c.type << "/" << c.step;
    }
}

}  // namespace
