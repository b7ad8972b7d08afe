// KAM_CurveMatchingAnalysisDisplay: what a curve-end diagnosis draws.
#include "analysis/matching/curve_matching_analysis_display.h"

#include <cmath>

#include "analysis/geometry/continuity_measures.h"
#include "analysis/matching/surface_matching_analysis_display.h"
#include "display/displayables/display_label.h"
#include "display/displayables/displayable_composite.h"
#include "display/displayables/displayable_curves.h"
#include "display/displayables/displayable_primitives.h"
#include "display/host/rhino_display_container.h"
#include "kernel/base/point3d.h"
#include "platform/opennurbs/on_arc_curve.h"
#include "platform/opennurbs/on_circle.h"
#include "platform/opennurbs/on_curve.h"
#include "platform/opennurbs/on_nurbs_curve.h"

namespace {

constexpr double kSmall = 1.1920928955078125e-7;  // 2^-23
constexpr double kTiny = 2.220446049250313e-16;   // 2^-52
constexpr double kRadiansToDegrees = 180.0 / 3.141592653589793;

KAM_DisplayParameterLine_ptr LineParameter(int color, int width) {
    auto p = KAM_DisplayParameterLine_ptr::Adopt(new KAM_DisplayParameterLine);
    p->m_color = color;
    p->m_width = width;
    return p;
}

KAM_DisplayParameterPoint_ptr PointParameter(int color) {
    auto p = KAM_DisplayParameterPoint_ptr::Adopt(new KAM_DisplayParameterPoint);
    p->m_color = color;
    p->m_size = 5;
    p->m_style = 3;
    return p;
}

template <class Label, class... Args>
KAM_Ptr<Label> MakeLabel(const wchar_t* prefix, double value, Args... args) {
    auto label = KAM_Ptr<Label>::Adopt(new Label(L"", args...));
    label->m_text = KAM_SurfaceMatchingAnalysisDisplay::LabelText(prefix, value);
    label->m_textColor = kColorBlack;
    label->m_dotColor = kColorWhite;
    return label;
}

KAM_DisplayableLine_ptr NewLine(const ON_3dPoint& a, const ON_3dPoint& b, const KAM_DisplayParameterLine_ptr& p) {
    return KAM_DisplayableLine_ptr::Adopt(new KAM_DisplayableLine(a, b, p));
}

ON_3dVector ToVector(const KAM_Point3d& p) { return ON_3dVector(p.x, p.y, p.z); }

}  // namespace

KAM_CurveMatchingAnalysisDisplay::KAM_CurveMatchingAnalysisDisplay(const KAM_ON_CurveMatchingDiagBase_ptr& diagnosis)
    : m_diagnosis(diagnosis), m_container(KAM_DisplayContainer_ptr::Adopt(new KAM_RhinoDisplayContainer)) {}

KAM_CurveMatchingAnalysisDisplay::~KAM_CurveMatchingAnalysisDisplay() {
    if (!m_container) return;
    (void)m_container->RemoveByName(nullptr);
    m_container->Redraw();
}

bool KAM_CurveMatchingAnalysisDisplay::GetEndPoints(ON_3dPoint& matched, ON_3dPoint& reference) const {
    const KAM_ON_CurveMatchingDiagBase* d = m_diagnosis.Get();
    if (!d || !d->m_curve || KAM_IsUnset(d->m_parameter)) return false;
    matched = d->m_curve->PointAt(d->m_parameter);
    if (const auto* c = KAM_KindCast<const KAM_ON_Curve2CurveMatchingDiag>(d)) {
        if (!c->m_reference || KAM_IsUnset(c->m_referenceParameter)) return false;
        reference = c->m_reference->PointAt(c->m_referenceParameter);
    } else if (const auto* p = KAM_KindCast<const KAM_ON_Curve2PointMatchingDiag>(d)) {
        reference = p->m_point;
    } else {
        return false;
    }
    return matched.IsValid() && reference.IsValid();
}

bool KAM_CurveMatchingAnalysisDisplay::ShowEndPoints() {
    ON_3dPoint P, Q;
    if (!m_container || !GetEndPoints(P, Q)) return false;
    (void)m_container->AddClone(KAM_DisplayablePoint(P, PointParameter(kMatchedColor)));
    (void)m_container->AddClone(KAM_DisplayablePoint(Q, PointParameter(kReferenceColor)));
    return true;
}

bool KAM_CurveMatchingAnalysisDisplay::ShowPosition(double s, bool showLabel) {
    ON_3dPoint P, Q;
    double distance = 0.0;
    if (!m_container || !GetEndPoints(P, Q) || !m_diagnosis->GetPositionDeviation(distance)) return false;
    const ON_3dPoint end = s == 1.0 ? Q : P + s * (Q - P);
    KAM_DisplayableLine_ptr line = NewLine(P, end, LineParameter(kConnectorColor, 1));
    if (showLabel) line->AddLabel(MakeLabel<KAM_DisplayLabelLine>(L"P: ", distance));
    (void)m_container->Add(line);
    m_container->Redraw();
    return true;
}

bool KAM_CurveMatchingAnalysisDisplay::AddAngleArc(KAM_DisplayableComposite& composite, const ON_3dPoint& P,
                                                   const ON_3dPoint& Q, const ON_3dVector& u, const ON_3dVector& v,
                                                   double angle, double s, bool showLabel, bool flow) {
    const wchar_t* prefix = flow ? L"F: " : L"T: ";
    const double degrees = angle * kRadiansToDegrees;
    const ON_3dPoint M = P + 0.5 * (Q - P);
    if (angle > kSmall) {
        const double h = s / 2.0;
        const ON_3dPoint A = P + h * u, B = Q + h * v;
        const ON_3dPoint L = A + 0.5 * (B - A);
        ON_3dVector w = L - M;
        if (!w.Unitize()) return false;
        const ON_3dPoint C = M + h * w;
        ON_Arc arc;
        ON_NurbsCurve nurbs;
        if (!arc.Create(A, C, B) || ON_ArcCurve(arc).GetNurbForm(nurbs) == 0) return false;
        auto parameter = KAM_DisplayParameterCurve_ptr::Adopt(new KAM_DisplayParameterCurve);
        parameter->m_color = kConnectorColor;
        parameter->m_width = 1;
        parameter->m_showControlPoints = false;
        parameter->m_showEndPoints = false;
        auto curve = KAM_Ptr<KAM_DisplayableCurve>::Adopt(new KAM_DisplayableCurve(nurbs, parameter));
        if (showLabel) curve->AddLabel(MakeLabel<KAM_DisplayLabelCurve>(prefix, degrees, nurbs.Domain().Mid()));
        return composite.AddChild(curve);
    }
    if (showLabel) {
        auto parameter = PointParameter(kConnectorColor);
        parameter->m_flags = KAM_DisplayParameter::kLabelFlag;
        auto point = KAM_DisplayablePoint_ptr::Adopt(new KAM_DisplayablePoint(M, parameter));
        point->AddLabel(MakeLabel<KAM_DisplayLabelPoint>(prefix, degrees));
        (void)composite.AddChild(point);
    }
    return true;
}

bool KAM_CurveMatchingAnalysisDisplay::ShowAngle(double s, bool showLabel, bool flow) {
    auto* d = KAM_KindCast<KAM_ON_Curve2CurveMatchingDiag>(m_diagnosis.Get());
    ON_3dPoint P, Q;
    if (!m_container || !d || !GetEndPoints(P, Q)) return false;
    double angle = flow ? d->m_flow : d->m_tangency;
    if (KAM_IsUnset(angle) && !(flow ? d->GetFlowDeviation(angle) : d->GetTangentDeviation(angle))) return false;
    ON_3dVector u, v;
    if (flow) {
        KAM_CurveDerivatives a, b;
        if (!EvaluateCurveDerivatives(*d->m_curve, d->m_parameter, 3, a) ||
            !EvaluateCurveDerivatives(*d->m_reference, d->m_referenceParameter, 3, b))
            return false;
        u = ToVector(a.FirstDerivativePlusCurvatureVectorDerivative());
        v = ToVector(b.FirstDerivativePlusCurvatureVectorDerivative());
        if (!u.IsValid() || !v.IsValid() || u.Length() <= kTiny || v.Length() <= kTiny) return false;
        (void)u.Unitize();
        (void)v.Unitize();
    } else if (!d->GetTangent(u) || !d->GetReferenceTangent(v)) {
        return false;
    }
    // Both point from their end into their curve.
    if (d->IsAtDomainEnd()) u = -u;
    if (d->IsReferenceAtDomainEnd()) v = -v;
    const int color[2] = {kMatchedColor, kReferenceColor};
    auto composite = KAM_Ptr<KAM_DisplayableComposite>::Adopt(new KAM_DisplayableComposite);
    (void)composite->AddChild(NewLine(P, P + s * u, LineParameter(color[0], 2)));
    (void)composite->AddChild(NewLine(Q, Q + s * v, LineParameter(color[1], 2)));
    if (!AddAngleArc(*composite, P, Q, u, v, angle, s, showLabel, flow)) return false;
    (void)m_container->Add(composite);
    m_container->Redraw();
    return true;
}

bool KAM_CurveMatchingAnalysisDisplay::ShowTangent(double s, bool showLabel) { return ShowAngle(s, showLabel, false); }
bool KAM_CurveMatchingAnalysisDisplay::ShowFlow(double s, bool showLabel) { return ShowAngle(s, showLabel, true); }

bool KAM_CurveMatchingAnalysisDisplay::ShowCurvatureLines(double s, bool showLabel, bool speed) {
    auto* d = KAM_KindCast<KAM_ON_Curve2CurveMatchingDiag>(m_diagnosis.Get());
    ON_3dPoint P, Q;
    if (!m_container || !d || !GetEndPoints(P, Q)) return false;
    double value = speed ? d->m_speed : d->m_curvature;
    if (KAM_IsUnset(value) && !(speed ? d->GetSpeedDeviation(value) : d->GetCurvatureDeviation(value))) return false;
    KAM_CurveDerivatives a, b;
    if (!EvaluateCurveDerivatives(*d->m_curve, d->m_parameter, 2, a) ||
        !EvaluateCurveDerivatives(*d->m_reference, d->m_referenceParameter, 2, b))
        return false;
    // A straight curve has no curvature vector: its line goes along a perpendicular, of length 0.
    auto direction = [](bool (KAM_ON_Curve2CurveMatchingDiag::*normal)(ON_3dVector&),
                        bool (KAM_ON_Curve2CurveMatchingDiag::*tangent)(ON_3dVector&),
                        KAM_ON_Curve2CurveMatchingDiag& diag, ON_3dVector& N) {
        N = ON_3dVector(0, 0, 0);
        (void)(diag.*normal)(N);
        if (N.IsValid() && !N.IsZero()) return true;
        ON_3dVector T;
        if (!(diag.*tangent)(T)) return false;
        const KAM_Point3d perpendicular = PerpendicularVector3d(KAM_Point3d(T.x, T.y, T.z));
        N = ToVector(perpendicular);
        return N.Unitize();
    };
    ON_3dVector N1, N2;
    if (!direction(&KAM_ON_Curve2CurveMatchingDiag::GetNormal, &KAM_ON_Curve2CurveMatchingDiag::GetTangent, *d, N1) ||
        !direction(&KAM_ON_Curve2CurveMatchingDiag::GetReferenceNormal,
                   &KAM_ON_Curve2CurveMatchingDiag::GetReferenceTangent, *d, N2))
        return false;
    const double k1 = a.Curvature(), k2 = b.Curvature();
    if (KAM_IsUnset(k1) || KAM_IsUnset(k2)) return false;
    const ON_3dPoint P1 = P + (k1 * s) * N1, Q1 = Q + (k2 * s) * N2;
    auto composite = KAM_Ptr<KAM_DisplayableComposite>::Adopt(new KAM_DisplayableComposite);
    (void)composite->AddChild(NewLine(P, P1, LineParameter(kMatchedColor, 2)));
    (void)composite->AddChild(NewLine(Q, Q1, LineParameter(kReferenceColor, 2)));
    KAM_DisplayableLine_ptr connector = NewLine(P1, Q1, LineParameter(kConnectorColor, 1));
    if (showLabel) connector->AddLabel(MakeLabel<KAM_DisplayLabelLine>(speed ? L"S: " : L"C: ", value));
    (void)composite->AddChild(connector);
    (void)m_container->Add(composite);
    m_container->Redraw();
    return true;
}

bool KAM_CurveMatchingAnalysisDisplay::ShowCurvature(double s, bool showLabel) {
    return ShowCurvatureLines(s, showLabel, false);
}
bool KAM_CurveMatchingAnalysisDisplay::ShowSpeed(double s, bool showLabel) {
    return ShowCurvatureLines(s, showLabel, true);
}
