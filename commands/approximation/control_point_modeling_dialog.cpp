// The control-point modelling dialog: widgets, the get loop, the keyboard and the commit.
#include "commands/approximation/control_point_modeling_dialog.h"

#include <cmath>
#include <cwchar>

#include "document/wrappers/rhino_mesh_object.h"
#include "framework/host/get_object.h"
#include "framework/parameters/projection_base.h"
#include "platform/mfc/afx_win_app.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_command.h"
#include "platform/rhino/rhino_doc.h"
#include "platform/rhino/rhino_object.h"
#include "platform/windows/user/win_window.h"
#include "platform/windows/win_keyboard.h"

namespace {

constexpr int kVkLeft = 0x25, kVkUp = 0x26, kVkRight = 0x27, kVkDown = 0x28;
constexpr unsigned int kCurvesAndSurfaces = 12;

bool KeyDown(int key) { return (GetAsyncKeyState(key) & 0x8000) != 0; }

bool Checked(const CButton& box) { return box.GetCheck() == BST_CHECKED; }

// A whole number 1 .. high, else false.
bool WholeNumberIn(const CString& text, int high, int& value) {
    const wchar_t* s = text.GetString();
    wchar_t* end = nullptr;
    const long v = std::wcstol(s, &end, 10);
    if (end == s || *end != L'\0' || v < 1 || v > high) return false;
    value = static_cast<int>(v);
    return true;
}

// "%d": leading digits count; empty or other text reads as 0.
int ReadWholeNumber(const CString& text) {
    int value = 0;
    return std::swscanf(text.GetString(), L"%d", &value) == 1 ? value : 0;
}

void OnProjectionBaseChanged(KAM_EventSubscriber* subscriber, KAM_Event* event, KAM_EventSubscriber_ptr&, int) {
    auto* receiver = dynamic_cast<KAM_DynamicModelingEventReceiver*>(subscriber);
    auto* change = dynamic_cast<KAM_GlobalProjectionBaseEvent*>(event);
    if (receiver && receiver->m_dialog && change) receiver->m_dialog->OnProjectionBaseEvent(change->m_kind);
}

}  // namespace

bool PollNudgeKeys(KAM_NudgeKeys& keys) {
    keys = KAM_NudgeKeys();
    if (GetForegroundWindow() != AfxGetHostMainWindow()) return false;
    const bool shift = KeyDown(VK_SHIFT), ctrl = KeyDown(VK_CONTROL), alt = KeyDown(VK_MENU);
    const bool left = KeyDown(kVkLeft), up = KeyDown(kVkUp), right = KeyDown(kVkRight), down = KeyDown(kVkDown);
    for (int k = '0'; k <= '9' && keys.digit < 0; ++k)
        if (KeyDown(k)) keys.digit = k - '0';
    for (int k = 'A'; k <= 'Z' && keys.letter < 0; ++k)
        if (KeyDown(k)) keys.letter = k;
    if (keys.letter >= 0 || keys.digit >= 1) return true;  // digit 0 alone does nothing
    if (left) keys.direction = 1;
    if (up) keys.direction = 2;
    if (right) keys.direction = 3;
    if (down) keys.direction = 4;
    if (keys.direction == 0) return false;
    const CRhinoAppModelAidSettings& aids = RhinoApp().AppSettings().ModelAidSettings();
    keys.step = ctrl ? aids.m_ctrl_nudgekey_step : shift ? aids.m_shift_nudgekey_step : aids.m_nudgekey_step;
    return aids.m_alt_plus_arrow ? alt : !alt;
}

KAM_DialogDynamicModeling::KAM_DialogDynamicModeling(CWnd* parent)
    : KAM_Dialog(parent, L"Control Point Modeling", kOk | kCancel | kUndoRedo) {}

KAM_DialogDynamicModeling::~KAM_DialogDynamicModeling() {
    // The receiver may outlive the dialog in the projection base's list: it must not call back.
    if (m_receiver) m_receiver->m_dialog = nullptr;
    m_modeling.Finish(false);
}

void KAM_DialogDynamicModeling::CreateControls(ETSLayoutPane& root) {
    (void)m_selectionGroup.Create(this, L"Selection");
    m_selectButton.SetMode(KAM_Button::kCheck);
    (void)m_selectButton.Create(this, L"Curve / Surface");
    m_selectButton.SetCheckMode(false);
    (void)m_useBase.Create(this, L"Use Projection Base");
    m_useBase.SetToolTip(L"Select projection base in \"Plyra Options\" dialog.");
    (void)m_optionsGroup.Create(this, L"Options");
    (void)m_degreeULabel.Create(this, L" Degree/Spans U");
    (void)m_degreeU.Create(this);
    m_degreeU.SetToolTip(L"Degree U");
    (void)m_spansU.Create(this, L" ");
    (void)m_degreeVLabel.Create(this, L" Degree/Spans V");
    (void)m_degreeV.Create(this);
    m_degreeV.SetToolTip(L"Degree V");
    (void)m_spansV.Create(this, L" ");
    for (KAM_SpinEdit* degree : {&m_degreeU, &m_degreeV}) {
        int low = 1, high = 32, step = 1;
        degree->SetPrecision(0);
        degree->SetIntRange(low, high, step);
    }
    (void)m_smoothButton.Create(this, L"Smooth");
    (void)m_smoothEdit.Create(this);
    m_smoothEdit.SetToolTip(L"Smooth Factor");
    {
        double low = 0.0, high = 1.0, step = 0.1;
        m_smoothEdit.SetPrecision(1);
        m_smoothEdit.SetRealRange(low, high, step);
    }
    (void)m_smoothFiller.Create(this, L" ");
    (void)m_constraintsGroup.Create(this, L"Constraints");
    (void)m_normal.Create(this, L"Normal");
    (void)m_tangent.Create(this, L"Tangent");
    (void)m_axisX.Create(this, L"X");
    (void)m_axisY.Create(this, L"Y");
    (void)m_axisZ.Create(this, L"Z");
    (void)m_modeGroup.Create(this, L"Mode");
    m_modeRadio.Place(this);
    (void)m_modeRadio.AddButton(L"Single", kModelingSingle);
    (void)m_modeRadio.AddButton(L"Row", kModelingRow);
    (void)m_modeRadio.AddButton(L"All", kModelingAll);
    (void)m_modeRadio.AddButton(L"Extrapolate", kModelingExtrapolate);
    (void)m_blendGroup.Create(this, L"Blend");
    (void)m_blendCheck.Create(this, L"Blend Law");
    (void)m_lawCombo.Create(this, false);
    m_lawCombo.AddItem(L"Linear", kBlendLinear);
    m_lawCombo.AddItem(L"Strong", kBlendStrong);
    m_lawCombo.AddItem(L"Weak", kBlendWeak);
    m_lawCombo.SetToolTip(L"Law for blending Control Points");
    (void)m_scaleGroup.Create(this, L"Mouse Move Scale");
    (void)m_factorCheck.Create(this, L"Factor");
    m_scaleEdit.SetEditWidth(120);
    (void)m_scaleEdit.Create(this);
    {
        int low = 1, high = kMaxScale, step = 1;
        m_scaleEdit.SetPrecision(0);
        m_scaleEdit.SetIntRange(low, high, step);
    }

    ETSLayoutPane& all = root.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW, 3);
    ETSLayoutPane& selection = all.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW_HORZ, 3);
    (void)SetGroupFrame(selection, &m_selectionGroup);
    (void)AddItem(selection, &m_selectButton);
    (void)AddItem(selection, &m_useBase);
    ETSLayoutPane& options = all.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW_HORZ, 3);
    (void)SetGroupFrame(options, &m_optionsGroup);
    ETSLayoutPane& rowU = options.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ, 3);
    (void)AddItem(rowU, &m_degreeULabel);
    (void)AddItem(rowU, &m_degreeU, ETS_GROW_HORZ);
    (void)AddItem(rowU, &m_spansU, ETS_GROW_HORZ);
    ETSLayoutPane& rowV = options.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ, 3);
    (void)AddItem(rowV, &m_degreeVLabel);
    (void)AddItem(rowV, &m_degreeV, ETS_GROW_HORZ);
    (void)AddItem(rowV, &m_spansV, ETS_GROW_HORZ);
    ETSLayoutPane& smooth = options.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ, 3);
    (void)AddItem(smooth, &m_smoothButton);
    (void)AddItem(smooth, &m_smoothEdit, ETS_GROW_HORZ);
    (void)AddItem(smooth, &m_smoothFiller, ETS_GROW_HORZ);
    ETSLayoutPane& row = all.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ, 3);
    ETSLayoutPane& constraints = row.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW_HORZ, 3);
    (void)SetGroupFrame(constraints, &m_constraintsGroup);
    for (KAM_CheckBox* box : {&m_normal, &m_tangent, &m_axisX, &m_axisY, &m_axisZ})
        (void)AddItem(constraints, box, ETS_NORESIZE, CSize(0, 18));
    ETSLayoutPane& modes = row.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW_HORZ, 3);
    (void)SetGroupFrame(modes, &m_modeGroup);
    for (int k = 0; k < m_modeRadio.GetButtonCount(); ++k) (void)AddItem(modes, &m_modeRadio.Button(k));
    ETSLayoutPane& blend = all.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ, 3);
    (void)SetGroupFrame(blend, &m_blendGroup);
    (void)AddItem(blend, &m_blendCheck);
    (void)AddItem(blend, &m_lawCombo, ETS_NORESIZE, CSize(80, 0));
    ETSLayoutPane& scale = all.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ, 3);
    (void)SetGroupFrame(scale, &m_scaleGroup);
    (void)AddItem(scale, &m_factorCheck);
    (void)AddItem(scale, &m_scaleEdit, ETS_NORESIZE, CSize(120, 0));

    // The header's icon buttons get keys, so that scripts can press them.
    m_undo.SetName("DynamicModeling_Undo");
    m_redo.SetName("DynamicModeling_Redo");
    TagWithKey(&m_undo);
    TagWithKey(&m_redo);
    m_scaleEdit.SetName("DynamicModeling_Scale");
    TagWithKey(&m_scaleEdit);
    m_smoothEdit.SetName("DynamicModeling_SmoothFactor");
    TagWithKey(&m_smoothEdit);
    m_smoothEdit.GetEdit().SetTextValue(L"0.2");
    struct Named {
        KAM_UIComponent* widget;
        const char* name;
    };
    for (const Named& n : {Named{&m_degreeU, "DynamicModeling_DegreeU"}, Named{&m_degreeV, "DynamicModeling_DegreeV"},
                           Named{&m_spansU, "DynamicModeling_SpansU"}, Named{&m_spansV, "DynamicModeling_SpansV"}}) {
        n.widget->SetName(n.name);
        TagWithKey(n.widget);
    }
    for (KAM_CheckBox* box : {&m_blendCheck, &m_normal, &m_tangent, &m_axisX, &m_axisY, &m_axisZ}) box->SetCheck(0);
    m_factorCheck.SetCheck(m_scaleOn ? BST_CHECKED : BST_UNCHECKED);
    m_scaleEdit.GetEdit().SetTextValue(L"1");
    m_scaleEdit.SyncSliderToEdit();
    (void)m_modeling.SetMouseMoveScale(1);
    m_lawCombo.SelectByItemData(m_law);
    m_preview.SetCommandPrompt(L"Select Control Point");
    m_modeling.SetCommandPrompt(L"Move Control Point");
    const HCURSOR cursor = RhinoGetPointCursorHandle(RhinoCursorKind::point);
    m_preview.SetGetPointCursor(cursor);
    m_modeling.SetGetPointCursor(cursor);
    (void)m_preview.ConstrainToTargetPlane();
    (void)m_modeling.ConstrainToTargetPlane();
    m_modeling.AcceptNumber(true, true);
    m_modeling.m_display = &m_display;
    m_preview.m_display = &m_display;
    m_display.m_regen = true;
    for (int k = 0; k < m_modeRadio.GetButtonCount(); ++k)
        m_modeRadio.Button(k).SetCheck(m_modeRadio.GetButtonValue(k) == m_modeValue ? BST_CHECKED : BST_UNCHECKED);
    m_modeRadio.SetEnabled(true);
    ShowDegreeAndSpans();
    m_lawCombo.SetEnabled(m_blendOn);
    EnableUndo(false);
    EnableRedo(false);
    (void)KillTimer(kNudgeTimer);
    (void)SetTimer(kNudgeTimer, kNudgeInterval, nullptr);
}

void KAM_DialogDynamicModeling::ShowDegreeAndSpans() {
    int du = -1, dv = -1;
    m_modeling.GetDegrees(du, dv);
    auto number = [](int value, const wchar_t* none) {
        wchar_t text[32];
        if (value < 1) return std::wstring(none);
        (void)std::swprintf(text, 32, L"%d", value);
        return std::wstring(text);
    };
    // Written quietly: the edits' change handlers would read the shown degree as a request.
    m_showingDegrees = true;
    if (m_degreeU.IsCreated()) m_degreeU.GetEdit().SetTextValue(number(du, L"").c_str());
    if (m_degreeV.IsCreated()) m_degreeV.GetEdit().SetTextValue(number(dv, L"").c_str());
    m_showingDegrees = false;
    ShowSpans();
}

void KAM_DialogDynamicModeling::ShowSpans() {
    const ON_NurbsCurve* c = m_modeling.Curve();
    const ON_NurbsSurface* s = m_modeling.Surface();
    const int su = c ? c->SpanCount() : s ? s->SpanCount(0) : 0, sv = s ? s->SpanCount(1) : 0;
    auto number = [](int value) {
        wchar_t text[32] = L" ";
        if (value > 0) (void)std::swprintf(text, 32, L"%d", value);
        return std::wstring(text);
    };
    if (m_spansU.GetSafeHwnd()) m_spansU.SetWindowText(number(su).c_str());
    if (m_spansV.GetSafeHwnd()) m_spansV.SetWindowText(number(sv).c_str());
}

void KAM_DialogDynamicModeling::DegreeChanged(int du, int dv) {
    m_modeling.SetDegree(du, dv);
    RefreshPreview();
    ShowSpans();
    EnableUndo(true);
    EnableRedo(false);
}

void KAM_DialogDynamicModeling::OnDegreeChanged(int direction) {
    CString text;
    (direction == 0 ? m_degreeU : m_degreeV).GetEdit().GetWindowText(text);
    const int value = ReadWholeNumber(text);
    int du = -1, dv = -1;
    m_modeling.GetDegrees(du, dv);
    if (direction == 0 && value != du) DegreeChanged(value, dv);
    if (direction == 1 && value != dv && m_modeling.Surface()) DegreeChanged(du, value);
}

void KAM_DialogDynamicModeling::EnableAxes() {
    const bool free = !Checked(m_normal) && !Checked(m_tangent) && m_modeValue != kModelingExtrapolate;
    for (KAM_CheckBox* box : {&m_axisX, &m_axisY, &m_axisZ}) box->SetEnabled(free);
}

void KAM_DialogDynamicModeling::ConstraintsToGetters() {
    KAM_CVEditConstraints f;
    f.normal = Checked(m_normal);
    f.tangent = Checked(m_tangent);
    f.lockX = Checked(m_axisX);
    f.lockY = Checked(m_axisY);
    f.lockZ = Checked(m_axisZ);
    m_modeling.m_flags = f;
    m_preview.m_flags = f;
}

void KAM_DialogDynamicModeling::RefreshPreview() {
    // The getter replaces its geometry on edits: the hover must see the current one.
    if (m_modeling.Curve()) m_preview.SetCurve(m_modeling.Curve());
    if (m_modeling.Surface()) m_preview.SetSurface(m_modeling.Surface());
}

void KAM_DialogDynamicModeling::SetMode(int mode) {
    const bool closed_curve = m_modeling.Curve() && m_modeling.Curve()->IsClosed();
    if (mode == kModelingExtrapolate && closed_curve) {
        // Refused: the mode's own button is checked again.
        for (int k = 0; k < m_modeRadio.GetButtonCount(); ++k)
            m_modeRadio.Button(k).SetCheck(m_modeRadio.GetButtonValue(k) == m_modeValue ? BST_CHECKED : BST_UNCHECKED);
        m_modeRadio.Button(3).EnableWindow(FALSE);
        return;
    }
    m_modeValue = mode;
    m_allFlag = mode == kModelingAll;
    for (int k = 0; k < m_modeRadio.GetButtonCount(); ++k)
        m_modeRadio.Button(k).SetCheck(m_modeRadio.GetButtonValue(k) == mode ? BST_CHECKED : BST_UNCHECKED);
    const bool extrapolate = mode == kModelingExtrapolate;
    m_blendCheck.SetEnabled(!m_allFlag && !extrapolate);
    m_tangent.SetEnabled(!m_allFlag && !extrapolate);
    m_normal.SetEnabled(!extrapolate);
    EnableAxes();
    m_modeling.m_mode = mode;
    m_modeling.ResetDrag();
    m_preview.SetMode(mode);
}

void KAM_DialogDynamicModeling::ReadScale() {
    if (!m_scaleOn) return;
    CString text;
    m_scaleEdit.GetEdit().GetWindowText(text);
    int scale = 0;
    if (!WholeNumberIn(text, kMaxScale, scale)) return;  // it divides every mouse move: keep the last good one
    m_scaleValue = scale;
    (void)m_modeling.SetMouseMoveScale(scale);
}

void KAM_DialogDynamicModeling::OnBlendLawClicked() {
    m_blendOn = Checked(m_blendCheck);
    m_lawCombo.SetEnabled(m_blendOn);
    m_modeling.m_blend = m_blendOn;
}

void KAM_DialogDynamicModeling::OnNormalClicked() {
    m_tangent.SetCheck(0);
    EnableAxes();
    ConstraintsToGetters();
}

void KAM_DialogDynamicModeling::OnTangentClicked() {
    m_normal.SetCheck(0);
    EnableAxes();
    ConstraintsToGetters();
}

void KAM_DialogDynamicModeling::OnAxisClicked(const KAM_CheckBox& clicked) {
    m_normal.SetCheck(0);
    m_tangent.SetCheck(0);
    KAM_CheckBox* boxes[] = {&m_axisX, &m_axisY, &m_axisZ};
    for (int k = 0; k < 3; ++k) {
        if (boxes[k] != &clicked) continue;
        // At most two axes stay locked.
        if (Checked(*boxes[(k + 1) % 3]) && Checked(*boxes[(k + 2) % 3])) {
            boxes[(k + 1) % 3]->SetCheck(0);
            boxes[(k + 2) % 3]->SetCheck(0);
        }
    }
    EnableAxes();
    ConstraintsToGetters();
}

void KAM_DialogDynamicModeling::OnScaleFactorClicked() {
    m_scaleOn = Checked(m_factorCheck);
    m_scaleEdit.SetEnabled(m_scaleOn);
    if (!m_scaleOn)
        (void)m_modeling.SetMouseMoveScale(1);
    else {
        (void)m_modeling.SetMouseMoveScale(m_scaleValue);
        ReadScale();
    }
}

void KAM_DialogDynamicModeling::OnScaleChanged(int code) {
    // No parameter binds the slider to its edit: a slider move writes the edit's text here.
    if (code != EN_CHANGE && m_scaleEdit.GetSlider().GetSafeHwnd()) {
        wchar_t text[16];
        (void)std::swprintf(text, 16, L"%d", static_cast<int>(std::lround(m_scaleEdit.GetSlider().GetValue())));
        m_scaleEdit.GetEdit().SetTextValue(text);
    }
    ReadScale();
}

void KAM_DialogDynamicModeling::OnCommandHook(int code, int id, NMHDR*) {
    const bool click = code == BN_CLICKED;
    auto is = [id](const CWnd& w) { return w.GetSafeHwnd() && id == w.GetDlgCtrlID(); };
    if (is(m_selectButton) && click) {
        SelectObject();
    } else if (is(m_blendCheck) && click) {
        OnBlendLawClicked();
    } else if (is(m_lawCombo)) {
        const int sel = m_lawCombo.GetCurSel();
        const int law = sel < 0 ? 0 : static_cast<int>(m_lawCombo.GetItemData(sel));
        if (law != m_law) m_law = m_modeling.m_law = law;
    } else if (is(m_normal) && click) {
        OnNormalClicked();
    } else if (is(m_tangent) && click) {
        OnTangentClicked();
    } else if ((is(m_axisX) || is(m_axisY) || is(m_axisZ)) && click) {
        for (KAM_CheckBox* box : {&m_axisX, &m_axisY, &m_axisZ})
            if (is(*box)) OnAxisClicked(*box);
    } else if (m_modeRadio.HasControlId(id) && click) {
        SetMode(m_modeRadio.GetButtonValue(id - m_modeRadio.GetControlId()));
    } else if (is(m_factorCheck) && click) {
        OnScaleFactorClicked();
    } else if (is(m_scaleEdit) || is(m_scaleEdit.GetEdit()) || is(m_scaleEdit.GetSlider())) {
        OnScaleChanged(code);
    } else if (is(m_degreeU) || is(m_degreeU.GetEdit()) || is(m_degreeU.GetSpinner())) {
        // A composite's edit reports under the composite's id; its spinner under its own.
        if (!m_showingDegrees && (code == EN_CHANGE || is(m_degreeU.GetSpinner()))) OnDegreeUChanged();
    } else if (is(m_degreeV) || is(m_degreeV.GetEdit()) || is(m_degreeV.GetSpinner())) {
        if (!m_showingDegrees && (code == EN_CHANGE || is(m_degreeV.GetSpinner()))) OnDegreeVChanged();
    } else if (is(m_useBase) && click) {
        ClaimProjectionBase();
        LoadProjectionBase();
    } else if ((is(m_smoothEdit) || is(m_smoothEdit.GetEdit())) && code == EN_CHANGE) {
        CString text;
        m_smoothEdit.GetEdit().GetWindowText(text);
        wchar_t* end = nullptr;
        const double v = std::wcstod(text.GetString(), &end);
        m_smooth = end != text.GetString() && *end == L'\0' && v >= 0.0 && v <= 1.0 ? v : 0.2;
    } else if (is(m_smoothButton) && click) {
        m_modeling.Smooth(m_smooth);
        RefreshPreview();
        ShowDegreeAndSpans();
        EnableUndo(true);
        EnableRedo(false);
    }
}

void KAM_DialogDynamicModeling::SelectObject() {
    // Every run hears document closes again: Ok and Cancel dropped the subscriptions.
    SubscribeDocumentEvents();
    if (!m_receiver) {
        m_receiver = KAM_DynamicModelingEventReceiver_ptr::Adopt(new KAM_DynamicModelingEventReceiver(this));
        KAM_GlobalProjectionBase::Instance()->Subscribe(m_receiver.Get(), KAM_GlobalProjectionBaseEvent(),
                                                        &OnProjectionBaseChanged);
        ClaimProjectionBase();
    }
    UpdateProjectionBaseCheck();
    if (m_selected) {
        m_modeling.Finish(false);
        m_preview.Clear();
        m_selected = false;
    }
    KAM_GetObject get;
    get.SetCommandPrompt(L"Select Curve or Surface to modify");
    get.SetGeometryFilter(kCurvesAndSurfaces);
    get.m_singleFaceOnly = true;
    get.m_acceptExtrusions = false;
    get.m_allowBlockGeometry = false;
    m_selectButton.SetCheckMode(true);
    const CRhinoGet::result r = get.GetObjects(1, 1);
    m_selectButton.SetCheckMode(false);
    if (r != CRhinoGet::object || get.ObjectCount() < 1) return;
    if (!m_modeling.SetObject(get.Object(0).Object())) {
        RhinoApp().Print(L"The object has no control points to model.\n");
        return;
    }
    m_modeRadio.SetEnabled(true);
    if (const ON_NurbsCurve* c = m_modeling.Curve()) {
        m_preview.SetCurve(c);
        if (c->IsClosed()) {
            if (m_modeValue == kModelingExtrapolate) SetMode(kModelingSingle);
            m_modeRadio.Button(3).EnableWindow(FALSE);
        }
    } else {
        m_preview.SetSurface(m_modeling.Surface());
    }
    ShowDegreeAndSpans();
    m_degreeV.SetEnabled(m_modeling.Surface() != nullptr);
    m_spansV.SetEnabled(m_modeling.Surface() != nullptr);
    EnableAxes();
    m_blendCheck.SetEnabled(!m_allFlag && m_modeValue != kModelingExtrapolate);
    m_lawCombo.SetEnabled(m_blendOn);
    m_modeling.m_blend = m_blendOn;
    m_modeling.m_law = m_law;
    ConstraintsToGetters();
    m_modeling.PushHistory();
    EnableUndo(false);
    EnableRedo(false);
    if (CRhinoDoc* doc = RhinoApp().ActiveDoc()) {
        (void)doc->UnselectAll();
        doc->DeferredRedraw();
    }
    m_selected = true;
    RunInteraction();
}

void KAM_DialogDynamicModeling::RunInteraction() {
    if (!m_selected || m_running) return;
    UpdateProjectionBaseCheck();
    LoadProjectionBase();
    m_running = true;
    m_nudging = false;
    while (m_running) {
        m_modeling.m_mode = m_modeValue;
        m_modeling.ResetDrag();
        m_preview.SetMode(m_modeValue);
        RefreshPreview();
        const CRhinoGet::result hover = m_preview.GetPoint(nullptr, false);
        if (hover != CRhinoGet::point || !m_running) break;
        m_modeling.m_moves = 0;
        m_modeling.SetBasePoint(m_preview.Point());
        m_modeling.ResetDrag();
        m_modeling.m_blend = m_blendOn;
        m_modeling.m_law = m_law;
        m_modeling.m_pick = m_preview.m_pick;
        const CRhinoGet::result drag = m_modeling.GetPoint(nullptr, true);
        if ((drag != CRhinoGet::point && drag != CRhinoGet::custom_message) || !m_running) break;
        RefreshPreview();
        m_modeling.PushHistory();
        EnableUndo(true);
        EnableRedo(false);
    }
    EndRun(true);
}

void KAM_DialogDynamicModeling::EndRun(bool commit) {
    // Whatever ended the loop keeps the edits made so far, in one undo record.
    // No empty records: nothing loaded, the object deleted meanwhile, or the object as it was loaded
    // (the first state of the history), which writing back would commit as a change.
    if (m_modeling.HistoryPosition() < 1) commit = false;
    CRhinoDoc* doc =
        commit && m_modeling.IsEditing() && m_modeling.HostObjectAlive() ? RhinoApp().ActiveDoc() : nullptr;
    m_modeling.ShowHostObject();
    const unsigned int record = doc ? doc->BeginUndoRecordEx(L"TQModeling") : 0;
    m_display.ClearAll();
    m_preview.Clear();
    m_modeling.Finish(commit);
    if (doc) doc->EndUndoRecord(record);
    if (doc) m_committed = true;
    m_selectButton.SetEnabled(true);
    m_selected = false;
    m_running = false;
    m_nudging = false;
}

void KAM_DialogDynamicModeling::OnOkHook() {
    LeaveProjectionBase();
    (void)RhinoApp().RunScript(L"!", 1);  // the suspended get returns cancel; its commit finds nothing left
    EndRun(true);
    m_modeling.m_projection = false;
    m_projectionInUse = false;
    EnableUndo(false);
    EnableRedo(false);
    EndHostRun(m_committed ? CRhinoCommand::success : CRhinoCommand::nothing);
}

void KAM_DialogDynamicModeling::OnCancelHook() {
    LeaveProjectionBase();
    (void)RhinoApp().RunScript(L"!", 1);
    m_running = false;
    m_preview.Clear();
    m_modeling.Finish(false);
    m_display.ClearAll();
    m_selected = false;
    m_modeling.m_projection = false;
    m_projectionInUse = false;
    EnableUndo(false);
    EnableRedo(false);
    EndHostRun(CRhinoCommand::cancel);
}

void KAM_DialogDynamicModeling::EndHostRun(int result) {
    const CRhinoCommand* command = m_hostCommand;
    m_hostCommand = nullptr;  // one end a run
    if (command) RhinoApp().EndCommandRun(command, result);
}

void KAM_DialogDynamicModeling::LeaveProjectionBase() {
    if (!m_receiver) return;
    const KAM_Ptr<KAM_GlobalProjectionBase> base = KAM_GlobalProjectionBase::Instance();
    if (m_projectionClaimed) {
        m_projectionClaimed = false;
        base->SetUserCount(base->GetUserCount() - 1);
        base->PublishKind(KAM_GlobalProjectionBaseEvent::kUsersChanged);
    }
    base->Unsubscribe(m_receiver.Get());
    m_receiver->m_dialog = nullptr;
    m_receiver->PublishInvalidate();
    m_receiver.Reset();
}

bool KAM_DialogDynamicModeling::IsProjectionBaseUsed() const {
    const KAM_Ptr<KAM_GlobalProjectionBase> base = KAM_GlobalProjectionBase::Instance();
    const KAM_ObjListParameter_ptr list = base->GetBaseList();
    return base->GetActive() && list && list->GetCount() > 0 && Checked(m_useBase);
}

void KAM_DialogDynamicModeling::UpdateProjectionBaseCheck() {
    const KAM_Ptr<KAM_GlobalProjectionBase> base = KAM_GlobalProjectionBase::Instance();
    const KAM_ObjListParameter_ptr list = base->GetBaseList();
    m_useBase.SetEnabled(base->GetActive() && list && list->GetCount() > 0);
}

void KAM_DialogDynamicModeling::ClaimProjectionBase() {
    const bool used = IsProjectionBaseUsed();
    if (used == m_projectionClaimed) return;
    const KAM_Ptr<KAM_GlobalProjectionBase> base = KAM_GlobalProjectionBase::Instance();
    m_projectionClaimed = used;
    base->SetUserCount(base->GetUserCount() + (used ? 1 : -1));
    base->PublishKind(KAM_GlobalProjectionBaseEvent::kUsersChanged);
}

void KAM_DialogDynamicModeling::LoadProjectionBase() {
    m_projectionInUse = IsProjectionBaseUsed();
    bool found = false;
    if (m_projectionInUse) {
        const KAM_ObjListParameter_ptr list = KAM_GlobalProjectionBase::Instance()->GetBaseList();
        const KAM_FeatureList features = list ? list->GetFeatures() : KAM_FeatureList();
        const KAM_FeatureObj_ptr first = features.GetCount() > 0 ? features[0] : KAM_FeatureObj_ptr();
        const auto* wrapper = dynamic_cast<const KAM_Rhino_Object*>(first.Get());
        const CRhinoObject* host = wrapper ? wrapper->GetHostObject() : nullptr;
        const ON_Geometry* g = host ? host->Geometry() : nullptr;
        if (const ON_Mesh* mesh = ON_Mesh::Cast(g)) {
            m_modeling.SetProjectionMesh(mesh);
            found = true;
        } else if (const ON_Surface* surface = ON_Surface::Cast(g)) {
            ON_NurbsSurface nurbs;
            if (surface->GetNurbForm(nurbs, 0.0) > 0) {
                m_modeling.SetProjectionSurface(&nurbs);
                if (m_modeling.m_projection) {
                    m_modeling.ProjectOntoBase(false);
                    m_modeling.UpdatePreview(true);
                }
                found = true;
            }
        } else if (const ON_Brep* brep = ON_Brep::Cast(g)) {
            // Every face meshed with the quality render-mesh parameters, into one mesh.
            ON_Mesh all;
            ON_SimpleArray<ON_Mesh*> meshes;
            (void)brep->CreateMesh(ON_MeshParameters::QualityRenderMesh, meshes);
            for (int k = 0; k < meshes.Count(); ++k) {
                if (const ON_Mesh* m = meshes[k]) {
                    const int offset = all.m_V.Count();
                    for (int v = 0; v < m->m_V.Count(); ++v) all.m_V.Append(m->m_V[v]);
                    for (int f = 0; f < m->m_F.Count(); ++f) {
                        ON_MeshFace face = m->m_F[f];
                        for (int& vi : face.vi) vi += offset;
                        all.m_F.Append(face);
                    }
                }
                delete meshes[k];
            }
            if (all.VertexCount() > 0) {
                m_modeling.SetProjectionMesh(&all);
                found = true;
            }
        }
    }
    if (!found) {
        m_modeling.m_projection = false;
        return;
    }
    m_projectionInUse = true;
    m_modeling.m_projection = true;
    m_modeling.ProjectOntoBase(false);
    m_modeling.UpdatePreview(true);
    RefreshPreview();
    m_modeling.PushHistory();
    EnableUndo(true);
    EnableRedo(false);
}

void KAM_DialogDynamicModeling::OnProjectionBaseEvent(int kind) {
    if (kind != KAM_GlobalProjectionBaseEvent::kActiveChanged &&
        kind != KAM_GlobalProjectionBaseEvent::kSetFromDialog && kind != KAM_GlobalProjectionBaseEvent::kSetOtherwise)
        return;
    ClaimProjectionBase();
    LoadProjectionBase();
    UpdateProjectionBaseCheck();
}

void KAM_DialogDynamicModeling::AfterUndo() {
    m_modeling.Undo();
    RefreshPreview();
    if (CRhinoDoc* doc = RhinoApp().ActiveDoc()) doc->DeferredRedraw();
    ShowDegreeAndSpans();
    EnableUndo(m_modeling.HistoryPosition() > 0);
    EnableRedo(true);
}

void KAM_DialogDynamicModeling::AfterRedo() {
    m_modeling.Redo();
    RefreshPreview();
    if (CRhinoDoc* doc = RhinoApp().ActiveDoc()) doc->DeferredRedraw();
    ShowDegreeAndSpans();
    EnableRedo(m_modeling.HistoryPosition() + 1 < m_modeling.HistoryLength());
    EnableUndo(true);
}

LRESULT KAM_DialogDynamicModeling::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TIMER && wParam == kNudgeTimer) {
        if (!m_running) return 0;  // the timer acts only while the loop runs
        if (!m_nudging) {
            (void)KillTimer(kNudgeTimer);
            OnNudgeTimer();
        }
    }
    return KAM_Dialog::WindowProc(message, wParam, lParam);
}

void KAM_DialogDynamicModeling::OnNudgeTimer() {
    KAM_NudgeKeys keys;
    m_nudging = PollNudgeKeys(keys);
    if (m_nudging) {
        (void)KillTimer(kNudgeTimer);
        m_modeling.m_mode = m_modeValue;
        m_modeling.ResetDrag();
        m_preview.SetMode(m_modeValue);
        m_modeling.SetBasePoint(m_preview.Point());
        EnableUndo(true);
        EnableRedo(false);
        // One press acts once, when the keys are let go; only the first poll's findings count.
        KAM_NudgeKeys again;
        while (PollNudgeKeys(again)) {}
        m_modeling.m_law = m_law;
        if (keys.letter >= 0) {
            HandleShortcutKey(keys.letter);
        } else {
            m_modeling.NudgePoint(true, keys.direction, keys.digit, keys.step);
            RefreshPreview();
            ShowDegreeAndSpans();
        }
    }
    m_nudging = false;
    (void)KillTimer(kNudgeTimer);
    (void)SetTimer(kNudgeTimer, kNudgeInterval, nullptr);
}

void KAM_DialogDynamicModeling::HandleShortcutKey(int letter) {
    auto toggle = [this](KAM_CheckBox& box) {
        box.SetCheck(Checked(box) ? BST_UNCHECKED : BST_CHECKED);
        OnCommandHook(BN_CLICKED, box.GetDlgCtrlID(), nullptr);
    };
    switch (letter) {
        case 'A': SetMode(kModelingAll); break;
        case 'E': SetMode(kModelingExtrapolate); break;
        case 'R': SetMode(kModelingRow); break;
        case 'S': SetMode(kModelingSingle); break;
        case 'B': toggle(m_blendCheck); break;
        case 'N': toggle(m_normal); break;
        case 'T': toggle(m_tangent); break;
        case 'X': toggle(m_axisX); break;
        case 'Y': toggle(m_axisY); break;
        case 'Z': toggle(m_axisZ); break;
        default: break;
    }
}
