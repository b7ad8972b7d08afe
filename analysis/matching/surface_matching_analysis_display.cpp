// KAM_SurfaceMatchingAnalysisDisplay: graphs, labels, marker and combs of one diagnosis.
#include "analysis/matching/surface_matching_analysis_display.h"

#include <cmath>

#include "analysis/geometry/surf2mult_surf_matching_diag.h"
#include "analysis/geometry/surf2surf_matching_diag.h"
#include "analysis/geometry/surface_curvature_line.h"
#include "display/displayables/display_label.h"
#include "display/displayables/displayable_composite.h"
#include "display/displayables/displayable_primitives.h"
#include "display/host/rhino_display_container.h"
#include "document/conversions/face_queries.h"
#include "platform/opennurbs/on_curve_on_surface.h"
#include "platform/opennurbs/on_polyline.h"

namespace {

constexpr double kRadiansToDegrees = 180.0 / 3.141592653589793;
constexpr double kCombMargin = 1e-4;

// One order's series as either diagnosis kind against surfaces keeps it.
struct OrderSeries {
    const ON_SimpleArray<double>* values = nullptr;
    const KAM_MatchingExtrema* extrema = nullptr;
    const wchar_t* maxPrefix = nullptr;
    const wchar_t* minPrefix = nullptr;
    const wchar_t* currentPrefix = nullptr;
    bool degrees = false;
};

const KAM_SurfaceMatchingSeries* SeriesOf(const KAM_ON_SurfaceMatchingDiagBase* d) {
    const auto* neighbours = KAM_KindCast<const KAM_ON_SurfaceNeighbourDiagBase>(d);
    return neighbours ? &neighbours->m_series : nullptr;
}

bool GetOrderSeries(const KAM_ON_SurfaceMatchingDiagBase* d, int order, OrderSeries& out) {
    const KAM_SurfaceMatchingSeries* s = SeriesOf(d);
    if (!s) return false;
    switch (order) {
        case kMatchingTangency:
            out = {&s->tangency, &s->tangencyExtrema, L"T: Max ", L"T: Min ", L"T: Curr. ", true};
            return true;
        case kMatchingGaussian:
            out = {&s->gaussian, &s->gaussianExtrema, L"C: Max ", L"C: Min ", L"C: Curr. ", false};
            return true;
        case kMatchingCurvature:
            out = {&s->curvature, &s->curvatureExtrema, L"C: Max ", L"C: Min ", L"C: Curr. ", false};
            return true;
        case kMatchingFlow: out = {&s->flow, &s->flowExtrema, L"F: Max ", L"F: Min ", L"F: Curr. ", true}; return true;
        case kMatchingG4: out = {&s->g4, &s->g4Extrema, L"S: Max ", L"S: Min ", L"S: Curr. ", false}; return true;
        default: return false;
    }
}

// The reference surface and UV point of sample i; false when there is none.
bool GetReferenceSide(const KAM_ON_SurfaceMatchingDiagBase* d, int i, const ON_Surface*& surface, ON_2dPoint& uv) {
    const auto* neighbours = KAM_KindCast<const KAM_ON_SurfaceNeighbourDiagBase>(d);
    if (!neighbours) return false;
    const ON_2dPoint* p = neighbours->GetReferenceUV(i);
    const ON_Surface* s = neighbours->ReferenceSurface(i);
    if (!p || !s) return false;
    surface = s;
    uv = *p;
    return true;
}

const ON_2dVector* CrossDirection(const KAM_ON_SurfaceMatchingDiagBase* d, int i, bool reference) {
    const KAM_SurfaceMatchingSeries* s = SeriesOf(d);
    if (!s) return nullptr;
    return reference ? s->referenceCross.At(i) : s->edgeCross.At(i);
}

// A display parameter of the kind (polyline or line) in the colour and width.
template <class Parameter>
KAM_Ptr<Parameter> Styled(int color, int width) {
    auto p = KAM_Ptr<Parameter>::Adopt(new Parameter);
    p->m_color = color;
    p->m_width = width;
    return p;
}

KAM_DisplayParameterPolyline_ptr PolylineParameter(int color, int width) {
    return Styled<KAM_DisplayParameterPolyline>(color, width);
}

KAM_DisplayParameterLine_ptr LineParameter(int color, int width) {
    return Styled<KAM_DisplayParameterLine>(color, width);
}

// A label of the prefix and value in the text and dot colours.
KAM_DisplayLabelLine_ptr Label(const wchar_t* prefix, double value, int textColor, int dotColor) {
    auto label = KAM_DisplayLabelLine_ptr::Adopt(new KAM_DisplayLabelLine(L""));
    label->m_text = KAM_SurfaceMatchingAnalysisDisplay::LabelText(prefix, value);
    label->m_textColor = textColor;
    label->m_dotColor = dotColor;
    return label;
}

KAM_DisplayLabelLine_ptr ExtremeLabel(const wchar_t* prefix, double value) {
    return Label(prefix, value, kColorBlack, kColorWhite);
}

KAM_DisplayLabelLine_ptr CurrentLabel(const wchar_t* prefix, double value) {
    return Label(prefix, value, kColorWhite, kColorBlue);
}

KAM_DisplayablePolyline_ptr NewPolyline(const ON_Polyline& points, const KAM_DisplayParameterPolyline_ptr& parameter) {
    return KAM_DisplayablePolyline_ptr::Adopt(new KAM_DisplayablePolyline(points, parameter));
}

KAM_DisplayableLine_ptr NewLine(const ON_3dPoint& a, const ON_3dPoint& b, const KAM_DisplayParameterLine_ptr& p) {
    return KAM_DisplayableLine_ptr::Adopt(new KAM_DisplayableLine(a, b, p));
}

}  // namespace

KAM_WString KAM_SurfaceMatchingAnalysisDisplay::LabelText(const wchar_t* prefix, double value) {
    return KAM_WString(prefix, value, 4, 6);
}

KAM_SurfaceMatchingAnalysisDisplay::KAM_SurfaceMatchingAnalysisDisplay(
    const KAM_ON_SurfaceMatchingDiagBase_ptr& diagnosis)
    : m_diagnosis(diagnosis) {
    m_container = KAM_DisplayContainer_ptr::Adopt(new KAM_RhinoDisplayContainer);
    ON_BoundingBox box;
    const KAM_ON_SurfaceMatchingDiagBase* d = m_diagnosis.Get();
    if (d && d->Edge() && d->Edge()->m_s) box.Union(d->Edge()->m_s->BoundingBox());
    if (const auto* one = KAM_KindCast<const KAM_ON_Surf2SurfMatchingDiag>(d))
        if (one->m_neighbour && one->m_neighbour->m_s) box.Union(one->m_neighbour->m_s->BoundingBox());
    m_combScale = box.IsValid() ? 2.0 * box.Diagonal().Length() : 0.0;
}

KAM_SurfaceMatchingAnalysisDisplay::~KAM_SurfaceMatchingAnalysisDisplay() {
    if (m_container) {
        (void)m_container->RemoveByName(nullptr);
        m_markerId.SetId(KAM_ContainerDisplayableID::kNone);
        m_edgeCombsId.SetId(KAM_ContainerDisplayableID::kNone);
        m_referenceCombsId.SetId(KAM_ContainerDisplayableID::kNone);
        m_container->Redraw();
        m_container.Reset();
    }
}

void KAM_SurfaceMatchingAnalysisDisplay::Clear(bool redraw) {
    if (!m_container) return;
    (void)m_container->RemoveByName(nullptr);
    m_markerId.SetId(KAM_ContainerDisplayableID::kNone);
    m_edgeCombsId.SetId(KAM_ContainerDisplayableID::kNone);
    m_referenceCombsId.SetId(KAM_ContainerDisplayableID::kNone);
    if (redraw) m_container->Redraw();
}

bool KAM_SurfaceMatchingAnalysisDisplay::ShowPositionGraph(double a, double b, bool showMin, bool showMax) {
    const KAM_ON_SurfaceMatchingDiagBase* d = m_diagnosis.Get();
    if (!d || !m_container || !d->IsComputed(kMatchingPosition)) return false;
    Clear(false);
    const KAM_MatchingExtrema& e = d->PositionExtrema();
    KAM_DisplayLabelLine_ptr maxLabel, minLabel;
    if (showMax) maxLabel = ExtremeLabel(L"P: Max ", e.maximum - b);
    if (showMin) minLabel = ExtremeLabel(L"P: Min ", e.minimum - b);
    ON_Polyline edgeLine, graphLine, nominalLine;
    auto hairs = KAM_Ptr<KAM_DisplayableComposite>::Adopt(new KAM_DisplayableComposite);
    const KAM_DisplayParameterLine_ptr hair = LineParameter(kHairColor, 1);
    const int n = d->GetSampleCount();
    for (int i = 0; i < n; ++i) {
        const ON_3dPoint E = *d->GetSamplePoint(i);
        edgeLine.Append(E);
        const ON_3dPoint* R = d->GetReferencePoint(i);
        // A sample without a reference point has no deflection to draw.
        if (!R || !R->IsValid()) continue;
        const ON_3dVector v = *R - E;
        if (b != 0.0 && !v.IsZero()) nominalLine.Append(E + v * (b / v.Length()));
        const ON_3dPoint G = E + a * v;
        graphLine.Append(G);
        KAM_DisplayableLine_ptr line = NewLine(E, G, hair);
        if (showMax && i == e.maximumIndex) line->AddLabel(maxLabel);
        if (showMin && i == e.minimumIndex) line->AddLabel(minLabel);
        (void)hairs->AddChild(line);
    }
    (void)m_container->Add(NewPolyline(edgeLine, PolylineParameter(kEdgeColor, 6)));
    (void)m_container->Add(NewPolyline(graphLine, PolylineParameter(kReferenceColor, 6)));
    if (b != 0.0) (void)m_container->Add(NewPolyline(nominalLine, PolylineParameter(kGraphColor, 1)));
    (void)m_container->Add(hairs);
    m_container->Redraw();
    return true;
}

bool KAM_SurfaceMatchingAnalysisDisplay::ShowOrderGraph(int order, double s, bool showMin, bool showMax) {
    const KAM_ON_SurfaceMatchingDiagBase* d = m_diagnosis.Get();
    OrderSeries series;
    if (!d || !m_container || !d->IsComputed(order) || !GetOrderSeries(d, order, series)) return false;
    Clear(false);
    const KAM_MatchingExtrema& e = *series.extrema;
    const double unit = series.degrees ? kRadiansToDegrees : 1.0;
    KAM_DisplayLabelLine_ptr maxLabel, minLabel;
    if (showMax) maxLabel = ExtremeLabel(series.maxPrefix, e.maximum * unit);
    if (showMin) minLabel = ExtremeLabel(series.minPrefix, e.minimum * unit);
    ON_Polyline edgeLine, referenceLine, graphLine;
    auto composite = KAM_Ptr<KAM_DisplayableComposite>::Adopt(new KAM_DisplayableComposite);
    const KAM_DisplayParameterLine_ptr hair = LineParameter(kHairColor, 1);
    const KAM_DisplayParameterPolyline_ptr graphParameter = PolylineParameter(kGraphColor, 1);
    const int n = d->GetSampleCount();
    for (int i = 0; i < n; ++i) {
        const ON_3dPoint E = *d->GetSamplePoint(i);
        edgeLine.Append(E);
        if (const ON_3dPoint* R = d->GetReferencePoint(i); R && R->IsValid()) referenceLine.Append(*R);
        double v = KAM_UNSET_VALUE;
        ON_3dVector N;
        // An unset value or a vanishing normal breaks the graph there: no point, no hair line.
        if (!ReadMatchingSeries(*series.values, n, i, v) || KAM_IsUnset(v) || !d->GetSampleNormal(i, N)) {
            if (graphLine.Count() > 1) (void)composite->AddChild(NewPolyline(graphLine, graphParameter));
            graphLine.Empty();
            continue;
        }
        const ON_3dPoint G = E + (v * s) * N;
        graphLine.Append(G);
        KAM_DisplayableLine_ptr line = NewLine(E, G, hair);
        if (showMax && i == e.maximumIndex) line->AddLabel(maxLabel);
        if (showMin && i == e.minimumIndex) line->AddLabel(minLabel);
        (void)composite->AddChild(line);
    }
    (void)m_container->Add(NewPolyline(edgeLine, PolylineParameter(kEdgeColor, 6)));
    (void)m_container->Add(NewPolyline(referenceLine, PolylineParameter(kReferenceColor, 6)));
    if (graphLine.Count() > 1) (void)composite->AddChild(NewPolyline(graphLine, graphParameter));
    (void)m_container->Add(composite);
    m_container->Redraw();
    return true;
}

bool KAM_SurfaceMatchingAnalysisDisplay::ShowTangentGraph(double s, bool showMin, bool showMax) {
    return ShowOrderGraph(kMatchingTangency, s, showMin, showMax);
}
bool KAM_SurfaceMatchingAnalysisDisplay::ShowRelativeCurvatureGraph(double s, bool showMin, bool showMax) {
    return ShowOrderGraph(kMatchingGaussian, s, showMin, showMax);
}
bool KAM_SurfaceMatchingAnalysisDisplay::ShowCurvatureDeviationGraph(double s, bool showMin, bool showMax) {
    return ShowOrderGraph(kMatchingCurvature, s, showMin, showMax);
}
bool KAM_SurfaceMatchingAnalysisDisplay::ShowFlowGraph(double s, bool showMin, bool showMax) {
    return ShowOrderGraph(kMatchingFlow, s, showMin, showMax);
}
bool KAM_SurfaceMatchingAnalysisDisplay::ShowG4Graph(double s, bool showMin, bool showMax) {
    return ShowOrderGraph(kMatchingG4, s, showMin, showMax);
}

bool KAM_SurfaceMatchingAnalysisDisplay::ShowPositionAtPoint(bool show, int i, double a, double b) {
    if (!m_container) return false;
    if (m_markerId.IsInContainer()) {
        (void)m_container->Remove(m_markerId);
        m_markerId.SetId(KAM_ContainerDisplayableID::kNone);
    }
    if (show) {
        const KAM_ON_SurfaceMatchingDiagBase* d = m_diagnosis.Get();
        double distance = 0.0;
        if (!d || !d->IsComputed(kMatchingPosition) || i < 0 || i >= d->GetSampleCount() ||
            !d->GetPositionDeviation(i, distance))
            return false;
        const ON_3dPoint* R = d->GetReferencePoint(i);
        if (!R || !R->IsValid() || KAM_IsUnset(distance)) return false;
        const ON_3dPoint E = *d->GetSamplePoint(i);
        KAM_DisplayableLine_ptr line = NewLine(E, E + a * (*R - E), LineParameter(kMarkerColor, 2));
        line->AddLabel(CurrentLabel(L"P: Curr. ", distance - b));
        m_markerId = m_container->Add(line);
    }
    m_container->Redraw();
    return !show || m_markerId.IsInContainer();
}

bool KAM_SurfaceMatchingAnalysisDisplay::ShowOrderAtPoint(int order, bool show, int i, double s) {
    if (!m_container) return false;
    if (m_markerId.IsInContainer()) {
        (void)m_container->Remove(m_markerId);
        m_markerId.SetId(KAM_ContainerDisplayableID::kNone);
    }
    if (show) {
        const KAM_ON_SurfaceMatchingDiagBase* d = m_diagnosis.Get();
        OrderSeries series;
        if (!d || !d->IsComputed(order) || !GetOrderSeries(d, order, series)) return false;
        const int n = d->GetSampleCount();
        double v = KAM_UNSET_VALUE;
        ON_3dVector N;
        if (i < 0 || i >= n || !ReadMatchingSeries(*series.values, n, i, v) || KAM_IsUnset(v) ||
            !d->GetSampleNormal(i, N))
            return false;
        const ON_3dPoint E = *d->GetSamplePoint(i);
        KAM_DisplayableLine_ptr line = NewLine(E, E + (v * s) * N, LineParameter(kMarkerColor, 2));
        line->AddLabel(CurrentLabel(series.currentPrefix, v * (series.degrees ? kRadiansToDegrees : 1.0)));
        m_markerId = m_container->Add(line);
    }
    m_container->Redraw();
    return !show || m_markerId.IsInContainer();
}

bool KAM_SurfaceMatchingAnalysisDisplay::ShowTangentAtPoint(bool show, int i, double s) {
    return ShowOrderAtPoint(kMatchingTangency, show, i, s);
}
bool KAM_SurfaceMatchingAnalysisDisplay::ShowRelativeCurvatureAtPoint(bool show, int i, double s) {
    return ShowOrderAtPoint(kMatchingGaussian, show, i, s);
}
bool KAM_SurfaceMatchingAnalysisDisplay::ShowCurvatureAtPoint(bool show, int i, double s) {
    return ShowOrderAtPoint(kMatchingCurvature, show, i, s);
}
bool KAM_SurfaceMatchingAnalysisDisplay::ShowFlowAtPoint(bool show, int i, double s) {
    return ShowOrderAtPoint(kMatchingFlow, show, i, s);
}
bool KAM_SurfaceMatchingAnalysisDisplay::ShowG4AtPoint(bool show, int i, double s) {
    return ShowOrderAtPoint(kMatchingG4, show, i, s);
}

// The combs of one side: per curvature line a hair from each sample along the surface normal by value
// times scale, and the polyline through the hair tips.
bool KAM_SurfaceMatchingAnalysisDisplay::AddSideCombs(const ON_Surface* surface, const ON_2dPoint& uv,
                                                      ON_2dVector direction, int kind, double scale, int polylineColor,
                                                      KAM_DisplayableComposite& composite) const {
    const int into = DirectionLeadsIntoFace(surface, uv, direction, kCombMargin);
    if (into == 0) return false;
    if (into < 0) direction = direction * -1.0;
    KAM_ON_SurfaceCurvatureLineList lines;
    if (!BuildCurvatureLinesOnFace(surface, uv, direction, lines, kind, kCombMargin)) return false;
    const KAM_DisplayParameterLine_ptr hair = LineParameter(kCombHairColor, 1);
    const KAM_DisplayParameterPolyline_ptr tips = PolylineParameter(polylineColor, 1);
    for (const KAM_ON_SurfaceCurvatureLine_ptr& line : lines) {
        if (!line) return false;
        ON_Polyline tipLine;
        for (int j = 0; j < line->m_samples.Count(); ++j) {
            const ON_2dPoint& p = line->m_samples[j];
            const double k = line->m_values[j];
            const ON_3dPoint P = surface->PointAt(p.x, p.y);
            const ON_3dVector N = surface->NormalAt(p.x, p.y);
            if (KAM_IsUnset(k) || !P.IsValid() || N.IsZero()) {
                if (tipLine.Count() > 1) (void)composite.AddChild(NewPolyline(tipLine, tips));
                tipLine.Empty();
                continue;
            }
            const ON_3dPoint T = P + (k * scale) * N;
            tipLine.Append(T);
            (void)composite.AddChild(NewLine(P, T, hair));
        }
        if (tipLine.Count() > 1) (void)composite.AddChild(NewPolyline(tipLine, tips));
    }
    return true;
}

bool KAM_SurfaceMatchingAnalysisDisplay::ShowCurvatureCombAtPoint(bool show, int i, int kind, bool invert) {
    if (!m_container) return false;
    if (m_edgeCombsId.IsInContainer() || m_referenceCombsId.IsInContainer()) {
        (void)m_container->Remove(m_edgeCombsId);
        (void)m_container->Remove(m_referenceCombsId);
        m_edgeCombsId.SetId(KAM_ContainerDisplayableID::kNone);
        m_referenceCombsId.SetId(KAM_ContainerDisplayableID::kNone);
    }
    if (show) {
        const KAM_ON_SurfaceMatchingDiagBase* d = m_diagnosis.Get();
        if (!d || !SeriesOf(d) || !d->IsComputed(kMatchingCurvature) || i < 0 || i >= d->GetSampleCount()) return false;
        const ON_2dVector* edgeCross = CrossDirection(d, i, false);
        const ON_2dVector* referenceCross = CrossDirection(d, i, true);
        const ON_Surface* referenceSurface = nullptr;
        ON_2dPoint referenceUV;
        const ON_2dPoint* edgeUV = d->GetSampleUV(i);
        if (!edgeCross || !referenceCross || !edgeUV || !d->Edge() || !d->Edge()->m_s ||
            !GetReferenceSide(d, i, referenceSurface, referenceUV))
            return false;
        // Both directions must lead into their faces before anything is drawn.
        if (DirectionLeadsIntoFace(d->Edge()->m_s, *edgeUV, *edgeCross, kCombMargin) == 0 ||
            DirectionLeadsIntoFace(referenceSurface, referenceUV, *referenceCross, kCombMargin) == 0)
            return false;
        const double scale = invert ? -m_combScale : m_combScale;
        auto edgeCombs = KAM_Ptr<KAM_DisplayableComposite>::Adopt(new KAM_DisplayableComposite);
        if (!AddSideCombs(d->Edge()->m_s, *edgeUV, *edgeCross, kind, scale, kCombEdgeColor, *edgeCombs)) return false;
        m_edgeCombsId = m_container->Add(edgeCombs);
        auto referenceCombs = KAM_Ptr<KAM_DisplayableComposite>::Adopt(new KAM_DisplayableComposite);
        if (!AddSideCombs(referenceSurface, referenceUV, *referenceCross, kind, scale, kCombReferenceColor,
                          *referenceCombs))
            return false;
        m_referenceCombsId = m_container->Add(referenceCombs);
    }
    m_container->Redraw();
    return true;
}
