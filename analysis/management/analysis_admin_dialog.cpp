// The analysis management dialog: its widgets bound by key and their three rows.
#include "analysis/management/analysis_admin_dialog.h"

#include <memory>
#include <vector>

#include "analysis/management/analysis_admin_control.h"
#include "analysis/management/analysis_admin_operator.h"
#include "platform/mfc/afx_win_app.h"

namespace {

constexpr int kIconSize = 24;

struct CreationButton {
    UINT icon;
    const wchar_t* tip;
    KAM_CommandId commandId;
};
const CreationButton kCreationButtons[9] = {
    {142, L"Curve Matching", KAM_CommandId::kCurveMatchingAnalysis},
    {141, L"Surface Matching", KAM_CommandId::kSurfaceMatchingAnalysis},
    {129, L"Sections", KAM_CommandId::kSectionAnalysis},
    {153, L"Distance", KAM_CommandId::kDistanceAnalysis},
    {128, L"Deviation", KAM_CommandId::kDeviationAnalysis},
    {127, L"Curvature", KAM_CommandId::kCurvatureAnalysis},
    {130, L"Shaded Curvature", KAM_CommandId::kShadedCurvatureAnalysis},
    {160, L"Shaded Deviation", KAM_CommandId::kShadedDeviationAnalysis},
    {131, L"Draft Angle Analysis", KAM_CommandId::kDraftAngleAnalysis},
};

struct ActionButton {
    const wchar_t* text;
    const char* key;
};
const ActionButton kActionButtons[6] = {
    {L"Edit", kAnalysisAdminEdit},
    {L"Delete", kAnalysisAdminDelete},
    {L"Activate", kAnalysisAdminActivate},
    {L"Deactivate", kAnalysisAdminDeactivate},
    {L"Show Handles", kAnalysisAdminShowTools},
    {L"Hide Handles", kAnalysisAdminHideTools},
};

// Kept at its own height, as wide as the pane gives.
void AtHeight(KAM_Dialog& dialog, ETSLayoutPane& pane, CWnd& window, int modes) {
    CRect r;
    window.GetWindowRect(&r);
    (void)dialog.AddItem(pane, &window, modes, CSize(r.Width(), r.Height()), CSize(r.Width(), r.Height()));
}

}  // namespace

void KAM_RegisterAnalysisAdminResources(AFX_MODULE_STATE& state) {
    for (const CreationButton& b : kCreationButtons) (void)state.RegisterIcon(b.icon, kIconSize, kIconSize);
    // One colour a kind, so that the rows of different kinds tell apart.
    const struct {
        UINT id;
        COLORREF colour;
    } images[] = {{121, RGB(200, 40, 40)}, {122, RGB(40, 120, 200)}, {124, RGB(230, 160, 30)}};
    for (const auto& image : images) {
        const std::vector<COLORREF> pixels(kIconSize * kIconSize, image.colour);
        (void)state.RegisterBitmap(image.id, kIconSize, kIconSize, pixels.data());
    }
}

KAM_AnalysisAdminDialogWnd::KAM_AnalysisAdminDialogWnd(CWnd* parent)
    : KAM_Dialog(parent, L"Analysis Management", kResizable) {}

void KAM_AnalysisAdminDialogWnd::CreateControls(ETSLayoutPane& pane) {
    (void)m_newLabel.Create(this, L"New");
    for (int i = 0; i < 9; ++i) {
        m_create[i].SetMode(KAM_Button::kIcon);
        (void)m_create[i].Create(this, L"");
        m_create[i].SetIcon(kCreationButtons[i].icon, kIconSize, kIconSize);
        m_create[i].SetToolTip(kCreationButtons[i].tip);
        AddComponent(&m_create[i], GetAnalysisCreationName(KAM_IdNumber(kCreationButtons[i].commandId)));
    }
    (void)m_list.Create(this, 1, true, true, kIconSize);
    (void)m_list.InsertColumn(0, L"dummy column", 0, 20);  // left aligned, then fitted to the list
    AddComponent(&m_list, kAnalysisAdminRegistered);
    for (int i = 0; i < 6; ++i) {
        (void)m_actions[i].Create(this, kActionButtons[i].text);
        AddComponent(&m_actions[i], kActionButtons[i].key);
    }

    ETSLayoutPane& top = pane.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ);
    (void)AddItem(top, &m_newLabel, ETS_NORESIZE);
    for (KAM_Button& b : m_create) AtHeight(*this, top, b, ETS_NORESIZE);
    (void)top.AddGrowingGap();
    (void)AddItem(pane, &m_list, ETS_GROW_HORZ | ETS_GROW_VERT, CSize(0, 120));
    ETSLayoutPane& bottom = pane.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ);
    for (KAM_Button& b : m_actions) AtHeight(*this, bottom, b, ETS_NORESIZE);
}

void ShowAnalysisAdminDialog(const KAM_ControlBase_ptr& control) { (void)KAM_AnalysisAdminDialogWnd::Show(control); }
