// KAM_MultiBlendControl: the Multi Blend command's control; see multi_blend_control.h.
#include "commands/patches/multi_blend_control.h"

#include <algorithm>
#include <string>

#include "document/wrappers/feature_converter.h"
#include "framework/commands/reaction_table.h"
#include "framework/parameters/par_factory.h"
#include "framework/parameters/parameter_values.h"
#include "framework/parameters/selection_setup.h"
#include "kernel/base/kernel_constants.h"
#include "kernel/base/surface_derivatives.h"
#include "kernel/base/vertex3d.h"
#include "kernel/queries/surface_closest_point.h"
#include "platform/windows/win_keyboard.h"
#include "ui/tools/point_tool.h"

using namespace multi_blend;

namespace {

using Tool = KAM_3DUIPointTool;
constexpr double kHuge = 1.7976931348623157e308;

void SetObjects(const KAM_ObjListParameter_ptr& list, const KAM_FeatureList& features) {
    if (!list) return;
    bool same = list->GetCount() == features.GetCount();
    for (int i = 0; same && i < features.GetCount(); ++i) same = list->GetObject(i).Get() == features[i].Get();
    if (same) return;
    list->Clear(false);
    (void)list->AddObjects(features);
}

// The tools' events taken up to the first move; true when there was one.
bool TakeMoveEvent(const KAM_ParameterArrayUI_ptr& tools) {
    const KAM_Array<int> events = GetToolEventIds(tools);
    for (int k = 0; k < events.GetCount(); ++k) {
        const KAM_UiPointToolParameterAccess_ptr tool = GetPointToolAccess(tools, events[k]);
        if (tool && tool->TakeEvent() == Tool::kEventMoved) return true;
    }
    return false;
}

// The array holds n tools: made again from the template when its count differs.
void ResizeToolArray(const KAM_ParameterArrayUI_ptr& tools, int n) {
    if (tools->GetElementCount() == n) return;
    tools->RemoveAllElements(false);
    for (int i = 0; i < n; ++i) (void)tools->GetOrAddElement(i, -1, false);
}

template <class T>
bool Inside(const KAM_Array<T>& list, int i) {
    return i >= 0 && i < list.GetCount();
}

}  // namespace

KAM_WString MakeEdgeToolLabel(int side, int point, bool several, int continuity) {
    std::wstring text = L"#" + std::to_wstring(side + 1);
    if (several && point >= 0 && point <= 3) text += L"/" + std::to_wstring(point + 1);
    static const wchar_t* const suffixes[] = {L" (P)", L" (T)", L" (C)", L" (F)"};
    if (continuity >= 0 && continuity <= 3) text += suffixes[continuity];
    return KAM_WString(text.c_str());
}

bool StarNormalFromSurfaces(const KAM_FeatureList& features, const KAM_Point3d& point, KAM_Point3d& normal) {
    double best = kHuge;
    bool found = false;
    for (int i = 0; i < features.GetCount(); ++i) {
        const KAM_Surface_ptr surface = GetFeatureSurface(features[i]);
        if (!surface) continue;
        KAM_Point3d q;
        KAM_Point2d uv;
        double distance = KAM_UNSET_VALUE;
        ClosestPointOnSurface(point, surface, q, &uv, &distance, nullptr);
        if (!KAM_IsSet(distance) || !(distance < best)) continue;
        KAM_SurfaceDerivatives d = surface->DerivativesAt(uv.x, uv.y, 1, 0, 0);
        if (d.order < 1) continue;
        d.ComputeNormal();
        if (!d.normal.IsSet()) continue;
        best = distance;
        normal = d.normal;
        found = true;
    }
    return found;
}

KAM_MultiBlendControl::KAM_MultiBlendControl(int runId, const KAM_CmdOperatorBase_ptr& op,
                                             const KAM_ParameterListUI_ptr& list)
    : KAM_CmdControlBase(runId, op, list) {
    if (auto* blend = dynamic_cast<KAM_MultiBlendOperator*>(op.Get())) m_blend = KAM_MultiBlendOperator_ptr(blend);
}

void KAM_MultiBlendControl::CreateParameterUI() {
    (void)KAM_ParFactory::CreateBoolParameterUI(m_listUI, kSelectEdgesButton, true);
    (void)KAM_ParFactory::CreateIntParameterUI(m_listUI, kToolEdgeContinuity, 0);
    (void)KAM_ParFactory::CreateWStringParameterUI(m_listUI, kToolEdgeHeaderText, L"Edge #");
    (void)KAM_ParFactory::CreateBoolParameterUI(m_listUI, kToolEdgeInvert, false);
    (void)KAM_ParFactory::CreateIntParameterUI(m_listUI, kToolSplitPositionDefinition, 0);
    (void)KAM_ParFactory::CreateWStringParameterUI(m_listUI, kToolStarHeaderText, L"Star #");

    KAM_ParameterBase_ptr found;
    if (m_listUI && m_listUI->FindParameter(kSelectEdges, found, true)) m_selection = found;
    if (m_selection) {
        (void)AskFor(m_selection, {L"Select reference edges", {KAM_ObjectType::kCurve}, 1, 0});
        m_selection->AddSubObjectFilter(2);
        m_selection->AddSubObjectFilter(1);
        ShowAndBind(m_selection, m_listUI, kSelectEdgesButton, true);
    }
    m_selectButton = ValueUI(m_listUI, kSelectEdgesButton);
    m_degreeFlag = ValueUI(m_listUI, kDegreeFlag);
    m_degreeU = ValueUI(m_listUI, kDegreeU);
    m_degreeV = ValueUI(m_listUI, kDegreeV);
    m_edgeContinuity = ValueUI(m_listUI, kGlobalEdgeContinuity);
    m_seamContinuity = ValueUI(m_listUI, kGlobalSeamContinuity);
    m_singleFlag = ValueUI(m_listUI, kSingleFlag);
    m_crossVariationFlag = ValueUI(m_listUI, kCrossVariationFlag);
    m_curvatureFlag = ValueUI(m_listUI, kCurvatureFlag);
    m_shapeFlag = ValueUI(m_listUI, kShapeFlag);
    m_shapeFactor = ValueUI(m_listUI, kShapeFactor);
    m_gapTolerance = ValueUI(m_listUI, kGapTolerance);
    m_angleTolerance = ValueUI(m_listUI, kAngleTolerance);
    m_splitDefinition = ValueUI(m_listUI, kGlobalSplitPositionDefinition);
    m_starDefinition = ValueUI(m_listUI, kGlobalStarPositionDefinition);
    m_chain.Fetch([this](const char* key) { return ValueUI(m_listUI, key); });
    m_starPositions = ValueUI(m_listUI, kStarPosition);
    m_starNormals = ValueUI(m_listUI, kStarNormal);
    m_starCounts = ValueUI(m_listUI, kStarCounts);
    m_toolEdgeContinuity = ValueUI(m_listUI, kToolEdgeContinuity);
    m_toolEdgeHeader = ValueUI(m_listUI, kToolEdgeHeaderText);
    m_toolEdgeInvert = ValueUI(m_listUI, kToolEdgeInvert);
    m_toolSplitDefinition = ValueUI(m_listUI, kToolSplitPositionDefinition);
    m_toolStarHeader = ValueUI(m_listUI, kToolStarHeaderText);
    if (m_listUI && m_listUI->FindParameter(kToolEdgeArray, found, true)) m_edgeTools = found;
    if (m_listUI && m_listUI->FindParameter(kToolStarArray, found, true)) m_starTools = found;

    ApplyRanges(m_listUI, kParameters);

    if (m_operator) m_operator->RegisterInputRecord(kSelectEdges, -1.0);
    EnableSettingsPersistence();
    for (const char* key : {kDegreeFlag, kDegreeU, kDegreeV, kGlobalEdgeContinuity, kSingleFlag, kCrossVariationFlag,
                            kCurvatureFlag, kShapeFlag, kShapeFactor})
        (void)m_listUI->SetPersistent(key);
}

void KAM_MultiBlendControl::Apply(int mode) {
    m_needsApply = true;
    ForceApply(kStepName, mode);
}

bool KAM_MultiBlendControl::Possible() { return m_operator && m_operator->CanExecute(kStepName, 0); }

bool KAM_MultiBlendControl::EdgeValid() const {
    const KAM_Array<int> definitions = IntsOf(m_chain.splitDefinitions);
    return Inside(definitions, m_currentEdge);
}

bool KAM_MultiBlendControl::HoleValid() const {
    const KAM_Array<int> corners = IntsOf(m_chain.cornerCounts);
    return EdgeValid() && Inside(corners, m_currentHole);
}

void KAM_MultiBlendControl::HandleParameterDependencies(const KAM_String& key, bool fromUI) {
    if (!fromUI) {
        if (key == "TransactionDone" || key == "UndoRedoDone") {
            UpdateEnableStates();
        } else if (key == kSelectEdges) {
            RebuildEdgeTools();
            UpdateEnableStates();
        } else if (key == kStarPosition) {
            RebuildStarTools();
        }
        return;
    }
    // What follows an edit of the dialog, by key: the edit's own work (false when it changed nothing),
    // then the computation and the enable states, each at most once.
    using C = KAM_MultiBlendControl;
    // A recomputation with one step, or along a drag of the dialog's slider; the enable states.
    enum : unsigned { kRecompute = 1, kRecomputeAlongDrag = 2, kEnables = 4 };
    static const KAM_KeyActionRow<bool (C::*)()> kReactions[] = {
        {kSelectEdgesButton, &C::StartEdgeSelection},
        {kSelectEdges, &C::TakeNewEdges, kEnables},
        {kGlobalEdgeContinuity, &C::SpreadEdgeContinuity, kRecompute},
        {kGlobalSplitPositionDefinition, &C::SpreadSplitDefinition, kRecompute},
        {kGlobalSeamContinuity, nullptr, kRecompute | kEnables},
        // Kept and offered, but the computation does not read it: a change only recomputes.
        {kCurvatureFlag, nullptr, kRecompute},
        {kDegreeFlag, nullptr, kEnables},
        {kSingleFlag, nullptr, kEnables},
        {kShapeFlag, nullptr, kRecomputeAlongDrag | kEnables},
        {kShapeFactor, nullptr, kRecomputeAlongDrag},
        {kGlobalStarPositionDefinition, &C::TakeStarDefinition},
        {kToolEdgeInvert, &C::TakeToolInvert, kRecompute},
        {kToolEdgeContinuity, &C::TakeToolContinuity, kRecompute},
        {kToolSplitPositionDefinition, &C::TakeToolSplitDefinition, kRecompute},
        {kToolEdgeArray, &C::HandleEdgeTools},
        {kToolStarArray, &C::HandleStarTools},
    };
    const auto* row = RowOfKey(kReactions, key);
    // Any other change (degrees, cross variation, tolerances) waits for the next computation.
    if (!row) return;
    const bool possible = Possible();
    if (row->act && !(this->*row->act)()) return;
    if (possible && (row->follows & kRecompute)) Apply(KAM_TransactionApply);
    if (possible && (row->follows & kRecomputeAlongDrag)) {
        const int mode = GetForcedTransactionMode();
        Apply(mode == KAM_TransactionDynamicStart || mode == KAM_TransactionDynamicStep ||
                      mode == KAM_TransactionDynamicEnd
                  ? mode
                  : KAM_TransactionApply);
    }
    if (row->follows & kEnables) UpdateEnableStates();
}

bool KAM_MultiBlendControl::StartEdgeSelection() {
    if (IsOn(m_selectButton) && GetSelector()) m_selecting = StartSelection(m_selection, false);
    return true;
}

bool KAM_MultiBlendControl::TakeNewEdges() {
    KAM_MultiBlendChainLists lists;
    if (m_blend) m_blend->BuildEdgeChains(lists);
    m_chain.Write(lists);
    m_currentEdgeTool = m_currentEdge = m_currentHole = m_currentStar = -1;
    RebuildEdgeTools();
    ClearStarTools();
    return true;
}

bool KAM_MultiBlendControl::SpreadEdgeContinuity() {
    const int value = IntOf(m_edgeContinuity);
    KAM_Array<int> continuities = IntsOf(m_chain.edgeContinuities);
    const KAM_Array<int> suitable = IntsOf(m_chain.maxSuitableContinuities);
    const KAM_Array<int> definitions = IntsOf(m_chain.splitDefinitions);
    for (int i = 0; i < continuities.GetCount(); ++i) {
        continuities[i] = std::min(Inside(suitable, i) ? suitable[i] : 0, value);
        UpdateEdgeToolLabels(i, continuities[i], Inside(definitions, i) ? definitions[i] : 0);
    }
    if (m_chain.edgeContinuities) m_chain.edgeContinuities->SetIntListValue(continuities, true);
    return true;
}

bool KAM_MultiBlendControl::SpreadSplitDefinition() {
    const int value = IntOf(m_splitDefinition);
    KAM_Array<int> definitions = IntsOf(m_chain.splitDefinitions);
    for (int i = 0; i < definitions.GetCount(); ++i) definitions[i] = value;
    if (m_chain.splitDefinitions) m_chain.splitDefinitions->SetIntListValue(definitions, true);
    ResplitEdges(definitions);
    return true;
}

void KAM_MultiBlendControl::ResplitEdges(const KAM_Array<int>& definitions) {
    KAM_MultiBlendChainLists lists;
    lists.splitDefinitions = definitions;
    lists.splitPoints = PointsOf(m_chain.splitPoints);
    if (m_blend) m_blend->BuildEdgeChains(lists);
    if (m_chain.splitPoints) m_chain.splitPoints->SetPointListValue(lists.splitPoints, true);
    RebuildEdgeTools();
}

bool KAM_MultiBlendControl::TakeStarDefinition() {
    RebuildStarTools();
    if (IntOf(m_starDefinition) == 0) Apply(KAM_TransactionApply);
    return true;
}

bool KAM_MultiBlendControl::TakeToolInvert() {
    // Without a current hole (no tool picked yet, or lists that shrank) nothing changes.
    if (!HoleValid()) return false;
    KAM_Array<bool> flags = BoolsOf(m_chain.invertFlags);
    if (!Inside(flags, m_currentHole)) return false;
    flags[m_currentHole] = IsOn(m_toolEdgeInvert);
    m_chain.invertFlags->SetBoolListValue(flags, true);
    return true;
}

bool KAM_MultiBlendControl::TakeToolContinuity() {
    if (!EdgeValid()) return false;
    KAM_Array<int> continuities = IntsOf(m_chain.edgeContinuities);
    const KAM_Array<int> maxima = IntsOf(m_chain.maxContinuities);
    if (!Inside(continuities, m_currentEdge)) return false;
    continuities[m_currentEdge] =
        std::min(IntOf(m_toolEdgeContinuity), Inside(maxima, m_currentEdge) ? maxima[m_currentEdge] : 0);
    m_chain.edgeContinuities->SetIntListValue(continuities, true);
    const KAM_Array<int> definitions = IntsOf(m_chain.splitDefinitions);
    UpdateEdgeToolLabels(m_currentEdge, continuities[m_currentEdge], definitions[m_currentEdge]);
    return true;
}

bool KAM_MultiBlendControl::TakeToolSplitDefinition() {
    if (!EdgeValid()) return false;
    KAM_Array<int> definitions = IntsOf(m_chain.splitDefinitions);
    definitions[m_currentEdge] = IntOf(m_toolSplitDefinition);
    m_chain.splitDefinitions->SetIntListValue(definitions, true);
    ResplitEdges(definitions);
    return true;
}

void KAM_MultiBlendControl::ApplyAfterMove(bool moved) {
    const int mode = GetForcedTransactionMode();
    if (mode == KAM_TransactionDynamicEnd)
        Apply(KAM_TransactionDynamicEnd);
    else if (moved && GetAsyncKeyState(VK_SHIFT) < 0)
        Apply(KAM_TransactionDynamicStep);
}

bool KAM_MultiBlendControl::HandleEdgeTools() {
    if (!m_edgeTools) return true;
    m_selectedTools = GetSelectedToolIds(m_edgeTools);
    const KAM_Array<int> edges = IntsOf(m_chain.edgeIndices), holes = IntsOf(m_chain.holeIndices);
    const KAM_Array<int> corners = IntsOf(m_chain.cornerCounts);
    if (m_selectedTools.GetCount() == 1) {
        m_currentEdgeTool = m_selectedTools[0];
        m_currentEdge = Inside(edges, m_currentEdgeTool) ? edges[m_currentEdgeTool] : -1;
        m_currentHole = Inside(holes, m_currentEdge) ? holes[m_currentEdge] : -1;
        if (m_currentEdge >= 0) {
            std::wstring header = L"Edge " + std::to_wstring(m_currentEdge + 1);
            if (corners.GetCount() > 1 && m_currentHole >= 0)
                header += L" of Multi Blend " + std::to_wstring(m_currentHole + 1);
            if (m_toolEdgeHeader) m_toolEdgeHeader->SetWStringValue(header.c_str(), true);
            const KAM_Array<int> continuities = IntsOf(m_chain.edgeContinuities),
                                 maxima = IntsOf(m_chain.maxContinuities);
            const KAM_Array<int> definitions = IntsOf(m_chain.splitDefinitions);
            const KAM_Array<bool> flags = BoolsOf(m_chain.invertFlags);
            const int continuity = Inside(continuities, m_currentEdge) ? continuities[m_currentEdge] : 0;
            if (m_toolEdgeContinuity) m_toolEdgeContinuity->SetIntValue(continuity, true);
            SetEnabledIfChanged(m_toolEdgeContinuity, Inside(maxima, m_currentEdge) && maxima[m_currentEdge] > 0);
            if (m_toolSplitDefinition)
                m_toolSplitDefinition->SetIntValue(Inside(definitions, m_currentEdge) ? definitions[m_currentEdge] : 0,
                                                   true);
            SetEnabledIfChanged(m_toolSplitDefinition, true);
            const bool holeKnown = Inside(corners, m_currentHole);
            if (m_toolEdgeInvert)
                m_toolEdgeInvert->SetBoolValue(Inside(flags, m_currentHole) && flags[m_currentHole], true);
            SetEnabledIfChanged(m_toolEdgeInvert, holeKnown && corners[m_currentHole] == 0 && continuity > 0);
        }
    }
    bool moved = TakeMoveEvent(m_edgeTools);
    KAM_Array<KAM_Point3d> points = PointsOf(m_chain.splitPoints);
    if (moved && Inside(points, m_currentEdgeTool) && EdgeValid()) {
        const KAM_UiPointToolParameterAccess_ptr tool = GetPointToolAccess(m_edgeTools, m_currentEdgeTool);
        if (tool && tool->GetToolPosition()) {
            points[m_currentEdgeTool] = PointOf(tool->GetToolPosition());
            m_chain.splitPoints->SetPointListValue(points, true);
            KAM_Array<int> definitions = IntsOf(m_chain.splitDefinitions);
            if (definitions[m_currentEdge] < KAM_MultiBlendOperator::kSplitFree) {
                definitions[m_currentEdge] = KAM_MultiBlendOperator::kSplitFree;
                m_chain.splitDefinitions->SetIntListValue(definitions, true);
                SetToolFlagsBit18(tool->GetUiTool());
                if (m_toolSplitDefinition) m_toolSplitDefinition->SetIntValue(KAM_MultiBlendOperator::kSplitFree, true);
                const KAM_Array<int> continuities = IntsOf(m_chain.edgeContinuities);
                UpdateEdgeToolLabels(m_currentEdge,
                                     Inside(continuities, m_currentEdge) ? continuities[m_currentEdge] : 0,
                                     KAM_MultiBlendOperator::kSplitFree);
            }
        }
    } else {
        moved = false;
    }
    ApplyAfterMove(moved);
    return true;
}

bool KAM_MultiBlendControl::HandleStarTools() {
    if (!m_starTools) return true;
    const KAM_Array<int> selected = GetSelectedToolIds(m_starTools);
    if (selected.GetCount() == 1) {
        m_currentStar = selected[0];
        const std::wstring header = L"Star " + std::to_wstring(m_currentStar + 1);
        if (m_toolStarHeader) m_toolStarHeader->SetWStringValue(header.c_str(), true);
    }
    bool moved = TakeMoveEvent(m_starTools);
    KAM_Array<KAM_Point3d> points = PointsOf(m_starPositions);
    if (moved && Inside(points, m_currentStar)) {
        const KAM_UiPointToolParameterAccess_ptr tool = GetPointToolAccess(m_starTools, m_currentStar);
        if (tool && tool->GetToolPosition()) {
            points[m_currentStar] = PointOf(tool->GetToolPosition());
            m_starPositions->SetPointListValue(points, true);
            KAM_Array<KAM_Point3d> normals = PointsOf(m_starNormals);
            KAM_Point3d normal;
            if (IntOf(m_starDefinition) == 2 && Inside(normals, m_currentStar) && m_blend &&
                StarNormalFromSurfaces(m_blend->GetOutputFeatures(), points[m_currentStar], normal)) {
                normals[m_currentStar] = normal;
                m_starNormals->SetVectorListValue(normals, true);
            }
        }
    } else {
        moved = false;
    }
    ApplyAfterMove(moved);
    return true;
}

void KAM_MultiBlendControl::Refresh() {
    UpdateEnableStates();
    if (GetSelector()) m_selecting = StartSelection(m_selection, false);
}

void KAM_MultiBlendControl::UpdateEnableStates() {
    const KAM_Array<int> corners = IntsOf(m_chain.cornerCounts);
    bool k[6] = {false, false, false, false, false, false};
    for (int i = 0; i < corners.GetCount(); ++i) k[std::clamp(corners[i], 0, 5)] = true;
    const bool singleEnabled = k[3] || k[4];
    SetEnabledIfChanged(m_singleFlag, singleEnabled);
    const bool single = singleEnabled && IsOn(m_singleFlag);
    SetEnabledIfChanged(m_degreeU, IsOn(m_degreeFlag));
    SetEnabledIfChanged(m_degreeV, IsOn(m_degreeFlag) && single && k[4]);
    SetEnabledIfChanged(m_crossVariationFlag, k[1] || k[2] || k[3] || k[4] || k[5]);
    const bool seam = k[5] || (!single && (k[3] || k[4]));
    SetEnabledIfChanged(m_seamContinuity, seam);
    SetEnabledIfChanged(m_curvatureFlag, seam && IntOf(m_seamContinuity) == 1);
    const bool shape = k[0] || k[1] || k[2] || k[5] || (!single && (k[3] || k[4]));
    SetEnabledIfChanged(m_shapeFlag, shape);
    SetEnabledIfChanged(m_shapeFactor, shape && IsOn(m_shapeFlag));
    const bool can = Possible();
    SetButtonEnabled(kAttributeOkButton, can);
    SetButtonEnabled(kAttributeApplyButton, can);
}

void KAM_MultiBlendControl::RebuildEdgeTools() {
    if (!m_edgeTools) return;
    const KAM_FeatureList edges = m_selection ? m_selection->GetFeatures() : KAM_FeatureList();
    KAM_FeatureList snaps;
    const KAM_Array<KAM_Point3d> snapPoints = PointsOf(m_chain.snapPoints);
    for (int i = 0; i < snapPoints.GetCount(); ++i) {
        const KAM_Geometry_ptr vertex = KAM_Geometry_ptr::Adopt(new KAM_Vertex3d(snapPoints[i]));
        if (KAM_FeatureObj_ptr f = CreateFeatureFromGeometry(vertex)) snaps.Append(f);
    }
    const KAM_Array<KAM_Point3d> points = PointsOf(m_chain.splitPoints);
    const KAM_Array<int> edgeOf = IntsOf(m_chain.edgeIndices), sides = IntsOf(m_chain.sideIndices),
                         tools = IntsOf(m_chain.toolIndices);
    const KAM_Array<int> holes = IntsOf(m_chain.holeIndices), corners = IntsOf(m_chain.cornerCounts);
    const KAM_Array<int> continuities = IntsOf(m_chain.edgeContinuities);
    const int n = points.GetCount();
    ResizeToolArray(m_edgeTools, n);
    for (int i = 0; i < n; ++i) {
        const KAM_UiPointToolParameterAccess_ptr tool = GetPointToolAccess(m_edgeTools, i);
        if (!tool || !tool->IsValid()) continue;
        const int e = Inside(edgeOf, i) ? edgeOf[i] : -1;
        const int h = Inside(holes, e) ? holes[e] : -1;
        const bool several = Inside(corners, h) && corners[h] <= 2;
        const KAM_WString label = MakeEdgeToolLabel(Inside(sides, i) ? sides[i] : 0, Inside(tools, i) ? tools[i] : 0,
                                                    several, Inside(continuities, e) ? continuities[e] : 0);
        const KAM_UiToolParameterAccess_ptr& ui = tool->GetUiTool();
        ui->SetReferenceGeometry(edges);
        SetBits(ui->GetAttributes(),
                Tool::kToolVisible | Tool::kToolEnabled | Tool::kKeepOnReference | Tool::kSnappingChanged |
                    Tool::kSnapToSnapping | (edges.GetCount() > 0 ? Tool::kReferenceChanged : 0),
                0);
        SetBits(tool->GetAttributes(), 0, Tool::kFixed);
        if (tool->GetToolPosition()) {
            KAM_Point3d at;
            tool->GetToolPosition()->GetPointValue(at);
            if (!(at == points[i])) tool->GetToolPosition()->SetPointValue(points[i], false);
        }
        SetObjects(ui->GetSnappingGeometry(), snaps);
        if (tool->GetText() != label) tool->SetText(label);
        tool->DispatchModified();
    }
    m_edgeTools->HandleArrayModified(-1, true);
}

void KAM_MultiBlendControl::UpdateEdgeToolLabels(int edge, int continuity, int) {
    if (!m_edgeTools) return;
    const KAM_Array<int> edgeOf = IntsOf(m_chain.edgeIndices), sides = IntsOf(m_chain.sideIndices),
                         tools = IntsOf(m_chain.toolIndices);
    const KAM_Array<int> holes = IntsOf(m_chain.holeIndices), corners = IntsOf(m_chain.cornerCounts);
    const int h = Inside(holes, edge) ? holes[edge] : -1;
    const bool several = Inside(corners, h) && corners[h] <= 2;
    for (int i = 0; i < edgeOf.GetCount(); ++i) {
        if (edgeOf[i] != edge) continue;
        const KAM_UiPointToolParameterAccess_ptr tool = GetPointToolAccess(m_edgeTools, i);
        if (!tool || !tool->IsValid()) continue;
        tool->SetText(
            MakeEdgeToolLabel(Inside(sides, i) ? sides[i] : 0, Inside(tools, i) ? tools[i] : 0, several, continuity));
    }
    m_edgeTools->HandleArrayModified(-1, true);
}

void KAM_MultiBlendControl::RebuildStarTools() {
    if (!m_starTools) return;
    const int m = IntOf(m_starDefinition);
    const KAM_FeatureList references = m == 2 && m_blend ? m_blend->GetOutputFeatures() : KAM_FeatureList();
    const KAM_Array<KAM_Point3d> points = PointsOf(m_starPositions);
    KAM_Array<KAM_Point3d> normals;
    if (m_starNormals) (void)m_starNormals->GetPointListValue(normals);
    const int n = points.GetCount();
    ResizeToolArray(m_starTools, n);
    for (int s = 0; s < n; ++s) {
        const KAM_UiPointToolParameterAccess_ptr tool = GetPointToolAccess(m_starTools, s);
        if (!tool || !tool->IsValid()) continue;
        const KAM_UiToolParameterAccess_ptr& ui = tool->GetUiTool();
        ui->SetReferenceGeometry(references);
        const int onSurface = m == 2 ? Tool::kKeepOnReference : 0;
        const int reference = references.GetCount() > 0 ? Tool::kReferenceChanged : 0;
        SetBits(ui->GetAttributes(), Tool::kToolVisible | Tool::kToolEnabled | onSurface | reference,
                (Tool::kKeepOnReference & ~onSurface) | (Tool::kReferenceChanged & ~reference));
        const int fixed = m == 0 ? Tool::kFixed : 0, onLine = m == 3 ? Tool::kKeepOnLine : 0;
        SetBits(tool->GetAttributes(), fixed | onLine, (Tool::kFixed & ~fixed) | (Tool::kKeepOnLine & ~onLine));
        if (tool->GetToolPosition()) tool->GetToolPosition()->SetPointValue(points[s], false);
        if (tool->GetReferenceDirection() && Inside(normals, s))
            tool->GetReferenceDirection()->SetVectorValue(normals[s], false);
        tool->DispatchModified();
    }
    m_starTools->HandleArrayModified(-1, true);
}

void KAM_MultiBlendControl::ClearStarTools() {
    if (m_starCounts) m_starCounts->SetIntListValue(KAM_Array<int>(), true);
    if (m_starNormals) m_starNormals->SetVectorListValue(KAM_Array<KAM_Point3d>(), true);
    if (m_starPositions) m_starPositions->SetPointListValue(KAM_Array<KAM_Point3d>(), true);
    m_currentStar = -1;
    if (!m_starTools) return;
    m_starTools->RemoveAllElements(false);
    m_starTools->HandleArrayModified(-1, true);
}

void KAM_MultiBlendControl::Close() {
    m_blend.Reset();
    for (KAM_ValueParameterUI_ptr* p : {&m_selectButton,
                                        &m_degreeFlag,
                                        &m_degreeU,
                                        &m_degreeV,
                                        &m_edgeContinuity,
                                        &m_seamContinuity,
                                        &m_singleFlag,
                                        &m_crossVariationFlag,
                                        &m_curvatureFlag,
                                        &m_shapeFlag,
                                        &m_shapeFactor,
                                        &m_gapTolerance,
                                        &m_angleTolerance,
                                        &m_splitDefinition,
                                        &m_starDefinition,
                                        &m_starPositions,
                                        &m_starNormals,
                                        &m_starCounts,
                                        &m_toolEdgeContinuity,
                                        &m_toolEdgeHeader,
                                        &m_toolEdgeInvert,
                                        &m_toolSplitDefinition,
                                        &m_toolStarHeader})
        p->Reset();
    m_chain.Reset();
    m_selection.Reset();
    m_edgeTools.Reset();
    m_starTools.Reset();
    KAM_ControlBase::Close();
}
