// The deviation analysis dialog: its widgets bound by key, their layout and the plane asked for the
// "CPlane" direction.
#include "analysis/deviation/deviation_analysis_dialog.h"

#include <memory>

#include "analysis/curvature/curvature_analysis_dialog.h"
#include "analysis/deviation/deviation_analysis_control.h"
#include "analysis/deviation/deviation_analysis_definition.h"
#include "document/wrappers/construction_plane_list.h"
#include "framework/analysis/analysis_definition.h"
#include "ui/selection_list.h"

KAM_DeviationAnalysisDialogWnd::KAM_DeviationAnalysisDialogWnd(CWnd* parent)
    : KAM_Dialog(parent, L"Deviation Analysis", kOk | kCancel) {}

void KAM_DeviationAnalysisDialogWnd::CreateControls(ETSLayoutPane& pane) {
    (void)m_selectionBox.Create(this, L"Selection");
    for (KAM_Button* b : {&m_objects, &m_references}) b->SetMode(KAM_Button::kCheck);
    (void)m_objects.Create(this, L"Object");
    (void)m_references.Create(this, L"References");
    for (KAM_Button* b : {&m_objects, &m_references}) (void)b->ModifyStyle(0, BS_PUSHLIKE | BS_CHECKBOX);
    (void)m_optionsBox.Create(this, L"Options");
    (void)m_directionLabel.Create(this, L"Direction");
    (void)m_direction.Create(this, false);
    m_direction.AddItem(L"Normal", 0);
    m_direction.AddItem(L"X", 1);
    m_direction.AddItem(L"Y", 2);
    m_direction.AddItem(L"Z", 3);
    m_direction.AddItem(L"CPlane", kCPlaneDirection);
    (void)m_displayBox.Create(this, L"Display Parameters");
    (void)m_graphsLabel.Create(this, L"No. of Graphs");
    (void)m_graphs.Create(this);
    (void)m_pointsLabel.Create(this, L"No. of Points");
    (void)m_points.Create(this);
    (void)m_scalingLabel.Create(this, L"Scaling Factor");
    (void)m_scaling.Create(this);
    (void)m_invert.Create(this, L"Invert U/V");
    (void)m_minFilter.Create(this, L"Min. Filter");
    (void)m_minFilterValue.Create(this);
    (void)m_maxFilter.Create(this, L"Max. Filter");
    (void)m_maxFilterValue.Create(this);
    (void)m_showMin.Create(this, L"Show Min.");
    (void)m_showMax.Create(this, L"Show Max.");
    (void)m_resultsBox.Create(this, L"Results");
    (void)m_minimumLabel.Create(this, L"Minimum");
    (void)m_maximumLabel.Create(this, L"Maximum");
    for (KAM_Static* field : {&m_minimum, &m_maximum}) {
        (void)field->Create(this, L"");
        (void)field->ModifyStyleEx(0, WS_EX_STATICEDGE | WS_EX_RIGHT);
    }
    (void)m_nameBox.Create(this, L"Analysis Name");
    (void)m_name.Create(this);

    AddComponent(&m_objects, kDeviationSelectObjects);
    AddComponent(&m_references, kDeviationSelectReferences);
    AddComponent(&m_direction, kDeviationProjectionMode);
    AddComponent(&m_graphs, kDeviationNbOfGraphs);
    AddComponent(&m_points, kDeviationNbOfPoints);
    AddComponent(&m_scaling, kDeviationScalingFactor);
    AddComponent(&m_invert, kDeviationInvertUV);
    AddComponent(&m_minFilter, kDeviationMinFilter);
    AddComponent(&m_minFilterValue, kDeviationMinFilterValue);
    AddComponent(&m_maxFilter, kDeviationMaxFilter);
    AddComponent(&m_maxFilterValue, kDeviationMaxFilterValue);
    AddComponent(&m_showMin, kDeviationShowMin);
    AddComponent(&m_showMax, kDeviationShowMax);
    AddComponent(&m_minimum, kDeviationResultMinDev);
    AddComponent(&m_maximum, kDeviationResultMaxDev);
    AddComponent(&m_name, kAnalysisExternalName);

    ETSLayoutPane& selection = Framed(*this, pane, m_selectionBox, ETSLayoutOrientation::Horizontal);
    (void)AddItem(selection, &m_objects, ETS_GROW_HORZ);
    (void)AddItem(selection, &m_references, ETS_GROW_HORZ);
    ETSLayoutPane& options = Framed(*this, pane, m_optionsBox, ETSLayoutOrientation::Horizontal);
    (void)AddItem(options, &m_directionLabel, ETS_NORESIZE);
    (void)AddItem(options, &m_direction, ETS_GROW_HORZ);
    ETSLayoutPane& display = Framed(*this, pane, m_displayBox, ETSLayoutOrientation::Vertical);
    ETSLayoutPane& row = display.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ);
    ETSLayoutPane& left = row.AddPane(ETSLayoutOrientation::Vertical, ETS_NORESIZE);
    ETSLayoutPane& right = row.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW_HORZ);
    for (CWnd* w : std::initializer_list<CWnd*>{&m_graphsLabel, &m_pointsLabel, &m_scalingLabel, &m_minFilter,
                                                &m_maxFilter, &m_invert})
        (void)AddItem(left, w, ETS_NORESIZE);
    for (KAM_SpinEdit* field : {&m_graphs, &m_points, &m_scaling, &m_minFilterValue, &m_maxFilterValue})
        (void)AddItem(right, field, ETS_GROW_HORZ);
    (void)right.AddGrowingGap();
    ETSLayoutPane& extremes = display.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ);
    (void)AddItem(extremes, &m_showMin, ETS_NORESIZE);
    (void)AddItem(extremes, &m_showMax, ETS_NORESIZE);
    ETSLayoutPane& results = Framed(*this, pane, m_resultsBox, ETSLayoutOrientation::Horizontal);
    ETSLayoutPane& resultLabels = results.AddPane(ETSLayoutOrientation::Vertical, ETS_NORESIZE);
    ETSLayoutPane& resultFields = results.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW_HORZ);
    (void)AddItem(resultLabels, &m_minimumLabel, ETS_NORESIZE);
    (void)AddItem(resultLabels, &m_maximumLabel, ETS_NORESIZE);
    (void)AddItem(resultFields, &m_minimum, ETS_GROW_HORZ);
    (void)AddItem(resultFields, &m_maximum, ETS_GROW_HORZ);
    ETSLayoutPane& name = Framed(*this, pane, m_nameBox, ETSLayoutOrientation::Vertical);
    (void)AddItem(name, &m_name, ETS_GROW_HORZ);
}

void KAM_DeviationAnalysisDialogWnd::OnCommandHook(int code, int id, NMHDR*) {
    if (code != static_cast<int>(CBN_SELENDOK) || id != m_direction.GetControlId() || !m_direction.GetSafeHwnd())
        return;
    const int selected = m_direction.GetCurSel();
    if (selected < 0 || static_cast<int>(static_cast<intptr_t>(m_direction.GetItemData(selected))) != kCPlaneDirection)
        return;
    AskDirectionPlane();
}

void KAM_DeviationAnalysisDialogWnd::AskDirectionPlane() {
    KAM_Plane plane;
    {
        KAM_Dlg_CPlaneSelectionList list(this);
        list.SetSelectFlag(true);
        list.SetPreselectKey(-1);
        if (list.DoModal() != IDOK) return;
        const KAM_Array<int>& keys = list.GetSelectedKeys();
        const int row = keys.GetCount() > 0 ? keys[0] : -1;
        KAM_ConstructionPlaneList planes;
        planes.Collect();
        // Without a row in the list there is no plane to take: the direction plane stays.
        if (row < 0 || row >= planes.Count()) return;
        plane = planes.GetPlane(row);
    }
    const KAM_DeviationAnalysisControl_ptr control(GetAttachedControl());
    if (!control || !control->GetParameterListUI()) return;
    KAM_ValueParameterUI_ptr parameter;
    if (control->GetParameterListUI()->GetValueParameterUI(kDeviationDirectionPlane, parameter) && parameter)
        parameter->SetPlaneValue(plane, true);
}
