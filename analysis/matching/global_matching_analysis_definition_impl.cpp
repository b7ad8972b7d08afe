// KAM_GlobalMatchingAnalysisDefinitionImpl: the pairing run, the classes of the pairs and their rows.
#include "analysis/matching/global_matching_analysis_definition_impl.h"

#include "analysis/geometry/surf2surf_matching_diag.h"
#include "analysis/matching/global_matching_analysis_display.h"
#include "document/wrappers/rhino_brep_object.h"
#include "document/wrappers/rhino_surface_object.h"
#include "kernel/base/interval.h"
#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_curve_on_surface.h"

namespace {

constexpr double kRadiansToDegrees = 57.29577951308232;

// The extremes of one checked order, and whether the pair computed it.
const KAM_MatchingExtrema* ExtremaOf(const KAM_ON_Surf2SurfMatchingDiag& pair, int order) {
    switch (order) {
        case kMatchingPosition: return &pair.PositionExtrema();
        case kMatchingTangency: return &pair.m_series.tangencyExtrema;
        case kMatchingCurvature: return &pair.m_series.curvatureExtrema;
        case kMatchingFlow: return &pair.m_series.flowExtrema;
        default: return nullptr;
    }
}

double MaximumOf(const KAM_ON_Surf2SurfMatchingDiag& pair, int order) {
    const KAM_MatchingExtrema* e = ExtremaOf(pair, order);
    return e && pair.IsComputed(order) && e->IsComputed() ? e->maximum : KAM_UNSET_VALUE;
}

bool IsValidSurfaceOrPolysurface(const KAM_FeatureObj_ptr& feature) {
    if (const auto* b = KAM_KindCast<const KAM_Rhino_Brep_Object>(feature.Get())) {
        const ON_Brep* brep = b->GetONBrep();
        return brep && brep->IsValid();
    }
    if (const auto* s = KAM_KindCast<const KAM_Rhino_Surface_Object>(feature.Get())) {
        if (const ON_BrepFace* face = s->GetONBrepFace()) return face->Brep() && face->Brep()->IsValid();
        const ON_Surface* surface = s->GetONSurface();
        return surface && surface->IsValid();
    }
    return false;
}

}  // namespace

KAM_GlobalMatchingAnalysisDefinitionImpl::KAM_GlobalMatchingAnalysisDefinitionImpl() = default;

KAM_GlobalMatchingAnalysisDefinitionImpl::~KAM_GlobalMatchingAnalysisDefinitionImpl() {
    ResetEdgePairing();
    m_pairs.Empty();
}

void KAM_GlobalMatchingAnalysisDefinitionImpl::MarkFinished() {
    if (m_progress) m_progress->SetState(KAM_ThreadProgressInfo::Finished);
}

void KAM_GlobalMatchingAnalysisDefinitionImpl::ClearDisplay(bool redraw) {
    if (m_display) m_display->Clear(redraw);
}

void KAM_GlobalMatchingAnalysisDefinitionImpl::SetDisplay(const KAM_GlobalMatchingAnalysisDisplay_ptr& display) {
    m_display = display;
}

int KAM_GlobalMatchingAnalysisDefinitionImpl::RemoveInvalidObjects(KAM_FeatureList& objects) {
    m_invalidObjectCount = 0;
    for (int i = objects.GetCount() - 1; i >= 0; --i) {
        if (IsValidSurfaceOrPolysurface(objects[i])) continue;
        objects.RemoveAt(i);
        ++m_invalidObjectCount;
    }
    return m_invalidObjectCount;
}

bool KAM_GlobalMatchingAnalysisDefinitionImpl::StopAndJoin() {
    if (!m_thread) return false;
    const bool running = m_thread->GetHandle() != nullptr;
    m_thread->Stop(true);
    return running;
}

bool KAM_GlobalMatchingAnalysisDefinitionImpl::IsPairingRunning() const { return m_thread && m_thread->IsRunning(); }

bool KAM_GlobalMatchingAnalysisDefinitionImpl::StartEdgePairing(const KAM_FeatureList& objects) {
    ClearDisplay(true);
    if (objects.IsEmpty()) return true;
    if (m_thread) {
        (void)StopAndJoin();
        m_thread.reset();  // empties the pair list
    }
    KAM_FeatureList faces = NewFeatureList(objects.GetCount());
    for (const KAM_FeatureObj_ptr& f : objects) {
        KAM_Rhino_Object_ptr copy = KAM_Rhino_Object::CreateSurfaceObjectFromFeature(f);
        // An entry that cannot be wrapped again is still handed over, so that the run reports it.
        faces.Append(copy ? KAM_FeatureObj_ptr(copy.Get()) : f);
    }
    m_thread = std::make_unique<KAM_GlobalEdgePairingThread>(faces, this);
    // Running from the start, so that no reader takes the last run's end state for this one's.
    if (m_progress) m_progress->SetState(KAM_ThreadProgressInfo::Running);
    if (!m_thread->Start()) {
        m_thread.reset();
        if (m_progress) m_progress->SetState(KAM_ThreadProgressInfo::Failed);
        return false;
    }
    return true;
}

void KAM_GlobalMatchingAnalysisDefinitionImpl::ResetEdgePairing() {
    ClearDisplay(true);
    if (!m_thread) return;
    (void)StopAndJoin();
    m_thread.reset();
}

void KAM_GlobalMatchingAnalysisDefinitionImpl::ResetResults() {
    m_pairClasses.SetCount(0);
    m_defectiveCount = 0;
}

void KAM_GlobalMatchingAnalysisDefinitionImpl::UpdateResults() {
    const int n = m_pairs.GetCount();
    m_pairClasses.SetCount(n);
    m_defectiveCount = 0;
    struct Check {
        int bit;
        double minimum, maximum, factor;
    };
    const Check checks[] = {{kMatchingPosition, m_positionMin, m_positionMax, 1.0},
                            {kMatchingTangency, m_tangencyMin, m_tangencyMax, kRadiansToDegrees},
                            {kMatchingCurvature, m_curvatureMin, m_curvatureMax, 1.0},
                            {kMatchingFlow, m_flowMin, m_flowMax, kRadiansToDegrees}};
    for (int i = 0; i < n; ++i) {
        const auto* pair = KAM_KindCast<const KAM_ON_Surf2SurfMatchingDiag>(m_pairs[i].Get());
        int cls = 0;
        if (!pair) {
            cls = kNoPairClass;
        } else {
            for (const Check& c : checks) {
                if (!(m_checkedOrders & c.bit)) continue;
                const KAM_MatchingExtrema* e = ExtremaOf(*pair, c.bit);
                if (!pair->IsComputed(c.bit) || !e || !e->IsComputed()) {
                    cls = -c.bit;
                    break;
                }
                const KAM_Interval values(e->minimum * c.factor, e->maximum * c.factor);
                const KAM_Interval range(c.minimum, c.maximum);
                if (values.Overlaps(range)) {
                    cls = c.bit;
                    break;
                }
            }
        }
        m_pairClasses[i] = cls;
        if (cls != 0) ++m_defectiveCount;
    }
}

void KAM_GlobalMatchingAnalysisDefinitionImpl::ShowDefectivesOnly(bool on) {
    UpdateResults();
    if (m_display) m_display->HideNonDefective(on);
}

int KAM_GlobalMatchingAnalysisDefinitionImpl::GetPairClass(int i) const {
    return i >= 0 && i < m_pairClasses.GetCount() ? m_pairClasses[i] : kNoPairClass;
}

int KAM_GlobalMatchingAnalysisDefinitionImpl::GetClassColor(int pairClass) const {
    switch (pairClass) {
        case 0: return kWhite;
        case kMatchingPosition: return m_colorPosition;
        case kMatchingTangency: return m_colorTangency;
        case kMatchingCurvature: return m_colorCurvature;
        case kMatchingFlow: return m_colorFlow;
        default: return kMagenta;
    }
}

bool KAM_GlobalMatchingAnalysisDefinitionImpl::GetEdgePairResult(int i, KAM_GlobalMatchingEdgePairResult& out) const {
    if (i < 0 || i >= m_pairs.GetCount()) return false;
    const auto* pair = KAM_KindCast<const KAM_ON_Surf2SurfMatchingDiag>(m_pairs[i].Get());
    if (!pair) return false;
    out.index = i;
    out.defective = GetPairClass(i) != 0;
    out.positionMax = MaximumOf(*pair, kMatchingPosition);
    out.tangencyMax = MaximumOf(*pair, kMatchingTangency);
    out.curvatureMax = MaximumOf(*pair, kMatchingCurvature);
    out.flowMax = MaximumOf(*pair, kMatchingFlow);
    return !KAM_IsUnset(out.flowMax);
}

ON_3dPoint KAM_GlobalMatchingAnalysisDefinitionImpl::GetEdgePairMidPoint(int i) const {
    const ON_3dPoint origin(0.0, 0.0, 0.0);
    if (i < 0 || i >= m_pairs.GetCount() || !m_pairs[i]) return origin;
    const KAM_ON_SurfaceMatchingDiagBase& pair = *m_pairs[i];
    const ON_2dPoint* uv = pair.GetSampleUV(pair.GetSampleCount() / 2);
    if (!uv || !pair.Edge() || !pair.Edge()->m_s) return origin;
    const ON_3dPoint p = pair.Edge()->m_s->PointAt(uv->x, uv->y);
    return p.IsValid() ? p : origin;
}

bool KAM_GlobalMatchingAnalysisDefinitionImpl::GetEdgePairPolylines(int i, ON_Polyline& points1,
                                                                    ON_Polyline& points2) const {
    points1.Empty();
    points2.Empty();
    if (i < 0 || i >= m_pairs.GetCount()) return false;
    const auto* pair = KAM_KindCast<const KAM_ON_Surf2SurfMatchingDiag>(m_pairs[i].Get());
    if (!pair) return false;
    for (int k = 0; k < pair->GetSampleCount(); ++k) {
        if (const ON_3dPoint* p = pair->GetSamplePoint(k)) points1.Append(*p);
        if (const ON_3dPoint* r = pair->GetReferencePoint(k)) points2.Append(*r);
    }
    return true;
}
