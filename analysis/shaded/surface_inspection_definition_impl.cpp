// The surface inspection computation and its display.
#include "analysis/shaded/surface_inspection_definition_impl.h"

#include <cmath>

#include "analysis/geometry/surface_curvature_line.h"
#include "display/displayables/display_label.h"
#include "display/displayables/displayable_primitives.h"
#include "display/host/rhino_display_container.h"
#include "document/wrappers/rhino_object.h"
#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_surface.h"

namespace {

constexpr double kTol = KAM_SurfaceInspectionDefinitionImpl::kZero;
constexpr double kShortest = 1.1920928955078125e-7;  // 2^-23

constexpr int kTangentUColor = 0x00007F;
constexpr int kTangentVColor = 0x007F00;
constexpr int kNormalColor = 0x7F0000;
constexpr int kMinColor = 0xBFBF3F;
constexpr int kMaxColor = 0xFF7FFF;
constexpr int kMaxDotColor = 0xCD7FCD;

ON_3dPoint ToOn(const KAM_Point3d& p) { return ON_3dPoint(p.x, p.y, p.z); }

void AddLine(KAM_DisplayContainer& container, const KAM_Point3d& from, const KAM_Point3d& to, int color,
             const wchar_t* text, int textColor, int dotColor, bool labelled) {
    auto parameter = KAM_DisplayParameterLine_ptr::Adopt(new KAM_DisplayParameterLine);
    parameter->m_color = color;
    parameter->m_width = 2;
    parameter->m_pattern = kSolidPattern;
    parameter->m_flags = KAM_DisplayParameter::kGeometryFlag | KAM_DisplayParameter::kLabelFlag;
    auto line = KAM_DisplayableLine_ptr::Adopt(new KAM_DisplayableLine(ToOn(from), ToOn(to), parameter));
    if (labelled) {
        auto label = KAM_DisplayLabelLine_ptr::Adopt(new KAM_DisplayLabelLine(text));
        label->m_textColor = textColor;
        label->m_dotColor = dotColor;
        label->m_dot = true;
        label->m_fontFace = L"Arial";
        label->m_height = 16;
        label->m_position = 1.0;
        (void)line->AddLabel(label);
    }
    (void)container.AddClone(*line);
}

}  // namespace

KAM_SurfaceInspectionFrame ComputeSurfaceInspectionFrame(const KAM_SurfaceDerivatives& record) {
    KAM_SurfaceInspectionFrame frame;
    KAM_SurfaceDerivatives r = record;
    const double E = DotProduct3d(r.su, r.su);
    const double F = DotProduct3d(r.su, r.sv);
    const double G = DotProduct3d(r.sv, r.sv);
    const double D = E * G - F * F;
    if (r.order < 2 || !(D >= kTol)) return frame;
    r.ComputeFirstFundamentalForm();
    r.ComputeSecondFundamentalForm();
    if (KAM_IsUnset(r.formL) || KAM_IsUnset(r.formM) || KAM_IsUnset(r.formN)) return frame;
    const double H = (r.formN * E - 2.0 * F * r.formM + r.formL * G) * 0.5 / D;
    const double K = r.GaussianCurvature();
    if (KAM_IsUnset(H) || KAM_IsUnset(K) || !std::isfinite(H) || !std::isfinite(K)) return frame;
    const double disc = H * H - K;
    if (std::fabs(disc) < kTol) {
        frame.kMin = frame.kMax = H;
    } else {
        const double s = std::sqrt(disc > 0 ? disc : 0.0);
        frame.kMin = H - s;
        frame.kMax = H + s;
    }
    KAM_Point2d d1 = KAM_UNSET_POINT2D, d2 = KAM_UNSET_POINT2D;
    r.PrincipalDirections(frame.kMin, d1, frame.kMax, d2);
    // A direction the Weingarten map does not give leaves the curvatures without a frame.
    if (!d1.IsSet() || !d2.IsSet()) return KAM_SurfaceInspectionFrame{frame.kMin, frame.kMax};
    frame.dMin = r.TangentVector(d1);
    frame.dMax = r.TangentVector(d2);
    return frame;
}

KAM_WString SurfaceInspectionLabelText(const wchar_t* prefix, double value) {
    int decimals = 4;
    if (std::floor(value * 1e7) != 0.0)
        while (std::floor(value * std::pow(10.0, decimals)) == 0.0 && decimals < 6) ++decimals;
    return KAM_WString(prefix, value, decimals, decimals);
}

KAM_SurfaceInspectionDisplay::KAM_SurfaceInspectionDisplay(KAM_SurfaceInspectionDefinitionImpl* impl)
    : m_impl(impl), m_container(KAM_DisplayContainer_ptr::Adopt(new KAM_RhinoDisplayContainer)) {}

KAM_SurfaceInspectionDisplay::~KAM_SurfaceInspectionDisplay() {
    if (!m_container) return;
    (void)m_container->RemoveByName(nullptr);
    m_container->Redraw();
    m_container.Reset();
}

bool KAM_SurfaceInspectionDisplay::Build(bool redraw) {
    if (!m_container) return true;
    (void)m_container->RemoveByName(nullptr);
    // A record that was never evaluated (or failed) has no frame to show.
    if (m_impl && m_impl->m_evaluation.order >= 0) {
        const KAM_SurfaceDerivatives& rec = m_impl->m_evaluation;
        const KAM_Point3d P = rec.point;
        const double f = m_impl->m_scalingFactor;
        const bool labels = m_impl->m_showLabels;
        const bool useLength = m_impl->m_useLength;
        auto tangentEnd = [&](const KAM_Point3d& t) {
            if (useLength) return P + f * t;
            const double length = t.Length();
            return length >= kShortest ? P + (f / length) * t : P;
        };
        if (m_impl->m_showTangents) {
            AddLine(*m_container, P, tangentEnd(rec.su), kTangentUColor, L"d/du", kColorWhite, kTangentUColor, labels);
            AddLine(*m_container, P, tangentEnd(rec.sv), kTangentVColor, L"d/dv", kColorWhite, kTangentVColor, labels);
        }
        if (m_impl->m_showNormal) {
            KAM_SurfaceDerivatives r = rec;
            r.ComputeNormal();
            if (r.normal.IsSet())
                AddLine(*m_container, P, P + f * r.normal, kNormalColor, L"N", kColorWhite, kNormalColor, labels);
        }
        if (m_impl->m_showPrincipalDirections) {
            const KAM_SurfaceInspectionFrame frame = ComputeSurfaceInspectionFrame(rec);
            if (frame.dMin.IsSet() && frame.dMax.IsSet()) {
                KAM_Point3d dMin = frame.dMin, dMax = frame.dMax;
                if (!useLength) {
                    if (dMin.SquaredLength() > 0) dMin.Normalize();
                    if (dMax.SquaredLength() > 0) dMax.Normalize();
                }
                AddLine(*m_container, P, P + f * dMin, kMinColor,
                        SurfaceInspectionLabelText(L"Min:", frame.kMin).c_str(), kColorBlack, kMinColor, labels);
                AddLine(*m_container, P, P + f * dMax, kMaxColor,
                        SurfaceInspectionLabelText(L"Max:", frame.kMax).c_str(), kColorBlack, kMaxDotColor, labels);
            }
        }
    }
    if (redraw) m_container->Redraw();
    return true;
}

KAM_SurfaceInspectionDefinitionImpl::~KAM_SurfaceInspectionDefinitionImpl() {
    if (m_display && m_display->m_container) {
        (void)m_display->m_container->RemoveByName(nullptr);
        m_display->m_container->Redraw();
    }
    m_display.Reset();
}

const ON_Surface* KAM_SurfaceInspectionDefinitionImpl::GetFeatureSurface(const KAM_FeatureObj_ptr& feature) {
    if (!feature || !feature->IsKindOf("KAM_Rhino_Surface_Object")) return nullptr;
    const auto* object = KAM_KindCast<const KAM_Rhino_Object>(feature.Get());
    if (!object) return nullptr;
    if (const ON_BrepFace* face = object->GetONBrepFace()) return face->SurfaceOf();
    return object->GetONSurface();
}

void KAM_SurfaceInspectionDefinitionImpl::ClearDisplay(bool redraw) {
    if (!m_display || !m_display->m_container) return;
    (void)m_display->m_container->RemoveByName(nullptr);
    if (redraw) m_display->m_container->Redraw();
}

bool KAM_SurfaceInspectionDefinitionImpl::BuildDisplay(bool redraw) {
    if (!m_display) m_display = KAM_SurfaceInspectionDisplay_ptr::Adopt(new KAM_SurfaceInspectionDisplay(this));
    return m_display->Build(redraw);
}

bool KAM_SurfaceInspectionDefinitionImpl::Calculate(const KAM_FeatureList& features) {
    ClearDisplay(true);
    if (features.GetCount() != 1) return false;
    const ON_Surface* surface = GetFeatureSurface(features[0]);
    if (!surface || !surface->IsValid()) return false;
    m_surface = surface;
    const ON_Interval du = surface->Domain(0), dv = surface->Domain(1);
    // NaN compares false both ways and would stay; it is taken as unset, the maximum.
    if (std::isnan(m_u)) m_u = du.Max();
    if (std::isnan(m_v)) m_v = dv.Max();
    if (du.Min() > m_u)
        m_u = du.Min();
    else if (du.Max() < m_u)
        m_u = du.Max();
    if (dv.Min() > m_v)
        m_v = dv.Min();
    else if (dv.Max() < m_v)
        m_v = dv.Max();
    (void)EvaluateSurfaceFrame(*surface, m_evaluation, m_u, m_v, 2);
    // A failed evaluation is no frame: nothing drawn, nothing for the definition to store.
    if (m_evaluation.order < 2) {
        m_evaluation = KAM_SurfaceDerivatives();
        return false;
    }
    return BuildDisplay(true);
}
