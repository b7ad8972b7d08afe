// The Curve Approximation control without the host: split-point labels from continuity, removal that
// keeps the order and relabels the tools that moved, clearing, and the deviation analysis' filter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/approximation/curve_approximation_control.h"
#include "commands/approximation/curve_approximation_operator.h"
#include "framework/parameters/parameter_ui.h"

namespace {

class SplitPoints : public ::testing::Test {
protected:
    void SetUp() override {
        op = KAM_CurveApproximationOperator_ptr::Adopt(new KAM_CurveApproximationOperator);
        op->DefineParameters();
        ui = KAM_ParameterListUI_ptr::Adopt(new KAM_ParameterListUI(KAM_EventSubscriber_ptr(), op->GetParameterList()));
        KAM_CmdOperatorBase_ptr base;
        base = op;
        control = KAM_CurveApproximationControl_ptr::Adopt(new KAM_CurveApproximationControl(1, base, ui));
        control->CreateParameterUI();
    }
    void TearDown() override {
        control->Close();
        op->Close();
    }
    std::vector<int> Continuity() const {
        KAM_ValueParameterUI_ptr p;
        EXPECT_TRUE(ui->GetValueParameterUI("CA_Continuity", p));
        const KAM_Array<int>& list = p->GetIntListValue();
        return std::vector<int>(list.GetData(), list.GetData() + list.GetCount());
    }
    std::vector<std::wstring> Labels() const {
        std::vector<std::wstring> out;
        for (int i = 0; i < control->SplitPointCount(); ++i) out.emplace_back(control->SplitPointLabel(i).c_str());
        return out;
    }

    KAM_CurveApproximationOperator_ptr op;
    KAM_ParameterListUI_ptr ui;
    KAM_CurveApproximationControl_ptr control;
};

TEST(ContinuityToolText, LabelsOfTheOrders) {
    const wchar_t* expected[] = {L"(P)", L"(T)", L"(C)", L"(F)", L"(S)", L"", L""};
    const int orders[] = {0, 1, 2, 3, 4, 5, -1};
    for (int k = 0; k < 7; ++k)
        EXPECT_EQ(std::wstring(ContinuityToolText(orders[k]).c_str()), expected[k]) << orders[k];
}

TEST_F(SplitPoints, RemoveKeepsTheOrderAndRelabelsTheToolsThatMoved) {
    for (int i = 0; i < 4; ++i) control->AddSplitPoint(KAM_Point3d(i, 0, 0), i);
    ASSERT_EQ(control->SplitPointCount(), 4);
    EXPECT_EQ(Labels(), (std::vector<std::wstring>{L"(P)", L"(T)", L"(C)", L"(F)"}));
    const struct {
        int index;
        std::vector<double> xs;
        std::vector<int> continuity;
        std::vector<std::wstring> labels;
    } steps[] = {
        {1, {0, 2, 3}, {0, 2, 3}, {L"(P)", L"(C)", L"(F)"}},
        {0, {2, 3}, {2, 3}, {L"(C)", L"(F)"}},
        {1, {2}, {2}, {L"(C)"}},
        {5, {2}, {2}, {L"(C)"}},  // outside: nothing
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.index);
        control->RemoveSplitPoint(s.index);
        ASSERT_EQ(control->SplitPointCount(), int(s.xs.size()));
        for (size_t i = 0; i < s.xs.size(); ++i) EXPECT_EQ(control->SplitPointPosition(int(i)).x, s.xs[i]);
        EXPECT_EQ(Continuity(), s.continuity);
        EXPECT_EQ(Labels(), s.labels);
    }
}

TEST_F(SplitPoints, ClearRemovesEveryPointAndUnticksSplit) {
    KAM_ValueParameterUI_ptr split;
    ASSERT_TRUE(ui->GetValueParameterUI("CA_SplitCurve", split));
    split->SetBoolValue(true, false);
    control->AddSplitPoint(KAM_Point3d(1, 2, 3), 1);
    control->AddSplitPoint(KAM_Point3d(4, 5, 6), 0);
    control->ClearSplitPoints();
    EXPECT_EQ(control->SplitPointCount(), 0);
    EXPECT_TRUE(Continuity().empty());
    EXPECT_FALSE(split->GetBoolValue());
}

// The achieved deviation reaches the deviation analysis as its upper filter: 1.2 times the value, at
// least 0.01; the analysis draws no extremes of its own (the command draws its maximum marker).
TEST_F(SplitPoints, TheAchievedDeviationSetsTheAnalysisFilter) {
    control->CreateAnalyses();
    ASSERT_TRUE(control->GetDeviationAnalysis() && control->GetCurvatureAnalysis());
    KAM_ValueParameterUI_ptr achieved, filter, filterOn, showMin, showMax;
    ASSERT_TRUE(ui->GetValueParameterUI("CA_DeviationValue", achieved));
    ASSERT_TRUE(ui->GetValueParameterUI("DeviationMaxFilterValue", filter));
    ASSERT_TRUE(ui->GetValueParameterUI("DeviationMaxFilter", filterOn));
    ASSERT_TRUE(ui->GetValueParameterUI("DeviationShowMin", showMin));
    ASSERT_TRUE(ui->GetValueParameterUI("DeviationShowMax", showMax));
    EXPECT_TRUE(filterOn->GetBoolValue());
    EXPECT_FALSE(showMin->GetBoolValue());
    EXPECT_FALSE(showMax->GetBoolValue());
    const struct { double achieved, filter; } cases[] = {{0.005, 0.01}, {0.1, 0.12}, {2.0, 2.4}, {0.0, 0.01}};
    for (const auto& c : cases) {
        achieved->SetDoubleValue(c.achieved, false);
        control->HandleParameterDependencies("CA_DeviationValue", false);
        EXPECT_NEAR(filter->GetDoubleValue(), c.filter, 1e-12) << c.achieved;
    }
}

}  // namespace
