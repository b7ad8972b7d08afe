// KAM_DynSketchOperator and KAM_PointSketchOperator: the two sketch commands' model sides; see sketch_operators.h.
#include "commands/sketch/sketch_operators.h"

#include "document/wrappers/feature_geometry.h"
#include "document/wrappers/rhino_point_object.h"
#include "framework/parameters/par_factory.h"
#include "framework/parameters/parameter_access.h"
#include "framework/parameters/parameter_values.h"
#include "framework/parameters/tool_parameter_access.h"
#include "framework/parameters/parameter_lookup.h"

using namespace sketch;

namespace {

constexpr int kStepModeApply = 0;
constexpr int kStepModeDynamicStep = 3;
constexpr int kStepModeDynamicEnd = 4;

std::vector<int> IntsOf(const KAM_ValueParameter_ptr& p) {
    std::vector<int> out;
    if (!p) return out;
    const KAM_Array<int>& list = p->GetIntListValue();
    for (int i = 0; i < list.GetCount(); ++i) out.push_back(list[i]);
    return out;
}

void SetInts(const KAM_ValueParameter_ptr& p, const std::vector<int>& values, bool notify) {
    if (!p) return;
    KAM_Array<int> list;
    for (int v : values) list.Append(v);
    p->SetIntListValue(list, notify);
}

}  // namespace

KAM_DynSketchOperator::KAM_DynSketchOperator()
    : m_computation(KAM_CurveSketchingOpImpl_ptr::Adopt(new KAM_CurveSketchingOpImpl)) {}

void KAM_DynSketchOperator::DefineParameters() {
    m_parameterList = KAM_ParFactory::CreateRootParameterList(ListName(), 1);
    const KAM_ParameterList_ptr& l = m_parameterList;
    KAM_ParFactory::CreateParameters(l, kParameters);
    SetInputParameter(kSelectedCurves);
    FetchParameters();
}

void KAM_DynSketchOperator::FetchParameters() {
    if (!m_parameterList) return;
    auto find = [this](const char* key) { return FindBelow(m_parameterList, key); };
    m_selectedPoints = find(kSelectedPoints);
    m_selectedCurves = find(kSelectedCurves);
    m_selectedReference = find(kSelectedReference);
    m_color = find(kColor);
    m_colorArray = find(kColorArray);
    m_blendLaw = find(kBlendLaw);
    m_toolArray = find(kToolArray);
    m_startPoints = find(kCurveStartPoints);
    m_endPoints = find(kCurveEndPoints);
    m_pointsInitialized = find(kPointsInitialized);
    m_pixelTolerance = find(kPixelTolerance);
    m_maxDegree = find(kMaxDegree);
    m_checkProjection = find(kCheckProjection);
    m_checkSnap = find(kCheckSnap);
    m_overSketch = find(kOverSketch);
}

bool KAM_DynSketchOperator::CanExecute(const char*, int) {
    const int points = m_selectedPoints ? m_selectedPoints->GetCount() : 0;
    const int curves = m_selectedCurves ? m_selectedCurves->GetCount() : 0;
    if (points <= 1 && curves == 0 && m_points.Count() <= 1) return false;
    if (IsOn(m_checkProjection)) return m_selectedReference && m_selectedReference->GetCount() > 0;
    return true;
}

int KAM_DynSketchOperator::Execute(int mode) {
    const bool noCurves = !m_selectedCurves || m_selectedCurves->GetCount() == 0;
    if (noCurves && !(IsOn(m_pointsInitialized) && m_points.Count() > 1)) return kStepNothingDone;
    KAM_CurveSketchingOpImpl& c = *m_computation;
    c.SetNewCurve(m_newCurve);
    c.GetCurves() = CopyFeatureList(m_outputFeatures);
    c.SetNoNewPoints(true);
    c.SetMaxDegree(IntOf(m_maxDegree, KAM_CurveSketchingOpImpl::kDefaultMaxDegree));
    c.SetBlendLaw(IntOf(m_blendLaw, 0));
    c.SetPixelTolerance(IntOf(m_pixelTolerance, KAM_CurveSketchingOpImpl::kDefaultPixelTolerance));
    c.SetSnap(IsOn(m_checkSnap));
    c.SetOversketch(OversketchAllowed() && IsOn(m_overSketch));
    if (mode == kStepModeApply) {
        c.SetSketchPoints(new ON_3dPointArray(m_points));
        if (ClearsNewCurveAfterStroke()) m_newCurve = false;
    } else if (mode == kStepModeDynamicStep || mode == kStepModeDynamicEnd) {
        ApplyPointToolMoves();
    }
    c.GetReferenceObjects().Clear();
    if (IsOn(m_checkProjection) && m_selectedReference) {
        c.GetReferenceObjects() = CopyFeatureList(m_selectedReference->GetFeatures());
        c.SetProjection(c.GetReferenceObjects().GetCount() > 0);
    } else {
        c.SetProjection(false);
    }
    if (!c.ComputeCurves()) return kStepNothingDone;
    c.GetResultObjects(m_outputFeatures);
    if (m_outputFeatures.IsEmpty()) return kStepNothingDone;
    UpdateColorArray();
    AfterColorUpdate();
    if (mode != kStepModeDynamicStep) UpdatePointTools();
    return kStepDone;
}

bool KAM_DynSketchOperator::TakeSelectedPoints() {
    m_points.SetCount(0);
    if (!m_selectedPoints || m_selectedPoints->GetCount() < 2) return false;
    for (int i = 0; i < m_selectedPoints->GetCount(); ++i)
        if (const auto* p = dynamic_cast<const KAM_Rhino_Point_Object*>(m_selectedPoints->GetObject(i).Get()))
            m_points.Append(p->GetLocation());
    m_selectedPoints->Clear(false);
    return true;
}

bool KAM_DynSketchOperator::TakeSelectedCurves() {
    const int n = m_selectedCurves ? m_selectedCurves->GetCount() : 0;
    if (n == 0) return false;
    KAM_FeatureList results;
    for (int i = 0; i < n; ++i) results.Append(m_selectedCurves->GetObject(i));
    for (int i = m_takenCurves; i < m_outputFeatures.GetCount(); ++i) results.Append(m_outputFeatures[i]);
    m_outputFeatures = results;
    if (m_selectedPoints) m_selectedPoints->Clear(false);
    m_points.SetCount(0);
    m_takenCurves = n;
    return true;
}

void KAM_DynSketchOperator::UpdateColorArray() {
    if (!m_colorArray) return;
    std::vector<int> colors = IntsOf(m_colorArray);
    const int c = IntOf(m_color, kRed);
    const size_t m = size_t(m_outputFeatures.GetCount());
    if (colors.size() < m)
        colors.push_back(c);
    else if (m > 0)
        colors[m - 1] = c;
    SetInts(m_colorArray, colors, true);
}

void KAM_DynSketchOperator::UpdatePointTools() {
    if (!m_toolArray) return;
    m_toolArray->RemoveAllElements(false);
    ON_3dPointArray points;
    std::vector<int> starts, ends;
    m_computation->GetCurves() = CopyFeatureList(m_outputFeatures);
    m_computation->CollectCurveEndPoints(points, starts, ends);
    SetInts(m_startPoints, starts, false);
    SetInts(m_endPoints, ends, false);
    for (int i = 0; i < points.Count(); ++i) {
        KAM_ParameterList_ptr element;
        element = m_toolArray->GetOrAddElement(i, -1, false);
        if (!element) continue;
        KAM_PointToolParameterAccess access(element);
        const ON_3dPoint& p = points[i];
        if (access.GetToolPosition()) access.GetToolPosition()->SetPointValue(KAM_Point3d(p.x, p.y, p.z), false);
    }
    if (m_pointsInitialized) m_pointsInitialized->SetBoolValue(m_toolArray->GetElementCount() > 1, true);
}

void KAM_DynSketchOperator::ApplyPointToolMoves() {
    if (!m_toolArray) return;
    ON_3dPointArray positions;
    for (int i = 0; i < m_toolArray->GetElementCount(); ++i) {
        KAM_Point3d p(0, 0, 0);
        KAM_PointToolParameterAccess access(m_toolArray->GetElementList(i));
        // A position that is no point reads as the origin.
        if (access.GetToolPosition()) access.GetToolPosition()->GetPointValue(p);
        positions.Append(ON_3dPoint(p.x, p.y, p.z));
    }
    KAM_Array<int> modified;
    (void)KAM_ParameterToolArrayAccess(m_toolArray).SyncWithIds(modified, "ToolPosition");
    std::vector<int> ids;
    for (int i = 0; i < modified.GetCount(); ++i) ids.push_back(modified[i]);
    m_computation->MoveCurveEnds(ids, positions, IntsOf(m_startPoints), IntsOf(m_endPoints));
}

void KAM_DynSketchOperator::Close() {
    m_selectedPoints.Reset();
    m_selectedCurves.Reset();
    m_selectedReference.Reset();
    m_toolArray.Reset();
    for (KAM_ValueParameter_ptr* p :
         {&m_color, &m_colorArray, &m_blendLaw, &m_startPoints, &m_endPoints, &m_pointsInitialized, &m_pixelTolerance,
          &m_maxDegree, &m_checkProjection, &m_checkSnap, &m_overSketch})
        p->Reset();
    KAM_CmdOperatorBase::Close();
}

bool KAM_PointSketchOperator::TakeSelectedPoints() {
    m_points.SetCount(0);
    if (!m_selectedPoints) return false;
    // Only point objects count: the selector puts nothing else there.
    for (int i = 0; i < m_selectedPoints->GetCount(); ++i)
        if (const auto* p = dynamic_cast<const KAM_Rhino_Point_Object*>(m_selectedPoints->GetObject(i).Get()))
            m_points.Append(p->GetLocation());
    return m_points.Count() > 1;
}

bool KAM_PointSketchOperator::ClearsNewCurveAfterStroke() const {
    return !m_selectedCurves || m_selectedCurves->GetCount() == 0;
}

void KAM_PointSketchOperator::AfterColorUpdate() {
    ON_3dPoint unused;
    (void)GetContinuationPoint(unused);
}

bool KAM_PointSketchOperator::GetContinuationPoint(ON_3dPoint& point) {
    const int a = m_selectedPoints ? m_selectedPoints->GetCount() : 0;
    const int m = m_outputFeatures.GetCount();
    if (m >= 1 && a >= 2) {
        const ON_Curve* last = GetFeatureONCurve(m_outputFeatures[m - 1]);
        if (!last) return false;
        point = last->PointAtEnd();
        m_newCurve = false;
        return true;
    }
    if (a == 1) {
        const auto* p = dynamic_cast<const KAM_Rhino_Point_Object*>(m_selectedPoints->GetObject(0).Get());
        if (!p) return false;
        point = p->GetLocation();
        m_newCurve = true;
        return true;
    }
    return false;
}
