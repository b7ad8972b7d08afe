// The selection set-up the command controls share: what a selection is asked for, its completeness,
// the shown and hidden highlight with the document's selection, the start button; every helper on
// an empty selection.
#include <gtest/gtest.h>

#include <vector>

#include "framework/parameters/par_factory.h"
#include "framework/parameters/selection_setup.h"
#include "tests/document/wrappers/wrapper_fixtures.h"

namespace {

class SelectionSetupTest : public wrapper_test::WrapperTest {
protected:
    void SetUp() override {
        WrapperTest::SetUp();
        for (int i = 0; i < 3; ++i)
            curves.push_back(KAM_FeatureObj_ptr(Wrap(doc->AddCurveObject(wrapper_test::Cubic()))));
        model = KAM_ParFactory::CreateRootParameterList("Setup", 1);
        inputs = KAM_ObjListParameter_ptr(KAM_ParFactory::CreateObjListParameter(model, "Inputs", 1));
        (void)KAM_ParFactory::CreateBoolParameter(model, "InputsButton", true, 1);
    }
    void TearDown() override {
        if (ui) ui->Invalidate();
        model->Invalidate();
        curves.clear();
        inputs = KAM_ObjListParameter_ptr();
        model = KAM_ParameterList_ptr();
        WrapperTest::TearDown();
    }
    // The UI mirror of the model list holding the first count curves, and its selection of "Inputs".
    KAM_SelectionParameter_ptr MakeSelection(int count) {
        for (int i = 0; i < count; ++i) inputs->AddObject(curves[i], false);
        ui = KAM_ParameterListUI_ptr::Adopt(new KAM_ParameterListUI(KAM_EventSubscriber_ptr(), model));
        KAM_SelectionParameter_ptr selection(ui->FindChild(KAM_String("Inputs"), true));
        if (selection)
            selection->GetSelectionFeedback()->SetContainer(
                KAM_DisplayObjectContainer_ptr::Adopt(new KAM_DisplayObjectContainer()));
        return selection;
    }

    std::vector<KAM_FeatureObj_ptr> curves;
    KAM_ParameterList_ptr model;
    KAM_ObjListParameter_ptr inputs;
    KAM_ParameterListUI_ptr ui;
};

TEST(SelectionSetup, EveryHelperTakesAnEmptySelection) {
    const KAM_SelectionParameter_ptr none;
    EXPECT_FALSE(AskFor(none, {L"Pick", {KAM_ObjectType::kCurve}, 1, 1}));
    EXPECT_FALSE(IsSelectionComplete(none));
    SetFeedbackShown(none, true, KAM_FeedbackMeshes::kSkip);
    ShowAndBind(none, KAM_ParameterListUI_ptr(), "Start", true);
}

TEST_F(SelectionSetupTest, AskForWritesThePromptEachFilterOnceAndTheCounts) {
    const KAM_SelectionParameter_ptr selection = MakeSelection(0);
    ASSERT_TRUE(selection);
    const KAM_SelectionInfo_ptr info = AskFor(
        selection, {L"Pick curves", {KAM_ObjectType::kCurve, KAM_ObjectType::kSurface, KAM_ObjectType::kCurve}, 2, 3});
    ASSERT_EQ(info, selection->GetSelectionInfo());
    EXPECT_EQ(info->m_prompt, KAM_WString(L"Pick curves"));
    ASSERT_EQ(info->m_geometryFilter.GetCount(), 2);
    EXPECT_EQ(info->m_geometryFilter[0], 4);
    EXPECT_EQ(info->m_geometryFilter[1], 8);
    EXPECT_EQ(info->m_minimumCount, 2);
    EXPECT_EQ(info->m_maximumCount, 3);
    // Fields the ask does not name keep their values.
    EXPECT_EQ(info->m_kind, KAM_SelectionInfo::kPickObjects);
    EXPECT_TRUE(info->m_acceptPolysurfaces);
}

TEST_F(SelectionSetupTest, CompleteOnlyWithinTheAskedCountsAndAnyNumberForAZeroMaximum) {
    struct Case {
        int minimum, maximum, count;
        bool complete;
    };
    const Case cases[] = {{1, 1, 0, false}, {1, 1, 1, true}, {1, 1, 2, false}, {2, 0, 3, true},
                          {2, 0, 1, false}, {0, 0, 0, true}, {2, 3, 3, true},  {0, 2, 3, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.minimum << ".." << c.maximum << " holding " << c.count);
        TearDown();
        SetUp();
        const KAM_SelectionParameter_ptr selection = MakeSelection(c.count);
        ASSERT_TRUE(selection);
        ASSERT_EQ(selection->GetCount(), c.count);
        (void)AskFor(selection, {L"", {KAM_ObjectType::kCurve}, c.minimum, c.maximum});
        EXPECT_EQ(IsSelectionComplete(selection), c.complete);
    }
}

TEST_F(SelectionSetupTest, FeedbackChangesOnlyWhenItDiffersAndMeshesAsAsked) {
    const KAM_SelectionParameter_ptr selection = MakeSelection(1);
    ASSERT_TRUE(selection);
    const KAM_SelectionFeedback_ptr feedback = selection->GetSelectionFeedback();
    feedback->SetSkipMeshes(false);
    SetFeedbackShown(selection, true, KAM_FeedbackMeshes::kSkip);
    EXPECT_TRUE(feedback->IsShown());
    EXPECT_TRUE(feedback->GetSkipMeshes());
    // Already shown: the mesh setting is not touched.
    SetFeedbackShown(selection, true, KAM_FeedbackMeshes::kInclude);
    EXPECT_TRUE(feedback->GetSkipMeshes());
    SetFeedbackShown(selection, false, KAM_FeedbackMeshes::kInclude);
    EXPECT_FALSE(feedback->IsShown());
    EXPECT_FALSE(feedback->GetSkipMeshes());
    SetFeedbackShown(selection, true);
    EXPECT_TRUE(feedback->IsShown());
    EXPECT_FALSE(feedback->GetSkipMeshes());
}

TEST_F(SelectionSetupTest, ShowAndBindHighlightsWithoutMeshesAndResetsTheStartButton) {
    const KAM_SelectionParameter_ptr selection = MakeSelection(1);
    ASSERT_TRUE(selection);
    ShowAndBind(selection, ui, "InputsButton");
    EXPECT_TRUE(selection->GetSelectionFeedback()->IsShown());
    EXPECT_TRUE(selection->GetSelectionFeedback()->GetSkipMeshes());
    KAM_ValueParameterUI_ptr button;
    ASSERT_TRUE(ui->GetValueParameterUI("InputsButton", button));
    EXPECT_FALSE(button->GetBoolValue());
}

}  // namespace
