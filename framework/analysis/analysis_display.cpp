// KAM_RhinoAnalysisDisplay: results into composites of the host container, following the analysis
// manager's events; the graph, deviation and normal-graph converters.
#include "framework/analysis/analysis_display.h"

#include "analysis/geometry/analysis_result_distance_label.h"

#include "display/displayables/display_label.h"
#include "display/displayables/display_parameter.h"
#include "display/displayables/displayable_primitives.h"
#include "display/host/rhino_display_container.h"
#include "document/events/model_event_handler.h"
#include "framework/analysis/analysis_manager.h"
#include "platform/opennurbs/on_surface.h"

namespace {

constexpr int kColorGreen = 0x00FF00;
constexpr int kColorPurple = 0xFF0080;

KAM_AnalysisDisplay_ptr& Singleton() {
    static KAM_AnalysisDisplay_ptr instance;
    return instance;
}

void OnAnalysisModifyCB(KAM_EventSubscriber* self, KAM_Event* event, KAM_EventSubscriber_ptr&, int) {
    static_cast<KAM_RhinoAnalysisDisplay*>(self)->OnAnalysisModify(event);
}

void OnCloseDocumentCB(KAM_EventSubscriber* self, KAM_Event*, KAM_EventSubscriber_ptr&, int) {
    static_cast<KAM_RhinoAnalysisDisplay*>(self)->Clear();
}

template <class P>
KAM_Ptr<P> NewParameter(int color) {
    auto p = KAM_Ptr<P>::Adopt(new P);
    p->m_color = color;
    p->m_flags = kAnalysisDisplayFlags;
    p->m_geometryMask = kGeometryChannel;
    p->m_labelMask = kLabelChannel;
    return p;
}

KAM_DisplayParameterLine_ptr LineParameter(int color) {
    auto p = NewParameter<KAM_DisplayParameterLine>(color);
    p->m_width = 1;
    p->m_pattern = kSolidPattern;
    return p;
}

KAM_DisplayParameterPolyline_ptr PolylineParameter(int color) {
    auto p = NewParameter<KAM_DisplayParameterPolyline>(color);
    p->m_width = 1;
    p->m_pattern = kSolidPattern;
    return p;
}

// The composite takes a new primitive itself rather than a copy of one made here: the same child,
// without the copy (a comb's teeth are most of a preview's cost).
bool AddLine(KAM_DisplayableComposite& composite, const ON_3dPoint& a, const ON_3dPoint& b,
             const KAM_DisplayParameterLine_ptr& parameter) {
    return composite.AddChild(KAM_DisplayablePrimitive_ptr::Adopt(new KAM_DisplayableLine(a, b, parameter)));
}

bool AddPolyline(KAM_DisplayableComposite& composite, ON_Polyline polyline, bool clean,
                 const KAM_DisplayParameterPolyline_ptr& parameter) {
    if (clean) (void)polyline.Clean(0.0);
    return composite.AddChild(KAM_DisplayablePrimitive_ptr::Adopt(new KAM_DisplayablePolyline(polyline, parameter)));
}

}  // namespace

// ---- converters ------------------------------------------------------------------------------

bool AddGraphOnCurveDisplay(const KAM_AnalysisResultGraphOnCurve& graph, KAM_DisplayableComposite& composite,
                            double scale) {
    const ON_3dPointArray& base = graph.BasePoints();
    const ON_3dPointArray& tips = graph.GraphPoints();
    const int n = base.Count();
    if (n == 0) return false;
    const bool teethOnly = graph.IsTeethOnly();
    const KAM_DisplayParameterLine_ptr red = LineParameter(kColorRed);
    ON_Polyline basePolyline, outline;
    bool ok = true;
    for (int i = 0; i < n; ++i) {
        const ON_3dPoint& b = base[i];
        // A graph point missing from a shorter list gives a tooth of length 0.
        const ON_3dPoint g = i < tips.Count() ? tips[i] : b;
        const ON_3dPoint t = b + (g - b) * scale;
        if (!teethOnly) {
            basePolyline.Append(b);
            outline.Append(t);
        }
        ok = AddLine(composite, b, t, red);
        if (!ok) return false;
    }
    if (teethOnly) return ok;
    if (graph.HasBaseLine()) ok = AddPolyline(composite, basePolyline, true, PolylineParameter(kColorBlue));
    return AddPolyline(composite, outline, true, PolylineParameter(kColorGreen));
}

bool AddCurveDeviationDisplay(KAM_CurveDeviation deviation, KAM_DisplayableComposite& composite, bool flip) {
    const ON_Polyline* samples = deviation.SamplePoints;
    const ON_Polyline* graph = deviation.GraphPoints;
    if (!deviation.Valid || !samples || !graph || samples->Count() == 0) return false;
    const double s = flip ? -deviation.ScalingFactor : deviation.ScalingFactor;
    const KAM_DisplayParameterLine_ptr red = LineParameter(kColorRed);
    ON_Polyline basePolyline, outline;
    const int n = std::min(samples->Count(), graph->Count());
    for (int i = 0; i < n; ++i) {
        const ON_3dPoint& b = (*samples)[i];
        const ON_3dPoint d = b + ((*graph)[i] - b) * s;
        basePolyline.Append(b);
        outline.Append(d);
        if (!AddLine(composite, b, d, red)) return false;
    }
    if (!AddPolyline(composite, basePolyline, true, PolylineParameter(kColorPurple))) return false;
    return AddPolyline(composite, outline, true, PolylineParameter(kColorBlue));
}

bool AddSurfaceNormalGraphDisplay(const ON_Surface& surface, const ON_2dPointArray& parameters,
                                  const KAM_Array<double>& values, KAM_DisplayableComposite& composite, double scale) {
    const int n = parameters.Count();
    if (n == 0) return true;
    if (values.GetCount() != n) return false;
    const KAM_DisplayParameterLine_ptr red = LineParameter(kColorRed);
    ON_Polyline basePolyline, outline;
    for (int i = 0; i < n; ++i) {
        ON_3dPoint p;
        ON_3dVector normal;
        if (!surface.EvNormal(parameters[i].x, parameters[i].y, p, normal)) return false;
        const ON_3dPoint t = p + normal * (scale * values[i]);
        basePolyline.Append(p);
        outline.Append(t);
        if (!AddLine(composite, p, t, red)) return false;
    }
    if (!AddPolyline(composite, basePolyline, false, PolylineParameter(kColorPurple))) return false;
    return AddPolyline(composite, outline, false, PolylineParameter(kColorBlue));
}

// ---- the host display ------------------------------------------------------------------------

KAM_AnalysisDisplay_ptr KAM_RhinoAnalysisDisplay::Instance() {
    KAM_AnalysisDisplay_ptr& d = Singleton();
    if (!d) d = KAM_AnalysisDisplay_ptr::Adopt(new KAM_RhinoAnalysisDisplay);
    static_cast<KAM_RhinoAnalysisDisplay*>(d.Get())->EnsureSubscriptions();
    return d;
}

void KAM_RhinoAnalysisDisplay::ReleaseInstance() {
    KAM_AnalysisDisplay_ptr& d = Singleton();
    if (!d) return;
    static_cast<KAM_RhinoAnalysisDisplay*>(d.Get())->Unsubscribe();
    d.Reset();
}

KAM_RhinoAnalysisDisplay::KAM_RhinoAnalysisDisplay() { m_container = new KAM_RhinoDisplayContainer; }

KAM_RhinoAnalysisDisplay::~KAM_RhinoAnalysisDisplay() {
    Unsubscribe();
    if (m_container) {
        (void)m_container->RemoveByKind(nullptr, false);
        m_container->Release();
        m_container = nullptr;
    }
}

void KAM_RhinoAnalysisDisplay::EnsureSubscriptions() {
    if (!m_documentSubscribed) {
        KAM_ModelEventHandler::Instance()->Subscribe(this, KAM_CloseDocumentEvent(), &OnCloseDocumentCB);
        m_documentSubscribed = true;
    }
    // A released manager took its subscribers with it: the next one is subscribed anew.
    const KAM_AnalysisManager_ptr manager = KAM_AnalysisManager::Instance();
    if (m_manager.RawObject() == manager.RawObject() && manager->FindSubscriberInfo(this)) return;
    if (m_manager) KAM_KindCast<KAM_EventSubscriber>(m_manager)->Unsubscribe(this);
    manager->Subscribe(this, KAM_AnalysisModifyEvent(), &OnAnalysisModifyCB);
    m_manager = KAM_BaseUnknown_ptr(manager.RawObject());
}

void KAM_RhinoAnalysisDisplay::Unsubscribe() {
    if (m_documentSubscribed) {
        if (const KAM_ModelEventHandler_ptr handler = KAM_ModelEventHandler::Existing()) handler->Unsubscribe(this);
        m_documentSubscribed = false;
    }
    if (auto* manager = KAM_KindCast<KAM_EventSubscriber>(m_manager)) manager->Unsubscribe(this);
    m_manager.Reset();
}

void KAM_RhinoAnalysisDisplay::Clear() {
    if (!m_container) return;
    (void)m_container->RemoveByKind(nullptr, false);
    m_container->Redraw();
}

void KAM_RhinoAnalysisDisplay::Remove(const KAM_AnalysisResult_ptr& result) {
    if (!m_container || !result) return;
    (void)m_container->RemoveByName(result->GetName().c_str());
    m_container->Redraw();
}

void KAM_RhinoAnalysisDisplay::Update(const KAM_AnalysisResult_ptr& result) {
    if (!m_container || !result) return;
    (void)m_container->RemoveByName(result->GetName().c_str());
    for (const KAM_AnalysisResultElement_ptr& e : result->Elements()) {
        if (!e || e->GetState() == KAM_AnalysisResultElement::kStateToRemove) continue;
        switch (e->GetKind()) {
            case KAM_AnalysisResultElement::kKindLabel: AddResultLabel(*result, *e); break;
            case KAM_AnalysisResultElement::kKindGraphOnCurve: AddGraphOnCurve(*result, *e); break;
            case KAM_AnalysisResultElement::kKindDistanceLabel: AddDistanceLabel(*result, *e); break;
            default: break;  // distance labels have no class in this build
        }
    }
    if (result->GetElementCount() > 0) m_container->Redraw();
}

// The container takes the composite made for it, which nothing else holds, instead of a copy.
void KAM_RhinoAnalysisDisplay::AddComposite(const KAM_AnalysisResult& result, KAM_DisplayableComposite& composite,
                                            KAM_AnalysisResultElement& element) {
    composite.m_name = result.GetName();
    const KAM_ContainerDisplayableID id = m_container->Add(KAM_Displayable_ptr(&composite));
    element.SetReserved(id.GetId());
}

void KAM_RhinoAnalysisDisplay::AddResultLabel(const KAM_AnalysisResult& result, KAM_AnalysisResultElement& element) {
    auto* label = KAM_KindCast<KAM_AnalysisResultLabel>(&element);
    if (!label || !label->IsVisible()) return;
    auto parameter = KAM_DisplayParameterPoint_ptr::Adopt(new KAM_DisplayParameterPoint);
    parameter->m_color = kColorRed;
    parameter->m_size = 2;
    parameter->m_style = 0;
    parameter->m_flags = KAM_DisplayParameter::kLabelFlag;  // the label alone, not the point
    parameter->m_geometryMask = kGeometryChannel;
    parameter->m_labelMask = kLabelChannel;
    KAM_DisplayablePoint point(label->GetPosition(), parameter);
    auto text = KAM_DisplayLabel_ptr::Adopt(new KAM_DisplayLabelPoint(label->GetText().c_str()));
    text->m_textColor = kColorBlack;
    text->m_dotColor = kColorWhite;
    text->m_dot = true;
    text->m_fontFace = L"Arial";
    text->m_height = 16;
    (void)point.AddLabel(text);
    auto composite = KAM_Ptr<KAM_DisplayableComposite>::Adopt(new KAM_DisplayableComposite);
    if (!composite->AddChildClone(point)) return;
    AddComposite(result, *composite, element);
}

// The two points joined by a line with the distance at the first; a projected distance also shows the
// points in space, each joined to its projection.
void KAM_RhinoAnalysisDisplay::AddDistanceLabel(const KAM_AnalysisResult& result, KAM_AnalysisResultElement& element) {
    auto* label = KAM_KindCast<KAM_AnalysisResultDistanceLabel>(&element);
    if (!label || !label->IsVisible()) return;
    const bool projected = label->IsProjected();
    const ON_3dPoint p1 = projected ? label->GetProjectedPointA() : label->GetPointA();
    const ON_3dPoint p2 = projected ? label->GetProjectedPointB() : label->GetPointB();
    auto pointParameter = KAM_DisplayParameterPoint_ptr::Adopt(new KAM_DisplayParameterPoint);
    pointParameter->m_color = kColorBlue;
    pointParameter->m_size = 5;
    pointParameter->m_style = 6;
    pointParameter->m_flags = kAnalysisDisplayFlags;
    pointParameter->m_geometryMask = kGeometryChannel;
    pointParameter->m_labelMask = kLabelChannel;
    auto composite = KAM_Ptr<KAM_DisplayableComposite>::Adopt(new KAM_DisplayableComposite);
    KAM_DisplayablePoint first(p1, pointParameter);
    auto text = KAM_DisplayLabel_ptr::Adopt(new KAM_DisplayLabelPoint(label->GetText().c_str()));
    text->m_textColor = kColorBlack;
    text->m_dotColor = kColorWhite;
    text->m_dot = true;
    (void)first.AddLabel(text);
    if (!composite->AddChildClone(first)) return;
    if (!composite->AddChildClone(KAM_DisplayablePoint(p2, pointParameter))) return;
    if (!AddLine(*composite, p1, p2, LineParameter(kColorYellow))) return;
    if (projected) {
        const KAM_DisplayParameterLine_ptr red = LineParameter(kColorRed);
        if (!composite->AddChildClone(KAM_DisplayablePoint(label->GetPointA(), pointParameter)) ||
            !composite->AddChildClone(KAM_DisplayablePoint(label->GetPointB(), pointParameter)) ||
            !AddLine(*composite, p1, label->GetPointA(), red) || !AddLine(*composite, p2, label->GetPointB(), red))
            return;
    }
    AddComposite(result, *composite, element);
}

void KAM_RhinoAnalysisDisplay::AddGraphOnCurve(const KAM_AnalysisResult& result, KAM_AnalysisResultElement& element) {
    auto* graph = KAM_KindCast<KAM_AnalysisResultGraphOnCurve>(&element);
    if (!graph || !graph->IsVisible()) return;
    auto composite = KAM_Ptr<KAM_DisplayableComposite>::Adopt(new KAM_DisplayableComposite);
    if (!AddGraphOnCurveDisplay(*graph, *composite, result.GetScale())) return;
    AddComposite(result, *composite, element);
}

void KAM_RhinoAnalysisDisplay::OnAnalysisModify(KAM_Event* event) {
    const auto* modify = KAM_KindCast<KAM_AnalysisModifyEvent>(event);
    if (!modify) return;
    const int id = modify->m_serialNumber;
    const int kind = modify->m_changeKind;
    if (id == -1 && (kind == KAM_AnalysisManager::kRemoved || kind == KAM_AnalysisManager::kSwitchedOff)) {
        Clear();
        return;
    }
    if (id == -1 && kind == KAM_AnalysisManager::kSwitchedOn) {
        // Switched on all at once: every active analysis is drawn again.
        const KAM_AnalysisManager_ptr manager = KAM_AnalysisManager::Instance();
        const KAM_AnalysisDefinitionArray listed = manager->GetDefinitions();
        for (const KAM_AnalysisDefinition_ptr& d : listed)
            if (d && d->IsActive()) Synchronise(d->GetResult(), kind);
        return;
    }
    KAM_AnalysisResult_ptr result;
    if (id >= 0) {
        const KAM_AnalysisManager_ptr manager = KAM_AnalysisManager::Instance();
        const KAM_AnalysisDefinition_ptr definition = manager ? manager->FindById(id) : KAM_AnalysisDefinition_ptr();
        if (definition) result = definition->GetResult();
    }
    if (result) Synchronise(result, kind);
}

void KAM_RhinoAnalysisDisplay::Synchronise(const KAM_AnalysisResult_ptr& result, int kind) {
    if (!result) return;
    switch (kind) {
        case KAM_AnalysisManager::kAdded:
        case KAM_AnalysisManager::kRecalculated:
        case KAM_AnalysisManager::kSwitchedOn: Update(result); break;
        case KAM_AnalysisManager::kRemoved:
        case KAM_AnalysisManager::kSwitchedOff: Remove(result); break;
        default: break;
    }
    KAM_AnalysisResultElementArray& elements = result->Elements();
    for (int i = elements.GetCount() - 1; i >= 0; --i) {
        if (elements[i] && elements[i]->GetState() == KAM_AnalysisResultElement::kStateToRemove)
            elements.RemoveAt(i);
        else if (elements[i])
            elements[i]->SetState(KAM_AnalysisResultElement::kStateSynchronised);
    }
    result->SetState(KAM_AnalysisResult::kStateSynchronised);
}
