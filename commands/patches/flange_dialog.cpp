// KAM_FlangeDialogWnd: the "Flange" dialog; see flange_dialog.h.
#include "commands/patches/flange_dialog.h"

using namespace flange;

KAM_FlangeDialogWnd::KAM_FlangeDialogWnd(CWnd* parent)
    : KAM_Dialog(parent, L"Flange", kOk | kCancel | kApply | kUndoRedo | kNoGap) {}

void KAM_FlangeDialogWnd::CreateControls(ETSLayoutPane& root) {
    (void)m_selectionGroup.Create(this, L"Selection");
    (void)m_edgesButton.Create(this, L"Edges");
    m_edgesButton.SetCheckMode(false);
    (void)m_optionsGroup.Create(this, L"Options");
    (void)m_directionLabel.Create(this, L"Direction");
    (void)m_directionMode.Create(this, false);
    m_directionMode.AddItem(L"Normal", KAM_FlangeOperator::kModeNormal);
    m_directionMode.AddItem(L"X", KAM_FlangeOperator::kModeX);
    m_directionMode.AddItem(L"Y", KAM_FlangeOperator::kModeY);
    m_directionMode.AddItem(L"Z", KAM_FlangeOperator::kModeZ);
    m_directionMode.AddItem(L"Vector", KAM_FlangeOperator::kModeVector);
    (void)m_direction.Create(this, 0);
    m_direction.SetPrecision(3);
    (void)m_invert.Create(this, L"Invert");
    (void)m_bothSides.Create(this, L"Both Sides");
    (void)m_singleSurface.Create(this, L"Single Surface");
    (void)m_lengthLabel.Create(this, L"Length");
    (void)m_length.Create(this);
    (void)m_angleLabel.Create(this, L"Angle");
    (void)m_angle.Create(this);

    AddComponent(&m_edgesButton, kSelectEdgesButton);
    AddComponent(&m_directionMode, kDirectionMode);
    AddComponent(&m_direction, kFlangeDirection);
    AddComponent(&m_invert, kInvertDirection);
    AddComponent(&m_bothSides, kBothSides);
    AddComponent(&m_singleSurface, kSingleSurface);
    AddComponent(&m_length, kFlangeLength);
    AddComponent(&m_angle, kFlangeAngle);

    ETSLayoutPane& all = root.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW, 3);
    ETSLayoutPane& selection = all.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW_HORZ);
    (void)SetGroupFrame(selection, &m_selectionGroup);
    (void)AddItem(selection, &m_edgesButton);
    ETSLayoutPane& options = Framed(*this, all, m_optionsGroup, ETSLayoutOrientation::Vertical);
    ETSLayoutPane& directionRow = options.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ, 3);
    (void)AddItem(directionRow, &m_directionLabel, ETS_NORESIZE, CSize(60, 0));
    (void)AddItem(directionRow, &m_directionMode, ETS_NORESIZE, CSize(70, 0));
    (void)AddItem(options, &m_direction, ETS_NORESIZE, CSize(170, 0));
    (void)AddItem(options, &m_invert, ETS_NORESIZE, CSize(0, 16));
    ETSLayoutPane& sidesRow = options.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ, 3);
    (void)AddItem(sidesRow, &m_bothSides, ETS_NORESIZE, CSize(0, 16));
    (void)AddItem(sidesRow, &m_singleSurface, ETS_NORESIZE, CSize(0, 16));
    ETSLayoutPane& lengthRow = options.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ, 3);
    (void)AddItem(lengthRow, &m_lengthLabel);
    (void)AddItem(lengthRow, &m_length);
    ETSLayoutPane& angleRow = options.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ, 3);
    (void)AddItem(angleRow, &m_angleLabel);
    (void)AddItem(angleRow, &m_angle);
}

void KAM_FlangeDialogWnd::Create3DTools() {
    m_vectorTool = KAM_3DUIVectorTool_ptr::Adopt(new KAM_3DUIVectorTool);
    m_vectorTool->Activate();
    Add3DComponent(m_vectorTool.Get(), kVectorTool);
}

void KAM_FlangeDialogWnd::Release3DTools() {
    m_vectorTool.Reset();
    KAM_Dialog::Release3DTools();
}

int ShowFlangeDialog(const KAM_ControlBase_ptr& control) { return KAM_FlangeDialogWnd::Show(control); }
