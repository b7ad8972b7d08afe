// The Curve Blend operator: its list from the table, the ends read from their references, one blend
// curve per step with the optional trimming and merging, and the result check.
#include "commands/blend/curve_blend/blend_curve_operator.h"

#include <algorithm>
#include <cmath>
#include <cwchar>

#include "commands/blend/shared/tool_tangent_factor.h"
#include "document/model/geo_feature_obj.h"
#include "document/wrappers/feature_converter.h"
#include "document/wrappers/rhino_object.h"
#include "framework/commands/degeneracy_test.h"
#include "commands/blend/curve_blend/blend_curve_keys.h"
#include "framework/parameters/parameter_lookup.h"
#include "framework/parameters/par_factory.h"
#include "framework/parameters/parameter_values.h"
#include "kernel/base/curve_contact.h"
#include "kernel/base/interval.h"
#include "kernel/base/kernel_constants.h"
#include "kernel/base/plane.h"
#include "kernel/base/surface_derivatives.h"
#include "kernel/fitting/curve3d_align_operator.h"
#include "kernel/fitting/curve_connect_operator.h"
#include "kernel/nurbs/blend_curve.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/queries/closest_point_on_curve.h"
#include "kernel/strips/strip.h"

namespace {

constexpr double kTrimTolerance = 1.1920928955078125e-07;  // 2^-23

// Only a factor that is finite replaces the stored one: the kernel gets it at every later step.
void SetFinite(const KAM_ValueParameter_ptr& p, double value) {
    if (p && std::isfinite(value)) p->SetDoubleValue(value, true);
}

// Only a feature that wraps a live document object is cut or joined, never a temporary copy or
// free geometry. Edge components are decided by the edge rule of the caller.
bool IsOwnObject(const KAM_FeatureObj_ptr& feature) {
    if (!feature || KAM_KindCast<KAM_GeoFeatureObj>(feature)) return false;
    const KAM_Rhino_Object* r = KAM_KindCast<KAM_Rhino_Object>(feature);
    if (!r) return false;
    const unsigned int serial = r->GetSerialNumber();
    if (serial == 0 || serial > kFirstTemporarySerialNumber) return false;
    return r->IsComponent() || !r->OwnsGeometry();
}

// Control points closer than this are one: a leg that vanishes leaves the blend without a direction.
constexpr double kCoincidentPoints = 1e-9;

// Every sample of the curve on its start point: no curve to add to the document.
bool IsCollapsed(const KAM_Curve3d& c) {
    const KAM_Interval d = c.Domain();
    const KAM_Point3d p = c.PointAtStart();
    for (int k = 1; k <= 8; ++k)
        if ((c.PointAt(d.t0 + (d.t1 - d.t0) * k / 8.0, 0) - p).Length() > 1e-12) return false;
    return true;
}

void AddUnique(const KAM_ObjListParameter_ptr& list, const KAM_FeatureObj_ptr& feature, bool notify) {
    if (!list || !feature) return;
    if (FindFeatureIndex(list->GetFeatures(), feature) >= 0) return;
    if (list->AddObject(feature, false)) list->SetModified(notify);
}

}  // namespace

using namespace curve_blend;

KAM_BlendCurveOperator::KAM_BlendCurveOperator() = default;

void KAM_BlendCurveOperator::DefineParameters() {
    m_parameterList = KAM_ParFactory::CreateRootParameterList(kListName, 1);
    KAM_ParFactory::CreateParameters(m_parameterList, kParameters);
    m_parameterList->SetLocked(true);
    FetchParameters();
}

void KAM_BlendCurveOperator::FetchParameters() {
    if (m_fetched || !m_parameterList) return;
    m_fetched = true;
    for (int i = 0; i < 2; ++i) {
        End& e = m_end[i];
        auto value = [&](KAM_ValueParameter_ptr& target, const char* stem) {
            target = ModelValue(m_parameterList, SideKey(stem, i));
        };
        e.reference = FindBelow<KAM_ObjListParameter_ptr>(m_parameterList, SideKey(kSelectedReference, i));
        value(e.continuity, kContinuityEdge);
        value(e.scaleFactor, kScaleFactorEdge);
        value(e.lengthRatio, kLengthRatioEdge);
        value(e.invert, kInvertFlag);
        value(e.initialInvert, kInitialInvertFlag);
        value(e.angleFlag, kAngleFlag);
        value(e.angle, kAngleEdge);
        value(e.position, kEndPosition);
        value(e.tangent, kEndTangent);
        value(e.rotPlane, kEndRotPlane);
        value(e.pickPosition, kPickPosition);
        value(e.validPick, kValidPickPosition);
        value(e.relParameter, kCurveRelParameter);
        value(e.merge, kMergeCurves);
        value(e.trim, kTrimRefCurve);
        e.geoType = ModelValue(m_parameterList, kReferenceGeoType[i]);
        e.edgeSide = ModelValue(m_parameterList, kReferenceEdgeSide[i]);
    }
    m_orthogonal = ModelValue(m_parameterList, kOrthogonalFlag);
    m_curveType = ModelValue(m_parameterList, kCurveType);
    m_curveChain = FindBelow<KAM_ObjListParameter_ptr>(m_parameterList, kCurveChain);
    m_modificationInput = FindBelow<KAM_ObjListParameter_ptr>(m_parameterList, kModificationInput);
    BindComparisonParameters(kReferenceStepType, kReferenceTransactionStep);
    SetInputParameter(kModificationInput);
}

bool KAM_BlendCurveOperator::CanExecute(const char*, int) {
    return m_end[0].reference && m_end[0].reference->GetCount() > 0 && m_end[1].reference &&
           m_end[1].reference->GetCount() > 0;
}

namespace {

// The stored kind of an end's reference, or the feature's own when none was stored.
int ReferenceKind(const KAM_BlendCurveOperator::End& e, const KAM_FeatureObj_ptr& feature) {
    const int stored = IntOf(e.geoType);
    if (stored != KAM_FeatureObj::kFeatureNone || !feature) return stored;
    return feature->GetFeatureKind();
}

}  // namespace

void KAM_BlendCurveOperator::CollectModifiedInputs(bool trim[2], bool merge[2]) {
    if (m_modificationInput) m_modificationInput->Clear(false);
    for (int i = 0; i < 2; ++i) {
        const End& e = m_end[i];
        trim[i] = merge[i] = false;
        const KAM_FeatureObj_ptr feature = e.reference ? e.reference->GetObject(0) : KAM_FeatureObj_ptr();
        if (!feature) continue;
        const int kind = ReferenceKind(e, feature);
        const bool curve = kind == KAM_FeatureObj::kFeatureCurve || kind == KAM_FeatureObj::kFeaturePolylineCurve;
        const bool edge = kind == KAM_FeatureObj::kFeatureEdge && IntOf(e.edgeSide, -1) != -1 && !IsOn(e.angleFlag);
        const bool cuttable = IsOwnObject(feature) && (curve || edge);
        trim[i] = IsOn(e.trim) && cuttable;
        merge[i] = IsOn(e.merge) && cuttable;
        if ((trim[i] || merge[i]) && kind != KAM_FeatureObj::kFeatureEdge)
            AddUnique(m_modificationInput, feature, true);
    }
}

int KAM_BlendCurveOperator::Compute(int mode) {
    m_outputGeometry.Clear();
    if (m_curveChain) m_curveChain->Clear(false);
    if (!CanExecute(nullptr, mode)) return 2;

    bool trim[2], merge[2];
    CollectModifiedInputs(trim, merge);

    KAM_Strip_ptr strip[2];
    KAM_Interval domain[2];
    double t[2] = {KAM_UNSET_VALUE, KAM_UNSET_VALUE};
    KAM_CurveDerivatives D[2];
    KAM_Array<double> F[2];
    KAM_Plane R[2];
    bool planeSet[2] = {false, false};
    int kind[2] = {0, 0};
    KAM_FeatureObj_ptr feature[2];
    double s[2] = {1.0, 1.0};
    bool complete = true;

    for (int i = 0; i < 2; ++i) {
        const End& e = m_end[i];
        const int c = ClampContinuity(IntOf(e.continuity, 1));
        s[i] = DoubleOf(e.scaleFactor, 1.0);
        const double r = DoubleOf(e.lengthRatio, 1.0);
        const bool invert = IsOn(e.invert), initialInvert = IsOn(e.initialInvert);
        const KAM_Point3d E = PointOf(e.position);
        feature[i] = e.reference ? e.reference->GetObject(0) : KAM_FeatureObj_ptr();
        // A factor that is not finite would make every point of the blend so: no blend is built.
        if (!feature[i] || !std::isfinite(s[i]) || !std::isfinite(r)) {
            complete = false;
            continue;
        }
        kind[i] = ReferenceKind(e, feature[i]);
        if (kind[i] == KAM_FeatureObj::kFeaturePoint) {
            KAM_Point3d p = E;
            if (mode == 5) {
                const KAM_Abstract_FeatureConverter_ptr converter = GetFeatureConverter();
                if (converter) {
                    const ON_3dPoint q = converter->GetPoint(feature[i]);
                    p = KAM_Point3d(q.x, q.y, q.z);
                }
            }
            D[i] = KAM_CurveDerivatives(p);
        } else {
            strip[i] = GetFeatureStrip(feature[i]);
            if (!strip[i]) {
                complete = false;
                continue;
            }
            domain[i] = strip[i]->Domain();
            if (mode == 5) {
                const double q = DoubleOf(e.relParameter, KAM_UNSET_VALUE);
                if (KAM_IsSet(q) && domain[i].IsSet()) t[i] = (1.0 - q) * domain[i].t0 + q * domain[i].t1;
            } else {
                KAM_Point3d closest;
                ClosestPointOnCurve(E, KAM_Curve3d_ptr(strip[i]), closest, &t[i], nullptr);
                if (e.relParameter) e.relParameter->SetDoubleValue(domain[i].NormalizedParameterAt(t[i]), false);
            }
            if (!KAM_IsSet(t[i])) {
                complete = false;
                continue;
            }
            if (c > 0 && kind[i] == KAM_FeatureObj::kFeatureEdge && IsOn(e.angleFlag)) {
                KAM_SurfaceDerivatives record = strip[i]->SurfaceDerivatives(t[i], c, 0);
                // The strip record's first parameter runs across the strip.
                KAM_Point3d v = record.su;
                if (initialInvert) v = -v;
                record.ComputeNormal();
                KAM_Point3d w = CrossProduct3d(v, record.normal);
                if (v.Length() > 0.0) v.Normalize();
                if (w.Length() > 0.0) w.Normalize();
                planeSet[i] = R[i].CreateFromFrame(record.point, v, w);
                const double a = DoubleOf(e.angle, kPiHalf);
                D[i] = record.DirectionalDerivatives3d(std::cos(a) * v + std::sin(a) * w);
            } else {
                D[i] = strip[i]->DerivativesAt(t[i], c, 0);
                if (initialInvert) D[i].Reverse();
            }
            if (invert) D[i].Reverse();
        }
        F[i].SetCount(0);
        F[i].Append(s[i]);
        for (int k = 0; k < 3; ++k) F[i].Append(r);
    }

    KAM_Curve3d_ptr C;
    if (complete && !CreateBlendCurve(D[0], D[1], F[0], F[1], C, IsOn(m_orthogonal))) C.Reset();
    // Both ends on one point with nothing to leave by: the "curve" is that point, no blend.
    if (C && IsCollapsed(*C)) {
        C.Reset();
        m_resultCheck.Fail(L"both ends lie on one point");
    }

    const int curveType = IntOf(m_curveType);
    if (C && (curveType == 1 || curveType == 2) && D[0].order >= 1 && D[1].order >= 1) {
        // What a failed re-alignment falls back to: the standard curve and the factors it was built with.
        const KAM_Curve3d_ptr standard = C;
        double v[2];
        for (int i = 0; i < 2; ++i) {
            const double speed = C->DerivativeAt(static_cast<double>(i), 0).Length();
            v[i] = s[i] != 0.0 ? speed / s[i] : 0.0;
        }
        KAM_Curve3d_ptr rebuilt;
        KAM_CurveDerivatives d0 = D[0], d1 = D[1];
        const bool ok =
            curveType == 1 ? CreateBlendCurveMode1(d0, d1, rebuilt) : CreateBlendCurveMode2(d0, d1, rebuilt);
        if (ok && rebuilt) {
            C = rebuilt;
            for (int i = 0; i < 2; ++i)
                if (v[i] != 0.0)
                    SetFinite(m_end[i].scaleFactor, C->DerivativeAt(static_cast<double>(i), 0).Length() / v[i]);
            if (D[0].order > 1 || D[1].order > 1) {
                KAM_Curve3dAlignOperator align;
                align.m_curve = C;
                for (int i = 0; i < 2; ++i) {
                    align.m_targetDerivatives[i] = D[i];
                    align.m_continuity[i] = D[i].order < 4 ? D[i].order : 4;
                }
                align.m_adaptDegree = true;
                const KAM_Curve3d_ptr aligned = align.Align() ? align.ResultCurve() : KAM_Curve3d_ptr();
                const KAM_NurbsCurve3d* nurbs = aligned ? KAM_KindCast<KAM_NurbsCurve3d>(aligned) : nullptr;
                KAM_Array<KAM_Point3d> P;
                if (nurbs && nurbs->GetCVs(P) && P.GetCount() >= 3) {
                    C = aligned;
                    const int n = P.GetCount();
                    if (D[0].order > 1) {
                        const double leg = (P[1] - P[0]).Length();
                        if (leg != 0.0) SetFinite(m_end[0].lengthRatio, (P[2] - P[1]).Length() / leg);
                    }
                    if (D[1].order > 1) {
                        const double leg = (P[n - 2] - P[n - 1]).Length();
                        if (leg != 0.0) SetFinite(m_end[1].lengthRatio, (P[n - 3] - P[n - 2]).Length() / leg);
                    }
                } else {
                    // The rebuilt cubic meets the ends to tangency only: keep the curve that meets the asked order.
                    C = standard;
                    for (int i = 0; i < 2; ++i)
                        if (m_end[i].scaleFactor) m_end[i].scaleFactor->SetDoubleValue(s[i], true);
                }
            }
        }
    }

    m_resultCheck.SetCommandName(L"Curve Blend");
    // From a reference of zero length the blend's first legs vanish: no direction to leave by. (A
    // reference whose end speed alone vanishes still has a direction, and its blend is kept.)
    bool pointReference = false;
    for (int i = 0; i < 2; ++i)
        if (strip[i] && KAM_DegeneracyTest::Find(*strip[i], kCoincidentPoints, KAM_DegeneracyTest::kZeroLength) !=
                            KAM_DegeneracyTest::kNone)
            pointReference = true;
    if (C && pointReference &&
        KAM_DegeneracyTest::Refuse(*C, kCoincidentPoints, m_resultCheck, KAM_DegeneracyTest::kCoincidentPoints))
        C.Reset();
    for (int i = 0; i < 2 && C; ++i) {
        const End& e = m_end[i];
        const int asked = std::min(ClampContinuity(IntOf(e.continuity, 1)), D[i].order);
        if (asked < 0) continue;
        // The way through the joint: out of the reference's kept side (out of its end at an end of a
        // curve), or along the direction given on a surface edge or at a point.
        KAM_CurveDerivatives reference = D[i];
        if (strip[i] && !(kind[i] == KAM_FeatureObj::kFeatureEdge && IsOn(e.angleFlag))) {
            reference = strip[i]->DerivativesAt(t[i], asked, 0);
            const double tolerance = KAM_PARAMETER_TOLERANCE * std::max(1.0, domain[i].Length());
            const bool atStart = std::abs(t[i] - domain[i].t0) <= tolerance;
            const bool atEnd = std::abs(t[i] - domain[i].t1) <= tolerance;
            const bool keptBelow = IsOn(e.invert) == IsOn(e.initialInvert);
            if (atStart || (!atEnd && !keptBelow)) reference.Reverse();
        }
        KAM_CurveDerivatives blend = C->DerivativesAt(static_cast<double>(i), asked, i == 0 ? 1 : -1);
        if (i == 1) blend.Reverse();
        double angle = 0.0;
        const int met = GeometricOrderMet(blend, reference, asked, KAM_JointThresholds(), &angle);
        if (met >= asked) continue;
        wchar_t detail[64] = L"";
        if (met < 0)
            (void)std::swprintf(detail, 64, L"gap %.3g", (blend.point - reference.point).Length());
        else if (met == 0)
            (void)std::swprintf(detail, 64, L"tangents %.0f\u00b0 apart", angle * 180.0 / kPi);
        m_resultCheck.AddContinuity(i == 0 ? L"end 1" : L"end 2", met, asked, detail);
    }

    KAM_ObjectArray<KAM_Geometry_ptr> replacements, edges;
    if (C) {
        if (m_end[0].position) m_end[0].position->SetPointValue(C->PointAtStart(), true);
        if (m_end[1].position) m_end[1].position->SetPointValue(C->PointAtEnd(), true);
        const int m = D[0].order + D[1].order + 1;
        for (int i = 0; i < 2; ++i) {
            const End& e = m_end[i];
            const double si = DoubleOf(e.scaleFactor, 1.0);
            if (si * m != 0.0) {
                KAM_Point3d T = C->DerivativeAt(static_cast<double>(i), 0) * (1.0 / (si * m));
                if (i == 1) T = -T;
                const int c = ClampContinuity(IntOf(e.continuity, 1));
                const int k = c < D[i].order ? c : D[i].order;
                T = T * BlendToolTangentFactor(k < 0 ? 0 : k, m);
                if (e.tangent) e.tangent->SetVectorValue(T, true);
            }
            if (planeSet[i] && e.rotPlane) e.rotPlane->SetPlaneValue(R[i], true);
        }
        const KAM_FeatureObj_ptr blend = CreateFeatureFromGeometry(KAM_Geometry_ptr(C));
        if (blend) AddUnique(m_curveChain, blend, true);

        for (int i = 0; i < 2; ++i) {
            if (kind[i] == KAM_FeatureObj::kFeaturePoint || !strip[i]) continue;
            const End& e = m_end[i];
            KAM_Interval K = domain[i];
            if (IsOn(e.invert) != IsOn(e.initialInvert))
                K.t0 = t[i];
            else
                K.t1 = t[i];
            bool trimmed = false;
            if (K == strip[i]->Domain()) {
                AddUnique(m_curveChain, feature[i], false);
                trimmed = true;
            } else if (K.IsSet() && K.t1 > K.t0 && strip[i]->Trim(K, kTrimTolerance)) {
                trimmed = true;
                if (strip[i]->HasNurbsForm())
                    AddUnique(m_curveChain, CreateFeatureFromGeometry(KAM_Geometry_ptr(strip[i]->GetNurbsCurve())),
                              false);
            }
            if (!trimmed) {
                if ((trim[i] || merge[i]) && m_modificationInput) {
                    const int at = FindFeatureIndex(m_modificationInput->GetFeatures(), feature[i]);
                    if (at >= 0) (void)m_modificationInput->RemoveObject(at);
                }
                continue;
            }
            if (!(trim[i] || merge[i]) || !strip[i]->HasNurbsForm()) continue;
            const KAM_Curve3d_ptr reference(strip[i]->GetNurbsCurve());
            bool joined = false;
            if (merge[i] && reference) {
                KAM_CurveConnectOperator connect;
                connect.m_chainAngleTolerance = kPi;
                connect.m_joinChains = true;
                connect.m_inputCurves.Append(reference);
                connect.m_inputCurves.Append(C);
                if (connect.Connect()) {
                    const KAM_Curve3d_ptr chained = connect.ConnectedCurve();
                    if (chained) {
                        C = chained;
                        joined = true;
                    }
                }
            }
            if (!joined && reference)
                (kind[i] == KAM_FeatureObj::kFeatureEdge ? edges : replacements).Append(KAM_Geometry_ptr(reference));
        }
    }

    for (const KAM_Geometry_ptr& g : replacements) m_outputGeometry.Append(KAM_Geometry3d_ptr(g));
    for (const KAM_Geometry_ptr& g : edges) m_outputGeometry.Append(KAM_Geometry3d_ptr(g));
    if (C) m_outputGeometry.Append(KAM_Geometry3d_ptr(C));
    return m_outputGeometry.GetCount() > 0 ? 0 : 2;
}

int KAM_BlendCurveOperator::Execute(int mode) {
    if (!CanExecute(nullptr, mode)) return kStepNothingDone;
    const KAM_Geometry3dList kept = m_outputGeometry;
    const int result = m_passThrough ? CopyInputToOutput() : Compute(mode);
    if (result != kStepDone) {
        m_outputGeometry = kept;
        return result;
    }
    const KAM_FeatureList inputs = m_inputList ? CopyFeatureList(m_inputList->GetFeatures()) : NewFeatureList(10);
    m_outputFeatures.Clear();
    m_surplusFeatures.Clear();
    for (int i = m_outputGeometry.GetCount(); i < inputs.GetCount(); ++i) m_surplusFeatures.Append(inputs[i]);
    for (int i = 0; i < m_outputGeometry.GetCount(); ++i) {
        const KAM_Geometry_ptr geometry(m_outputGeometry[i]);
        const KAM_FeatureObj_ptr made = i < inputs.GetCount() ? CreateFeatureFromGeometryLike(inputs[i], geometry, true)
                                                              : CreateFeatureFromGeometry(geometry);
        if (made) m_outputFeatures.Append(made);
    }
    UpdateComparisonStep();
    return kStepDone;
}

bool KAM_BlendCurveOperator::InitialEndOnReference(int end, KAM_Point3d& point, KAM_Point3d& tangent) {
    const End& e = m_end[end & 1];
    const KAM_FeatureObj_ptr feature = e.reference ? e.reference->GetObject(0) : KAM_FeatureObj_ptr();
    if (!feature) return false;
    if (ReferenceKind(e, feature) == KAM_FeatureObj::kFeaturePoint) {
        const KAM_Abstract_FeatureConverter_ptr converter = GetFeatureConverter();
        if (!converter) return false;
        const ON_3dPoint q = converter->GetPoint(feature);
        point = KAM_Point3d(q.x, q.y, q.z);
        tangent = KAM_Point3d(0, 0, 0);
        if (e.relParameter) e.relParameter->SetDoubleValue(0.0, true);
        return true;
    }
    const KAM_Strip_ptr strip = GetFeatureStrip(feature);
    if (!strip) return false;
    const KAM_Interval domain = strip->Domain();
    const double t0 = domain.t0, t1 = domain.t1;
    double t = KAM_UNSET_VALUE;
    if (IsOn(e.validPick)) {
        double p = KAM_UNSET_VALUE;
        KAM_Point3d closest;
        ClosestPointOnCurve(PointOf(e.pickPosition), KAM_Curve3d_ptr(strip), closest, &p, nullptr);
        if (!KAM_IsSet(p) || !KAM_IsSet(t0) || !KAM_IsSet(t1) || t1 == t0) {
            t = t1;
        } else {
            const double q = (p - t0) / (t1 - t0);
            t = q < 0.2 ? t0 : (q > 0.8 ? t1 : p);
        }
    } else {
        const KAM_Point3d o = PointOf(m_end[1 - (end & 1)].position);
        const KAM_Point3d a = strip->PointAt(t0, 0), b = strip->PointAt(t1, 0);
        t = (a - o).Length() < (b - o).Length() ? t0 : t1;
    }
    double rel = KAM_UNSET_VALUE;
    if (KAM_IsSet(t0) && KAM_IsSet(t1) && KAM_IsSet(t)) rel = t == t0 ? 0.0 : (t == t1 ? 1.0 : (t - t0) / (t1 - t0));
    if (e.relParameter) e.relParameter->SetDoubleValue(rel, true);
    if (!KAM_IsSet(t)) return false;
    point = strip->PointAt(t, 0);
    tangent = strip->DerivativeAt(t, 0);
    return true;
}

bool KAM_BlendCurveOperator::InitialEnds(KAM_Point3d& p0, KAM_Point3d& p1) {
    const bool h0 = IsOn(m_end[0].validPick), h1 = IsOn(m_end[1].validPick);
    KAM_Point3d T0, T1;
    bool ok0 = h0 && InitialEndOnReference(0, p0, T0);
    const bool ok1 = (h1 || ok0) && InitialEndOnReference(1, p1, T1);
    if (!h0 && ok1) ok0 = InitialEndOnReference(0, p0, T0);
    if (!ok0 || !ok1) return false;
    const KAM_Point3d d = p1 - p0;
    if (m_end[0].initialInvert) m_end[0].initialInvert->SetBoolValue(DotProduct3d(d, T0) < 0, true);
    if (m_end[1].initialInvert) m_end[1].initialInvert->SetBoolValue(DotProduct3d(d, T1) > 0, true);
    return true;
}
