// The Surface Blend windows: widgets, layout, sub-dialogs, vector tools, tool arrays and their menus.
#include "commands/blend/surface_blend/blend_surface_dialog.h"

#include "analysis/curvature/curvature_analysis_definition.h"
#include "commands/blend/surface_blend/blend_surface_keys.h"
#include "framework/parameters/parameter_values.h"
#include "ui/tools/point_tool_array.h"

using namespace blend_dialog;
using namespace surface_blend;

namespace {

void ShowDialogWindow(KAM_Dialog& d, bool show) {
    if (show) {
        d.UpdateWindow();
        (void)d.SetFocus();
        (void)d.ShowWindow(SW_SHOW);
        d.SetClosed(false);
    } else {
        (void)d.ShowWindow(SW_HIDE);
        d.SetClosed(true);
    }
}

// The Prepare steps shared by the four sub-dialogs.
template <class D>
void Prepare(KAM_Dialog* owner) {
    if (!D::s_windowCreated) {
        if (!D::Instance()) (void)new D(MainWindow());
        D& d = *D::Instance();
        d.SetParentDialog(owner);
        if (owner) owner->AddChildDialog(&d);
        if (!d.Create(false)) return;
        D::s_windowCreated = true;
    }
    D& d = *D::Instance();
    (void)d.ShowWindow(SW_HIDE);
    d.SetClosed(true);
    if (owner && owner->GetAttachedControl()) d.AttachControl(owner->GetAttachedControl());
}

template <class D>
int ShowInstance() {
    D* d = D::Instance();
    if (!d || !d->GetSafeHwnd()) return 0;
    d->UpdateWindow();
    (void)d->SetFocus();
    const int shown = d->ShowWindow(SW_SHOW);
    d->SetClosed(false);
    return shown;
}

}  // namespace

// Sub-dialogs

KAM_BlendSurface_AdvancedContinuityDialog::KAM_BlendSurface_AdvancedContinuityDialog(CWnd* parent)
    : KAM_Dialog(parent, L"Surface Blend Advanced", 0) {
    s_instance = this;
}

KAM_BlendSurface_AdvancedContinuityDialog::~KAM_BlendSurface_AdvancedContinuityDialog() {
    if (s_instance == this) {
        s_instance = nullptr;
        s_windowCreated = false;
    }
}

void KAM_BlendSurface_AdvancedContinuityDialog::ShowHide(bool show) { ShowDialogWindow(*this, show); }

void KAM_BlendSurface_AdvancedContinuityDialog::CreateControls(ETSLayoutPane& pane) {
    auto radios = [this](KAM_RadioBox& box) {
        PlaceContinuityRadios(box, this);
        box.SetWidth(10);
    };
    for (int s = 0; s < 2; ++s) {
        radios(m_startContinuity[s]);
        (void)m_startAngle[s].Create(this, L"Angle");
        m_startAngle[s].SetToolTip(L"Requires Surface Edge as Input");
        (void)m_startAngleEdit[s].Create(this);
        (void)m_startPartial[s].Create(this, L"Partial");
        (void)m_startLimit[s].Create(this, L"Limit");
        radios(m_endContinuity[s]);
        (void)m_endAngle[s].Create(this, L"Angle");
        m_endAngle[s].SetToolTip(L"Requires Surface Edge as Input");
        (void)m_endAngleEdit[s].Create(this);
        (void)m_endPartial[s].Create(this, L"Partial");
        (void)m_endLimit[s].Create(this, L"Limit");
    }
    (void)m_startGroups[0].Create(this, L"Start 1");
    (void)m_endGroups[0].Create(this, L"End 1");
    (void)m_startGroups[1].Create(this, L"Start 2");
    (void)m_endGroups[1].Create(this, L"End 2");
    (void)m_shapeGroup.Create(this, L"Shape Factor");
    const wchar_t* const labels[4] = {L"Start 1", L"End 1", L"Start 2", L"End 2"};
    for (int i = 0; i < 4; ++i) (void)m_factorLabels[i].Create(this, labels[i]);
    for (KAM_SliderEdit& slider : m_factorSliders) (void)slider.Create(this);
    (void)m_optionsGroup.Create(this, L"Options");
    (void)m_merge.Create(this, L"Merge Spans");
    (void)m_mergeTolerance.Create(this);

    AddComponent(&m_startContinuity[0], SideKey(kContinuityMinEdge, 0));
    AddComponent(&m_endContinuity[0], SideKey(kContinuityMaxEdge, 0));
    AddComponent(&m_startContinuity[1], SideKey(kContinuityMinEdge, 1));
    AddComponent(&m_endContinuity[1], SideKey(kContinuityMaxEdge, 1));
    AddComponent(&m_startAngle[0], SideKey(kAngleMinFlag, 0));
    AddComponent(&m_endAngle[0], SideKey(kAngleMaxFlag, 0));
    AddComponent(&m_startAngle[1], SideKey(kAngleMinFlag, 1));
    AddComponent(&m_endAngle[1], SideKey(kAngleMaxFlag, 1));
    AddComponent(&m_startAngleEdit[0], SideKey(kAngleMinEdge, 0));
    AddComponent(&m_endAngleEdit[0], SideKey(kAngleMaxEdge, 0));
    AddComponent(&m_startAngleEdit[1], SideKey(kAngleMinEdge, 1));
    AddComponent(&m_endAngleEdit[1], SideKey(kAngleMaxEdge, 1));
    AddComponent(&m_startPartial[0], SideKey(kPartialMinFlag, 0));
    AddComponent(&m_endPartial[0], SideKey(kPartialMaxFlag, 0));
    AddComponent(&m_startPartial[1], SideKey(kPartialMinFlag, 1));
    AddComponent(&m_endPartial[1], SideKey(kPartialMaxFlag, 1));
    AddComponent(&m_startLimit[0], SideKey(kLimitMinFlag, 0));
    AddComponent(&m_endLimit[0], SideKey(kLimitMaxFlag, 0));
    AddComponent(&m_startLimit[1], SideKey(kLimitMinFlag, 1));
    AddComponent(&m_endLimit[1], SideKey(kLimitMaxFlag, 1));
    AddComponent(&m_factorSliders[0], SideKey(kScaleFactorMinEdge, 0));
    AddComponent(&m_factorSliders[1], SideKey(kScaleFactorMaxEdge, 0));
    AddComponent(&m_factorSliders[2], SideKey(kScaleFactorMinEdge, 1));
    AddComponent(&m_factorSliders[3], SideKey(kScaleFactorMaxEdge, 1));
    AddComponent(&m_merge, kMergeKnotsFlag);
    AddComponent(&m_mergeTolerance, kMergeKnotsTolerance);

    ETSLayoutPane& all = pane.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW, 3);
    for (int s = 0; s < 2; ++s) {
        ETSLayoutPane& row = all.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW);
        for (int e = 0; e < 2; ++e) {
            KAM_GroupBox& box = e == 0 ? m_startGroups[s] : m_endGroups[s];
            KAM_RadioBox& radio = e == 0 ? m_startContinuity[s] : m_endContinuity[s];
            ETSLayoutPane& group = Framed(*this, row, box, ETSLayoutOrientation::Vertical, ETS_GROW);
            for (int v = 0; v < radio.GetButtonCount(); ++v) (void)AddItem(group, &radio.Button(v), ETS_GROW_HORZ);
            ETSLayoutPane& angle = group.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ);
            (void)AddItem(angle, e == 0 ? &m_startAngle[s] : &m_endAngle[s], ETS_NORESIZE);
            (void)AddItem(angle, e == 0 ? &m_startAngleEdit[s] : &m_endAngleEdit[s], ETS_GROW_HORZ);
            ETSLayoutPane& flags = group.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ);
            (void)AddItem(flags, e == 0 ? &m_startPartial[s] : &m_endPartial[s], ETS_NORESIZE);
            (void)AddItem(flags, e == 0 ? &m_startLimit[s] : &m_endLimit[s], ETS_NORESIZE);
        }
    }
    ETSLayoutPane& shape = Framed(*this, all, m_shapeGroup, ETSLayoutOrientation::Vertical, ETS_GROW_HORZ);
    ETSLayoutPane& shapeRow = shape.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ);
    ETSLayoutPane& labelColumn = shapeRow.AddPane(ETSLayoutOrientation::Vertical, ETS_NORESIZE);
    ETSLayoutPane& sliderColumn = shapeRow.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW_HORZ);
    for (int i = 0; i < 4; ++i) {
        (void)AddItem(labelColumn, &m_factorLabels[i], ETS_NORESIZE);
        (void)AddItem(sliderColumn, &m_factorSliders[i], ETS_GROW_HORZ);
    }
    ETSLayoutPane& options = Framed(*this, all, m_optionsGroup, ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ);
    (void)AddItem(options, &m_merge, ETS_NORESIZE, CSize(120, 0));
    (void)options.AddGrowingGap();
    (void)AddItem(options, &m_mergeTolerance, ETS_GROW_HORZ, CSize(0, 0), CSize(52, 0));
}

KAM_BlendSurfaceSide0MatchingAnalysisDialog::KAM_BlendSurfaceSide0MatchingAnalysisDialog(CWnd* parent)
    : KAM_SingleAnalysisOptionsDialog(parent, L"Surface Matching Edge 1 Instant Analysis") {}
void KAM_BlendSurfaceSide0MatchingAnalysisDialog::CreateControls(ETSLayoutPane& pane) {
    CreateSurfaceMatchingGroup(GroupPane(pane), "Edge0");
}

KAM_BlendSurfaceSide1MatchingAnalysisDialog::KAM_BlendSurfaceSide1MatchingAnalysisDialog(CWnd* parent)
    : KAM_SingleAnalysisOptionsDialog(parent, L"Surface Matching Edge 2 Instant Analysis") {}
void KAM_BlendSurfaceSide1MatchingAnalysisDialog::CreateControls(ETSLayoutPane& pane) {
    CreateSurfaceMatchingGroup(GroupPane(pane), "Edge1");
}

KAM_BlendSurfaceCurvatureAnalysisDialog::KAM_BlendSurfaceCurvatureAnalysisDialog(CWnd* parent)
    : KAM_SingleAnalysisOptionsDialog(parent, L"Surface Curvature Instant Analysis") {}
void KAM_BlendSurfaceCurvatureAnalysisDialog::CreateControls(ETSLayoutPane& pane) {
    CreateCurvatureGroup(GroupPane(pane), false, "");
}

void PrepareBlendSurfaceAdvancedDialog(KAM_Dialog* owner) { Prepare<KAM_BlendSurface_AdvancedContinuityDialog>(owner); }
void PrepareBlendSurfaceSide0MatchingDialog(KAM_Dialog* owner) {
    Prepare<KAM_BlendSurfaceSide0MatchingAnalysisDialog>(owner);
}
void PrepareBlendSurfaceSide1MatchingDialog(KAM_Dialog* owner) {
    Prepare<KAM_BlendSurfaceSide1MatchingAnalysisDialog>(owner);
}
void PrepareBlendSurfaceCurvatureDialog(KAM_Dialog* owner) { Prepare<KAM_BlendSurfaceCurvatureAnalysisDialog>(owner); }
int ShowBlendSurfaceSide0MatchingDialog() { return ShowInstance<KAM_BlendSurfaceSide0MatchingAnalysisDialog>(); }
int ShowBlendSurfaceSide1MatchingDialog() { return ShowInstance<KAM_BlendSurfaceSide1MatchingAnalysisDialog>(); }
int ShowBlendSurfaceCurvatureDialog() { return ShowInstance<KAM_BlendSurfaceCurvatureAnalysisDialog>(); }

// The main dialog

KAM_BlendSurfaceDialogWnd::KAM_BlendSurfaceDialogWnd(CWnd* parent)
    : KAM_Dialog(parent, L"Surface Blend", kOk | kCancel | kApply | kUndoRedo),
      m_advanced(nullptr),
      m_side0(nullptr),
      m_side1(nullptr),
      m_curvatureOptions(nullptr) {}

KAM_BlendSurfaceDialogWnd::~KAM_BlendSurfaceDialogWnd() {
    for (auto& t : m_endTools) t.Reset();
    for (auto& t : m_edgeTools) t.Reset();
    for (auto& a : m_couplingArrays) a.Reset();
    for (auto& a : m_scalingArrays) a.Reset();
    m_edgeMenu.Reset();
    m_endMenu.Reset();
    m_couplingMenu.Reset();
    m_scalingMenu.Reset();
}

void KAM_BlendSurfaceDialogWnd::ShowSubDialog(KAM_Dialog& dialog) { ShowDialogWindow(dialog, true); }

void KAM_BlendSurfaceDialogWnd::CreateControls(ETSLayoutPane& root) {
    (void)m_selectionGroup.Create(this, L"Selection");
    const wchar_t* const sides[2] = {L"Edge 1", L"Edge 2"};
    for (int s = 0; s < 2; ++s) CreateLatch(m_sideButtons[s], this, sides[s]);
    (void)m_continuityGroups[0].Create(this, L"Continuity 1");
    (void)m_continuityGroups[1].Create(this, L"Continuity 2");
    m_shape.CreateFrame(this);
    for (int s = 0; s < 2; ++s) {
        PlaceContinuityRadios(m_continuity[s], this);
        m_shape.CreateSliders(this, s);
    }
    (void)m_optionsGroup.Create(this, L"Options");
    (void)m_degree.Create(this);
    (void)m_spans.Create(this);
    (void)m_fixParameterization.Create(this, L"Degree/Spans");
    (void)m_join.Create(this, L"Fit Join Tolerance");
    (void)m_advancedButton.Create(this, L"Advanced");
    PrepareBlendSurfaceAdvancedDialog(this);
    (void)m_analysisGroup.Create(this, L"Analysis");
    (void)m_deviationLabel.Create(this, L"Max. Deviation 1 && 2");
    for (KAM_Static& value : m_deviationValues) {
        CreateValueBox(value, this);
        value.SetPrecision(6);
    }
    (void)m_curvatureCheck.Create(this, L"Curvature");
    (void)m_curvatureOptionsButton.Create(this, L"Options");
    (void)m_curvatureScale.Create(this, L"Adjust Scale");
    (void)m_matchingCheck.Create(this, L"Matching");
    (void)m_matchingOptions.Create(this, L"Options");
    (void)m_matchingScale.Create(this, L"Adjust Scale");
    (void)m_statisticsGroup.Create(this, L"Statistics");
    (void)m_statisticsLabel.Create(this, L"Degree/Spans");
    for (KAM_Static* value : {&m_resultDegree, &m_resultSpans}) CreateValueBox(*value, this);
    PrepareBlendSurfaceSide0MatchingDialog(this);
    PrepareBlendSurfaceSide1MatchingDialog(this);
    PrepareBlendSurfaceCurvatureDialog(this);

    KAM_String curvatureActivity;
    KAM_CurvatureAnalysisDefinition::ActivityFlagKey(curvatureActivity, KAM_String(""));
    AddComponent(&m_sideButtons[0], SideKey(kStartCurvesEdgeSelection, 0));
    AddComponent(&m_continuity[0], SideKey(kContinuityEdge, 0));
    AddComponent(&m_sideButtons[1], SideKey(kStartCurvesEdgeSelection, 1));
    AddComponent(&m_continuity[1], SideKey(kContinuityEdge, 1));
    AddComponent(&m_shape.factorSliders[0], SideKey(kAverageScaleFactorEdge, 0));
    AddComponent(&m_shape.factorSliders[1], SideKey(kAverageScaleFactorEdge, 1));
    AddComponent(&m_shape.ratioSliders[0], SideKey(kLengthRatioEdge, 0));
    AddComponent(&m_shape.ratioSliders[1], SideKey(kLengthRatioEdge, 1));
    AddComponent(&m_shape.factorLock, kScaleFactorCoupling);
    AddComponent(&m_shape.ratioLock, kLengthRatioCoupling);
    AddComponent(&m_degree, kDegree);
    AddComponent(&m_spans, kSegments);
    AddComponent(&m_fixParameterization, kFixParameterizationFlag);
    AddComponent(&m_join, kJoinFlag);
    AddComponent(&m_deviationValues[0], SideKey(kDeviationValueEdge, 0));
    AddComponent(&m_deviationValues[1], SideKey(kDeviationValueEdge, 1));
    AddComponent(&m_resultDegree, kResultDegree);
    AddComponent(&m_resultSpans, kResultSegments);
    AddComponent(&m_matchingCheck, kMatchingAnalysisActivityFlag);
    AddComponent(&m_matchingOptions, kMatchingAnalysisOptionsButton);
    AddComponent(&m_matchingScale, kMatchingAnalysisAdjustScaleButton);
    AddComponent(&m_curvatureOptionsButton, kCurvatureShowButton);
    AddComponent(&m_curvatureScale, kCurvatureAdjustScale);
    AddComponent(&m_curvatureCheck, curvatureActivity);

    ETSLayoutPane& all = root.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW, 3);
    ETSLayoutPane& selection = Framed(*this, all, m_selectionGroup, ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ);
    (void)AddItem(selection, &m_sideButtons[0], ETS_GROW_HORZ);
    (void)AddItem(selection, &m_sideButtons[1], ETS_GROW_HORZ);
    ETSLayoutPane& continuity = all.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ);
    for (int s = 0; s < 2; ++s) {
        (void)ContinuityPane(*this, continuity, m_continuityGroups[s], m_continuity[s]);
    }
    m_shape.Layout(*this, all);
    ETSLayoutPane& options = Framed(*this, all, m_optionsGroup, ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ);
    ETSLayoutPane& switches = options.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW_HORZ);
    (void)AddItem(switches, &m_fixParameterization, ETS_GROW_HORZ);
    (void)AddItem(switches, &m_join, ETS_NORESIZE);
    ETSLayoutPane& degree = options.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW_HORZ);
    (void)AddItem(degree, &m_degree, ETS_GROW_HORZ, CSize(0, 0), CSize(52, 0));
    ETSLayoutPane& spans = options.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW_HORZ);
    (void)AddItem(spans, &m_spans, ETS_GROW_HORZ, CSize(0, 0), CSize(52, 0));
    (void)AddItem(spans, &m_advancedButton, ETS_GROW_HORZ);
    ETSLayoutPane& analysis = Framed(*this, all, m_analysisGroup, ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ);
    ETSLayoutPane& checks = analysis.AddPane(ETSLayoutOrientation::Vertical, ETS_NORESIZE);
    (void)AddItem(checks, &m_deviationLabel, ETS_NORESIZE);
    (void)AddItem(checks, &m_matchingCheck, ETS_NORESIZE, CSize(80, 0));
    (void)AddItem(checks, &m_curvatureCheck, ETS_NORESIZE, CSize(80, 0));
    ETSLayoutPane& columns = analysis.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW_HORZ);
    ETSLayoutPane& deviations = columns.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ);
    (void)AddItem(deviations, &m_deviationValues[0], ETS_GROW_HORZ);
    (void)AddItem(deviations, &m_deviationValues[1], ETS_GROW_HORZ);
    ETSLayoutPane& matching = columns.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ);
    (void)AddItem(matching, &m_matchingOptions, ETS_GROW_HORZ);
    (void)AddItem(matching, &m_matchingScale, ETS_GROW_HORZ);
    ETSLayoutPane& curvature = columns.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ);
    (void)AddItem(curvature, &m_curvatureOptionsButton, ETS_GROW_HORZ);
    (void)AddItem(curvature, &m_curvatureScale, ETS_GROW_HORZ);
    ETSLayoutPane& statistics = Framed(*this, all, m_statisticsGroup, ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ);
    (void)AddItem(statistics, &m_statisticsLabel, ETS_NORESIZE);
    (void)statistics.AddGrowingGap();
    (void)AddItem(statistics, &m_resultDegree, ETS_GROW_HORZ, CSize(0, 0), CSize(30, 0));
    (void)AddItem(statistics, &m_resultSpans, ETS_GROW_HORZ, CSize(0, 0), CSize(30, 0));

    // Each template takes its owner; the order gives the entries their ids.
    for (KAM_ContextMenuItem* item : {&m_edgeRadioTemplate,
                                      &m_invertTemplate,
                                      &m_resetShapeTemplate,
                                      &m_matchingTemplate,
                                      &m_optionsTemplate,
                                      &m_adjustScaleTemplate,
                                      &m_referenceTemplate,
                                      &m_addCouplingTemplate,
                                      &m_removeAllCouplingsTemplate,
                                      &m_addShapeTemplate,
                                      &m_removeAllShapesTemplate,
                                      &m_endRadioTemplate,
                                      &m_endAngleTemplate,
                                      &m_endInvertTemplate,
                                      &m_endPartialTemplate,
                                      &m_endLimitTemplate,
                                      &m_endResetTemplate,
                                      &m_couplingAddTemplate,
                                      &m_couplingRemoveTemplate,
                                      &m_couplingRemoveAllTemplate,
                                      &m_scalingAddTemplate,
                                      &m_scalingRemoveTemplate,
                                      &m_scalingRemoveAllTemplate,
                                      &m_scalingLimitTemplate,
                                      &m_scalingAngleTemplate,
                                      &m_scalingPartialTemplate,
                                      &m_autoCouplingTemplate}) {
        const KAM_WString text = item->GetText();
        item->Set(this, item->GetKind(), text.c_str(), false, 0, -1, true, false);
    }
}

KAM_ContextMenuItem_ptr KAM_BlendSurfaceDialogWnd::Copy(KAM_ContextMenu& menu, KAM_ContextMenuItem& item,
                                                        const char* key) {
    KAM_ContextMenuItem_ptr copy = menu.AddItemCopy(item);
    if (copy && key) AddComponent(copy.Get(), key);
    return copy;
}

void KAM_BlendSurfaceDialogWnd::Create3DTools() {
    const auto title = [this](KAM_ContextMenu& menu, const wchar_t* text, const char* key) {
        KAM_ContextMenuItem header(KAM_ContextMenuItem::kTitle, text);
        header.Set(this, KAM_ContextMenuItem::kTitle, text, false, 0, -1, true, false);
        (void)Copy(menu, header, key);
    };
    const auto radios = [this](KAM_ContextMenu& menu, KAM_ContextMenuItem& group, const char* key) {
        for (int v = 0; v < 4; ++v)
            if (KAM_UIComponent_ptr item = menu.AddRadioItem(group, KAM_kContinuityNames[v], v))
                AddComponent(item.Get(), key);
    };
    const auto newMenu = [this](KAM_ContextMenu_ptr& menu) {
        menu = KAM_ContextMenu_ptr::Adopt(new KAM_ContextMenu);
        menu->SetOwner(this);
        return menu.Get();
    };
    const auto newTool = [](KAM_3DUIVectorTool_ptr& tool, const KAM_ContextMenu_ptr& menu) {
        tool = KAM_3DUIVectorTool_ptr::Adopt(new KAM_3DUIVectorTool);
        tool->Activate();
        tool->SetContextMenu(KAM_AbstractContextMenu_ptr(menu));
    };
    const auto newArrays = [this](KAM_3DUIComponentArray_ptr(&arrays)[2], const KAM_3DUIComponent_ptr& prototype,
                                  const char* stem) {
        for (int s = 0; s < 2; ++s) arrays[s] = AddToolArray(*this, prototype, SideKey(stem, s));
    };

    KAM_ContextMenu& edge = *newMenu(m_edgeMenu);
    title(edge, L" ... ", kToolMidHeaderText);
    edge.AddSeparator();
    (void)Copy(edge, m_referenceTemplate, kToolSelectReferenceEdge);
    edge.AddSeparator();
    radios(edge, m_edgeRadioTemplate, kToolMidContinuity);
    edge.AddSeparator();
    edge.BeginSubMenu(L"Shape");
    (void)Copy(edge, m_scalingAngleTemplate, kToolAngleFlag);
    (void)Copy(edge, m_scalingPartialTemplate, kToolPartial);
    (void)Copy(edge, m_invertTemplate, kToolInvert);
    (void)Copy(edge, m_resetShapeTemplate, kToolResetShape);
    title(edge, L"Factor ...", kToolShapeText);
    edge.AddSeparator();
    (void)Copy(edge, m_addShapeTemplate, kToolAddAnyScaling);
    (void)Copy(edge, m_removeAllShapesTemplate, kToolRemoveAllScalings);
    edge.EndSubMenu();
    edge.BeginSubMenu(L"Analysis");
    (void)Copy(edge, m_matchingTemplate, kToolMatching);
    (void)Copy(edge, m_optionsTemplate, kToolOptions);
    (void)Copy(edge, m_adjustScaleTemplate, kToolAdjustScale);
    edge.EndSubMenu();
    edge.BeginSubMenu(L"Coupling");
    (void)Copy(edge, m_autoCouplingTemplate, kToolAutoCoupling);
    (void)Copy(edge, m_addCouplingTemplate, kToolAddAnyCoupling);
    (void)Copy(edge, m_removeAllCouplingsTemplate, kToolRemoveAllCouplings);
    edge.EndSubMenu();
    for (int s = 0; s < 2; ++s) {
        newTool(m_edgeTools[s], m_edgeMenu);
        Add3DComponent(m_edgeTools[s].Get(), SideKey(kVectorToolMidEdge, s));
    }

    KAM_ContextMenu& end = *newMenu(m_endMenu);
    title(end, L" ... ", kToolEndHeaderText);
    end.AddSeparator();
    radios(end, m_endRadioTemplate, kToolEndContinuity);
    end.AddSeparator();
    end.BeginSubMenu(L"Shape");
    (void)Copy(end, m_endAngleTemplate, kToolEndAngleFlag);
    (void)Copy(end, m_endPartialTemplate, kToolEndPartial);
    (void)Copy(end, m_endInvertTemplate, kToolInvert);
    (void)Copy(end, m_endResetTemplate, kToolResetEndShape);
    (void)Copy(end, m_endLimitTemplate, kToolEndLimit);
    title(end, L"Factor ...", kToolShapeText);
    end.EndSubMenu();
    const char* const endStems[2] = {kVectorToolMinEdge, kVectorToolMaxEdge};
    for (int i = 0; i < 4; ++i) {
        newTool(m_endTools[i], m_endMenu);
        Add3DComponent(m_endTools[i].Get(), SideKey(endStems[i & 1], i / 2));
    }

    KAM_ContextMenu& coupling = *newMenu(m_couplingMenu);
    title(coupling, L" ... ", kToolEdgeCouplingHeaderText);
    coupling.AddSeparator();
    (void)Copy(coupling, m_couplingAddTemplate, kToolAddCoupling);
    (void)Copy(coupling, m_couplingRemoveTemplate, kToolRemoveCoupling);
    (void)Copy(coupling, m_couplingRemoveAllTemplate, kToolRemoveAllCouplings);
    const KAM_3DUIPointTool_ptr point = KAM_3DUIPointTool_ptr::Adopt(new KAM_3DUIPointTool);
    point->SetContextMenu(KAM_AbstractContextMenu_ptr(m_couplingMenu));
    newArrays(m_couplingArrays, KAM_3DUIComponent_ptr(point), kToolArrayCouplingEdge);

    KAM_ContextMenu& scaling = *newMenu(m_scalingMenu);
    title(scaling, L" ... ", kToolEdgeScalingHeaderText);
    scaling.AddSeparator();
    (void)Copy(scaling, m_scalingAddTemplate, kToolAddScaling);
    (void)Copy(scaling, m_scalingRemoveTemplate, kToolRemoveScaling);
    (void)Copy(scaling, m_scalingRemoveAllTemplate, kToolRemoveAllScalings);
    (void)Copy(scaling, m_scalingLimitTemplate, kToolLimit);
    title(scaling, L"Factor ...", kToolShapeText);
    const KAM_3DUIVectorTool_ptr vector = KAM_3DUIVectorTool_ptr::Adopt(new KAM_3DUIVectorTool);
    vector->SetContextMenu(KAM_AbstractContextMenu_ptr(m_scalingMenu));
    newArrays(m_scalingArrays, KAM_3DUIComponent_ptr(vector), kToolArrayScalingEdge);
}

void KAM_BlendSurfaceDialogWnd::Release3DTools() {
    for (auto& t : m_endTools) t.Reset();
    for (auto& t : m_edgeTools) t.Reset();
    for (auto& a : m_couplingArrays) a.Reset();
    for (auto& a : m_scalingArrays) a.Reset();
    m_edgeMenu.Reset();
    m_endMenu.Reset();
    m_couplingMenu.Reset();
    m_scalingMenu.Reset();
    // The next run's radio items take the same ids.
    m_edgeRadioTemplate.SetRadioCount(0);
    m_endRadioTemplate.SetRadioCount(0);
    KAM_Dialog::Release3DTools();
}

void KAM_BlendSurfaceDialogWnd::OnCommandHook(int code, int id, NMHDR* record) {
    if (id == m_advancedButton.GetControlId()) {
        if (code == kClick) ShowSubDialog(m_advanced);
    } else if (id == m_optionsTemplate.GetControlId() && record) {
        const int tool = static_cast<int>(record->code);
        if (m_edgeTools[0] && tool == m_edgeTools[0]->GetUniqueId())
            (void)ShowBlendSurfaceSide0MatchingDialog();
        else if (m_edgeTools[1] && tool == m_edgeTools[1]->GetUniqueId())
            (void)ShowBlendSurfaceSide1MatchingDialog();
    } else if (id == m_matchingOptions.GetControlId()) {
        if (code != kClick) return;
        const KAM_BlendSurfaceControl_ptr control(GetAttachedControl());
        if (!control) return;
        for (int s = 0; s < 2; ++s) {
            const KAM_ValueParameterUI_ptr flag =
                control->UI((KAM_String(kMatchingShowButton) + KAM_BlendSurfaceControl::kInstance[s]).c_str());
            if (flag && flag->GetBoolValue()) {
                if (s == 0)
                    (void)ShowBlendSurfaceSide0MatchingDialog();
                else
                    (void)ShowBlendSurfaceSide1MatchingDialog();
            }
        }
    } else if (id == m_curvatureOptionsButton.GetControlId()) {
        if (code == kClick) (void)ShowBlendSurfaceCurvatureDialog();
    } else if (id == m_curvatureCheck.GetControlId()) {
        if (m_curvatureCheck.GetCheck() != BST_CHECKED) m_curvatureOptions.ShowHide(false);
    }
}

void KAM_BlendSurfaceDialogWnd::DestroySubDialogWindows() {
    for (KAM_Dialog* sub : {static_cast<KAM_Dialog*>(&m_advanced), static_cast<KAM_Dialog*>(&m_side0),
                            static_cast<KAM_Dialog*>(&m_side1), static_cast<KAM_Dialog*>(&m_curvatureOptions)})
        if (sub->GetSafeHwnd()) (void)sub->DestroyWindow();
}

int ShowBlendSurfaceDialog(const KAM_ControlBase_ptr& control) { return KAM_BlendSurfaceDialogWnd::Show(control); }
