// The dynamic section dialog: its widgets bound by key, its layout, the manipulator with its context
// menu and the construction-plane list.
#include "analysis/sections/section_dynamic_dialog.h"

#include <memory>

#include "analysis/sections/section_analysis_classic_definition.h"
#include "analysis/sections/section_analysis_control.h"
#include "analysis/sections/section_dynamic_control.h"
#include "platform/mfc/afx_win_app.h"
#include "ui/selection_list.h"
#include "ui/dialog_layout.h"

namespace {

constexpr int kRadioWidth = 80;

}  // namespace

KAM_SectionDynamicDialogWnd::KAM_SectionDynamicDialogWnd(CWnd* parent)
    : KAM_Dialog(parent, L"Dynamic Section Analysis", kOk | kCancel) {}

void KAM_SectionDynamicDialogWnd::CreateControls(ETSLayoutPane& pane) {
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
    (void)m_stepLabel.Create(this, L"Section Step Size");
    (void)m_offset.Create(this);
    (void)m_colorLabel.Create(this, L"Section Color");
    m_color.SetMode(KAM_Button::kColour);
    (void)m_color.Create(this, L"");
    m_color.SetToolTip(L"Color");
    (void)m_clipping.Create(this, L"Clipping Plane On/Off");
    (void)m_cap.Create(this, L"Cap Closed Sections");
    (void)m_curvatureBox.Create(this, L"Curvature");
    (void)m_show.Create(this, L"Show");
    (void)m_adjustScale.Create(this, L"Adjust Scale");
    m_displayMode.Place(this);
    (void)m_displayMode.AddButton(L"Curvature", 0);
    (void)m_displayMode.AddButton(L"Radius", 1);
    (void)m_invert.Create(this, L"Invert Graph");
    (void)m_scalingLabel.Create(this, L"Scaling Factor:");
    (void)m_scaling.Create(this);
    (void)m_createCurves.Create(this, L"Create Curves");

    AddComponent(&m_objects, kSectionSelectButton);
    AddComponent(&m_all, kSectionUseAllObjects);
    AddComponent(&m_planeMode, kSectionPlane);
    AddComponent(&m_selectCPlane, kSectionSelectCPlane);
    AddComponent(&m_radialCurve, kSectionSelectRadialButton);
    AddComponent(&m_offset, kSectionOffset);
    AddComponent(&m_color, kSectionColor);
    AddComponent(&m_clipping, kSectionClippingPlane);
    AddComponent(&m_cap, kSectionPlaneCap);
    AddComponent(&m_show, kSectionCheckCurvature);
    AddComponent(&m_adjustScale, kSectionSuggestScale);
    AddComponent(&m_displayMode, kSectionCurvatureDisplayMode);
    AddComponent(&m_invert, kSectionCurvatureInvertGraphDirection);
    AddComponent(&m_scaling, kSectionCurvatureScalingFactor);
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
    ETSLayoutPane& stepRow = row();
    (void)AddItem(stepRow, &m_stepLabel, ETS_NORESIZE);
    (void)AddItem(stepRow, &m_offset, ETS_GROW_HORZ);
    ETSLayoutPane& checksRow = row();
    (void)AddItem(checksRow, &m_clipping, ETS_NORESIZE);
    (void)AddItem(checksRow, &m_cap, ETS_NORESIZE);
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
    ETSLayoutPane& scaleRow = curvature.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ);
    (void)scaleRow.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ);
    (void)AddItem(scaleRow, &m_adjustScale, ETS_GROW_HORZ);
    (void)AddItem(pane, &m_createCurves, ETS_GROW_HORZ);
}

void KAM_SectionDynamicDialogWnd::Create3DTools() {
    m_menu = KAM_ContextMenu_ptr::Adopt(new KAM_ContextMenu);
    m_menu->SetOwner(this);
    KAM_ContextMenuItem title(KAM_ContextMenuItem::kTitle, L"Section Parameters");
    title.Set(nullptr, KAM_ContextMenuItem::kTitle, L"Section Parameters", false, 0, -1, false, false);
    m_title = m_menu->AddItemCopy(title);
    m_menu->AddSeparator();
    m_menu->BeginSubMenu(L"Section Plane");
    m_radioGroup = KAM_ContextMenuItem_ptr::Adopt(new KAM_ContextMenuItem(KAM_ContextMenuItem::kRadioGroup, L""));
    m_radioGroup->Set(this, KAM_ContextMenuItem::kRadioGroup, L"", false, 0, -1, true, false);
    struct Entry {
        const wchar_t* text;
        int value;
    };
    for (const Entry& e : {Entry{L"X = const.", kSectionPlaneX}, Entry{L"Y = const.", kSectionPlaneY},
                           Entry{L"Z = const.", kSectionPlaneZ}, Entry{L"Radial Section", kSectionPlaneRadial},
                           Entry{L"CPlane Section", kSectionPlaneCPlane}}) {
        KAM_UIComponent_ptr item = m_menu->AddRadioItem(*m_radioGroup, e.text, e.value);
        if (!item) continue;
        AddComponent(item.Get(), kSectionPlane);
        m_radioItems.push_back(item);
    }
    m_menu->EndSubMenu();
    m_tool = KAM_3DUIPlaneTool_ptr::Adopt(new KAM_3DUIPlaneTool);
    m_tool->SetContextMenu(KAM_AbstractContextMenu_ptr(m_menu));
    m_tool->Activate();
    Add3DComponent(m_tool.Get(), kSectionPlaneToolArray);
}

void KAM_SectionDynamicDialogWnd::Release3DTools() {
    KAM_Dialog::Release3DTools();
    m_radioItems.clear();
    m_radioGroup.Reset();
    m_title.Reset();
    m_menu.Reset();
    m_tool.Reset();
}

void KAM_SectionDynamicDialogWnd::OnCommandHook(int, int id, NMHDR*) {
    if (m_selectCPlane.GetSafeHwnd() && id == m_selectCPlane.GetDlgCtrlID()) SelectConstructionPlane();
}

bool KAM_SectionDynamicDialogWnd::RunPlaneList(int preselect, int& chosen) {
    KAM_Dlg_CPlaneSelectionList list(this);
    list.SetSelectFlag(true);
    list.SetPreselectKey(preselect);
    list.SelectByKey(preselect);
    if (list.DoModal() != IDOK) return false;
    chosen = list.GetSelectedKeys().GetCount() > 0 ? list.GetSelectedKeys()[0] : -1;
    return true;
}

void KAM_SectionDynamicDialogWnd::SelectConstructionPlane() {
    auto* control = KAM_KindCast<KAM_SectionDynamicControl>(GetAttachedControl().Get());
    if (!control) return;
    int index = -1;
    if (!RunPlaneList(m_planeIndex, index)) {
        control->ApplyConstructionPlane(m_planeIndex);
        return;
    }
    control->ApplyConstructionPlane(index);
    m_planeIndex = index;
}
