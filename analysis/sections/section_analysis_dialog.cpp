// The section dialogs: their widgets bound by key, their layout and the construction-plane list.
#include "analysis/sections/section_analysis_dialog.h"

#include <memory>

#include "analysis/sections/section_analysis_classic_definition.h"
#include "analysis/sections/section_analysis_control.h"
#include "framework/analysis/analysis_definition.h"
#include "platform/mfc/afx_win_app.h"
#include "ui/selection_list.h"
#include "ui/dialog_layout.h"

namespace {

constexpr int kRadioWidth = 80;

}  // namespace

KAM_SectionAnalysisClassicDialogWnd::KAM_SectionAnalysisClassicDialogWnd(CWnd* parent, const wchar_t* title)
    : KAM_Dialog(parent, title, kOk | kCancel | kApply) {}

void KAM_SectionAnalysisClassicDialogWnd::CreateControls(ETSLayoutPane& pane) {
    (void)m_selectionBox.Create(this, L"Selection");
    m_objects.SetMode(KAM_Button::kCheck);
    (void)m_objects.Create(this, L"Objects");
    (void)m_all.Create(this, L"All");
    (void)m_optionsBox.Create(this, L"Options");
    (void)m_planeLabel.Create(this, L"Section Plane");
    (void)m_planeMode.Create(this, false);
    m_planeMode.AddItem(L"X = const.", kSectionPlaneX);
    m_planeMode.AddItem(L"Y = const.", kSectionPlaneY);
    m_planeMode.AddItem(L"Z = const.", kSectionPlaneZ);
    m_planeMode.AddItem(L"Radial to Curve", kSectionPlaneRadial);
    m_planeMode.AddItem(L"CPlanes", kSectionPlaneCPlane);
    (void)m_selectCPlane.Create(this, L"Select CPlane");
    m_radialCurve.SetMode(KAM_Button::kCheck);
    (void)m_radialCurve.Create(this, L"Radial Curve");
    m_offsetMode.Place(this);
    (void)m_offsetMode.AddButton(L"Number", kSectionByNumber);
    (void)m_offsetMode.AddButton(L"Offset", kSectionByOffset);
    (void)m_offsetMode.AddButton(L"Discrete", kSectionDiscreteMode);
    (void)m_count.Create(this);
    (void)m_offset.Create(this);
    (void)m_discrete.Create(this);
    (void)m_colorLabel.Create(this, L"Section Color");
    m_color.SetMode(KAM_Button::kColour);
    (void)m_color.Create(this, L"");
    m_color.SetToolTip(L"Color");
    (void)m_curvatureBox.Create(this, L"Curvature");
    (void)m_show.Create(this, L"Show");
    (void)m_adjustScale.Create(this, L"Adjust Scale");
    m_displayMode.Place(this);
    (void)m_displayMode.AddButton(L"Curvature", 0);
    (void)m_displayMode.AddButton(L"Radius", 1);
    (void)m_invert.Create(this, L"Invert Graph");
    (void)m_scalingLabel.Create(this, L"Scaling Factor:");
    (void)m_scaling.Create(this);
    (void)m_nameBox.Create(this, L"Analysis Name");
    (void)m_name.Create(this);
    (void)m_createCurves.Create(this, L"Create Curves");

    AddComponent(&m_objects, kSectionSelectButton);
    AddComponent(&m_all, kSectionUseAllObjects);
    AddComponent(&m_planeMode, kSectionPlane);
    AddComponent(&m_selectCPlane, kSectionSelectCPlane);
    AddComponent(&m_radialCurve, kSectionSelectRadialButton);
    AddComponent(&m_offsetMode, kSectionOffsetMode);
    AddComponent(&m_count, kSectionNbOfPlanes);
    AddComponent(&m_offset, kSectionOffset);
    AddComponent(&m_discrete, kSectionDiscrete);
    AddComponent(&m_color, kSectionColor);
    AddComponent(&m_show, kSectionCheckCurvature);
    AddComponent(&m_adjustScale, kSectionSuggestScale);
    AddComponent(&m_displayMode, kSectionCurvatureDisplayMode);
    AddComponent(&m_invert, kSectionCurvatureInvertGraphDirection);
    AddComponent(&m_scaling, kSectionCurvatureScalingFactor);
    AddComponent(&m_name, kAnalysisExternalName);
    AddComponent(&m_createCurves, kSectionSaveButton);

    ETSLayoutPane& selection = Framed(*this, pane, m_selectionBox, ETSLayoutOrientation::Horizontal);
    (void)AddItem(selection, &m_objects, ETS_GROW_HORZ);
    (void)AddItem(selection, &m_all, ETS_NORESIZE);
    ETSLayoutPane& options = Framed(*this, pane, m_optionsBox, ETSLayoutOrientation::Vertical);
    auto row = [&]() -> ETSLayoutPane& { return options.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ); };
    ETSLayoutPane& planeRow = row();
    (void)AddItem(planeRow, &m_planeLabel, ETS_NORESIZE);
    (void)AddItem(planeRow, &m_planeMode, ETS_GROW_HORZ);
    ETSLayoutPane& buttonsRow = row();
    (void)AddItem(buttonsRow, &m_radialCurve, ETS_GROW_HORZ);
    (void)AddItem(buttonsRow, &m_selectCPlane, ETS_GROW_HORZ);
    ETSLayoutPane& colorRow = row();
    (void)AddItem(colorRow, &m_colorLabel, ETS_NORESIZE);
    (void)AddItem(colorRow, &m_color, ETS_GROW_HORZ);
    KAM_SpinEdit* values[3] = {&m_count, &m_offset, &m_discrete};
    for (int k = 0; k < m_offsetMode.GetButtonCount(); ++k) {
        ETSLayoutPane& r = row();
        Sized(*this, r, m_offsetMode.Button(k), kRadioWidth);
        (void)AddItem(r, values[k], ETS_GROW_HORZ);
    }
    ETSLayoutPane& curvature = Framed(*this, pane, m_curvatureBox, ETSLayoutOrientation::Vertical);
    ETSLayoutPane& top = curvature.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ);
    ETSLayoutPane& checks = top.AddPane(ETSLayoutOrientation::Vertical, ETS_NORESIZE);
    (void)AddItem(checks, &m_show, ETS_NORESIZE);
    (void)AddItem(checks, &m_invert, ETS_NORESIZE);
    ETSLayoutPane& radios = top.AddPane(ETSLayoutOrientation::Vertical, ETS_NORESIZE);
    for (int k = 0; k < m_displayMode.GetButtonCount(); ++k) Sized(*this, radios, m_displayMode.Button(k), kRadioWidth);
    ETSLayoutPane& scalingRow = curvature.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ);
    (void)AddItem(scalingRow, &m_scalingLabel, ETS_NORESIZE);
    (void)AddItem(scalingRow, &m_scaling, ETS_GROW_HORZ);
    (void)AddItem(curvature, &m_adjustScale, ETS_GROW_HORZ);
    ETSLayoutPane& name = Framed(*this, pane, m_nameBox, ETSLayoutOrientation::Vertical);
    (void)AddItem(name, &m_name, ETS_GROW_HORZ);
    (void)AddItem(pane, &m_createCurves, ETS_GROW_HORZ);
}

void KAM_SectionAnalysisClassicDialogWnd::OnCommandHook(int, int id, NMHDR*) {
    if (m_selectCPlane.GetSafeHwnd() && id == m_selectCPlane.GetDlgCtrlID()) SelectConstructionPlane();
}

bool KAM_SectionAnalysisClassicDialogWnd::RunPlaneList(int preselect, int& chosen) {
    KAM_Dlg_CPlaneSelectionList list(this);
    list.SetSelectFlag(true);
    list.SetPreselectKey(preselect);
    list.SelectByKey(preselect);
    if (list.DoModal() != IDOK) return false;
    chosen = list.GetSelectedKeys().GetCount() > 0 ? list.GetSelectedKeys()[0] : -1;
    return true;
}

void KAM_SectionAnalysisClassicDialogWnd::SelectConstructionPlane() {
    auto* control = KAM_KindCast<KAM_SectionAnalysisClassicControl>(GetAttachedControl().Get());
    if (!control) return;
    int index = -1;
    if (!RunPlaneList(m_planeIndex, index)) return;
    control->ApplyConstructionPlane(index);
    m_planeIndex = index;
}
