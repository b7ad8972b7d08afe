// The two sketch dialogs with their end-point tools and options sub-dialog; see sketch_dialogs.h.
#include "commands/sketch/sketch_dialogs.h"
#include "ui/analysis_options_switches.h"
#include "ui/tools/point_tool_array.h"

using namespace sketch;

namespace {

constexpr int kFieldWidth = 62;
constexpr int kFieldHeight = 21;

}  // namespace

KAM_SketchDialogBase::KAM_SketchDialogBase(CWnd* parent, const wchar_t* title, bool pointByPoint,
                                           KAM_LocalAnalysisOptionsDialog& deviation,
                                           void (*createDeviation)(KAM_Dialog&))
    : KAM_Dialog(parent, title, kOk | kCancel | kUndoRedo | kNoGap),
      m_pointByPoint(pointByPoint),
      m_deviationDialog(deviation),
      m_createDeviation(createDeviation) {}

void KAM_SketchDialogBase::CreateControls(ETSLayoutPane& root) {
    (void)m_selectionGroup.Create(this, L"Selection");
    m_sketchButton.SetMode(KAM_Button::kCheck);
    (void)m_sketchButton.Create(this, m_pointByPoint ? L"Sketch Points" : L"Sketch Curve");
    AddComponent(&m_sketchButton, kSelectButton);
    m_curveButton.SetMode(KAM_Button::kCheck);
    (void)m_curveButton.Create(this, L"Select Curves");
    AddComponent(&m_curveButton, kCurveSelectButton);
    (void)m_projectionCheck.Create(this, L"Use Projection Base");
    m_projectionCheck.SetToolTip(L"Select projection base in \"Plyra Options\" dialog.");
    AddComponent(&m_projectionCheck, kUseProjectionBase);

    (void)m_optionsGroup.Create(this, L"Options");
    (void)m_snapCheck.Create(this, L"Snap Curve Ends");
    m_snapCheck.SetToolTip(L"Snap new/modified curve end to close end points of sketched curve(s)");
    AddComponent(&m_snapCheck, kCheckSnap);
    if (!m_pointByPoint) {
        (void)m_overSketchCheck.Create(this, L"Oversketch");
        m_overSketchCheck.SetToolTip(L"Oversketch previous sketched curve(s)");
        AddComponent(&m_overSketchCheck, kOverSketch);
    }
    (void)m_toleranceLabel.Create(this, L"Tolerance");
    (void)m_tolerance.Create(this);
    int lo = 0, hi = 200, step = 1;
    m_tolerance.SetIntRange(lo, hi, step);
    m_tolerance.SetToolTip(m_pointByPoint ? L"Snap Tolerance (Pixel)" : L"Snap and Oversketch Tolerance (Pixel)");
    AddComponent(&m_tolerance, kPixelTolerance);
    (void)m_degreeLabel.Create(this, L"Max. Degree");
    (void)m_degree.Create(this);
    m_degree.SetToolTip(L"Maximum Degree");
    AddComponent(&m_degree, kMaxDegree);
    (void)m_blendLabel.Create(this, L"Blend Law");
    (void)m_blendLaw.Create(this, false);
    m_blendLaw.AddItem(L"Linear", 0);
    m_blendLaw.AddItem(L"Strong", 1);
    m_blendLaw.AddItem(L"Weak", 2);
    AddComponent(&m_blendLaw, kBlendLaw);
    (void)m_colorLabel.Create(this, L"Color");
    m_colorButton.SetMode(KAM_Button::kColour);
    (void)m_colorButton.Create(this, L"");
    m_colorButton.SetToolTip(L"Color");
    AddComponent(&m_colorButton, kColor);

    (void)m_analysisGroup.Create(this, L"Analysis");
    (void)m_deviationCheck.Create(this, L"Deviation");
    AddComponent(&m_deviationCheck, kDeviationActiveSwitch);
    (void)m_deviationOptions.Create(this, L"Options");
    AddComponent(&m_deviationOptions, kDeviationOptionsButton);

    CreateDeviationDialog();

    ETSLayoutPane& all = root.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW, 3);
    ETSLayoutPane& selection = all.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW_HORZ, 3);
    (void)SetGroupFrame(selection, &m_selectionGroup);
    (void)AddItem(selection, &m_sketchButton, ETS_GROW_HORZ);
    (void)AddItem(selection, &m_curveButton, ETS_GROW_HORZ);
    (void)AddItem(selection, &m_projectionCheck);
    ETSLayoutPane& options = all.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW_HORZ, 3);
    (void)SetGroupFrame(options, &m_optionsGroup);
    (void)AddItem(options, &m_snapCheck);
    if (!m_pointByPoint) (void)AddItem(options, &m_overSketchCheck);
    const std::pair<CWnd*, CWnd*> rows[] = {{&m_toleranceLabel, &m_tolerance},
                                            {&m_degreeLabel, &m_degree},
                                            {&m_blendLabel, &m_blendLaw},
                                            {&m_colorLabel, &m_colorButton}};
    for (const auto& [label, field] : rows) {
        ETSLayoutPane& row = options.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ, 0);
        (void)AddItem(row, label, ETS_GROW_HORZ);
        (void)AddItem(row, field, ETS_NORESIZE, CSize(kFieldWidth, kFieldHeight));
    }
    ETSLayoutPane& analysis = all.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ, 3);
    (void)SetGroupFrame(analysis, &m_analysisGroup);
    (void)AddItem(analysis, &m_deviationCheck, ETS_GROW_HORZ);
    (void)AddItem(analysis, &m_deviationOptions);
}

void KAM_SketchDialogBase::DestroySubDialogWindows() {
    if (m_deviationDialog.GetSafeHwnd()) (void)m_deviationDialog.DestroyWindow();
}

void KAM_SketchDialogBase::CreateDeviationDialog() {
    if (m_createDeviation) m_createDeviation(*this);
}

void KAM_SketchDialogBase::OnCommandHook(int code, int id, NMHDR*) {
    (void)FollowAnalysisSwitches({{m_deviationCheck, m_deviationOptions, m_deviationDialog}}, code, id);
}

void KAM_SketchDialogBase::Create3DTools() { m_tools = AddPointToolArray(*this, KAM_ContextMenu_ptr(), kToolArray); }

void KAM_SketchDialogBase::Release3DTools() {
    m_tools.Reset();
    KAM_Dialog::Release3DTools();
}

KAM_DynSketchDialogWnd::KAM_DynSketchDialogWnd(CWnd* parent)
    : KAM_SketchDialogBase(parent, L"Sketch Curve(s) Dynamically", false, m_deviation,
                           [](KAM_Dialog& main) { KAM_DynSketchDeviationAnalysisDialog::CreateFor(main); }) {}

KAM_PointSketchDialogWnd::KAM_PointSketchDialogWnd(CWnd* parent)
    : KAM_SketchDialogBase(parent, L"Sketch Curve(s) Point by Point", true, m_deviation,
                           [](KAM_Dialog& main) { KAM_PointSketchDeviationAnalysisDialog::CreateFor(main); }) {}

int ShowDynSketchDialog(const KAM_ControlBase_ptr& control) { return KAM_DynSketchDialogWnd::Show(control); }
int ShowPointSketchDialog(const KAM_ControlBase_ptr& control) { return KAM_PointSketchDialogWnd::Show(control); }
