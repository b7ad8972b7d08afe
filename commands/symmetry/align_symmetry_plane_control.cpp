// KAM_AlignSymmetryPlaneControl: the Align to Symmetry Plane command's control; see align_symmetry_plane_control.h.
#include "commands/symmetry/align_symmetry_plane_control.h"

#include <cmath>

#include "commands/symmetry/symmetry_plane_tool.h"
#include "commands/symmetry/symmetry_selection.h"
#include "display/displayables/display_parameter.h"
#include "framework/commands/key_reactions.h"
#include "document/wrappers/feature_converter.h"
#include "document/wrappers/rhino_doc_iterator.h"
#include "framework/parameters/par_factory.h"
#include "framework/parameters/parameter_table.h"
#include "framework/parameters/parameter_values.h"
#include "framework/parameters/selection_setup.h"
#include "kernel/base/bounding_box.h"
#include "kernel/base/curve3d.h"
#include "kernel/base/interval.h"
#include "kernel/base/surface.h"

using namespace align_symmetry_plane;

namespace {

constexpr int kCurvesAndSurfaces = 9;  // the iterator's type bits 8 and 1
constexpr int kPhantomColour = 0x00FFFF;

bool Listed(const KAM_FeatureList& list, const KAM_FeatureObj_ptr& feature) {
    for (const KAM_FeatureObj_ptr& f : list)
        if (f && feature && f->IsSameFeature(*feature)) return true;
    return false;
}

void ShowAndSelect(const KAM_SelectionParameter_ptr& selection) {
    if (!selection) return;
    (void)selection->UpdateFeedback(true);
    selection->UpdateDocumentSelection();
}

}  // namespace

KAM_AlignSymmetryPlaneOperator* KAM_AlignSymmetryPlaneControl::Operator() const {
    return dynamic_cast<KAM_AlignSymmetryPlaneOperator*>(m_operator.Get());
}

void KAM_AlignSymmetryPlaneControl::CreateParameterUI() {
    m_selection = Selection(m_listUI, kSelection);
    SetUpSymmetrySelection(m_selection, m_listUI, kSelectButton);
    m_notConsidered = Selection(m_listUI, kNotConsideredSelection);
    if (m_notConsidered) {
        m_notConsidered->GetSelectionInfo()->AddGeometryFilter(KAM_ObjectType::kCurve);
        m_notConsidered->GetSelectionInfo()->AddGeometryFilter(KAM_ObjectType::kSurface);
        m_notConsidered->SetHighlight(true, false);
    }
    m_mirrored = Selection(m_listUI, kMirroredGeometryList);
    if (m_mirrored) {
        m_mirrored->GetSelectionInfo()->AddGeometryFilter(KAM_ObjectType::kCurve);
        m_mirrored->GetSelectionInfo()->AddGeometryFilter(KAM_ObjectType::kSurface);
        if (m_mirrored->GetSelectionFeedback()) {
            KAM_Ptr<KAM_DisplayParameterSurface> phantom =
                KAM_Ptr<KAM_DisplayParameterSurface>::Adopt(new KAM_DisplayParameterSurface);
            phantom->m_borderColor = kPhantomColour;
            phantom->m_borderWidth = 0;
            phantom->m_isoWidth = 0;
            phantom->m_showControlPoints = false;
            phantom->m_shaded = true;
            phantom->m_showSegments = false;
            KAM_DisplayParameter_ptr parameter;
            parameter = phantom;
            m_mirrored->GetSelectionFeedback()->SetDisplayParameter(parameter);
        }
        m_mirrored->SetHighlight(true, false);
    }
    m_selectButton = ValueUI(m_listUI, kSelectButton);
    m_selectAll = ValueUI(m_listUI, kSelectAll);
    m_tolerance = ValueUI(m_listUI, kTolerance);
    m_continuity = ValueUI(m_listUI, kContinuity);
    m_blendFactor = ValueUI(m_listUI, kBlendFactor);
    m_blendCheck = ValueUI(m_listUI, kBlendFactorCheckBox);
    m_planeKind = ValueUI(m_listUI, kPlane);
    ApplyRanges(m_listUI, kParameters);
    if (m_tolerance) m_tolerance->SetDoubleValue(kStartTolerance, true);
    if (m_blendFactor) m_blendFactor->SetDoubleValue(RowOf(kParameters, kBlendFactor).value, true);
    KAM_ParFactory::CreateParametersUI(m_listUI, kControlParameters);
    m_displayPhantoms = ValueUI(m_listUI, kDisplayPhantoms);
    m_tool = SetUpSymmetryPlaneTool(m_listUI, kPlaneTool);
    if (m_planeKind) m_planeKind->SetIntValue(kPlaneX, true);
    EnableSettingsPersistence();
    for (const char* key : {kContinuity, kDisplayPhantoms, kPlane, kSelectAll, kTolerance})
        (void)m_listUI->SetPersistent(key);
}

void KAM_AlignSymmetryPlaneControl::HandleParameterDependencies(const KAM_String& key, bool fromUI) {
    if (!fromUI) return;
    using C = KAM_AlignSymmetryPlaneControl;
    using enum KAM_StepRule;
    static constexpr KAM_KeyReaction<C> kReactions[] = {
        {kSelectButton, &C::StartMainSelection, kNone, false},
        {kSelection, &C::OnRebuild, kNone, false},
        {kSelectAll, &C::OnSelectAll, kNone, false},
        {kPlane, &C::OnPlane, kNone, false},
        {kPlaneTool, &C::OnPlane, kNone, false},
        {kTolerance, &C::OnRebuild, kNone, false},
        {kDisplayPhantoms, &C::OnDisplayPhantoms, kNone, false},
        {kBlendFactor, &C::OnBlendFactor, kNone, false},
        {kBlendFactorCheckBox, nullptr, kAlways, false},
    };
    if (const KAM_KeyReaction<C>* row = FindReaction<C>(kReactions, key)) {
        if (row->react) (this->*row->react)(key, true);
        if (StepFollows(row->step, true, false)) ForceApply(kStepName, KAM_TransactionApply);
        if (row->enables) UpdateEnableStates();
    }
}

void KAM_AlignSymmetryPlaneControl::StartMainSelection(const KAM_String&, bool) {
    if (IsOn(m_selectButton)) (void)StartSelection(m_selection, false);
}

void KAM_AlignSymmetryPlaneControl::OnRebuild(const KAM_String& key, bool) { Rebuild(key); }

void KAM_AlignSymmetryPlaneControl::OnSelectAll(const KAM_String& key, bool) {
    if (IsOn(m_selectAll)) {
        Rebuild(key);
        return;
    }
    if (m_selection) m_selection->Clear(true);
    if (m_notConsidered) m_notConsidered->Clear(true);
    ShowAndSelect(m_selection);
    ShowAndSelect(m_notConsidered);
    if (m_operator) m_operator->ClearResults();
    (void)StartSelection(m_selection, false);
    Rebuild(key);
    // The operator runs on an empty selection too: the step shows the empty result.
    ForceApply(kStepName, KAM_TransactionApply);
}

void KAM_AlignSymmetryPlaneControl::OnPlane(const KAM_String& key, bool) {
    PlaceSymmetryPlane();
    Rebuild(key);
}

void KAM_AlignSymmetryPlaneControl::OnDisplayPhantoms(const KAM_String&, bool) {
    if (!m_mirrored || !m_mirrored->GetSelectionFeedback()) return;
    const KAM_SelectionFeedback_ptr feedback = m_mirrored->GetSelectionFeedback();
    if (!IsOn(m_displayPhantoms) && feedback->IsShown()) {
        (void)feedback->Hide(true);
        feedback->SetShown(false);
    } else if (IsOn(m_displayPhantoms) && !feedback->IsShown()) {
        feedback->SetShown(true);
        (void)feedback->Show(true);
    }
    m_mirrored->UpdateDocumentSelection();
}

void KAM_AlignSymmetryPlaneControl::OnBlendFactor(const KAM_String&, bool) {
    // A drag of the factor's slider is a dynamic step.
    const int forced = GetForcedTransactionMode();
    const bool dynamic = forced == KAM_TransactionDynamicStart || forced == KAM_TransactionDynamicStep ||
                         forced == KAM_TransactionDynamicEnd;
    ForceApply(kStepName, dynamic ? forced : KAM_TransactionApply);
}

void KAM_AlignSymmetryPlaneControl::Rebuild(const KAM_String& key) {
    const KAM_FeatureList before = m_selection ? m_selection->GetFeatures() : KAM_FeatureList();
    if (IsOn(m_selectAll)) SelectAllCandidates();
    ClassifySelection();
    bool changed = !m_selection || m_selection->GetCount() != before.GetCount();
    if (m_selection && !changed)
        for (const KAM_FeatureObj_ptr& f : m_selection->GetFeatures())
            if (!Listed(before, f)) changed = true;
    if (changed) PlaceSymmetryPlane();
    if (changed || key == kSelection) {
        // The step shows the selection unchanged with its mirror images; aligning waits for Apply.
        if (KAM_AlignSymmetryPlaneOperator* op = Operator()) op->SetPassThrough(true);
        ForceApply(kStepName, KAM_TransactionApply);
    }
}

void KAM_AlignSymmetryPlaneControl::PlaceSymmetryPlane() {
    KAM_BoundingBox all;
    if (m_selection) {
        KAM_Geometry3dList geometries;
        CollectFeatureGeometries(m_selection->GetFeatures(), geometries, false);
        for (const KAM_Geometry3d_ptr& g : geometries) {
            KAM_BoundingBox box;
            if (!g || !g->GetBoundingBox(box) || box.IsEmpty()) continue;
            (void)all.Union(box.m_min);
            (void)all.Union(box.m_max);
        }
    }
    KAM_Point3d centre(0, 0, 0);
    if (!all.IsEmpty())
        centre = KAM_Point3d((all.m_min.x + all.m_max.x) / 2, (all.m_min.y + all.m_max.y) / 2,
                             (all.m_min.z + all.m_max.z) / 2);
    KAM_Point3d normal(0, 0, 0);
    switch (m_planeKind ? m_planeKind->GetIntValue() : kPlaneX) {
        case kPlaneX:
            normal = KAM_Point3d(1, 0, 0);
            centre.x = 0;
            break;
        case kPlaneY:
            normal = KAM_Point3d(0, 1, 0);
            centre.y = 0;
            break;
        case kPlaneZ:
            normal = KAM_Point3d(0, 0, 1);
            centre.z = 0;
            break;
        case kPlaneCPlane: {
            KAM_Plane tool;
            if (ReadToolPlane(m_tool.Get(), tool)) {
                m_plane = tool;
                normal = tool.zAxis;
                KAM_Point3d projected;
                (void)tool.ClosestPointTo(centre, projected);
                centre = projected;
            }
            break;
        }
        default: break;
    }
    if (normal.x != 0 || normal.y != 0 || normal.z != 0) {
        KAM_Plane placed;
        if (placed.CreateFromNormal(centre, normal)) m_plane = placed;
    }
    ApplyPlaneToTool(m_plane);
}

void KAM_AlignSymmetryPlaneControl::ApplyPlaneToTool(const KAM_Plane& plane) { ShowPlaneOnTool(m_tool, plane); }

void KAM_AlignSymmetryPlaneControl::SelectAllCandidates() {
    if (m_selector && m_selector->GetCurrentSelectionParameter() && m_selection &&
        m_selector->GetCurrentSelectionParameter()->IsSame(*m_selection)) {
        (void)StopSelection(m_selection);
        m_selectionStarted = false;
    }
    if (!m_selection) return;
    m_selection->Clear(true);
    KAM_RhinoDocIterator it;
    it.SetTypeFilter(kCurvesAndSurfaces);
    it.SetUntrimmedFacesOnly(true);
    for (KAM_FeatureObj_ptr f = it.First(); f; f = it.Next())
        if (!m_selection->ContainsHostObject(f)) (void)m_selection->AddObject(f, false);
    ShowAndSelect(m_selection);
}

void KAM_AlignSymmetryPlaneControl::MeasureSurfaceToPlane(const KAM_Surface& surface, double& nearest, double& second,
                                                          KAM_Point3d& nearPoint, KAM_Point3d& farPoint) const {
    const KAM_Interval u = surface.Domain(0), v = surface.Domain(1);
    const double u0 = std::min(u.t0, u.t1), u1 = std::max(u.t0, u.t1);
    const double v0 = std::min(v.t0, v.t1), v1 = std::max(v.t0, v.t1);
    const KAM_Point3d c[4] = {surface.PointAt(u0, v0, 0, 0), surface.PointAt(u1, v0, 0, 0),
                              surface.PointAt(u1, v1, 0, 0), surface.PointAt(u0, v1, 0, 0)};
    double d[4];
    for (int k = 0; k < 4; ++k) d[k] = std::fabs(m_plane.DistanceTo(c[k]));
    int m = 0;
    for (int k = 1; k < 4; ++k)
        if (d[k] < d[m]) m = k;
    const int next = (m + 1) % 4, previous = (m + 3) % 4;
    const int b = d[previous] < d[next] ? previous : next;
    nearest = d[m];
    second = d[b];
    nearPoint = c[m];
    farPoint = c[b];
    if (d[m] == d[b]) {
        nearPoint = c[b];
        farPoint = c[m];
    }
}

void KAM_AlignSymmetryPlaneControl::ClassifySelection() {
    if (!m_selection || !m_notConsidered) return;
    const double tol = (m_tolerance ? m_tolerance->GetDoubleValue() : 0.0) + 0.001;
    const bool all = IsOn(m_selectAll);
    for (const KAM_FeatureObj_ptr& f : m_notConsidered->GetFeatures())
        if (!m_selection->ContainsHostObject(f)) (void)m_selection->AddObject(f, false);
    m_notConsidered->Clear(true);
    KAM_ObjectArray<KAM_Point3d> linePoints;
    for (int i = m_selection->GetCount() - 1; i >= 0; --i) {
        const KAM_FeatureObj_ptr f = m_selection->GetObject(i);
        const KAM_Geometry3d_ptr g = f ? f->GetKernelGeometry() : KAM_Geometry3d_ptr();
        const int kind = f ? f->GetFeatureKind() : KAM_FeatureObj::kFeatureNone;
        bool remove = true, surface = false, measured = false;
        double min = 0, max = 0;
        KAM_Point3d nearPoint, farPoint;
        if (const auto* curve = dynamic_cast<const KAM_Curve3d*>(g.Get())) {
            const KAM_Point3d s = curve->PointAtStart(), e = curve->PointAtEnd();
            const double d1 = std::fabs(m_plane.DistanceTo(s)), d2 = std::fabs(m_plane.DistanceTo(e));
            min = d1 <= d2 ? d1 : d2;
            max = d1 <= d2 ? d2 : d1;
            nearPoint = d1 <= d2 ? s : e;
            farPoint = d1 <= d2 ? e : s;
            measured = true;
            // The aligner takes NURBS curves only: a polyline is never aligned, however near it lies.
            remove = kind == KAM_FeatureObj::kFeaturePolylineCurve || min > tol;
        } else if (const auto* face = dynamic_cast<const KAM_Surface*>(g.Get())) {
            MeasureSurfaceToPlane(*face, min, max, nearPoint, farPoint);
            surface = measured = true;
            remove = min > tol || max > tol;
        }
        if (!remove) continue;
        (void)m_selection->RemoveObject(i);
        if (!measured) continue;
        const bool listed = !all || (surface && min <= tol && tol < max);
        if (!listed) continue;
        (void)m_notConsidered->AddObject(f, false);
        linePoints.Append(surface ? farPoint : nearPoint);
    }
    m_notConsidered->SetModified(true);
    m_selection->SetModified(true);
    m_distanceLines.ClearAll();
    for (const KAM_Point3d& p : linePoints) {
        KAM_Point3d foot;
        (void)m_plane.ClosestPointTo(p, foot);
        const double length = std::sqrt((p.x - foot.x) * (p.x - foot.x) + (p.y - foot.y) * (p.y - foot.y) +
                                        (p.z - foot.z) * (p.z - foot.z));
        m_distanceLines.AddDistanceLine(ON_3dPoint(p.x, p.y, p.z), ON_3dPoint(foot.x, foot.y, foot.z), length);
    }
    m_distanceLines.RedrawDocument();
    ShowAndSelect(m_selection);
    ShowAndSelect(m_notConsidered);
}

void KAM_AlignSymmetryPlaneControl::UpdateEnableStates() {
    SetEnabled(m_continuity, true);
    SetEnabled(m_tolerance, true);
    SetEnabled(m_blendFactor, IsOn(m_blendCheck));
    SetEnabled(m_selectButton, !IsOn(m_selectAll));
    if (m_mirrored && m_mirrored->GetSelectionFeedback()) {
        const KAM_SelectionFeedback_ptr feedback = m_mirrored->GetSelectionFeedback();
        feedback->SetMode(IsOn(m_displayPhantoms) ? 2 : 1);
        (void)feedback->Show(true);
    }
    const bool can = m_selection && m_selection->GetCount() > 0;
    SetButtonEnabled(kAttributeApplyButton, can);
    SetButtonEnabled(kAttributeOkButton, can);
}

void KAM_AlignSymmetryPlaneControl::Refresh() {
    PlaceSymmetryPlane();
    if (IsOn(m_selectAll)) {
        SelectAllCandidates();
        ClassifySelection();
        if (KAM_AlignSymmetryPlaneOperator* op = Operator()) op->SetPassThrough(true);
        ForceApply(kStepName, KAM_TransactionApply);
    } else if (GetSelector()) {
        (void)StartSelection(m_selection, false);
    }
}

void KAM_AlignSymmetryPlaneControl::Close() {
    m_distanceLines.ClearAll();
    m_selection.Reset();
    m_notConsidered.Reset();
    m_mirrored.Reset();
    m_selectButton.Reset();
    m_selectAll.Reset();
    m_tolerance.Reset();
    m_continuity.Reset();
    m_blendFactor.Reset();
    m_blendCheck.Reset();
    m_planeKind.Reset();
    m_displayPhantoms.Reset();
    m_tool.Reset();
    KAM_ControlBase::Close();
}
