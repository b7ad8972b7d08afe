// KAM_EdgeApproximationDialogWnd: the "Edge Approximation" dialog; see edge_approximation_dialog.h.
#include "commands/approximation/edge_approximation_dialog.h"
#include "ui/analysis_options_switches.h"

using namespace edge_approximation;

namespace {

constexpr int kTitleHeight = 16;
constexpr int kComboWidth = 75;

// A value field: sunken edge, right-aligned text; empty while its value is unset.
void MakeValueField(KAM_Static& field, CWnd* parent) {
    (void)field.Create(parent, L"");
    (void)field.ModifyStyleEx(0, WS_EX_STATICEDGE | WS_EX_RIGHT);
}

}  // namespace

KAM_EdgeApproxDeviationAnalysisDialog::KAM_EdgeApproxDeviationAnalysisDialog(CWnd* parent)
    : KAM_SingleAnalysisOptionsDialog(parent, L"Curve Deviation") {}

void KAM_EdgeApproxDeviationAnalysisDialog::CreateControls(ETSLayoutPane& root) {
    CreateDeviationGroup(GroupPane(root), true, "");
}

void CreateEdgeApproxDeviationDialog(KAM_Dialog& parent) {
    KAM_EdgeApproxDeviationAnalysisDialog::CreateFor(parent, true);
}

KAM_EdgeApproximationDialogWnd::KAM_EdgeApproximationDialogWnd(CWnd* parent)
    : KAM_Dialog(parent, L"Edge Approximation", kOk | kCancel | kApply | kUndoRedo), m_deviationDialog(nullptr) {}

void KAM_EdgeApproximationDialogWnd::CreateControls(ETSLayoutPane& root) {
    m_edgeButton.SetMode(KAM_Button::kCheck);
    (void)m_edgeButton.Create(this, L"Edge");
    m_edgeButton.SetToolTip(L"Starts Selection of Edge for Re-Approximation");
    (void)m_selectionGroup.Create(this, L"Selection");
    (void)m_optionsGroup.Create(this, L"Options");
    (void)m_degreeLabel.Create(this, L"Max. Degree");
    (void)m_degree.Create(this);
    (void)m_spansLabel.Create(this, L"Max. Local Spans");
    (void)m_spans.Create(this);
    (void)m_deviationLabel.Create(this, L"Max. Deviation");
    (void)m_deviation.Create(this);
    m_deviation.SetPrecision(3);
    (void)m_discLabel.Create(this, L"Discretization");
    CreateDiscretizationCombo(m_disc, this);
    (void)m_analysisGroup.Create(this, L"Analysis");
    (void)m_impliedLabel.Create(this, L"Implied Spans");
    MakeValueField(m_implied, this);
    (void)m_deviationCheck.Create(this, L"Deviation");
    (void)m_optionsButton.Create(this, L"Options");
    CreateEdgeApproxDeviationDialog(*this);
    (void)m_statisticsGroup.Create(this, L"Statistics");
    (void)m_originalTitle.Create(this, L"Original");
    (void)m_resultTitle.Create(this, L"Result");
    (void)m_degreeRow.Create(this, L"Degree");
    (void)m_spansRow.Create(this, L"Spans");
    for (KAM_Static* field : {&m_originalDegree, &m_resultDegree, &m_originalSpans, &m_resultSpans})
        MakeValueField(*field, this);

    KAM_String deviationKey;
    KAM_DeviationAnalysisDefinition::ActivityFlagKey(deviationKey, "");
    AddComponent(&m_edgeButton, kSelectEdgeButton);
    AddComponent(&m_degree, kDegree);
    AddComponent(&m_spans, kMaxSegmentsKey);
    AddComponent(&m_deviation, kDeviationTolerance);
    AddComponent(&m_disc, kDiscretizationMode);
    AddComponent(&m_implied, kImpliedSegments);
    AddComponent(&m_deviationCheck, deviationKey);
    AddComponent(&m_optionsButton, kAnalysisOptionsButton);
    AddComponent(&m_originalDegree, kOriginalDegree);
    AddComponent(&m_resultDegree, kResultDegree);
    AddComponent(&m_originalSpans, kOriginalSegmentCount);
    AddComponent(&m_resultSpans, kResultSegmentCount);

    ETSLayoutPane& all = root.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW, 3);
    ETSLayoutPane& selection = all.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW_HORZ, 3);
    (void)SetGroupFrame(selection, &m_selectionGroup);
    (void)AddItem(selection, &m_edgeButton, ETS_GROW_HORZ);
    ETSLayoutPane& options = all.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ, 3);
    (void)SetGroupFrame(options, &m_optionsGroup);
    ETSLayoutPane& labels = options.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW, 3);
    for (KAM_Static* label : {&m_degreeLabel, &m_spansLabel, &m_deviationLabel, &m_discLabel})
        (void)AddItem(labels, label);
    ETSLayoutPane& edits = options.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW, 3);
    (void)AddItem(edits, &m_degree, ETS_GROW_HORZ);
    (void)AddItem(edits, &m_spans, ETS_GROW_HORZ);
    (void)AddItem(edits, &m_deviation, ETS_GROW_HORZ);
    (void)AddItem(edits, &m_disc, ETS_GROW_HORZ, CSize(kComboWidth, 0));
    ETSLayoutPane& analysis = all.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW, 3);
    (void)SetGroupFrame(analysis, &m_analysisGroup);
    ETSLayoutPane& left = analysis.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW, 3);
    (void)AddItem(left, &m_impliedLabel);
    (void)AddItem(left, &m_deviationCheck);
    ETSLayoutPane& right = analysis.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW, 3);
    (void)AddItem(right, &m_implied, ETS_GROW_HORZ);
    (void)AddItem(right, &m_optionsButton, ETS_GROW_HORZ);
    ETSLayoutPane& statistics = all.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW, 3);
    (void)SetGroupFrame(statistics, &m_statisticsGroup);
    ETSLayoutPane& rowNames = statistics.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW, 3);
    (void)rowNames.AddGrowingGap();
    (void)AddItem(rowNames, &m_degreeRow);
    (void)AddItem(rowNames, &m_spansRow);
    ETSLayoutPane& columns = statistics.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW, 3);
    ETSLayoutPane& titles = columns.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ, 3);
    (void)AddItem(titles, &m_originalTitle, ETS_GROW_HORZ, CSize(0, kTitleHeight));
    (void)AddItem(titles, &m_resultTitle, ETS_GROW_HORZ, CSize(0, kTitleHeight));
    ETSLayoutPane& degrees = columns.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ, 3);
    (void)AddItem(degrees, &m_originalDegree, ETS_GROW_HORZ);
    (void)AddItem(degrees, &m_resultDegree, ETS_GROW_HORZ);
    ETSLayoutPane& spans = columns.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ, 3);
    (void)AddItem(spans, &m_originalSpans, ETS_GROW_HORZ);
    (void)AddItem(spans, &m_resultSpans, ETS_GROW_HORZ);
}

void KAM_EdgeApproximationDialogWnd::OnCommandHook(int code, int id, NMHDR*) {
    if (KAM_EdgeApproxDeviationAnalysisDialog* sub = KAM_EdgeApproxDeviationAnalysisDialog::Instance())
        (void)FollowAnalysisSwitches({{m_deviationCheck, m_optionsButton, *sub}}, code, id);
}

void KAM_EdgeApproximationDialogWnd::AfterAttach(const KAM_ControlBase_ptr& control) {
    if (KAM_EdgeApproxDeviationAnalysisDialog* sub = KAM_EdgeApproxDeviationAnalysisDialog::Instance())
        if (sub->GetSafeHwnd()) sub->AttachControl(control);
}

void KAM_EdgeApproximationDialogWnd::DestroySubDialogWindows() {
    if (m_deviationDialog.GetSafeHwnd()) (void)m_deviationDialog.DestroyWindow();
}

int ShowEdgeApproximationDialog(const KAM_ControlBase_ptr& control) {
    return KAM_EdgeApproximationDialogWnd::Show(control);
}
