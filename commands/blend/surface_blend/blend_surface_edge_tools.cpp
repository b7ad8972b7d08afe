// The Surface Blend control's six vector tools: labels, shown and enabled state, positions, tangents
// and rotation planes from the tool frames, reference and snapping geometry, the side's surface, and
// the shift of a side onto an iso curve of its surface.
#include <cmath>

#include "commands/blend/surface_blend/blend_surface_control.h"
#include "commands/blend/surface_blend/blend_surface_control_util.h"
#include "commands/blend/surface_blend/blend_surface_side_geometry.h"
#include "document/model/doc_element.h"
#include "document/wrappers/feature_converter.h"
#include "document/wrappers/feature_geometry.h"
#include "kernel/base/kernel_constants.h"
#include "kernel/base/vertex3d.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/queries/surface_closest_point.h"
#include "framework/parameters/tool_attribute_bits.h"

using namespace tool_bits;
using namespace blend_control;
using namespace surface_blend;

namespace {

KAM_Point3d PointOrOrigin(const KAM_ValueParameter_ptr& p) {
    KAM_Point3d out(0, 0, 0);
    if (p && p->GetListCount() == 3) p->GetPointValue(out);
    return out;
}

// Takes the features as the tool's reference geometry when they differ (marked silently).
void GiveReference(const KAM_UiToolParameterAccess_ptr& ui, const KAM_FeatureList& features) {
    const KAM_ObjListParameter_ptr& list = ui->GetReferenceGeometry();
    if (!list || IsEqual(list->GetFeatures(), features)) return;
    list->Clear(false);
    (void)list->AddObjects(features);
    list->SetModified(false);
    SetBit(ui->GetAttributes(), kReferenceChanged, true);
}

void GiveSnapping(const KAM_UiToolParameterAccess_ptr& ui, const KAM_FeatureList& features) {
    const KAM_ObjListParameter_ptr& list = ui->GetSnappingGeometry();
    if (list) {
        list->Clear(false);
        (void)list->AddObjects(features);
        list->SetModified(true);
    }
    SetBit(ui->GetAttributes(), kSnapToSnapping, true);
}

// Appends a vertex feature at p unless the list holds one at exactly that point.
void AppendSnapPoint(const KAM_SelectionParameter_ptr& list, const KAM_Point3d& p) {
    if (!list || !p.IsSet()) return;
    for (const KAM_FeatureObj_ptr& f : list->GetFeatures()) {
        ON_3dPoint q;
        if (GetFeaturePoint(f, q) && q.x == p.x && q.y == p.y && q.z == p.z) return;
    }
    const KAM_FeatureObj_ptr f =
        CreateFeatureFromGeometry(KAM_Geometry_ptr(KAM_Vertex3d_ptr::Adopt(new KAM_Vertex3d(p))));
    if (f) (void)list->AddObject(f, true);
}

}  // namespace

const wchar_t* KAM_BlendSurfaceControl::ContinuitySuffix(int code) {
    static const wchar_t* const suffixes[5] = {L" (P)", L" (T)", L" (C)", L" (F)", L" (S)"};
    return suffixes[code < 0 ? 0 : (code > 4 ? 4 : code)];
}

int KAM_BlendSurfaceControl::EffectiveContinuity(int side) const {
    const int s = side & 1;
    if (m_isCurve[s] && m_isCurve[s]->GetBoolValue()) return 0;
    return m_continuity[s] ? m_continuity[s]->GetIntValue() : 0;
}

void KAM_BlendSurfaceControl::MakeEdgeToolLabel(int side, KAM_WString& label) const {
    label = KAM_WString(L"Edge ") + KAM_WString((side & 1) + 1) + ContinuitySuffix(EffectiveContinuity(side));
}

void KAM_BlendSurfaceControl::MakeEndToolLabel(int side, int end, KAM_WString& label) const {
    const int s = side & 1;
    int code = 0;
    if (!(m_isCurve[s] && m_isCurve[s]->GetBoolValue())) {
        const int own = m_continuity[s] ? m_continuity[s]->GetIntValue() : 0;
        const int atEnd = ReadInt(m_listUI, SideKey(end == 0 ? kContinuityMinEdge : kContinuityMaxEdge, s));
        code = own < atEnd ? own : atEnd;
    }
    label = KAM_WString(end == 0 ? L"Start " : L"End ") + KAM_WString(s + 1) + ContinuitySuffix(code);
}

namespace {
void WriteLabel(const KAM_UiVectorToolParameterAccess_ptr& t, const KAM_WString& label) {
    if (!t || !t->IsValid()) return;
    if (t->GetTextParameter()) t->GetTextParameter()->SetWStringValue(label.c_str(), true);
    SetBit(t->GetAttributes(), kVectorTextShown, true);
}
}  // namespace

void KAM_BlendSurfaceControl::UpdateEdgeToolLabel(int side) {
    KAM_WString label;
    MakeEdgeToolLabel(side, label);
    WriteLabel(m_edgeTools[side & 1], label);
}

void KAM_BlendSurfaceControl::UpdateEndToolLabels(int side) {
    for (int e = 0; e < 2; ++e) {
        KAM_WString label;
        MakeEndToolLabel(side, e, label);
        WriteLabel(m_endTools[side & 1][e], label);
    }
}

void KAM_BlendSurfaceControl::UpdateToolLabelsAndStates() {
    const bool a = m_operator && m_operator->CanExecute(kStepName, 0);
    for (int s = 0; s < 2; ++s) {
        const KAM_UiVectorToolParameterAccess_ptr tools[3] = {m_endTools[s][0], m_endTools[s][1], m_edgeTools[s]};
        for (int i = 0; i < 3; ++i) {
            const KAM_UiVectorToolParameterAccess_ptr& t = tools[i];
            if (!t || !t->IsValid()) continue;
            KAM_WString label;
            if (i < 2)
                MakeEndToolLabel(s, i, label);
            else
                MakeEdgeToolLabel(s, label);
            WriteLabel(t, label);
            const KAM_UiToolParameterAccess_ptr& ui = t->GetUiTool();
            SetBit(ui->GetAttributes(), kShown, a);
            const bool enabled = (ui->GetAttributes()->GetIntValue() & kEnabled) != 0;
            if (enabled == a) continue;
            SetBit(ui->GetAttributes(), kEnabled, a);
            if (!a && ui->GetItemUI() && ui->GetItemUI()->GetAttributes().m_selected) {
                ui->GetItemUI()->GetAttributes().m_selected = false;
                ui->GetItemUI()->GetAttributes().m_changed = true;
                ui->GetItemUI()->SendAttributeChange(true);
                if (ui->GetSelectionFlag()) ui->GetSelectionFlag()->SetBoolValue(false, false);
            }
        }
    }
}

void KAM_BlendSurfaceControl::NotifyToolsModified() {
    for (int s = 0; s < 2; ++s) {
        for (int e = 0; e < 2; ++e)
            if (m_endTools[s][e]) m_endTools[s][e]->DispatchModified();
        if (m_edgeTools[s]) m_edgeTools[s]->DispatchModified();
    }
}

void KAM_BlendSurfaceControl::UpdateSideSurface(int side, const KAM_FeatureList& boundary) {
    const int s = side & 1;
    KAM_FeatureList owners;
    if (const KAM_Abstract_FeatureConverter_ptr converter = GetFeatureConverter())
        converter->GetEdgeOwnerFeatures(boundary, owners);
    if (m_selectedSurface[s]) m_selectedSurface[s]->Clear(m_selectedSurface[s]->GetCount() > 0);
    if (boundary.GetCount() != 1 || owners.GetCount() != 1) return;
    int edgeSide = -1;
    bool reversed = false;
    (void)GetEdgeSurface(boundary[0], edgeSide, reversed);
    WriteInt(m_listUI, SideKey(kSurfaceEdgeSide, s), edgeSide);
    WriteBool(m_listUI, SideKey(kSurfaceEdgeReverse, s), reversed);
    if (edgeSide == -1 || !m_selectedSurface[s]) return;
    const KAM_Geometry_ptr geometry = GetFeatureKernelGeometry(owners[0]);
    if (!KAM_Surface_ptr(geometry)) return;
    const KAM_Rhino_Object_ptr made =
        CreateRhinoObjectFromGeometryLike(KAM_Rhino_Object_ptr(owners[0]), geometry, false);
    if (made) (void)m_selectedSurface[s]->AddObject(KAM_FeatureObj_ptr(made), true);
}

void KAM_BlendSurfaceControl::UpdateEdgeTools(int side, int end, bool partial) {
    const bool single = side == 0 || side == 1;
    KAM_FeatureList boundary[2];
    for (int s = 0; s < 2; ++s)
        if (m_blendEdgeCurve[s]) boundary[s] = m_blendEdgeCurve[s]->GetFeatures();
    if (!partial && single) {
        UpdateSideSurface(side, boundary[side]);
        bool curve = false;
        for (const KAM_FeatureObj_ptr& f : boundary[side])
            if (f && (f->GetFeatureKind() == KAM_FeatureObj::kFeatureCurve ||
                      f->GetFeatureKind() == KAM_FeatureObj::kFeaturePolylineCurve))
                curve = true;
        if (m_isCurve[side]) m_isCurve[side]->SetBoolValue(curve, true);
        if (boundary[side].GetCount() > 0) (void)SyncMatchingDiagMode(side);
    }
    for (const KAM_SelectionParameter_ptr& snaps : m_snapObjects)
        if (snaps) snaps->Clear(true);
    if (m_blend && m_operator->CanExecute(kStepName, 0)) {
        KAM_Point3d P[2][2];
        bool closed[2];
        for (int s = 0; s < 2; ++s) {
            P[s][0] = PointOrOrigin(UI(SideKey(kPositionMinEdge, s)));
            P[s][1] = PointOrOrigin(UI(SideKey(kPositionMaxEdge, s)));
            closed[s] = P[s][0].x == P[s][1].x && P[s][0].y == P[s][1].y && P[s][0].z == P[s][1].z;
        }
        KAM_BlendToolFrames frames;
        (void)ComputeBlendToolFrames(*m_blend, P, frames);
        for (int k = 0; k < 2; ++k) {
            for (int i = 0; i < frames.knotPoints[k].GetCount(); ++i)
                AppendSnapPoint(m_snapObjects[k], frames.knotPoints[k][i]);
            KAM_FeatureList snapCopy;
            if (m_snapObjects[k]) snapCopy = m_snapObjects[k]->GetFeatures();
            if (!closed[k] && single && k != side) continue;
            const bool partialMin = ReadBool(m_listUI, SideKey(kPartialMinFlag, k));
            const bool partialMax = ReadBool(m_listUI, SideKey(kPartialMaxFlag, k));
            const KAM_Point3d point =
                closed[k] || (!partialMin && !partialMax) ? frames.fullInner[k] : frames.rangeInner[k];
            KAM_FeatureList cross;
            if (m_selectedSurface[k] && m_selectedSurface[k]->GetCount() == 1)
                m_blend->MakeCrossIsoCurve(k, point, cross);
            else if (m_crossIsoCurve[k])
                m_crossIsoCurve[k]->Clear(true);
            if (m_positionMid[k]) m_positionMid[k]->SetPointValue(point, true);
            if (const KAM_UiVectorToolParameterAccess_ptr& t = m_edgeTools[k]; t && t->IsValid()) {
                GiveReference(t->GetUiTool(), cross);
                SetBit(t->GetUiTool()->GetAttributes(), kKeepOnReference, cross.GetCount() > 0);
                t->GetOrigin()->SetPointValue(point, false);
                SetBit(t->GetAttributes(), kVectorBaseFixed, cross.GetCount() == 0);
                if (closed[k] || !single) {
                    if (const KAM_ValueParameterUI_ptr p = UI(SideKey(kTangentMidEdge, k)))
                        p->SetVectorValue(frames.innerTangents[k], true);
                    t->GetDirection()->SetVectorValue(frames.innerTangents[k] * Weighted(k), true);
                }
            }
            for (int e = 0; e < 2; ++e) {
                const bool endPartial = e == 0 ? partialMin : partialMax;
                KAM_Point3d position = P[k][e];
                if (closed[k] || !endPartial)
                    position = frames.fullEnds[k][e];
                else if (partial && (end == e || end == -1))
                    position = frames.rangeEnds[k][e];
                if (const KAM_ValueParameterUI_ptr p = UI(SideKey(e == 0 ? kPositionMinEdge : kPositionMaxEdge, k)))
                    p->SetPointValue(position, true);
                const KAM_UiVectorToolParameterAccess_ptr& t = m_endTools[k][e];
                if (!t || !t->IsValid()) continue;
                const KAM_UiToolParameterAccess_ptr& ui = t->GetUiTool();
                if (!partial && single) {
                    GiveReference(ui, boundary[k]);
                    SetBit(ui->GetAttributes(), kKeepOnReference, true);
                    SetBit(ui->GetAttributes(), kSnappingChanged, true);
                    GiveSnapping(ui, snapCopy);
                }
                t->GetOrigin()->SetPointValue(position, false);
                SetBit(t->GetAttributes(), kVectorBaseFixed, boundary[k].GetCount() == 0);
                if (closed[k] || !single) {
                    const char* tangentKey = e == 0 ? kTangentMinEdge : kTangentMaxEdge;
                    const char* scaleKey = e == 0 ? kScaleFactorMinEdge : kScaleFactorMaxEdge;
                    const char* planeKey = e == 0 ? kRotPlaneMinEdge : kRotPlaneMaxEdge;
                    if (const KAM_ValueParameterUI_ptr p = UI(SideKey(tangentKey, k)))
                        p->SetVectorValue(frames.tangents[k][e], true);
                    t->GetDirection()->SetVectorValue(
                        frames.tangents[k][e] * ReadDouble(m_listUI, SideKey(scaleKey, k)), true);
                    if (const KAM_ValueParameterUI_ptr p = UI(SideKey(planeKey, k)))
                        p->SetPlaneValue(frames.rotationPlanes[k][e], true);
                    if (t->GetRotationPlaneParameter())
                        t->GetRotationPlaneParameter()->SetPlaneValue(frames.rotationPlanes[k][e], true);
                }
            }
        }
        UpdateToolLabelsAndStates();
        NotifyToolsModified();
    } else {
        UpdateToolLabelsAndStates();
    }
    if (!partial && single) {
        if (m_operator && m_operator->CanExecute(kStepName, 0))
            AutoCoupling();
        else
            RemoveAllCouplings();
    }
}

void KAM_BlendSurfaceControl::ShiftEdgeToIsoCurve(int side) {
    const int s = side & 1;
    if (!m_selectedSurface[s] || m_selectedSurface[s]->GetCount() != 1) return;
    const KAM_Geometry_ptr geometry = GetFeatureKernelGeometry(m_selectedSurface[s]->GetObject(0));
    const KAM_NurbsSurface* nurbs = KAM_KindCast<KAM_NurbsSurface>(geometry);
    if (!nurbs) return;
    const KAM_Surface_ptr surface(geometry);
    const int edgeSide = ReadInt(m_listUI, SideKey(kSurfaceEdgeSide, s));
    const int d = edgeSide == 1 || edgeSide == 3 ? 0 : 1;
    const int k = 1 - d;
    auto parameters = [&](const KAM_Point3d& p) {
        KAM_Point3d foot;
        KAM_Point2d uv(KAM_UNSET_VALUE, KAM_UNSET_VALUE);
        int flags[2] = {0, 0};
        ClosestPointOnSurface(p, surface, foot, &uv, nullptr, flags);
        return uv;
    };
    const KAM_Point2d uv = parameters(ReadPoint(m_listUI, SideKey(kPositionMidEdge, s)));
    const double c = d == 0 ? uv.x : uv.y;
    if (!KAM_IsSet(c)) return;
    KAM_NurbsCurve3d_ptr iso;
    if (nurbs->IsoCurveAsNurbs(d, c, iso) && iso && ReadBool(m_listUI, SideKey(kSurfaceEdgeReverse, s)))
        (void)iso->Reverse();
    const KAM_Rhino_Object_ptr wrapper =
        iso ? CreateRhinoObjectFromGeometryLike(KAM_Rhino_Object_ptr(), KAM_Geometry_ptr(iso), false)
            : KAM_Rhino_Object_ptr();
    if (wrapper && m_blendEdgeCurve[s]) {
        m_blendEdgeCurve[s]->Clear(true);
        (void)m_blendEdgeCurve[s]->AddObject(KAM_FeatureObj_ptr(wrapper), true);
    }
    // Snap points along the boundary: the interior knots, the domain start unless closed, the end.
    if (m_snapObjects[s]) m_snapObjects[s]->Clear(true);
    KAM_Array<double> snaps;
    if (nurbs->IsValid()) {
        KAM_Array<double> interior;
        if (nurbs->Knots(k).GetKnotsBelowContinuity(interior, 0x7fffffff)) snaps = interior;
    }
    const KAM_Interval domain = nurbs->Domain(k);
    KAM_Array<double> ordered;
    if (!nurbs->IsClosed(k, 0.001)) ordered.Append(domain.t0);
    for (int i = 0; i < snaps.GetCount(); ++i) ordered.Append(snaps[i]);
    ordered.Append(domain.t1);
    for (int i = 0; i < ordered.GetCount(); ++i) {
        const double u = k == 0 ? ordered[i] : c, v = k == 0 ? c : ordered[i];
        AppendSnapPoint(m_snapObjects[s], nurbs->PointAt(u, v, 0, 0));
    }
    KAM_FeatureList boundary, snapCopy;
    if (m_blendEdgeCurve[s]) boundary = m_blendEdgeCurve[s]->GetFeatures();
    if (m_snapObjects[s]) snapCopy = m_snapObjects[s]->GetFeatures();
    auto onIso = [&](const KAM_Point3d& p) {
        KAM_Point2d q = parameters(p);
        if (!KAM_IsSet(q.x) || !KAM_IsSet(q.y)) return p;
        (d == 0 ? q.x : q.y) = c;
        return nurbs->PointAt(q.x, q.y, 0, 0);
    };
    auto retarget = [&](const KAM_UiToolParameterAccess_ptr& ui) {
        GiveReference(ui, boundary);
        SetBit(ui->GetAttributes(), kKeepOnReference, true);
        SetBit(ui->GetAttributes(), kSnappingChanged, true);
        GiveSnapping(ui, snapCopy);
    };
    for (int e = 0; e < 2; ++e) {
        const KAM_String key = SideKey(e == 0 ? kPositionMinEdge : kPositionMaxEdge, s);
        const KAM_Point3d q = onIso(ReadPoint(m_listUI, key.c_str()));
        if (const KAM_ValueParameterUI_ptr p = UI(key.c_str())) p->SetPointValue(q, true);
        const KAM_UiVectorToolParameterAccess_ptr& t = m_endTools[s][e];
        if (!t || !t->IsValid()) continue;
        retarget(t->GetUiTool());
        t->GetOrigin()->SetPointValue(q, false);
        t->DispatchModified();
    }
    // A valid tool of an array: its position moved onto the iso-curve, retargeted and told.
    const auto follow = [&](const auto& t, auto position) {
        if (!t || !t->IsValid()) return;
        KAM_Point3d p(0, 0, 0);
        (t.Get()->*position)()->GetPointValue(p);
        retarget(t->GetUiTool());
        (t.Get()->*position)()->SetPointValue(onIso(p), false);
        t->DispatchModified();
    };
    if (const KAM_ParameterArrayUI_ptr& a = m_couplingArrays[s])
        for (int i = 0; i < a->GetElementCount(); ++i)
            follow(GetPointToolAccess(a, i), &KAM_UiPointToolParameterAccess::GetToolPosition);
    if (const KAM_ParameterArrayUI_ptr& a = m_scalingArrays[s])
        for (int i = 0; i < a->GetElementCount(); ++i)
            follow(GetVectorToolAccess(a, i), &KAM_UiVectorToolParameterAccess::GetOrigin);
}

void KAM_BlendSurfaceControl::UpdateToolReferenceGeometry(int side) {
    const int s = side & 1;
    KAM_FeatureList boundary;
    if (m_blendEdgeCurve[s]) boundary = m_blendEdgeCurve[s]->GetFeatures();
    auto give = [&](const KAM_UiToolParameterAccess_ptr& ui) {
        GiveReference(ui, boundary);
        SetBit(ui->GetAttributes(), kKeepOnReference, true);
    };
    for (int e = 0; e < 2; ++e)
        if (m_endTools[s][e] && m_endTools[s][e]->IsValid()) give(m_endTools[s][e]->GetUiTool());
    if (const KAM_ParameterArrayUI_ptr& a = m_couplingArrays[s])
        for (int i = 0; i < a->GetElementCount(); ++i)
            if (const KAM_UiPointToolParameterAccess_ptr t = GetPointToolAccess(a, i); t && t->IsValid())
                give(t->GetUiTool());
    if (const KAM_ParameterArrayUI_ptr& a = m_scalingArrays[s])
        for (int i = 0; i < a->GetElementCount(); ++i)
            if (const KAM_UiVectorToolParameterAccess_ptr t = GetVectorToolAccess(a, i); t && t->IsValid())
                give(t->GetUiTool());
}
