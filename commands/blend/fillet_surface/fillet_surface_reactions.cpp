// The Fillet Surface control's reactions: widgets and tools by key (they only mark the run out of
// date, apart from the set and reference picks and the tool clicks, which act on the creator at once),
// the side set-up over the shared creator, the notifications after a step, and the enable states.
#include "commands/blend/fillet_surface/fillet_surface_control.h"
#include "document/wrappers/collect_feature_geometry.h"
#include "document/wrappers/feature_converter.h"
#include "document/wrappers/feature_geometry.h"
#include "framework/commands/cmd_operator_base.h"
#include "commands/blend/fillet_surface/fillet_surface_keys.h"
#include "framework/parameters/parameter_values.h"
#include "kernel/base/kernel_constants.h"
#include "kernel/base/vertex3d.h"
#include "framework/parameters/tool_attribute_bits.h"

using namespace tool_bits;
using namespace fillet_surface;

namespace {

constexpr int kFeedbackHidden = 1;
constexpr int kFeedbackShown = 2;

void Feedback(const KAM_SelectionParameter_ptr& p, int mode) {
    if (!p || !p->GetSelectionFeedback()) return;
    p->GetSelectionFeedback()->SetMode(mode);
    (void)p->UpdateFeedback(true);
    p->UpdateDocumentSelection();
}

}  // namespace

bool KAM_FilletSurfaceControl::IsSetOfWholeObjects(int side) const {
    const KAM_SelectionParameter_ptr& set = m_sets[side & 1];
    if (!set) return true;
    for (const KAM_FeatureObj_ptr& f : set->GetFeatures())
        if (!KAM_FilletSurfaceOperator::IsWholeDocumentObject(f)) return false;
    return true;
}

bool KAM_FilletSurfaceControl::SetComplete(int side) const {
    const KAM_SelectionParameter_ptr& set = m_sets[side & 1];
    if (!set || !set->GetSelectionInfo()) return false;
    const KAM_SelectionInfo_ptr info = set->GetSelectionInfo();
    const int n = set->GetCount();
    return n >= info->m_minimumCount && (info->m_maximumCount == 0 || n <= info->m_maximumCount);
}

bool KAM_FilletSurfaceControl::ToolShown(int side) const {
    const KAM_UiVectorToolParameterAccess_ptr& t = m_tools[side & 1];
    return t && t->IsValid() && (t->GetUiTool()->GetAttributes()->GetIntValue() & kShown) != 0;
}

bool KAM_FilletSurfaceControl::ReferencePickPoint(int side, KAM_Point3d& point) const {
    point = KAM_UNSET_POINT;
    const KAM_SelectionParameter_ptr& r = m_references[side & 1];
    if (!r) return false;
    if (r->GetPickPoint(point)) return true;
    // A point pick holds its point as a vertex feature.
    for (const KAM_FeatureObj_ptr& f : r->GetFeatures()) {
        ON_3dPoint q;
        if (GetFeaturePoint(f, q)) {
            point = KAM_Point3d(q.x, q.y, q.z);
            return true;
        }
    }
    point = KAM_UNSET_POINT;
    return false;
}

void KAM_FilletSurfaceControl::PlaceTool(int side, const KAM_Point3d& point, const KAM_Point3d& direction) {
    const int s = side & 1;
    if (m_position[s]) m_position[s]->SetPointValue(point, true);
    if (m_normal[s]) m_normal[s]->SetVectorValue(direction, true);
    const KAM_UiVectorToolParameterAccess_ptr& t = m_tools[s];
    if (!t || !t->IsValid()) return;
    t->GetOrigin()->SetPointValue(point, false);
    t->GetDirection()->SetVectorValue(direction, true);
}

void KAM_FilletSurfaceControl::StartSetSelection(int side) {
    Feedback(m_sets[side & 1], kFeedbackShown);
    (void)StartSelection(m_sets[side & 1], false);
}

void KAM_FilletSurfaceControl::UpdateSide(int side, bool fromSelection) {
    const int s = side & 1;
    const KAM_UiVectorToolParameterAccess_ptr& tool = m_tools[s];
    if (!m_sets[s]) return;
    const KAM_FeatureList objects = m_sets[s]->GetFeatures();
    if (objects.GetCount() == 0) {
        if (tool && tool->IsValid()) {
            SetBits(tool->GetUiTool()->GetAttributes(), 0, kShown | kEnabled);
            if (tool->GetUiTool()->IsSelected()) tool->GetUiTool()->SetSelected(false);
            tool->DispatchModified();
        }
        return;
    }
    KAM_Point3d p = KAM_UNSET_POINT;
    KAM_Point3d picked;
    if (m_sets[s]->GetPickPoint(picked)) {
        p = picked;
        if (const KAM_SelectionParameter_ptr& r = m_references[s]) {
            r->SetPickPoint(picked);
            bool present = false;
            for (const KAM_FeatureObj_ptr& f : r->GetFeatures()) {
                ON_3dPoint q;
                if (GetFeaturePoint(f, q) && q.x == p.x && q.y == p.y && q.z == p.z) present = true;
            }
            if (!present) {
                const KAM_FeatureObj_ptr f =
                    CreateFeatureFromGeometry(KAM_Geometry_ptr(KAM_Vertex3d_ptr::Adopt(new KAM_Vertex3d(p))));
                if (f && r->AddObject(f, false)) {
                    r->SetModified(true);
                    (void)r->UpdateFeedback(true);
                    r->UpdateDocumentSelection();
                }
            }
        }
    }
    KAM_Point3d direction = KAM_UNSET_POINT;
    if (m_fillet) {
        KAM_Geometry3dList geometries;
        CollectFeatureGeometry(objects, geometries);
        KAM_ArrayHolder<KAM_Geometry3d_ptr> faces;
        for (const KAM_Geometry3d_ptr& g : geometries) faces.Append(g);
        KAM_FilletSurfaceCreator& creator = m_fillet->EnsureCreator();
        creator.SetFaces(s, faces);
        creator.GetReferencePoint(s, p, direction);
    }
    if (fromSelection) {
        if (m_invert[s]) m_invert[s]->SetBoolValue(false, true);
    } else if (m_invert[s] && m_invert[s]->GetBoolValue() && direction.IsSet()) {
        direction = direction * -1.0;
    }
    PlaceTool(s, p, direction);
    if (tool && tool->IsValid()) {
        if (tool->GetTextParameter()) tool->GetTextParameter()->SetWStringValue(s == 0 ? L"Set 1" : L"Set 2", true);
        SetBits(tool->GetAttributes(), kVectorTextShown, 0);
        SetBits(tool->GetUiTool()->GetAttributes(), kShown | kEnabled, 0);
    }
    if (fromSelection && ToolShown(0) && ToolShown(1) && m_fillet) {
        KAM_Point3d points[2], vectors[2];
        for (int k = 0; k < 2; ++k) (void)ReferencePickPoint(k, points[k]);
        m_fillet->EnsureCreator().ComputeStartPoints(points, vectors);
        for (int k = 0; k < 2; ++k) {
            if (m_invert[k]) m_invert[k]->SetBoolValue(false, true);
            PlaceTool(k, points[k], vectors[k]);
            if (m_tools[k] && m_tools[k]->IsValid()) m_tools[k]->DispatchModified();
        }
    } else if (tool && tool->IsValid()) {
        tool->DispatchModified();
    }
}

void KAM_FilletSurfaceControl::UpdateReferencePoints(int side) {
    const int s = side & 1;
    if (!m_fillet) return;
    KAM_FilletSurfaceCreator& creator = m_fillet->EnsureCreator();
    const bool both = m_sets[0] && m_sets[1] && m_sets[0]->GetCount() > 0 && m_sets[1]->GetCount() > 0;
    if (!both) {
        KAM_Point3d p, direction = KAM_UNSET_POINT;
        (void)ReferencePickPoint(s, p);
        creator.GetReferencePoint(s, p, direction);
        if (m_invert[s] && m_invert[s]->GetBoolValue() && direction.IsSet()) direction = direction * -1.0;
        if (m_position[s]) m_position[s]->SetPointValue(p, true);
        if (m_normal[s]) m_normal[s]->SetVectorValue(direction, true);
        if (ToolShown(s)) {
            m_tools[s]->GetOrigin()->SetPointValue(p, false);
            m_tools[s]->GetDirection()->SetVectorValue(direction, true);
            m_tools[s]->DispatchModified();
        }
        return;
    }
    KAM_Point3d points[2], vectors[2];
    for (int k = 0; k < 2; ++k) (void)ReferencePickPoint(k, points[k]);
    creator.ComputeStartPoints(points, vectors);
    for (int k = 0; k < 2; ++k) {
        if (m_invert[k]) m_invert[k]->SetBoolValue(false, true);
        if (m_position[k]) m_position[k]->SetPointValue(points[k], true);
        if (m_normal[k]) m_normal[k]->SetVectorValue(vectors[k], true);
        if (ToolShown(k)) {
            m_tools[k]->GetOrigin()->SetPointValue(points[k], false);
            m_tools[k]->GetDirection()->SetVectorValue(vectors[k], true);
            m_tools[k]->DispatchModified();
        }
    }
}

void KAM_FilletSurfaceControl::ToolClick(int side) {
    const int s = side & 1;
    const KAM_UiVectorToolParameterAccess_ptr& t = m_tools[s];
    if (!t || !t->IsValid()) return;
    if (t->TakeEvent() != kClickEvent) return;
    if (m_invert[s]) m_invert[s]->SetBoolValue(!m_invert[s]->GetBoolValue(), true);
    const KAM_Point3d reversed = PointOf(t->GetDirection()) * -1.0;
    if (m_normal[s]) m_normal[s]->SetVectorValue(reversed, true);
    t->GetDirection()->SetVectorValue(reversed, true);
    t->DispatchModified();
    Modified();
}

void KAM_FilletSurfaceControl::ShowLabel(int side) {
    const int s = side & 1;
    if (!m_fillet) return;
    m_fillet->RemoveMaxDeviationLabel(s);
    const KAM_ValueParameterUI_ptr* a = m_analysisUI[0][s];
    if (m_matching[s] && a[0] && a[0]->GetBoolValue() && a[1] && a[1]->GetIntValue() == 1)
        m_fillet->ShowMaxDeviationLabel(s, a[3] ? a[3]->GetDoubleValue() : 1.0);
}

void KAM_FilletSurfaceControl::HandleMatchingKey(const KAM_String& key) {
    UpdateAnalysesUI(key);
    for (int s = 0; s < 2; ++s) {
        const KAM_ValueParameterUI_ptr* a = m_analysisUI[0][s];
        if (!a[0]) continue;
        const bool active = a[0]->GetBoolValue();
        const bool diagnosis = a[1] && a[1]->GetIntValue() == 1;
        const double factor = a[3] ? a[3]->GetDoubleValue() : 1.0;
        auto showMaxOpposite = [&](bool show) {
            if (a[6] && a[6]->GetBoolValue() == show) {
                a[6]->SetBoolValue(!show, true);
                UpdateAnalysesUI(a[6]->GetKey());
            }
        };
        if (key == a[0]->GetKey() && diagnosis) {
            if (m_fillet) m_fillet->UpdateMaxDeviationLabel(s, active, active ? factor : 1.0);
            showMaxOpposite(active);
        } else if (a[1] && key == a[1]->GetKey() && active) {
            if (m_fillet) m_fillet->UpdateMaxDeviationLabel(s, diagnosis, diagnosis ? factor : 1.0);
            showMaxOpposite(diagnosis);
        } else if (a[3] && key == a[3]->GetKey() && active && diagnosis && m_fillet) {
            m_fillet->RemoveMaxDeviationLabel(s);
            m_fillet->ShowMaxDeviationLabel(s, factor);
        }
    }
    ToggleAnalyses();
}

bool KAM_FilletSurfaceControl::HandleActivity(bool matching) {
    const bool value = ReadBool(m_listUI, matching ? kMatchingAnalysisActivityFlag : kFittingAnalysisActivityFlag);
    bool changed = false;
    for (int s = 0; s < 2; ++s) {
        const bool exists = matching ? bool(m_matching[s]) : bool(m_fitting[s]);
        const KAM_ValueParameterUI_ptr& flag = m_analysisUI[matching ? 0 : 1][s][0];
        if (!exists || !flag || !flag->GetAttributes().m_enabled || flag->GetBoolValue() == value) continue;
        flag->SetBoolValue(value, true);
        UpdateAnalysesUI(flag->GetKey());
        changed = true;
        if (matching && m_fillet) {
            const KAM_ValueParameterUI_ptr* a = m_analysisUI[0][s];
            const bool show = value && a[1] && a[1]->GetIntValue() == 1;
            m_fillet->UpdateMaxDeviationLabel(s, show, show && a[3] ? a[3]->GetDoubleValue() : 1.0);
        }
    }
    if (changed) ToggleAnalyses();
    return changed;
}

bool KAM_FilletSurfaceControl::HandleAdjustScale(bool matching) {
    bool toggled = false;
    for (int s = 0; s < 2; ++s) {
        const bool exists = matching ? bool(m_matching[s]) : bool(m_fitting[s]);
        const KAM_ValueParameterUI_ptr& button = m_analysisUI[matching ? 0 : 1][s][2];
        if (!exists || !button || !button->GetAttributes().m_enabled) continue;
        button->SetBoolValue(!button->GetBoolValue(), true);
        UpdateAnalysesUI(button->GetKey());
        toggled = true;
    }
    if (toggled) ToggleAnalyses();
    return toggled;
}

void KAM_FilletSurfaceControl::HandleParameterDependencies(const KAM_String& key, bool fromUI) {
    if (!fromUI) {
        ModelReaction(key);
        return;
    }
    using C = KAM_FilletSurfaceControl;
    // A key (a side's, when sided), its reaction (none for the settings, which only mark the result
    // out of date), whether the result is out of date after it and whether the enable states follow;
    // a reaction answers whether they follow after all.
    struct Row {
        const char* key;
        bool sided;
        bool modifies;
        bool enables;
        bool (*react)(C&, const KAM_String&, int);
    };
    static const Row kRows[] = {
        {kStartSelSet, true, false, false,
         [](C& c, const KAM_String& key, int side) {
             if (!ReadBool(c.m_listUI, key.c_str())) return false;
             if (c.m_references[side]) c.m_references[side]->Clear(true);
             c.StartSetSelection(side);
             return false;
         }},
        {kStartSelRefPos, true, false, false,
         [](C& c, const KAM_String& key, int side) {
             if (!ReadBool(c.m_listUI, key.c_str())) return false;
             if (c.m_references[side]) c.m_references[side]->Clear(true);
             (void)c.StartSelection(c.m_references[side], false);
             return false;
         }},
        {kSet, true, false, true,
         [](C& c, const KAM_String&, int side) {
             c.UpdateSide(side, true);
             c.Modified();
             if (side == 0 && !c.SetComplete(1)) c.StartSetSelection(1);
             return true;
         }},
        {kReferencePoint, true, false, false,
         [](C& c, const KAM_String&, int side) {
             c.UpdateReferencePoints(side);
             return false;
         }},
        {kFilletType, false, true, true, nullptr},
        {kMatch, true, true, true, nullptr},
        {kRadius, false, true, false, nullptr},
        {kSmoothingFactor, false, true, false, nullptr},
        {kShapeFactor, false, true, false, nullptr},
        {kContinuity, false, true, false, nullptr},
        {kJoin, false, true, false, nullptr},
        {kEnlargeMin, true, true, false, nullptr},
        {kEnlargeMax, true, true, false, nullptr},
        {kTrim, true, true, false, nullptr},
        {kCurve, false, true, false, nullptr},
        {kPolygon, false, true, false, nullptr},
        {kVectorToolSet, true, false, false,
         [](C& c, const KAM_String&, int side) {
             c.ToolClick(side);
             return false;
         }},
        {kMatchingAnalysisActivityFlag, false, false, false,
         [](C& c, const KAM_String&, int) { return c.HandleActivity(true); }},
        {kMatchingAnalysisAdjustScaleButton, false, false, false,
         [](C& c, const KAM_String&, int) { return c.HandleAdjustScale(true); }},
        {kFittingAnalysisActivityFlag, false, false, false,
         [](C& c, const KAM_String&, int) { return c.HandleActivity(false); }},
        {kFittingAnalysisAdjustScaleButton, false, false, false,
         [](C& c, const KAM_String&, int) { return c.HandleAdjustScale(false); }},
    };

    for (const Row& row : kRows) {
        const int side = row.sided ? SideOf(key, row.key) : (key == row.key ? 0 : -1);
        if (side < 0) continue;
        const bool enables = row.react ? row.react(*this, key, side) : row.enables;
        if (row.modifies) Modified();
        if (enables) UpdateEnableStates();
        return;
    }
    // Keys of the analyses' own parameters.
    bool matchingKey = false, otherKey = false;
    for (const KAM_SurfaceMatchingAnalysisDefinition_ptr& d : m_matching)
        if (d && d->NeedsRecalculation(key)) matchingKey = true;
    for (const KAM_SurfaceMatchingAnalysisDefinition_ptr& d : m_fitting)
        if (d && d->NeedsRecalculation(key)) otherKey = true;
    if (m_curvature && m_curvature->NeedsRecalculation(key)) otherKey = true;
    if (matchingKey) {
        HandleMatchingKey(key);
    } else if (otherKey) {
        UpdateAnalysesUI(key);
        ToggleAnalyses();
    } else {
        return;
    }
    UpdateEnableStates();
}

void KAM_FilletSurfaceControl::ModelReaction(const KAM_String& key) {
    int side = -1;
    if (key == "TransactionDone" || key == "UndoRedoDone") {
        const bool outputs = m_operator && m_operator->GetOutputFeatures().GetCount() > 0;
        for (int s = 0; s < 2; ++s) {
            ShowLabel(s);
            const bool replaced = outputs && m_trim[s] && m_trim[s]->GetBoolValue() && IsSetOfWholeObjects(s);
            Feedback(m_sets[s], replaced ? kFeedbackHidden : kFeedbackShown);
        }
        UpdateEnableStates();
    } else if ((side = SideOf(key, kSet)) >= 0) {
        UpdateSide(side, false);
    }
    UpdateAnalysesUI(key);
}

void KAM_FilletSurfaceControl::UpdateEnableStates() {
    for (int s = 0; s < 2; ++s) Enable(m_listUI, SideKey(kStartSelRefPos, s), m_sets[s] && m_sets[s]->GetCount() > 0);
    Enable(m_listUI, kShapeFactor, m_filletType && m_filletType->GetIntValue() == 7);
    const bool match[2] = {m_match[0] && m_match[0]->GetBoolValue(), m_match[1] && m_match[1]->GetBoolValue()};
    Enable(m_listUI, kJoin, match[0] || match[1]);
    for (int s = 0; s < 2; ++s) {
        Enable(m_listUI, SideKey(kEnlargeMin, s), match[s]);
        Enable(m_listUI, SideKey(kEnlargeMax, s), match[s]);
        Enable(m_listUI, SideKey(kTrim, s), IsSetOfWholeObjects(s));
    }
    const bool curvature = m_curvature && m_curvature->IsActive();
    Enable(m_listUI, kCurvatureShowButton, curvature);
    Enable(m_listUI, kCurvatureAdjustScale, curvature);
    const bool outputs = m_operator && m_operator->GetOutputFeatures().GetCount() > 0;
    for (int a = 0; a < 2; ++a) {
        bool any[3] = {false, false, false};
        for (int s = 0; s < 2; ++s) {
            const bool exists = a == 0 ? bool(m_matching[s]) : bool(m_fitting[s]);
            const KAM_ValueParameterUI_ptr* ui = m_analysisUI[a][s];
            const bool activity = exists && outputs;
            const bool active = ui[0] && ui[0]->GetBoolValue();
            const bool show = activity && active;
            const bool scale = activity && !(ui[1] && ui[1]->GetIntValue() == 1);
            if (ui[0]) Enable(m_listUI, ui[0]->GetKey(), activity);
            Enable(m_listUI,
                   a == 0 ? KAM_String(kMatchingShowButton) + kMatchingInstance[s]
                          : KAM_String(kFittingShowButton) + kFittingInstance[s],
                   show);
            if (ui[2]) Enable(m_listUI, ui[2]->GetKey(), scale);
            any[0] = any[0] || activity;
            any[1] = any[1] || show;
            any[2] = any[2] || scale;
        }
        const char* const keys[2][3] = {
            {kMatchingAnalysisActivityFlag, kMatchingAnalysisOptionsButton, kMatchingAnalysisAdjustScaleButton},
            {kFittingAnalysisActivityFlag, kFittingAnalysisOptionsButton, kFittingAnalysisAdjustScaleButton}};
        for (int k = 0; k < 3; ++k) Enable(m_listUI, keys[a][k], any[k]);
    }
    const bool can = m_operator && m_operator->CanExecute("", 0);
    SetButtonEnabled(0, can);
    SetButtonEnabled(1, can);
}
