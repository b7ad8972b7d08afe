// The Fillet Surface windows: widgets, layout, the two sub-dialogs and the two vector tools.
#include "commands/blend/fillet_surface/fillet_surface_dialog.h"

#include "commands/blend/fillet_surface/fillet_surface_keys.h"
#include "framework/parameters/parameter_values.h"

using namespace blend_dialog;
using namespace fillet_surface;

void PrepareFilletSurfaceSide0MatchingDialog(KAM_Dialog* owner) {
    PrepareSubDialog<KAM_FilletSurfaceSide0MatchingAnalysisDialog>(owner);
}
void PrepareFilletSurfaceSide1MatchingDialog(KAM_Dialog* owner) {
    PrepareSubDialog<KAM_FilletSurfaceSide1MatchingAnalysisDialog>(owner);
}

KAM_FilletSurfaceDialogWnd::KAM_FilletSurfaceDialogWnd(CWnd* parent)
    : KAM_Dialog(parent, L"Fillet Surface", kOk | kCancel | kApply | kUndoRedo), m_side0(nullptr), m_side1(nullptr) {}

KAM_FilletSurfaceDialogWnd::~KAM_FilletSurfaceDialogWnd() {
    for (auto& t : m_tools) t.Reset();
}

void KAM_FilletSurfaceDialogWnd::CreateControls(ETSLayoutPane& root) {
    (void)m_selectionGroup.Create(this, L"Selection");
    const wchar_t* const sets[2] = {L"Surface Set 1", L"Surface Set 2"};
    const wchar_t* const positions[2] = {L"Position 1", L"Position 2"};
    for (int s = 0; s < 2; ++s) {
        CreateLatch(m_setButtons[s], this, sets[s]);
        CreateLatch(m_positionButtons[s], this, positions[s]);
    }
    (void)m_sideGroups[0].Create(this, L"Options 1");
    (void)m_sideGroups[1].Create(this, L"Options 2");
    for (int s = 0; s < 2; ++s) {
        (void)m_trim[s].Create(this, L"Trim");
        (void)m_enlarge[2 * s].Create(this, L"Enlarge Start");
        (void)m_enlarge[2 * s + 1].Create(this, L"Enlarge End");
    }
    (void)m_optionsGroup.Create(this, L"Options");
    (void)m_radiusLabel.Create(this, L"Radius");
    (void)m_radius.Create(this);
    (void)m_smoothingLabel.Create(this, L"Smoothing");
    (void)m_smoothing.Create(this);
    // The buttons carry the fillet types, not their positions.
    m_type.Place(this);
    (void)m_type.AddButton(L"Chamfer (G\u00b0)", 0);
    (void)m_type.AddButton(L"Arc Bezier (G\u00b9)", 2);
    (void)m_type.AddButton(L"Arc NURBS (G\u00b9)", 3);
    (void)m_type.AddButton(L"Blend (G\u00b2)", 6);
    m_type.SetHeight(kRowHeight);
    (void)m_join.Create(this, L"Fit Join Tolerance");
    (void)m_analysisGroup.Create(this, L"Analysis");
    (void)m_deviationLabel.Create(this, L"Max. Deviation 1 && 2");
    for (KAM_Static& value : m_deviationValues) {
        CreateValueBox(value, this);
        value.SetPrecision(6);
    }
    (void)m_matchingCheck.Create(this, L"Matching");
    (void)m_optionsButton.Create(this, L"Options");
    (void)m_adjustScaleButton.Create(this, L"Adjust Scale");
    PrepareFilletSurfaceSide0MatchingDialog(this);
    PrepareFilletSurfaceSide1MatchingDialog(this);
    (void)m_statisticsGroup.Create(this, L"Statistics");
    (void)m_degreeLabel.Create(this, L"Degree/Spans");
    for (KAM_Static* value : {&m_degreeValue, &m_spansValue}) CreateValueBox(*value, this);

    AddComponent(&m_setButtons[0], SideKey(kStartSelSet, 0));
    AddComponent(&m_setButtons[1], SideKey(kStartSelSet, 1));
    AddComponent(&m_positionButtons[0], SideKey(kStartSelRefPos, 0));
    AddComponent(&m_positionButtons[1], SideKey(kStartSelRefPos, 1));
    AddComponent(&m_radius, kRadius);
    AddComponent(&m_smoothing, kSmoothingFactor);
    AddComponent(&m_type, kFilletType);
    AddComponent(&m_trim[0], SideKey(kTrim, 0));
    AddComponent(&m_trim[1], SideKey(kTrim, 1));
    AddComponent(&m_join, kJoin);
    AddComponent(&m_enlarge[0], SideKey(kEnlargeMin, 0));
    AddComponent(&m_enlarge[1], SideKey(kEnlargeMax, 0));
    AddComponent(&m_enlarge[2], SideKey(kEnlargeMin, 1));
    AddComponent(&m_enlarge[3], SideKey(kEnlargeMax, 1));
    AddComponent(&m_deviationValues[0], SideKey(kDeviationValueEdge, 0));
    AddComponent(&m_deviationValues[1], SideKey(kDeviationValueEdge, 1));
    AddComponent(&m_degreeValue, kResultDegree);
    AddComponent(&m_spansValue, kResultSegments);
    AddComponent(&m_matchingCheck, kMatchingAnalysisActivityFlag);
    AddComponent(&m_optionsButton, kMatchingAnalysisOptionsButton);
    AddComponent(&m_adjustScaleButton, kMatchingAnalysisAdjustScaleButton);

    const CSize row(0, kRowHeight);
    ETSLayoutPane& all = root.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW, 3);
    ETSLayoutPane& selection = Framed(*this, all, m_selectionGroup, ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ);
    for (int s = 0; s < 2; ++s) {
        ETSLayoutPane& column = selection.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW_HORZ, 3);
        (void)AddItem(column, &m_setButtons[s], ETS_GROW_HORZ);
        (void)AddItem(column, &m_positionButtons[s], ETS_GROW_HORZ);
    }
    ETSLayoutPane& sides = all.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ, 3);
    for (int s = 0; s < 2; ++s) {
        ETSLayoutPane& group = Framed(*this, sides, m_sideGroups[s], ETSLayoutOrientation::Vertical, ETS_GROW_HORZ);
        (void)AddItem(group, &m_trim[s], ETS_GROW_HORZ, row);
        (void)AddItem(group, &m_enlarge[2 * s], ETS_GROW_HORZ, row);
        (void)AddItem(group, &m_enlarge[2 * s + 1], ETS_GROW_HORZ, row);
    }
    ETSLayoutPane& options = Framed(*this, all, m_optionsGroup, ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ);
    ETSLayoutPane& types = options.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW_HORZ, 3);
    for (int v = 0; v < m_type.GetButtonCount(); ++v) (void)AddItem(types, &m_type.Button(v), ETS_GROW_HORZ, row);
    ETSLayoutPane& values = options.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW, 3);
    ETSLayoutPane& radiusRow = values.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ, 3);
    (void)AddItem(radiusRow, &m_radiusLabel, ETS_NORESIZE, CSize(60, 0));
    (void)AddItem(radiusRow, &m_radius, ETS_GROW_HORZ, CSize(0, 0), CSize(70, 0));
    ETSLayoutPane& smoothingRow = values.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ, 3);
    (void)AddItem(smoothingRow, &m_smoothingLabel, ETS_NORESIZE, CSize(60, 0));
    (void)AddItem(smoothingRow, &m_smoothing, ETS_GROW_HORZ, CSize(0, 0), CSize(70, 0));
    (void)AddItem(values, &m_join, ETS_GROW_HORZ);
    (void)values.AddGrowingGap();
    ETSLayoutPane& analysis = Framed(*this, all, m_analysisGroup, ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ);
    ETSLayoutPane& captions = analysis.AddPane(ETSLayoutOrientation::Vertical, ETS_NORESIZE, 3);
    (void)AddItem(captions, &m_deviationLabel, ETS_NORESIZE);
    (void)AddItem(captions, &m_matchingCheck, ETS_NORESIZE, CSize(80, 0));
    (void)analysis.AddGap(10);
    ETSLayoutPane& columns = analysis.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW_HORZ, 3);
    ETSLayoutPane& deviations = columns.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ, 3);
    (void)AddItem(deviations, &m_deviationValues[0], ETS_GROW_HORZ);
    (void)AddItem(deviations, &m_deviationValues[1], ETS_GROW_HORZ);
    ETSLayoutPane& buttons = columns.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ, 3);
    (void)AddItem(buttons, &m_optionsButton, ETS_GROW_HORZ);
    (void)AddItem(buttons, &m_adjustScaleButton, ETS_GROW_HORZ);
    ETSLayoutPane& statistics = Framed(*this, all, m_statisticsGroup, ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ);
    (void)AddItem(statistics, &m_degreeLabel, ETS_NORESIZE);
    (void)statistics.AddGrowingGap();
    (void)AddItem(statistics, &m_degreeValue, ETS_GROW_HORZ, CSize(0, 0), CSize(30, 0));
    (void)AddItem(statistics, &m_spansValue, ETS_GROW_HORZ, CSize(0, 0), CSize(30, 0));
}

void KAM_FilletSurfaceDialogWnd::Create3DTools() {
    for (int s = 0; s < 2; ++s) {
        m_tools[s] = KAM_3DUIVectorTool_ptr::Adopt(new KAM_3DUIVectorTool);
        m_tools[s]->Activate();
        Add3DComponent(m_tools[s].Get(), SideKey(kVectorToolSet, s));
    }
}

void KAM_FilletSurfaceDialogWnd::Release3DTools() {
    for (auto& t : m_tools) t.Reset();
    KAM_Dialog::Release3DTools();
}

void KAM_FilletSurfaceDialogWnd::OnCommandHook(int code, int id, NMHDR* record) {
    (void)record;
    // The panel does not look at "Matching": the sub-dialogs follow their own "Show" boxes.
    if (id != m_optionsButton.GetControlId() || code != kClick) return;
    m_side0.ShowHide(true);
    m_side1.ShowHide(true);
}

void KAM_FilletSurfaceDialogWnd::DestroySubDialogWindows() {
    for (KAM_Dialog* sub : {static_cast<KAM_Dialog*>(&m_side0), static_cast<KAM_Dialog*>(&m_side1)})
        if (sub->GetSafeHwnd()) (void)sub->DestroyWindow();
}

int ShowFilletSurfaceDialog(const KAM_ControlBase_ptr& control) { return KAM_FilletSurfaceDialogWnd::Show(control); }
