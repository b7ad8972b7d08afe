// The Fillet Surface operator: its list from the table, the sets handed to the fillet creator at each
// step, the trimmed bases, spine and polygon outputs, and the deviations written back.
#include "commands/blend/fillet_surface/fillet_surface_operator.h"

#include <array>
#include <cmath>
#include <type_traits>

#include "document/conversions/chord_tolerance.h"
#include "document/wrappers/feature_converter.h"
#include "document/wrappers/feature_geometry.h"
#include "document/wrappers/rhino_brep_object.h"
#include "document/wrappers/rhino_curve_object.h"
#include "document/wrappers/rhino_surface_object.h"
#include "framework/commands/degeneracy_test.h"
#include "commands/blend/fillet_surface/fillet_surface_keys.h"
#include "framework/parameters/parameter_lookup.h"
#include "framework/parameters/par_factory.h"
#include "framework/parameters/parameter_values.h"
#include "kernel/base/kernel_constants.h"
#include "kernel/nurbs/knot_vector.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/nurbs/nurbs_surface.h"

using namespace fillet_surface;

namespace {

// A fillet narrower than this everywhere has no area: the ball rolled on a point or a line.
constexpr double kDegenerateWidth = 1e-6;

bool Contains(const KAM_ObjListParameter_ptr& list, const KAM_FeatureObj_ptr& feature) {
    for (const KAM_FeatureObj_ptr& f : list->GetFeatures())
        if (f && f->IsSameObject(*feature)) return true;
    return false;
}

// A degree-1 curve through the points with uniform knots on [0, 1].
KAM_Geometry3d_ptr Polygon(const KAM_ArrayHolder<KAM_Point3d>& points) {
    const int n = points.GetCount();
    KAM_Array<double> breaks;
    for (int k = 0; k < n; ++k) breaks.Append(double(k) / double(n - 1));
    const KAM_KnotVector knots(1, breaks, false);
    KAM_Array<KAM_Point3d> cvs;
    for (int k = 0; k < n; ++k) cvs.Append(points[k]);
    return KAM_Geometry3d_ptr(KAM_NurbsCurve3d_ptr::Adopt(new KAM_NurbsCurve3d(knots, &cvs, nullptr)));
}

void EdgesOf(const KAM_FeatureObj_ptr& feature, KAM_FeatureList& out) {
    out.Clear();
    if (KAM_Rhino_Surface_Object* s = KAM_KindCast<KAM_Rhino_Surface_Object>(feature)) {
        KAM_Rhino_Curve_ObjectList edges;
        s->GetCurveObjects(edges);
        for (const KAM_Rhino_Curve_Object_ptr& e : edges) out.Append(KAM_FeatureObj_ptr(e));
    } else if (KAM_Rhino_Brep_Object* b = KAM_KindCast<KAM_Rhino_Brep_Object>(feature)) {
        KAM_Rhino_Curve_ObjectList edges;
        b->GetEdgeObjects(edges);
        for (const KAM_Rhino_Curve_Object_ptr& e : edges) out.Append(KAM_FeatureObj_ptr(e));
    }
}

}  // namespace

KAM_FilletSurfaceCreator& KAM_FilletSurfaceOperator::EnsureCreator() {
    if (!m_creator) m_creator = KAM_FilletSurfaceCreator_ptr::Adopt(new KAM_FilletSurfaceCreator);
    return *m_creator;
}

void KAM_FilletSurfaceOperator::DefineParameters() {
    m_parameterList = KAM_ParFactory::CreateRootParameterList(kListName, 1);
    KAM_ParFactory::CreateParameters(m_parameterList, kParameters);
    m_parameterList->SetLocked(true);
    FetchParameters();
}

void KAM_FilletSurfaceOperator::FetchParameters() {
    if (m_fetched || !m_parameterList) return;
    m_fetched = true;
    auto bind = [this](auto& target, const KAM_String& key) {
        target = FindBelow<std::decay_t<decltype(target)>>(m_parameterList, key);
    };
    for (int s = 0; s < 2; ++s) {
        bind(m_set[s], SideKey(kSet, s));
        bind(m_invert[s], SideKey(kInvert, s));
        bind(m_filletSurfaceEdge[s], SideKey(kFilletSurfaceEdge, s));
        bind(m_trimmedSurfaceEdge[s], SideKey(kTrimmedSurfaceEdge, s));
        bind(m_match[s], SideKey(kMatch, s));
        bind(m_trim[s], SideKey(kTrim, s));
        bind(m_enlargeMin[s], SideKey(kEnlargeMin, s));
        bind(m_enlargeMax[s], SideKey(kEnlargeMax, s));
        bind(m_deviationValue[s], SideKey(kDeviationValueEdge, s));
        bind(m_deviationExact[s], SideKey(kDeviationExactPositionEdge, s));
        bind(m_deviationResult[s], SideKey(kDeviationResultPositionEdge, s));
    }
    bind(m_radius, kRadius);
    bind(m_smoothingFactor, kSmoothingFactor);
    bind(m_shapeFactor, kShapeFactor);
    bind(m_filletType, kFilletType);
    bind(m_continuity, kContinuity);
    bind(m_join, kJoin);
    bind(m_curve, kCurve);
    bind(m_polygon, kPolygon);
    bind(m_resultDegree, kResultDegree);
    bind(m_resultSegments, kResultSegments);
    bind(m_modificationInput, kModificationInput);
    SetInputParameter(kModificationInput);
}

bool KAM_FilletSurfaceOperator::CanExecute(const char*, int) {
    return m_set[0] && m_set[0]->GetCount() > 0 && m_set[1] && m_set[1]->GetCount() > 0;
}

bool KAM_FilletSurfaceOperator::IsWholeDocumentObject(const KAM_FeatureObj_ptr& feature) {
    if (!feature) return false;
    if (feature->IsComponentReference()) return false;
    KAM_FeatureObj_ptr owner;
    if (!feature->GetOwnerBrep(owner)) return true;
    // A polysurface of one face (a trimmed base, for instance) owns itself: it is the whole object.
    const KAM_Rhino_Object* self = KAM_KindCast<KAM_Rhino_Object>(feature);
    const KAM_Rhino_Object* brep = KAM_KindCast<KAM_Rhino_Object>(owner);
    const ON_Brep* b = GetFeatureONBrep(owner);
    return self && brep && self->GetHostObject() && self->GetHostObject() == brep->GetHostObject() && b &&
           b->m_F.Count() == 1;
}

void KAM_FilletSurfaceOperator::CollectSetFaces(const KAM_FeatureList& objects,
                                                KAM_ArrayHolder<KAM_Geometry3d_ptr>& faces, KAM_Array<int>* firstFace) {
    faces->Empty();
    if (firstFace) firstFace->SetCount(0);
    for (const KAM_FeatureObj_ptr& f : objects) {
        const int first = faces.GetCount();
        // A polysurface gives one face per host face.
        KAM_Geometry3dList list;
        if (f) f->CollectKernelGeometries(list);
        for (const KAM_Geometry3d_ptr& g : list)
            if (g) faces.Append(g);
        if (firstFace) firstFace->Append(faces.GetCount() > first ? first : -1);
    }
}

void KAM_FilletSurfaceOperator::DetermineTrimSides(bool trim[2]) {
    if (m_modificationInput) m_modificationInput->Clear(false);
    for (int i = 0; i < 2; ++i) {
        const bool asked = IsOn(m_trim[i]);
        trim[i] = asked;
        if (!m_set[i]) continue;
        for (const KAM_FeatureObj_ptr& f : m_set[i]->GetFeatures())
            if (!IsWholeDocumentObject(f)) trim[i] = false;
        if (!trim[i] || !m_modificationInput) continue;
        for (const KAM_FeatureObj_ptr& f : m_set[i]->GetFeatures()) {
            const int kind = f->GetFeatureKind();
            if (kind != KAM_FeatureObj::kFeatureSurface && kind != KAM_FeatureObj::kFeaturePolysurface) continue;
            if (Contains(m_modificationInput, f)) continue;
            if (m_modificationInput->AddObject(f, false)) m_modificationInput->SetModified(true);
        }
    }
}

void KAM_FilletSurfaceOperator::AppendTrimmedFaces(const bool trim[2]) {
    const KAM_FilletSurfaceCreator& c = *m_creator;
    // The framework gives output k the id, layer and name of input k, so each input's own piece
    // must come first, whatever extra pieces the creator appended for split faces.
    std::array<KAM_Array<char>, 2> used;
    for (int i = 0; i < 2; ++i)
        for (int k = 0; k < c.m_trimmedFaces[i].GetCount(); ++k) used[i].Append(0);
    std::array<KAM_Array<int>, 2> firstFace;
    for (int i = 0; i < 2; ++i) {
        KAM_ArrayHolder<KAM_Geometry3d_ptr> faces;
        if (m_set[i]) CollectSetFaces(m_set[i]->GetFeatures(), faces, &firstFace[i]);
    }
    if (m_modificationInput)
        for (const KAM_FeatureObj_ptr& entry : m_modificationInput->GetFeatures()) {
            KAM_Geometry3d_ptr piece;
            for (int i = 0; i < 2 && !piece; ++i) {
                if (!trim[i] || !m_set[i]) continue;
                const KAM_FeatureList& set = m_set[i]->GetFeatures();
                for (int k = 0; k < set.GetCount() && !piece; ++k) {
                    if (!set[k] || !set[k]->IsSameObject(*entry)) continue;
                    const int face = k < firstFace[i].GetCount() ? firstFace[i][k] : -1;
                    if (face < 0 || face >= used[i].GetCount() || used[i][face]) continue;
                    piece = c.m_trimmedFaces[i][face];
                    used[i][face] = 1;
                }
            }
            if (piece) m_outputGeometry.Append(piece);
        }
    for (int i = 0; i < 2; ++i) {
        if (!trim[i]) continue;
        for (int k = 0; k < c.m_trimmedFaces[i].GetCount(); ++k)
            if (!used[i][k] && c.m_trimmedFaces[i][k]) m_outputGeometry.Append(c.m_trimmedFaces[i][k]);
    }
}

int KAM_FilletSurfaceOperator::Compute(int mode) {
    m_outputGeometry.Clear();
    if (m_resultDegree) m_resultDegree->SetIntValue(kUnsetInt, true);
    if (m_resultSegments) m_resultSegments->SetIntValue(kUnsetInt, true);
    RemoveMaxDeviationLabel(0);
    RemoveMaxDeviationLabel(1);
    for (int i = 0; i < 2; ++i)
        if (m_deviationValue[i]) m_deviationValue[i]->SetDoubleValue(KAM_UNSET_VALUE, true);
    if (!CanExecute(nullptr, mode)) return kStepNothingDone;

    bool trim[2] = {false, false};
    DetermineTrimSides(trim);
    const double joinTolerance = IsOn(m_join) ? GetActiveDocumentChordTolerance() : 0.0;

    if (mode == 5) {
        KAM_FilletSurfaceCreator& c = EnsureCreator();
        for (int i = 0; i < 2; ++i) {
            if (!m_set[i] || !m_set[i]->IsModified()) continue;
            KAM_ArrayHolder<KAM_Geometry3d_ptr> faces;
            CollectSetFaces(m_set[i]->GetFeatures(), faces, nullptr);
            c.SetFaces(i, faces);
        }
    }
    // The command's flow makes the creator before any step; a step without one has nothing to roll.
    if (!m_creator) return kStepNothingDone;
    KAM_FilletSurfaceCreator& c = *m_creator;
    for (int i = 0; i < 2; ++i) {
        const bool invert = IsOn(m_invert[i]);
        if (invert != c.m_invert[i]) c.m_spinePoints->Empty();
        c.m_invert[i] = invert;
        c.m_match[i] = IsOn(m_match[i]);
        c.m_trim[i] = trim[i];
        c.m_enlargeMin[i] = IsOn(m_enlargeMin[i]);
        c.m_enlargeMax[i] = IsOn(m_enlargeMax[i]);
    }
    c.m_joinTolerance = joinTolerance;
    c.m_maxSpineSpans = 100;
    const double radius = DoubleOf(m_radius, 5.0);
    if (!(radius == c.m_radius)) c.m_spinePoints->Empty();
    c.m_radius = radius;
    c.m_filletType = IntOf(m_filletType, 2);
    c.m_shapeFactor = DoubleOf(m_shapeFactor, 0.2);
    c.m_continuity = IntOf(m_continuity, 2);
    c.m_smoothingFactor = DoubleOf(m_smoothingFactor, 0.1);

    m_resultCheck.SetCommandName(L"Fillet Surface");
    if (c.Create()) {
        const KAM_ArrayHolder<KAM_Surface_ptr> results = c.ResultSurfaces();
        // A fillet of no width (a ball on a collapsed face) or one folded over itself is refused.
        for (const KAM_Surface_ptr& s : *results)
            if (s && KAM_DegeneracyTest::Refuse(*s, kDegenerateWidth, m_resultCheck,
                                                KAM_DegeneracyTest::kZeroArea | KAM_DegeneracyTest::kFold))
                return kStepNothingDone;
        if (results.GetCount() == 1)
            if (const KAM_NurbsSurface* s = KAM_KindCast<KAM_NurbsSurface>(results[0])) {
                if (m_resultDegree) m_resultDegree->SetIntValue(s->Degree(0), true);
                if (m_resultSegments) m_resultSegments->SetIntValue(s->Knots(0).SpanCount(), true);
            }
        AppendTrimmedFaces(trim);
        if (IsOn(m_curve))
            if (const KAM_NurbsCurve3d_ptr spine = c.SpineCurve()) m_outputGeometry.Append(KAM_Geometry3d_ptr(spine));
        if (IsOn(m_polygon)) {
            const KAM_ArrayHolder<KAM_Point3d> lists[3] = {c.ResultPoints(), c.SidePoints(0), c.SidePoints(1)};
            for (const KAM_ArrayHolder<KAM_Point3d>& points : lists)
                if (points.GetCount() >= 2) m_outputGeometry.Append(Polygon(points));
        }
        for (const KAM_Surface_ptr& s : *results)
            if (s) m_outputGeometry.Append(KAM_Geometry3d_ptr(s));
        if (results.GetCount() > 0)
            for (int i = 0; i < 2; ++i) {
                if (m_deviationValue[i]) m_deviationValue[i]->SetDoubleValue(c.m_maxDeviation[i], false);
                if (m_deviationExact[i]) m_deviationExact[i]->SetPointValue(c.m_deviationExactPoint[i], true);
                if (m_deviationResult[i]) m_deviationResult[i]->SetPointValue(c.m_deviationResultPoint[i], true);
            }
    }
    if (m_outputGeometry.IsEmpty())
        m_resultCheck.Fail(c.ResultPoints().GetCount() < 2 ? L"no ball of the radius touches both sides"
                                                           : L"no fillet surface could be fitted to the ball's track");
    return m_outputGeometry.GetCount() > 0 ? kStepDone : kStepNothingDone;
}

int KAM_FilletSurfaceOperator::Execute(int mode) {
    const int result = KAM_ModelingCmdOperatorBase::Execute(mode);
    if (result == kStepDone) ClassifyResultEdges(0, 2);
    return result;
}

void KAM_FilletSurfaceOperator::ClassifyResultEdges(int edgeSide0, int edgeSide1) {
    const int n = m_outputFeatures.GetCount();
    if (n > 0) {
        KAM_FeatureList edges;
        EdgesOf(m_outputFeatures[n - 1], edges);
        for (const KAM_FeatureObj_ptr& edge : edges) {
            int side = -1;
            bool reversed = false;
            (void)GetEdgeSurface(edge, side, reversed);
            if (side == edgeSide0 && m_filletSurfaceEdge[0]) m_filletSurfaceEdge[0]->SetObject(edge, false);
            if (side == edgeSide1 && m_filletSurfaceEdge[1]) m_filletSurfaceEdge[1]->SetObject(edge, false);
        }
    }
    for (int i = 0; i < 2; ++i)
        if (m_trimmedSurfaceEdge[i]) m_trimmedSurfaceEdge[i]->Clear(true);
    if (n < 2) return;
    for (int k = 0; k + 1 < n; ++k) {
        KAM_FeatureList edges;
        EdgesOf(m_outputFeatures[k], edges);
        for (const KAM_FeatureObj_ptr& edge : edges)
            for (int i = 0; i < 2; ++i) {
                const KAM_ObjListParameter_ptr& list = m_trimmedSurfaceEdge[i];
                if (!list || Contains(list, edge)) continue;
                if (list->AddObject(edge, false)) list->SetModified(true);
            }
    }
}

KAM_WString KAM_FilletSurfaceOperator::MaxDeviationText(double value) {
    const double a = std::fabs(value);
    int decimals = 4;
    if (a < 1e-7)
        decimals = 4;
    else if (a < 1e-5)
        decimals = 6;
    else if (a < 1e-4)
        decimals = 5;
    return KAM_WString(L"Max ", value, decimals, decimals);
}

void KAM_FilletSurfaceOperator::ShowMaxDeviationLabel(int side, double fraction) {
    const int s = side & 1;
    if (!m_deviationValue[s]) return;
    const double value = m_deviationValue[s]->GetDoubleValue();
    if (value == KAM_UNSET_VALUE) return;
    m_labels.Show(s, MaxDeviationText(value), PointOf(m_deviationExact[s]), PointOf(m_deviationResult[s]), fraction);
}
