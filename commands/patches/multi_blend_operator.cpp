// KAM_MultiBlendOperator: the model side of the Multi Blend command; see multi_blend_operator.h.
#include "commands/patches/multi_blend_operator.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

#include "display/host/display_with_label.h"
#include "document/conversions/chord_tolerance.h"
#include "document/wrappers/feature_converter.h"
#include "framework/parameters/par_factory.h"
#include "framework/parameters/parameter_lookup.h"
#include "framework/parameters/parameter_values.h"
#include "kernel/base/kernel_constants.h"
#include "kernel/base/polyline3d.h"
#include "kernel/base/surface_derivatives.h"
#include "kernel/creators/multi_blend_creator.h"
#include "kernel/fitting/curve_connect_operator.h"
#include "kernel/fitting/surface_align_operator.h"
#include "kernel/nurbs/arc_length.h"
#include "kernel/nurbs/law.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/queries/closest_point_on_curve.h"
#include "kernel/queries/closest_points_between_curves.h"
#include "kernel/strips/curve_on_surface_strip.h"
#include "platform/rhino/rhino_app.h"

using namespace multi_blend;

namespace {

constexpr double kHuge = 1.7976931348623157e308;
constexpr double kClosedTolerance = 0.001;
constexpr double kLengthTolerance = 0.001;
constexpr int kDynamicStep = 3;
constexpr int kExternalUpdate = 5;

template <class T>
T At(const KAM_Array<T>& list, int i, T fallback) {
    return i >= 0 && i < list.GetCount() ? list[i] : fallback;
}

// The fractions along an edge at which the patches of its hole meet it.
int SplitFractions(int n, int cornerCount, double f[4]) {
    if (n == 1 && cornerCount == 0) {
        f[0] = 0.0, f[1] = 0.25, f[2] = 0.5, f[3] = 0.75;
        return 4;
    }
    if (n == 1) {
        f[0] = 0.25, f[1] = 0.5, f[2] = 0.75;
        return 3;
    }
    if (n == 2) {
        f[0] = 1.0 / 3.0, f[1] = 2.0 / 3.0;
        return 2;
    }
    f[0] = 0.5;
    return 1;
}

// The unit normal of the surface next to an edge strip at t; unset for a strip without one.
KAM_Point3d AdjacentNormal(const KAM_Strip_ptr& strip, double t, int side) {
    const auto* onSurface = dynamic_cast<const KAM_CurveOnSurfaceStrip*>(strip.Get());
    if (!onSurface) return KAM_UNSET_POINT;
    KAM_SurfaceDerivatives d = onSurface->SurfaceDerivativesAt(t, 1, side);
    if (d.order < 1) return KAM_UNSET_POINT;
    d.ComputeNormal();
    return d.normal;
}

bool Finite(const KAM_Point3d& p) { return p.IsSet() && std::isfinite(p.x + p.y + p.z); }

// The strips of the selection chained as the creator chains them: every end within the gap may join,
// whatever the angle there (corners are what holes are made of).
bool ChainStrips(const KAM_ObjectArray<KAM_Strip_ptr>& strips, double gapTolerance, KAM_CurveConnectOperator& connect) {
    connect.m_inputStrips = strips;
    connect.m_gapTolerance = gapTolerance;
    connect.m_chainAngleTolerance = KAM_PI;
    return connect.Connect();
}

// Whether a chain closes within the gap, and its corner count: 0 for one strip closing smoothly,
// 1 for one closing with a corner, n for n strips closing with a corner, -1 for no hole. d is the
// distance between the chain's ends.
int ClassifyChain(const KAM_ArrayHolder<KAM_Strip_ptr>& chain, double gapTolerance, double angleTolerance, bool& usable,
                  bool& closed, double& d) {
    const int n = chain.GetCount();
    usable = n > 0;
    for (int i = 0; i < n; ++i) usable = usable && chain[i] && chain[i]->IsValid();
    closed = false;
    d = kHuge;
    if (!usable) return -1;
    const KAM_Point3d p0 = chain[0]->PointAtStart(), p1 = chain[n - 1]->PointAtEnd();
    if (Finite(p0) && Finite(p1)) d = (p1 - p0).Length();
    closed = d <= gapTolerance;
    if (!closed) return -1;
    const KAM_Point3d te = chain[n - 1]->TangentAt(chain[n - 1]->Domain().Max(), 0);
    const KAM_Point3d ts = chain[0]->TangentAt(chain[0]->Domain().Min(), 1);
    double a = te.IsSet() && ts.IsSet() ? AngleBetween3d(te, ts) : KAM_PI;
    if (!std::isfinite(a)) a = KAM_PI;
    if (n == 1) return a <= angleTolerance ? 0 : 1;
    return a > angleTolerance ? n : -1;
}

// The orders the seam measure reports up to.
constexpr int kMaxMeasuredOrder = 4;

// Whether side `side` of a patch runs along the curve: its points at a quarter, half and three
// quarters lie within a tenth of the side's length of it. A spoke between two patches of a hole
// leaves its boundary at once, so its middle lies far from it.
bool SideLiesAlong(const KAM_NurbsSurface& patch, int side, const KAM_Curve3d_ptr& curve) {
    const int along = side % 2;
    const KAM_Interval d = patch.Domain(along), across = patch.Domain(1 - along);
    const double at = side == 1 || side == 2 ? across.Max() : across.Min();
    auto point = [&](double f) {
        const double t = d.Min() + f * (d.Max() - d.Min());
        return along == 0 ? patch.PointAt(t, at, 0, 0) : patch.PointAt(at, t, 0, 0);
    };
    double length = 0.0;
    KAM_Point3d previous = point(0.0);
    for (int k = 1; k <= 8; ++k) {
        const KAM_Point3d p = point(k / 8.0);
        length += (p - previous).Length();
        previous = p;
    }
    if (!(length > 0.0)) return false;
    for (double f : {0.25, 0.5, 0.75}) {
        KAM_Point3d foot;
        double distance = KAM_UNSET_VALUE;
        ClosestPointOnCurve(point(f), curve, foot, nullptr, &distance);
        if (!KAM_IsSet(distance) || !(distance <= 0.1 * length)) return false;
    }
    return true;
}

}  // namespace

KAM_MultiBlendOperator::KAM_MultiBlendOperator()
    : m_gapParameter(MakeDeviationPolylineParameter()),
      m_container(KAM_RhinoDisplayContainer_ptr::Adopt(new KAM_RhinoDisplayContainer)) {
    m_gapParameter->m_color = 0x007F00;
    m_gapParameter->m_width = 3;
}

KAM_MultiBlendOperator::~KAM_MultiBlendOperator() { RemoveGapLine(false); }

void KAM_MultiBlendOperator::DefineParameters() {
    m_parameterList = KAM_ParFactory::CreateRootParameterList(kListName, 1);
    KAM_ParFactory::CreateParameters(m_parameterList, kParameters);
    FetchParameters();
}

void KAM_MultiBlendOperator::FetchParameters() {
    if (m_fetched || !m_parameterList) return;
    const auto find = [this](const char* key) { return FindBelow(m_parameterList, key); };
    m_selectEdges = find(kSelectEdges);
    m_gapTolerance = find(kGapTolerance);
    m_angleTolerance = find(kAngleTolerance);
    m_degreeFlag = find(kDegreeFlag);
    m_degreeU = find(kDegreeU);
    m_degreeV = find(kDegreeV);
    m_edgeContinuity = find(kGlobalEdgeContinuity);
    m_seamContinuity = find(kGlobalSeamContinuity);
    m_singleFlag = find(kSingleFlag);
    m_crossVariationFlag = find(kCrossVariationFlag);
    m_curvatureFlag = find(kCurvatureFlag);
    m_shapeFlag = find(kShapeFlag);
    m_shapeFactor = find(kShapeFactor);
    m_starDefinition = find(kGlobalStarPositionDefinition);
    m_splitDefinition = find(kGlobalSplitPositionDefinition);
    m_chain.Fetch(find);
    m_starPositions = find(kStarPosition);
    m_starNormals = find(kStarNormal);
    m_starCounts = find(kStarCounts);
    m_fetched = true;
}

bool KAM_MultiBlendOperator::CanExecute(const char*, int) { return m_selectEdges && m_selectEdges->GetCount() > 0; }

int KAM_MultiBlendOperator::ReportedStarCount(int cornerCount, bool single, int seamContinuity) {
    switch (cornerCount) {
        case 0: return 4;
        case 1: return 1;
        case 2: return 2;
        case 3: return 1;
        case 4: return single ? 0 : 1;
        default: (void)seamContinuity; return 1;
    }
}

int KAM_MultiBlendOperator::TakenStarCount(int cornerCount, bool single, int seamContinuity) {
    if (cornerCount == 3) return single || seamContinuity > 1 ? 0 : 1;
    return ReportedStarCount(cornerCount, single, seamContinuity);
}

void KAM_MultiBlendOperator::BuildEdgeChains(KAM_MultiBlendChainLists& lists, KAM_MultiBlendChainLayout* layout) {
    RemoveGapLine(true);
    const KAM_Array<bool> previousInvert = lists.invertFlags;
    const KAM_Array<int> previousContinuity = lists.edgeContinuities;
    const KAM_Array<int> previousDefinition = lists.splitDefinitions;
    const KAM_Array<KAM_Point3d> previousSplit = lists.splitPoints;
    lists = KAM_MultiBlendChainLists();
    if (layout) *layout = KAM_MultiBlendChainLayout();
    if (!CanExecute(nullptr, 0)) return;
    KAM_ObjectArray<KAM_Strip_ptr> strips;
    CollectFeatureStrips(m_selectEdges->GetFeatures(), strips);
    if (strips.IsEmpty()) return;
    const double gapTolerance = DoubleOf(m_gapTolerance, kDefaultGapTolerance);
    const double angleTolerance = DoubleOf(m_angleTolerance, RowOf(kParameters, kAngleTolerance).value);
    const int globalDefinition = IntOf(m_splitDefinition);
    const int globalContinuity = IntOf(m_edgeContinuity, 1);
    KAM_CurveConnectOperator connect;
    if (!ChainStrips(strips, gapTolerance, connect)) return;

    double best = kHuge;
    KAM_Point3d bestA, bestB;
    KAM_ObjectArray<KAM_Strip_ptr> openEnds;
    for (int c = 0; c < connect.m_stripChains.GetCount(); ++c) {
        const KAM_ArrayHolder<KAM_Strip_ptr>& chain = connect.m_stripChains[c];
        const int n = chain.GetCount();
        bool usable = false, closed = false;
        double d = kHuge;
        const int cornerCount = ClassifyChain(chain, gapTolerance, angleTolerance, usable, closed, d);
        const KAM_Point3d p0 = usable ? chain[0]->PointAtStart() : KAM_UNSET_POINT;
        const KAM_Point3d p1 = usable ? chain[n - 1]->PointAtEnd() : KAM_UNSET_POINT;
        if (layout) {
            layout->edgeCounts.Append(n);
            layout->closed.Append(closed);
            layout->holes.Append(cornerCount >= 0 ? lists.cornerCounts.GetCount() : -1);
            for (int j = 0; j < n; ++j) layout->strips.Append(chain[j]);
        }
        if (!closed) {
            if (usable && n == 1 && d > gapTolerance && d < best) {
                best = d;
                bestA = p0;
                bestB = p1;
            }
            if (usable) {
                openEnds.Append(chain[0]);
                if (n > 1) openEnds.Append(chain[n - 1]);
            }
            continue;
        }
        if (cornerCount < 0) continue;  // closes without a corner: no hole
        const int hole = lists.cornerCounts.GetCount();
        lists.cornerCounts.Append(cornerCount);
        lists.invertFlags.Append(At(previousInvert, hole, false));
        for (int j = 0; j < n; ++j) {
            const KAM_Strip_ptr& strip = chain[j];
            const KAM_Strip_ptr& before = chain[(j + n - 1) % n];
            const KAM_Strip_ptr& after = chain[(j + 1) % n];
            const KAM_Interval domain = strip->Domain();
            const double t0 = domain.t0, t1 = domain.t1;
            const int edge = lists.splitDefinitions.GetCount();
            lists.holeIndices.Append(hole);
            const int R = At(previousDefinition, edge, globalDefinition);
            lists.splitDefinitions.Append(R);
            double f[4];
            const int count = SplitFractions(n, cornerCount, f);
            const KAM_Curve3d_ptr curve(strip);
            const int firstPoint = lists.splitPoints.GetCount();
            KAM_Curve1d_ptr law;
            if (R == kSplitByParameter && n == 1 && cornerCount == 0) {
                const double s0 = strip->DerivativeAt(t0, 1).Length(), s1 = strip->DerivativeAt(t1, 0).Length();
                if ((s0 > 1.02 * s1 || s1 > 1.02 * s0) && !CreateSpeedBalancingLaw(KAM_Interval(0.0, 1.0), s0, s1, law))
                    law.Reset();
                if (!(s0 > 1.02 * s1 || s1 > 1.02 * s0)) law.Reset();
            }
            for (int i = 0; i < count; ++i) {
                double t = KAM_UNSET_VALUE;
                const bool domainSet = KAM_IsSet(t0) && KAM_IsSet(t1);
                if (R == kSplitByParameter || (R != kSplitByArcLength && firstPoint + i >= previousSplit.GetCount())) {
                    double fi = f[i];
                    if (law && R == kSplitByParameter) fi = law->PointAt(fi, 0);
                    if (domainSet && KAM_IsSet(fi)) t = (1 - fi) * t0 + fi * t1;
                } else if (R == kSplitByArcLength) {
                    t = CurveParameterAtLengthFraction(curve, f[i], nullptr, kLengthTolerance);
                } else {
                    KAM_Point3d q;
                    ClosestPointOnCurve(previousSplit[firstPoint + i], curve, q, &t, nullptr);
                    if (!KAM_IsSet(t) && domainSet) t = (1 - f[i]) * t0 + f[i] * t1;
                }
                lists.edgeIndices.Append(edge);
                lists.sideIndices.Append(j);
                lists.toolIndices.Append(i);
                lists.splitPoints.Append(KAM_IsSet(t) ? strip->PointAt(t, 0) : KAM_UNSET_POINT);
            }
            const int Y = std::min(strip->Order(), 2);
            int c2 = Y;
            if (Y > 0 && n > 1) {
                const KAM_Point3d A = before->DerivativeAt(before->Domain().Max(), 0);
                const KAM_Point3d B = after->DerivativeAt(after->Domain().Min(), 1);
                const KAM_Point3d N0 = AdjacentNormal(strip, t0, 1), N1 = AdjacentNormal(strip, t1, 0);
                const bool fits = Finite(N0) && Finite(N1) && AreOrthogonal3d(A, N0, angleTolerance) &&
                                  AreOrthogonal3d(B, N1, angleTolerance);
                c2 = fits ? Y : 0;
            }
            lists.maxContinuities.Append(Y);
            lists.maxSuitableContinuities.Append(c2);
            lists.edgeContinuities.Append(edge < previousContinuity.GetCount() ? std::min(previousContinuity[edge], Y)
                                                                               : std::min(c2, globalContinuity));
            KAM_Array<double> snaps;
            if (!strip->GetDiscontinuities(snaps, INT_MAX, true, false)) snaps.SetCount(0);
            if (!strip->IsClosed(kClosedTolerance)) snaps.Insert(0, t0);
            snaps.Append(t1);
            for (int k = 0; k < snaps.GetCount(); ++k) lists.snapPoints.Append(strip->PointAt(snaps[k], 0));
        }
    }
    for (int i = 0; i < openEnds.GetCount(); ++i)
        for (int k = i + 1; k < openEnds.GetCount(); ++k) {
            KAM_Point3d a, b;
            const double d = ClosestPointsBetweenCurves(KAM_Curve3d_ptr(openEnds[i]), KAM_Curve3d_ptr(openEnds[k]), &a,
                                                        &b, nullptr, nullptr);
            if (KAM_IsSet(d) && d > gapTolerance && d < best) {
                best = d;
                bestA = a;
                bestB = b;
            }
        }
    if (best < kHuge) ShowSmallestGap(bestA, bestB);
}

KAM_WString KAM_MultiBlendOperator::GapLabel(double distance) {
    const double shown = std::fabs(distance) < 1e-10 ? 0.0 : distance;
    wchar_t text[64];
    std::swprintf(text, 64, std::fabs(shown) > 1e12 ? L"P: %g" : L"P: %f", shown);
    return KAM_WString(text);
}

void KAM_MultiBlendOperator::ShowSmallestGap(const KAM_Point3d& a, const KAM_Point3d& b) {
    const double d = (b - a).Length();
    if (!KAM_IsSet(d) || !std::isfinite(d) || !m_container) return;
    RemoveGapLine(false);
    KAM_Polyline3d line;
    (void)line.AppendPoint(a);
    (void)line.AppendPoint(b);
    const KAM_WString label = GapLabel(d);
    m_gapId = CreatePolylineDisplayWithLabel(line, *m_container, m_gapParameter, label.c_str());
}

void KAM_MultiBlendOperator::RemoveGapLine(bool redraw) {
    if (!m_gapId.IsInContainer() || !m_container) return;
    (void)m_container->Remove(m_gapId);
    if (redraw) m_container->Redraw();
    m_gapId.SetId(KAM_ContainerDisplayableID::kNone);
}

bool KAM_MultiBlendOperator::PrepareCreator(KAM_MultiBlendCreator& creator, int mode) {
    if (!CanExecute(nullptr, mode)) return false;
    KAM_MultiBlendChainLists lists = m_chain.Read();
    KAM_MultiBlendChainLayout layout;
    if (mode == kExternalUpdate) {
        BuildEdgeChains(lists, &layout);
        m_chain.Write(lists);
    } else {
        // The layout only: a scratch analysis that leaves the lists and the gap line as they are.
        KAM_ObjectArray<KAM_Strip_ptr> strips;
        CollectFeatureStrips(m_selectEdges->GetFeatures(), strips);
        KAM_CurveConnectOperator connect;
        const double gap = DoubleOf(m_gapTolerance, kDefaultGapTolerance),
                     angle = DoubleOf(m_angleTolerance, RowOf(kParameters, kAngleTolerance).value);
        if (!strips.IsEmpty() && ChainStrips(strips, gap, connect)) {
            int holes = 0;
            for (int c = 0; c < connect.m_stripChains.GetCount(); ++c) {
                const KAM_ArrayHolder<KAM_Strip_ptr>& chain = connect.m_stripChains[c];
                bool usable = false, closed = false;
                double d = kHuge;
                const bool hole = ClassifyChain(chain, gap, angle, usable, closed, d) >= 0;
                layout.edgeCounts.Append(chain.GetCount());
                layout.closed.Append(closed);
                layout.holes.Append(hole ? holes++ : -1);
                for (int j = 0; j < chain.GetCount(); ++j) layout.strips.Append(chain[j]);
            }
        }
    }
    KAM_ObjectArray<KAM_Strip_ptr> strips;
    CollectFeatureStrips(m_selectEdges->GetFeatures(), strips);
    for (int i = 0; i < strips.GetCount(); ++i)
        if (strips[i]) strips[i]->ResetCache();

    const bool single = IsOn(m_singleFlag);
    const int seam = IntOf(m_seamContinuity, 1);
    creator.m_inputStrips = strips;
    creator.m_gapTolerance = DoubleOf(m_gapTolerance, kDefaultGapTolerance);
    creator.m_angleTolerance = DoubleOf(m_angleTolerance, RowOf(kParameters, kAngleTolerance).value);
    creator.m_degreeU = IsOn(m_degreeFlag) ? IntOf(m_degreeU) : 0;
    creator.m_degreeV = IsOn(m_degreeFlag) ? IntOf(m_degreeV) : 0;
    creator.m_seamContinuity = seam;
    creator.m_singleFlag = single;
    creator.m_crossVariationFlag = IsOn(m_crossVariationFlag);
    creator.m_manyEdgesFlag = lists.edgeContinuities.GetCount() > 5;
    creator.m_shapeFactor = IsOn(m_shapeFlag) ? DoubleOf(m_shapeFactor, 1.0) : 1.0;

    // The creator reads the invert flags per chain and the continuities per closed chain (those
    // closing without a corner included); the per-hole and per-edge lists hold accepted holes only.
    const KAM_Array<int> corners = IntsOf(m_chain.cornerCounts);
    int edgeOffset = 0, stripOffset = 0;
    m_blendedEdges.clear();
    for (int c = 0; c < layout.holes.GetCount(); ++c) {
        const int h = layout.holes[c], n = layout.edgeCounts[c];
        creator.m_invertFlags.Append(h >= 0 && At(lists.invertFlags, h, false));
        stripOffset += n;
        if (!layout.closed[c]) continue;
        for (int j = 0; j < n; ++j) {
            const int asked = h >= 0 ? At(lists.edgeContinuities, edgeOffset + j, 0) : 0;
            creator.m_edgeContinuities.Append(asked);
            const int k = stripOffset - n + j;
            if (h >= 0 && k < layout.strips.GetCount()) m_blendedEdges.push_back({layout.strips[k], h, j, asked});
        }
        if (h >= 0) edgeOffset += n;
    }
    const KAM_Array<int> edgeOfPoint = IntsOf(m_chain.edgeIndices);
    for (int e = 0; e < lists.splitDefinitions.GetCount(); ++e) {
        const int r = lists.splitDefinitions[e];
        creator.m_splitDefinitions.Append(r == kSplitByParameter || r == kSplitByArcLength ? r : 0);
    }
    for (int i = 0; i < lists.splitPoints.GetCount(); ++i) {
        const int r = At(lists.splitDefinitions, At(edgeOfPoint, i, -1), 0);
        creator.m_splitPositions.Append(r == kSplitByParameter || r == kSplitByArcLength ? KAM_UNSET_POINT
                                                                                         : lists.splitPoints[i]);
    }
    // Star points given back: each filling takes its own, in the creator's order; a three-sided
    // filling reports one it does not take, and a hole not filled last time left none.
    if (IntOf(m_starDefinition) > 0) {
        const KAM_Array<KAM_Point3d> points = PointsOf(m_starPositions), normals = PointsOf(m_starNormals);
        const KAM_Array<int> reported = IntsOf(m_starCounts);
        int total = 0;
        for (int k = 0; k < reported.GetCount(); ++k) total += reported[k];
        const bool known = reported.GetCount() == corners.GetCount() && total == points.GetCount() &&
                           normals.GetCount() == points.GetCount();
        int from = 0;
        for (int h = 0; h < corners.GetCount(); ++h) {
            const int r = known ? reported[h] : 0;
            const int taken = TakenStarCount(corners[h], single, seam);
            for (int k = 0; k < taken; ++k) {
                const bool have = k < r;
                creator.m_starPositionsIn.Append(have ? points[from + k] : KAM_UNSET_POINT);
                creator.m_starNormalsIn.Append(have ? normals[from + k] : KAM_UNSET_POINT);
            }
            from += r;
        }
    }

    return true;
}

int KAM_MultiBlendOperator::Execute(int mode) {
    m_outputFeatures.Clear();
    m_unfilledHoles.SetCount(0);
    m_resultCheck.SetCommandName(L"Multi Blend");
    KAM_MultiBlendCreator creator;
    if (!PrepareCreator(creator, mode)) return kStepNothingDone;
    const bool single = IsOn(m_singleFlag);
    const int seam = IntOf(m_seamContinuity, 1);
    const KAM_Array<int> corners = IntsOf(m_chain.cornerCounts);
    KAM_Array<KAM_Point3d> starPoints, starNormals;
    KAM_Array<int> starCounts;
    if (creator.Create()) {
        const KAM_ArrayHolder<KAM_Surface_ptr> surfaces = creator.ResultSurfaces();
        for (int i = 0; i < surfaces.GetCount(); ++i) {
            const KAM_Surface_ptr& s = surfaces[i];
            if (!dynamic_cast<const KAM_NurbsSurface*>(s.Get())) continue;
            if (KAM_FeatureObj_ptr f = CreateFeatureFromGeometry(KAM_Geometry_ptr(s))) m_outputFeatures.Append(f);
        }
        const KAM_ArrayHolder<KAM_Point3d> points = creator.StarPoints(), normals = creator.StarNormals();
        for (int i = 0; i < points.GetCount(); ++i) starPoints.Append(points[i]);
        for (int i = 0; i < normals.GetCount(); ++i) starNormals.Append(normals[i]);
        for (int h = 0; h < corners.GetCount(); ++h)
            starCounts.Append(At(creator.m_holesBuilt, h, false) ? ReportedStarCount(corners[h], single, seam) : 0);
    }
    for (int h = 0; h < corners.GetCount(); ++h)
        if (!At(creator.m_holesBuilt, h, false)) m_unfilledHoles.Append(h);
    if (m_starCounts) m_starCounts->SetIntListValue(starCounts, true);
    if (m_starNormals) m_starNormals->SetVectorListValue(starNormals, true);
    if (m_starPositions) m_starPositions->SetPointListValue(starPoints, true);
    // A drag's intermediate steps stay quiet; the step that ends it reports.
    if (mode != kDynamicStep) {
        for (int k = 0; k < m_unfilledHoles.GetCount(); ++k)
            RhinoApp().Print(L"Hole %d could not be filled.\n", m_unfilledHoles[k] + 1);
        CheckBlendedEdges(creator.ResultSurfaces(), creator.m_holesBuilt);
    }
    if (m_outputFeatures.IsEmpty())
        m_resultCheck.Fail(corners.IsEmpty() ? L"the picked edges close no hole" : L"no hole could be filled");
    return m_outputFeatures.IsEmpty() ? kStepNothingDone : kStepDone;
}

void KAM_MultiBlendOperator::CheckBlendedEdges(const KAM_ArrayHolder<KAM_Surface_ptr>& surfaces,
                                               const KAM_Array<bool>& holesBuilt) {
    const double tolerance = GetActiveDocumentChordTolerance();
    for (const KAM_MultiBlendEdge& edge : m_blendedEdges) {
        if (!edge.strip || !At(holesBuilt, edge.hole, false)) continue;
        const KAM_Curve3d_ptr curve(edge.strip);
        int met = kMaxMeasuredOrder + 1;
        for (int i = 0; i < surfaces.GetCount(); ++i) {
            const auto* patch = dynamic_cast<const KAM_NurbsSurface*>(surfaces[i].Get());
            if (!patch) continue;
            for (int side = 0; side < 4; ++side)
                if (SideLiesAlong(*patch, side, curve))
                    met = std::min(met, SurfaceEdgeContinuity(*patch, side, edge.asked, *edge.strip, tolerance));
        }
        // An edge of a filled hole that no patch side runs along is not met at all.
        if (met > kMaxMeasuredOrder) met = -1;
        wchar_t where[64];
        (void)std::swprintf(where, 64, L"hole %d side %d", edge.hole + 1, edge.side + 1);
        m_resultCheck.AddContinuity(where, met, edge.asked);
    }
}

void KAM_MultiBlendOperator::Close() {
    RemoveGapLine(true);
    m_selectEdges.Reset();
    for (KAM_ValueParameter_ptr* p :
         {&m_gapTolerance, &m_angleTolerance, &m_degreeFlag, &m_degreeU, &m_degreeV, &m_edgeContinuity,
          &m_seamContinuity, &m_singleFlag, &m_crossVariationFlag, &m_curvatureFlag, &m_shapeFlag, &m_shapeFactor,
          &m_starDefinition, &m_splitDefinition, &m_starPositions, &m_starNormals, &m_starCounts})
        p->Reset();
    m_chain.Reset();
    m_fetched = false;
    KAM_CmdOperatorBase::Close();
}
