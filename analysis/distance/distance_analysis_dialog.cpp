// The distance analysis dialog: its widgets bound by key and their layout.
#include "analysis/distance/distance_analysis_dialog.h"

#include <memory>

#include "analysis/curvature/curvature_analysis_dialog.h"
#include "analysis/distance/distance_analysis_control.h"
#include "analysis/distance/distance_analysis_definition.h"
#include "framework/analysis/analysis_definition.h"

KAM_DistanceAnalysisDialogWnd::KAM_DistanceAnalysisDialogWnd(CWnd* parent)
    : KAM_Dialog(parent, L"Distance Analysis", kOk | kCancel) {}

void KAM_DistanceAnalysisDialogWnd::CreateControls(ETSLayoutPane& pane) {
    (void)m_selectionBox.Create(this, L"Selection");
    for (KAM_Button* b : {&m_object, &m_reference}) b->SetMode(KAM_Button::kCheck);
    (void)m_object.Create(this, L"Object");
    (void)m_reference.Create(this, L"Reference");
    for (KAM_Button* b : {&m_object, &m_reference}) (void)b->ModifyStyle(0, BS_PUSHLIKE | BS_CHECKBOX);
    (void)m_project.Create(this, L"Project Distance to CPlane");
    (void)m_resultsBox.Create(this, L"Results");
    const wchar_t* captions[4] = {L"Distance", L"X", L"Y", L"Z"};
    const char* keys[4] = {kDistanceResult, kDistanceX, kDistanceY, kDistanceZ};
    for (int i = 0; i < 4; ++i) {
        (void)m_labels[i].Create(this, captions[i]);
        (void)m_values[i].Create(this, L"");
        (void)m_values[i].ModifyStyleEx(0, WS_EX_STATICEDGE | WS_EX_RIGHT);
    }
    (void)m_nameBox.Create(this, L"Analysis Name");
    (void)m_name.Create(this);

    AddComponent(&m_object, kDistanceSelectObject);
    AddComponent(&m_reference, kDistanceSelectReferences);
    AddComponent(&m_project, kDistanceProjectToCPlane);
    for (int i = 0; i < 4; ++i) AddComponent(&m_values[i], keys[i]);
    AddComponent(&m_name, kAnalysisExternalName);

    ETSLayoutPane& selection = Framed(*this, pane, m_selectionBox, ETSLayoutOrientation::Vertical);
    ETSLayoutPane& buttons = selection.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ);
    (void)AddItem(buttons, &m_object, ETS_GROW_HORZ);
    (void)AddItem(buttons, &m_reference, ETS_GROW_HORZ);
    (void)AddItem(selection, &m_project, ETS_NORESIZE);
    ETSLayoutPane& results = Framed(*this, pane, m_resultsBox, ETSLayoutOrientation::Vertical);
    for (int i = 0; i < 4; ++i) {
        ETSLayoutPane& row = results.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ);
        (void)AddItem(row, &m_labels[i], ETS_NORESIZE);
        (void)AddItem(row, &m_values[i], ETS_GROW_HORZ);
    }
    ETSLayoutPane& name = Framed(*this, pane, m_nameBox, ETSLayoutOrientation::Vertical);
    (void)AddItem(name, &m_name, ETS_GROW_HORZ);
}
