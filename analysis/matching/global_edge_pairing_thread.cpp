// KAM_GlobalEdgePairingThread: neighbourhood matrix, edge pairs, their pruning, inner seams and
// diagnoses, phase by phase on the worker.
#include "analysis/matching/global_edge_pairing_thread.h"

#include <cmath>
#include <set>

#include "analysis/geometry/surf2surf_matching_diag.h"
#include "analysis/matching/global_matching_analysis_definition_impl.h"
#include "analysis/matching/surface_neighborhood.h"
#include "document/conversions/curve_on_surface_conversions.h"
#include "document/wrappers/rhino_brep_object.h"
#include "document/wrappers/rhino_surface_object.h"
#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_curve_on_surface.h"
#include "platform/opennurbs/on_line_curve.h"
#include "platform/opennurbs/on_surface_proxy.h"

namespace {

constexpr int kPhaseCount = 5;
// Phase 3 samples each pair this often before the full diagnosis.
constexpr int kSurplusSamples = 10;
// Steps shorter than this carry no direction.
constexpr double kDegenerateStep = 1e-4;
// Steps of the two curves more than 60 degrees apart cross.
constexpr double kCrossingCosine = 0.5;
constexpr int kAlongSamplesNeeded = 3;
// The unset number of points of the design.
constexpr int kUnsetPointCount = 2147483646;

// The seam of a surface closed in dir as two boundaries on their own proxies, owned by the new pair.
KAM_ON_SurfaceMatchingDiagBase_ptr NewSeamPair(const ON_Surface& s, int closedDir) {
    const ON_Interval u = s.Domain(0), v = s.Domain(1);
    auto side = [&](double a0, double b0, double a1, double b1, int isoDir, double c) -> ON_CurveOnSurface* {
        ON_Curve* iso = s.IsoCurve(isoDir, c);
        if (!iso) return nullptr;
        auto* line = new ON_LineCurve(ON_3dPoint(a0, b0, 0.0), ON_3dPoint(a1, b1, 0.0));
        (void)line->ChangeDimension(2);
        return new ON_CurveOnSurface(line, iso, new ON_SurfaceProxy(&s));
    };
    ON_CurveOnSurface *first = nullptr, *second = nullptr;
    if (closedDir == 0) {
        first = side(u.Min(), v.Min(), u.Min(), v.Max(), 1, u.Min());
        second = side(u.Max(), v.Min(), u.Max(), v.Max(), 1, u.Max());
    } else {
        first = side(u.Min(), v.Min(), u.Max(), v.Min(), 0, v.Min());
        second = side(u.Min(), v.Max(), u.Max(), v.Max(), 0, v.Max());
    }
    if (!first || !second) {
        delete first;
        delete second;
        return {};
    }
    return KAM_ON_SurfaceMatchingDiagBase_ptr::Adopt(new KAM_ON_Surf2SurfMatchingDiag(first, second, true, true));
}

}  // namespace

const wchar_t* KAM_GlobalEdgePairingThread::PhaseText(int phase) {
    if (phase <= 0) return L"Analyzing Surface Neighborhood";
    if (phase == 1) return L"Analyzing Edge Neighborhood";
    if (phase == 2) return L"Removing Surplus Edge Pairs";
    if (phase == 3) return L"Adding Inner Edge Pairs";
    return L"Calculating Matching Data";
}

void KAM_GlobalEdgePairingThread::BorrowedViewDeleter::operator()(ON_CurveOnSurface* view) const {
    // The parameter curve and the surface are the brep's; the space curve is the view's own copy.
    view->m_c2 = nullptr;
    view->m_s = nullptr;
    delete view;
}

KAM_GlobalEdgePairingThread::KAM_GlobalEdgePairingThread(const KAM_FeatureList& faces,
                                                         KAM_GlobalMatchingAnalysisDefinitionImpl* owner)
    : m_faces(CopyFeatureList(faces)), m_owner(owner) {
    m_priority = -1;  // THREAD_PRIORITY_BELOW_NORMAL
}

KAM_GlobalEdgePairingThread::~KAM_GlobalEdgePairingThread() { FreeWorkData(); }

bool KAM_GlobalEdgePairingThread::IsStopRequested() const {
    if (KAM_Thread::IsStopRequested()) return true;
    const KAM_ThreadProgressInfo_ptr& progress = m_owner->GetProgress();
    if (!progress) return false;
    const int state = progress->GetState();
    return state == KAM_ThreadProgressInfo::StopRequested || state == KAM_ThreadProgressInfo::Stopped;
}

void KAM_GlobalEdgePairingThread::ReportProgress(int phase, double fraction) {
    if (IsStopRequested()) return;
    const KAM_ThreadProgressInfo_ptr& progress = m_owner->GetProgress();
    if (!progress) return;
    progress->SetText(KAM_WString(PhaseText(phase)));
    // The run set the running state at its start: writing it again here would overwrite a stop the user
    // asked between the check above and this line, and the run would go on to the end.
    const int state = progress->GetState();
    if (state != KAM_ThreadProgressInfo::Running && state != KAM_ThreadProgressInfo::StopRequested &&
        state != KAM_ThreadProgressInfo::Stopped)
        progress->SetState(KAM_ThreadProgressInfo::Running);
    // SetValue publishes only a changed value, under the record's mutex.
    if (progress->GetIntegerMode() == 0) progress->SetValue((phase + fraction) / kPhaseCount);
}

void KAM_GlobalEdgePairingThread::AllocateWorkData() {
    FreeCurves();
    m_faceCount = m_faces.GetCount();
    const std::size_t n = static_cast<std::size_t>(m_faceCount);
    m_matrix.assign(n * (n + 1) / 2, -1);
    m_boundaryCurves.resize(n);
}

void KAM_GlobalEdgePairingThread::FreeCurves() {
    // The pairs refer to the curves: they go first.
    m_owner->Pairs().Empty();
    for (ON_SimpleArray<ON_Curve*>& list : m_boundaryCurves)
        for (int k = 0; k < list.Count(); ++k) delete list[k];
    m_boundaryCurves.clear();
    m_innerEdgeViews.clear();
}

void KAM_GlobalEdgePairingThread::FreeWorkData() {
    FreeCurves();
    m_matrix.clear();
    m_faceCount = -1;
}

int KAM_GlobalEdgePairingThread::GetMatrixEntry(int i, int j) const {
    if (i < 0 || j < 0 || j > i || i >= m_faceCount) return -1;
    return m_matrix[static_cast<std::size_t>(i) * (i + 1) / 2 + j];
}

double KAM_GlobalEdgePairingThread::NeighbourhoodFraction(int facesDone) const {
    const double n = m_faceCount;
    const double done = static_cast<double>(facesDone) * (facesDone + 1) / 2.0;
    return n > 0 ? done / (n * (n + 1) / 2.0) : 1.0;
}

int KAM_GlobalEdgePairingThread::Run() {
    KAM_ThreadProgressInfo* progress = m_owner->GetProgress().Get();
    auto setState = [progress](int state) {
        if (progress) progress->SetState(state);
    };
    setState(KAM_ThreadProgressInfo::Running);
    FreeWorkData();
    m_ok = true;
    m_curveTests = 0;
    m_owner->ResetResults();
    if (!m_faces.IsEmpty() && !IsStopRequested()) {
        m_ok = AnalyzeSurfaceNeighborhood() >= 0;
        if (m_ok && !IsStopRequested()) m_ok = AnalyzeEdgeNeighborhood() >= 0;
    }
    if (!m_ok) return setState(KAM_ThreadProgressInfo::Failed), 0;
    if (!IsStopRequested()) m_ok = RemoveSurplusEdgePairs() >= 0;
    if (!m_ok) return setState(KAM_ThreadProgressInfo::Failed), 0;
    if (!IsStopRequested()) m_ok = AddInnerEdgePairs() >= 0;
    if (!m_ok) return setState(KAM_ThreadProgressInfo::Failed), 0;
    if (!IsStopRequested()) m_ok = CalculateMatchingData();
    if (!m_ok) {
        setState(KAM_ThreadProgressInfo::Failed);
    } else if (!IsStopRequested()) {
        setState(KAM_ThreadProgressInfo::Finished);
    } else {
        KAM_Thread::Stop(false);
        setState(KAM_ThreadProgressInfo::Stopped);
    }
    return 0;
}

int KAM_GlobalEdgePairingThread::AnalyzeSurfaceNeighborhood() {
    ReportProgress(0, 0.0);
    AllocateWorkData();
    const int n = m_faceCount;
    const double tol = m_owner->m_matchingTolerance;
    std::vector<ON_BoundingBox> boxes(static_cast<std::size_t>(n));
    int neighbours = 0;
    for (int i = 0; i < n && !IsStopRequested(); ++i) {
        const int kind = GetObjectKindCode(m_faces[i]);
        Entry(i, i) = kind;
        if (!GetGrownBoundingBox(kind, m_faces[i], boxes[i], tol, false)) return -1;
        // Each box is made once; the comparison is the same as remaking box j for every i.
        for (int j = 0; j < i && !IsStopRequested(); ++j) {
            const bool touch = !boxes[i].IsDisjoint(boxes[j]);
            Entry(i, j) = touch ? 1 : 0;
            if (touch) ++neighbours;
        }
        if (!IsStopRequested()) ReportProgress(0, NeighbourhoodFraction(i + 1));
    }
    return neighbours;
}

int KAM_GlobalEdgePairingThread::AnalyzeEdgeNeighborhood() {
    ReportProgress(1, 0.0);
    const double t2 = m_owner->m_matchingTolerance * m_owner->m_matchingTolerance;
    KAM_ON_SurfaceMatchingDiagArray& pairs = m_owner->Pairs();
    int appended = 0;
    for (int c = 0; c < m_faceCount && !IsStopRequested(); ++c) {
        const int kindC = Entry(c, c);
        const int g = CollectBoundaryCurves(kindC, m_faces[c], m_boundaryCurves[c]);
        if (g < 0) return -1;
        for (int j = 0; j <= c && !IsStopRequested(); ++j) {
            const bool examined = (j < c && Entry(c, j) != 0) || (j == c && kindC == kObjectKindManyFaces && g > 0);
            if (!examined) continue;
            const ON_SimpleArray<ON_Curve*>& cc = m_boundaryCurves[c];
            const ON_SimpleArray<ON_Curve*>& cj = m_boundaryCurves[j];
            for (int k = 0; k < cc.Count() && !IsStopRequested(); ++k) {
                const int lEnd = j == c ? k : cj.Count();
                for (int l = 0; l < lEnd && !IsStopRequested(); ++l) {
                    ++m_curveTests;
                    const ON_CurveOnSurface* a = ON_CurveOnSurface::Cast(cc[k]);
                    const ON_CurveOnSurface* b = ON_CurveOnSurface::Cast(cj[l]);
                    const ON_CurveOnSurface *first = nullptr, *second = nullptr;
                    if (CurveLiesAlongCurveOnSurface(cc[k], cj[l], t2)) {
                        first = a;
                        second = b;
                    } else if (CurveLiesAlongCurveOnSurface(cj[l], cc[k], t2)) {
                        first = b;
                        second = a;
                    }
                    if (!first || !second || IsStopRequested()) continue;
                    pairs.Append(KAM_ON_SurfaceMatchingDiagBase_ptr::Adopt(
                        new KAM_ON_Surf2SurfMatchingDiag(first, second, false, false)));
                    ++appended;
                }
            }
        }
        if (!IsStopRequested()) ReportProgress(1, NeighbourhoodFraction(c + 1));
    }
    return appended;
}

int KAM_GlobalEdgePairingThread::RemoveSurplusEdgePairs() {
    ReportProgress(2, 0.0);
    KAM_ON_SurfaceMatchingDiagArray& pairs = m_owner->Pairs();
    const double tol = m_owner->m_matchingTolerance;
    const int m = pairs.GetCount();
    int removed = 0;
    for (int p = m - 1; p >= 0 && !IsStopRequested(); --p) {
        KAM_ON_SurfaceMatchingDiagBase* pair = pairs[p].Get();
        if (!pair || !pair->Evaluate(kSurplusSamples, kMatchingPosition)) return -1;
        int k = 0;
        double total1 = 0.0, total2 = 0.0;
        ON_3dPoint previous1, previous2;
        bool keep = false;
        for (int j = 0; j < kSurplusSamples && !keep; ++j) {
            double d = 0.0;
            if (!pair->GetPositionDeviation(j, d)) return -1;
            const ON_3dPoint* P = pair->GetSamplePoint(j);
            const ON_3dPoint* R = pair->GetReferencePoint(j);
            if (!P || !R) return -1;
            const bool within = tol >= d;
            bool degenerate = false;
            ON_3dVector e1, e2;
            if (within && j > 0) {
                e1 = *P - previous1;
                e2 = *R - previous2;
                const double s1 = e1.Length(), s2 = e2.Length();
                total1 += s1;
                total2 += s2;
                degenerate = s1 <= kDegenerateStep || s2 <= kDegenerateStep;
                if (!degenerate) {
                    e1 = e1 * (1.0 / s1);
                    e2 = e2 * (1.0 / s2);
                }
            }
            previous1 = *P;
            previous2 = *R;
            if (within && !degenerate) {
                const bool crosses = j > 0 && std::fabs(e1 * e2) < kCrossingCosine;
                if (!crosses) ++k;
            }
            keep = k >= kAlongSamplesNeeded && total1 >= tol && total2 >= tol;
        }
        if (!keep && !IsStopRequested()) {
            pairs.RemoveAt(p);
            ++removed;
        }
        if (!IsStopRequested()) ReportProgress(2, m > 0 ? static_cast<double>(m - p) / m : 1.0);
    }
    return removed;
}

int KAM_GlobalEdgePairingThread::AddInnerEdgePairs() {
    ReportProgress(3, 0.0);
    KAM_ON_SurfaceMatchingDiagArray& pairs = m_owner->Pairs();
    int added = 0;
    for (int a = 0; a < m_faceCount && !IsStopRequested(); ++a) {
        const int kind = Entry(a, a);
        if (kind == kObjectKindNone) return -1;
        if (kind & kObjectKindSurface) {
            const auto* s = KAM_KindCast<const KAM_Rhino_Surface_Object>(m_faces[a].Get());
            const ON_Surface* surface = s ? s->GetONSurface() : nullptr;
            if (kind != kObjectKindBrepFace && surface) {
                for (int dir = 0; dir < 2; ++dir) {
                    if (!(kind & (dir == 0 ? kObjectKindClosedU : kObjectKindClosedV))) continue;
                    KAM_ON_SurfaceMatchingDiagBase_ptr pair = NewSeamPair(*surface, dir);
                    if (!pair) return -1;
                    pairs.Append(pair);
                    ++added;
                }
            }
        } else if (kind & kObjectKindPolysurface) {
            const auto* b = KAM_KindCast<const KAM_Rhino_Brep_Object>(m_faces[a].Get());
            const ON_Brep* brep = b ? b->GetONBrep() : nullptr;
            if (!brep) return -1;
            std::set<int> handled;
            for (int t = 0; t < brep->m_T.Count(); ++t) {
                const ON_BrepTrim& trim = brep->m_T[t];
                if (trim.m_type != ON_BrepTrim::mated && trim.m_type != ON_BrepTrim::seam) continue;
                if (trim.m_ei < 0 || trim.m_ei >= brep->m_E.Count() || handled.count(trim.m_ei)) continue;
                BorrowedView first(new ON_CurveOnSurface), second(new ON_CurveOnSurface);
                if (!GetEdgeCurveOnSurfaceViews(brep->m_E[trim.m_ei], *first, *second)) continue;
                pairs.Append(KAM_ON_SurfaceMatchingDiagBase_ptr::Adopt(
                    new KAM_ON_Surf2SurfMatchingDiag(first.get(), second.get(), false, false)));
                m_innerEdgeViews.push_back(std::move(first));
                m_innerEdgeViews.push_back(std::move(second));
                handled.insert(trim.m_ei);
                ++added;
            }
        } else {
            return -1;
        }
        if (!IsStopRequested()) ReportProgress(3, static_cast<double>(a + 1) / m_faceCount);
    }
    return added;
}

bool KAM_GlobalEdgePairingThread::CalculateMatchingData() {
    ReportProgress(4, 0.0);
    const int p = m_owner->m_numberOfPoints;
    if (p == kUnsetPointCount) return false;
    KAM_ON_SurfaceMatchingDiagArray& pairs = m_owner->Pairs();
    const int count = pairs.GetCount();
    for (int i = 0; i < count && !IsStopRequested(); ++i) {
        KAM_ON_SurfaceMatchingDiagBase* pair = pairs[i].Get();
        if (!(p > 1 && pair && pair->Evaluate(p, kMatchingAllOrders))) return false;
        if (!IsStopRequested()) ReportProgress(4, static_cast<double>(i + 1) / count);
    }
    return true;
}
