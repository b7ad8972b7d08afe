// KAM_HelixSurfOperator: the model side of the Helix Surface command; see helix_surf_operator.h.
#include "commands/helix/helix_surf_operator.h"

#include <cmath>
#include <cstdio>

#include "commands/helix/helix_surf_keys.h"
#include "display/host/display_with_label.h"
#include "document/conversions/chord_tolerance.h"
#include "document/wrappers/feature_converter.h"
#include "framework/parameters/par_factory.h"
#include "framework/parameters/parameter_values.h"
#include "framework/parameters/parameter_lookup.h"
#include "kernel/base/kernel_constants.h"
#include "kernel/base/line.h"
#include "kernel/creators/helix_surface_creator.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/strips/curve_strip.h"
#include "kernel/strips/strip.h"

using namespace helix_surf;

namespace {

// Within 1e-5 of plus or minus pi: exactly that.
double SnapToPi(double a) {
    if (std::fabs(a - kPi) < 1e-5) return kPi;
    if (std::fabs(a + kPi) < 1e-5) return -kPi;
    return a;
}

// The profile's curve when the strip is a plain NURBS curve, else null.
const KAM_NurbsCurve3d* PlainNurbsProfile(const KAM_Strip_ptr& strip) {
    const KAM_CurveStrip* plain = KAM_KindCast<KAM_CurveStrip>(strip);
    return plain ? KAM_KindCast<KAM_NurbsCurve3d>(plain->Curve()) : nullptr;
}

// Copies of the surfaces: what one step hands out stays apart from what the next gets.
void CopySurfaces(const KAM_ObjectArray<KAM_Surface_ptr>& from, KAM_ObjectArray<KAM_Surface_ptr>& to) {
    to.Clear();
    for (int i = 0; i < from.GetCount(); ++i)
        if (from[i]) to.Append(KAM_Surface_ptr(from[i]->Duplicate()));
}

}  // namespace

KAM_HelixSurfOperator::KAM_HelixSurfOperator() = default;

KAM_HelixSurfOperator::~KAM_HelixSurfOperator() { RemoveDeviationDisplay(false); }

void KAM_HelixSurfOperator::DefineParameters() {
    m_resultCheck.SetCommandName(L"Helix Surface");
    m_parameterList = KAM_ParFactory::CreateRootParameterList(kListName, 1);
    KAM_ParFactory::CreateParameters(m_parameterList, kParameters);
    FetchParameters();
}

void KAM_HelixSurfOperator::FetchParameters() {
    if (m_fetched || !m_parameterList) return;
    auto find = [this](const char* key) { return FindBelow(m_parameterList, key); };
    m_curve = find(kSelectedCurve);
    m_stopPointSelection = find(kSelectedStopPoint);
    m_pointOnAxis = find(kPointOnAxis);
    m_typeOfAxis = find(kTypeOfAxis);
    m_directionOfAxis = find(kDirectionOfAxis);
    if (m_directionOfAxis) m_directionOfAxis->SetVectorValue(KAM_Point3d(1, 0, 0), true);
    m_useStopPoint = find(kCheckUseStopPoint);
    m_stopPoint = find(kStopPoint);
    m_liftAngle = find(kLiftAngle);
    m_from = find(kRangeRotationFrom);
    m_to = find(kRangeRotationTo);
    m_positionMin = find(kPositionMin);
    m_positionMax = find(kPositionMax);
    m_deviation = find(kDeviationValue);
    m_deviationExact = find(kDeviationExactPosition);
    m_deviationResult = find(kDeviationResultPosition);
    m_fetched = true;
}

bool KAM_HelixSurfOperator::CanExecute(const char*, int) { return m_curve && m_curve->GetCount() > 0; }

int KAM_HelixSurfOperator::Execute(int) {
    m_outputFeatures.Clear();
    RemoveDeviationDisplay(true);
    if (!CanExecute(nullptr, 0)) return kStepNothingDone;
    KAM_HelixSurfaceCreator creator;
    KAM_Strip_ptr strip = GetFeatureStrip(m_curve->GetObject(0));
    creator.m_profile = strip;
    creator.m_profileStartLimit = PointOf(m_positionMin);
    creator.m_profileEndLimit = PointOf(m_positionMax);
    const int type = m_typeOfAxis ? m_typeOfAxis->GetIntValue() : kAxisFree;
    KAM_Point3d direction = PointOf(m_directionOfAxis);
    if (type == kAxisX || type == kAxisY || type == kAxisZ) {
        direction = KAM_Point3d(type == kAxisX ? 1 : 0, type == kAxisY ? 1 : 0, type == kAxisZ ? 1 : 0);
        if (m_directionOfAxis) m_directionOfAxis->SetVectorValue(direction, false);
    }
    creator.m_axis = KAM_Line(PointOf(m_pointOnAxis), direction);
    if (creator.m_profile && creator.m_axis.IsValid()) {
        const double liftAngle = m_liftAngle ? m_liftAngle->GetDoubleValue() : 0.0;
        creator.m_lift = std::tan(liftAngle) * creator.m_axis.DistanceTo(creator.m_profile->PointAtStart());
    }
    double from = SnapToPi(m_from ? m_from->GetDoubleValue() : KAM_UNSET_VALUE);
    double to = SnapToPi(m_to ? m_to->GetDoubleValue() : KAM_UNSET_VALUE);
    if (from != KAM_UNSET_VALUE && to != KAM_UNSET_VALUE && from > to) std::swap(from, to);
    creator.m_angleFrom = from;
    creator.m_angleTo = to;
    // Exact comparisons: a NaN anywhere never matches, so it sweeps (and fails) again.
    const KAM_NurbsCurve3d* profile = PlainNurbsProfile(strip);
    const bool same = profile && m_last.profile && m_last.profile->Engine().IsEqual(profile->Engine(), 0.0) &&
                      m_last.startLimit == creator.m_profileStartLimit &&
                      m_last.endLimit == creator.m_profileEndLimit && m_last.axis.origin == creator.m_axis.origin &&
                      m_last.axis.direction == creator.m_axis.direction && m_last.from == from && m_last.to == to &&
                      m_last.lift == creator.m_lift;
    if (same) {
        CopySurfaces(m_last.surfaces, creator.m_resultSurfaces);
        creator.m_deviation = m_last.deviation;
        creator.m_deviationResultPosition = m_last.resultPosition;
        creator.m_deviationExactPosition = m_last.exactPosition;
    } else {
        m_last = LastSweep();
        m_last.made = creator.Create();
        if (profile) {
            m_last.profile = KAM_NurbsCurve3d_ptr(profile->Duplicate());
            m_last.startLimit = creator.m_profileStartLimit;
            m_last.endLimit = creator.m_profileEndLimit;
            m_last.axis = creator.m_axis;
            m_last.from = from;
            m_last.to = to;
            m_last.lift = creator.m_lift;
            CopySurfaces(creator.m_resultSurfaces, m_last.surfaces);
            m_last.deviation = creator.m_deviation;
            m_last.resultPosition = creator.m_deviationResultPosition;
            m_last.exactPosition = creator.m_deviationExactPosition;
        }
    }
    if (m_last.made) {
        const KAM_ArrayHolder<KAM_Surface_ptr> surfaces = creator.ResultSurfaces();
        for (int i = 0; i < surfaces.GetCount(); ++i) {
            const KAM_Surface_ptr& s = surfaces[i];
            if (!dynamic_cast<const KAM_NurbsSurface*>(s.Get())) continue;
            if (KAM_FeatureObj_ptr f = CreateFeatureFromGeometry(KAM_Geometry_ptr(s))) m_outputFeatures.Append(f);
        }
    }
    int result = kStepNothingDone;
    if (!m_outputFeatures.IsEmpty()) {
        if (m_deviation) m_deviation->SetDoubleValue(creator.m_deviation, true);
        if (m_deviationExact) m_deviationExact->SetPointValue(creator.m_deviationExactPosition, true);
        if (m_deviationResult) m_deviationResult->SetPointValue(creator.m_deviationResultPosition, true);
        // The value the "P:" label shows, against the tolerance of the approximation.
        m_resultCheck.AddTolerance(L"deviation", m_deviation ? m_deviation->GetDoubleValue() : creator.m_deviation,
                                   GetActiveDocumentChordTolerance());
        result = kStepDone;
    }
    return result;
}

KAM_WString KAM_HelixSurfOperator::DeviationLabel(double deviation) { return PositionDeviationLabel(deviation); }

void KAM_HelixSurfOperator::RemoveDeviationDisplay(bool redraw) { m_marker.Remove(redraw); }

void KAM_HelixSurfOperator::UpdateDeviationDisplay(bool show) {
    RemoveDeviationDisplay(true);
    if (show) CreateDeviationDisplay();
}

void KAM_HelixSurfOperator::CreateDeviationDisplay() {
    if (!m_deviation || m_deviation->GetDoubleValue() == KAM_UNSET_VALUE) return;
    m_marker.Show(PointOf(m_deviationExact), PointOf(m_deviationResult), DeviationLabel(m_deviation->GetDoubleValue()));
}

void KAM_HelixSurfOperator::Close() {
    RemoveDeviationDisplay(true);
    m_curve.Reset();
    m_stopPointSelection.Reset();
    for (KAM_ValueParameter_ptr* p :
         {&m_pointOnAxis, &m_typeOfAxis, &m_directionOfAxis, &m_useStopPoint, &m_stopPoint, &m_liftAngle, &m_from,
          &m_to, &m_positionMin, &m_positionMax, &m_deviation, &m_deviationExact, &m_deviationResult})
        p->Reset();
    m_last = LastSweep();
    m_fetched = false;
    KAM_CmdOperatorBase::Close();
}
