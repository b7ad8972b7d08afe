// CRhinoObject: state, selection and geometry services.
#include "platform/rhino/rhino_object.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "platform/opennurbs/on_mesh_topology.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_doc.h"
#include "platform/rhino/rhino_event_dispatch.h"
#include "platform/rhino/rhino_event_watcher.h"
#include "platform/rhino/rhino_display_host.h"
#include "platform/rhino/rhino_visual_analysis_mode.h"

CRhinoObject::~CRhinoObject() = default;

ON::object_type CRhinoObject::ObjectType() const {
    if (CRhinoInstanceObject::Cast(this)) return ON::instance_reference;
    return m_geometry ? m_geometry->ObjectType() : ON::unknown_object_type;
}

namespace {

// A cache of a document's object is made on the UI thread only: a worker that finds it missing
// would race the UI thread making it. Reading a cache made already is allowed from any thread.
void CheckCacheBuild(const CRhinoDoc* doc, const char* what) {
    if (!doc || RhinoApp().OnUiThread()) return;
    std::fprintf(stderr, "CRhinoObject: making %s from a thread other than the UI thread\n", what);
    std::abort();
}

}  // namespace

const ON_Brep* CRhinoObject::Brep() const {
    if (const ON_Brep* brep = ON_Brep::Cast(m_geometry.get())) return brep;
    const ON_Surface* surface = ON_Surface::Cast(m_geometry.get());
    if (!surface) return nullptr;
    if (!m_brep_form) {
        CheckCacheBuild(m_doc, "a brep form");
        m_brep_form.reset(surface->BrepForm());
    }
    return m_brep_form.get();
}

bool CRhinoObject::IsVisible() const {
    if (IsHidden()) return false;
    if (!m_doc) return true;
    const CRhinoLayerTable& layers = m_doc->m_layer_table;
    const int layer = m_attributes.m_layer_index;
    return layer < 0 || layer >= layers.LayerCount() || layers[layer].IsVisible();
}

int CRhinoObject::Select(bool select, bool, bool persistent, bool) {
    if (select && (m_deleted || !IsVisible() || IsLocked())) return 0;
    const int before = m_selected;
    m_selected = select ? (persistent ? 2 : 1) : 0;
    if (m_doc && (before != 0) != (m_selected != 0)) {
        CRhinoDoc& doc = *m_doc;
        RhinoForEachWatcher([&](CRhinoEventWatcher& w) {
            if (select)
                w.OnSelectObject(doc, *this);
            else
                w.OnDeselectObject(doc, *this);
        });
    }
    return m_selected;
}

int CRhinoObject::SelectSubObject(const ON_COMPONENT_INDEX& component, bool select, bool) {
    const ON_Brep* brep = Brep();
    const bool named =
        brep &&
        (component.m_type == ON_COMPONENT_INDEX::brep_face || component.m_type == ON_COMPONENT_INDEX::brep_edge) &&
        brep->BrepComponent(component) != nullptr;
    if (!named || (select && (m_deleted || !IsVisible() || IsLocked()))) return 0;
    auto& list = m_selected_components;
    const auto at = std::find(list.begin(), list.end(), component);
    if (select && at == list.end()) list.push_back(component);
    if (!select && at != list.end()) list.erase(at);
    return static_cast<int>(list.size());
}

bool CRhinoObject::IsSubObjectSelected(const ON_COMPONENT_INDEX& component) const {
    return std::find(m_selected_components.begin(), m_selected_components.end(), component) !=
           m_selected_components.end();
}

ON_BoundingBox CRhinoObject::BoundingBox() const {
    if (m_geometry) return m_geometry->BoundingBox();
    ON_BoundingBox box;
    if (const CRhinoInstanceObject* instance = CRhinoInstanceObject::Cast(this)) {
        for (int i = 0; i < instance->SubObjectCount(); ++i) box.Union(instance->SubObject(i)->BoundingBox());
    }
    return box;
}

namespace {
std::atomic<int> g_render_mesh_builds{0};

// A wire is drawn through this many points per span, and at most this many in all.
constexpr int kWirePointsPerSpan = 16;
constexpr int kMaxWirePoints = 4096;

void AppendCurveWire(const ON_Curve& curve, std::vector<ON_Polyline>& wires) {
    const int spans = curve.SpanCount();
    if (spans < 1) return;
    std::vector<double> knots(static_cast<size_t>(spans) + 1);
    if (!curve.GetSpanVector(knots.data())) return;
    const int per_span = std::max(1, std::min(kWirePointsPerSpan, kMaxWirePoints / spans));
    ON_Polyline polyline;
    polyline.SetCapacity(spans * per_span + 1);
    for (int s = 0; s < spans; ++s)
        for (int k = 0; k < per_span; ++k)
            polyline.Append(curve.PointAt(knots[s] + (knots[s + 1] - knots[s]) * k / per_span));
    polyline.Append(curve.PointAt(knots[spans]));
    wires.push_back(std::move(polyline));
}

// The naked edges of a mesh (those along one face) chained into polylines.
void AppendMeshBoundary(const ON_Mesh& mesh, std::vector<ON_Polyline>& wires) {
    const ON_MeshTopology& top = mesh.Topology();
    const int edges = top.TopEdgeCount();
    std::vector<char> done(static_cast<size_t>(edges), 0);
    const auto naked = [&](int e) {
        return e >= 0 && e < edges && !done[size_t(e)] && top.m_tope[e].m_topf_count == 1;
    };
    for (int first = 0; first < edges; ++first) {
        if (!naked(first)) continue;
        done[size_t(first)] = 1;
        ON_Polyline chain;
        chain.Append(ON_3dPoint(top.TopVertexPoint(top.m_tope[first].m_topvi[0])));
        int at = top.m_tope[first].m_topvi[1];
        chain.Append(ON_3dPoint(top.TopVertexPoint(at)));
        for (bool grew = true; grew && at >= 0 && at < top.TopVertexCount();) {
            grew = false;
            const ON_MeshTopologyVertex& v = top.m_topv[at];
            for (int k = 0; k < v.m_tope_count && !grew; ++k) {
                const int e = v.m_topei[k];
                if (!naked(e)) continue;
                done[size_t(e)] = 1;
                at = top.m_tope[e].m_topvi[0] == at ? top.m_tope[e].m_topvi[1] : top.m_tope[e].m_topvi[0];
                chain.Append(ON_3dPoint(top.TopVertexPoint(at)));
                grew = true;
            }
        }
        wires.push_back(std::move(chain));
    }
}
}  // namespace

namespace {
// A real curve of an edge's part: the proxy's shown curve copied, trimmed and turned as the edge is.
ON_Curve* EdgeCurveCopy(const ON_BrepEdge& edge) {
    const ON_Curve* real = edge.ProxyCurve();
    if (!real) return nullptr;
    std::unique_ptr<ON_Curve> copy(real->DuplicateCurve());
    if (!copy) return nullptr;
    const ON_Interval part = edge.ProxyCurveDomain();
    const ON_Interval whole = real->Domain();
    if ((part[0] != whole[0] || part[1] != whole[1]) && !copy->Trim(part)) return nullptr;
    if (edge.ProxyCurveIsReversed() && !copy->Reverse()) return nullptr;
    return copy.release();
}

// The interior knots of a surface along a direction: the ends of its spans, the domain's ends left out.
std::vector<double> InteriorKnots(const ON_Surface& surface, int dir) {
    const int spans = surface.SpanCount(dir);
    if (spans < 2) return {};
    std::vector<double> knots(static_cast<size_t>(spans) + 1);
    if (!surface.GetSpanVector(dir, knots.data())) return {};
    return std::vector<double>(knots.begin() + 1, knots.end() - 1);
}
}  // namespace

int CRhinoObject::GetWireframeCurves(ON_SimpleArray<ON_Curve*>& curves, bool isocurves) const {
    const int before = curves.Count();
    if (!m_geometry || ON_Point::Cast(m_geometry.get()) || ON_TextDot::Cast(m_geometry.get()) ||
        ON_Mesh::Cast(m_geometry.get()))
        return 0;
    if (const ON_Curve* curve = ON_Curve::Cast(m_geometry.get())) {
        if (ON_Curve* copy = curve->DuplicateCurve()) curves.Append(copy);
        return curves.Count() - before;
    }
    const ON_Brep* brep = Brep();
    if (!brep) return 0;
    for (int i = 0; i < brep->m_E.Count(); ++i)
        if (ON_Curve* copy = EdgeCurveCopy(brep->m_E[i])) curves.Append(copy);
    if (isocurves) {
        for (int f = 0; f < brep->m_F.Count(); ++f) {
            const ON_Surface* surface = brep->m_F[f].SurfaceOf();
            if (!surface) continue;
            for (int dir = 0; dir < 2; ++dir)
                for (double c : InteriorKnots(*surface, 1 - dir))
                    if (ON_Curve* iso = surface->IsoCurve(dir, c)) curves.Append(iso);
        }
    }
    return curves.Count() - before;
}

ON_Color CRhinoObject::ObjectDrawColor(bool selection) const {
    if (selection && m_selected) return ON_Color(kSelectionColour[0], kSelectionColour[1], kSelectionColour[2]);
    if (m_attributes.m_color_source == ON_3dmObjectAttributes::color_from_object) return m_attributes.m_color;
    if (m_doc && m_attributes.m_layer_index >= 0 && m_attributes.m_layer_index < m_doc->m_layer_table.LayerCount())
        return m_doc->m_layer_table[m_attributes.m_layer_index].m_color;
    return ON_Color(kWireColour[0], kWireColour[1], kWireColour[2]);
}

const std::vector<ON_Polyline>& CRhinoObject::WirePolylines() const { return *SharedWirePolylines(); }

std::shared_ptr<const std::vector<ON_Polyline>> CRhinoObject::SharedWirePolylines() const {
    if (m_wires) return m_wires;
    auto wires = std::make_shared<std::vector<ON_Polyline>>();
    if (m_geometry && !ON_Point::Cast(m_geometry.get()) && !ON_TextDot::Cast(m_geometry.get())) {
        if (const ON_Curve* curve = ON_Curve::Cast(m_geometry.get())) {
            AppendCurveWire(*curve, *wires);
        } else if (const ON_Mesh* mesh = ON_Mesh::Cast(m_geometry.get())) {
            AppendMeshBoundary(*mesh, *wires);
        } else if (const ON_Brep* brep = Brep()) {
            for (int i = 0; i < brep->m_E.Count(); ++i) AppendCurveWire(brep->m_E[i], *wires);
        }
    }
    m_wires_finite = true;
    for (const ON_Polyline& polyline : *wires)
        for (int i = 0; i < polyline.Count(); ++i) m_wires_finite = m_wires_finite && polyline[i].IsValid();
    m_wires = std::move(wires);
    return m_wires;
}

bool CRhinoObject::WirePolylinesFinite() const {
    (void)SharedWirePolylines();
    return m_wires_finite;
}

int CRhinoObject::RenderMeshBuildCount() { return g_render_mesh_builds.load(); }

int CRhinoObject::GetMeshes(int mesh_type, ON_SimpleArray<const ON_Mesh*>& meshes) const {
    constexpr int kRenderMesh = 1;
    if (mesh_type != kRenderMesh || !m_geometry) return 0;
    if (const ON_Mesh* mesh = ON_Mesh::Cast(m_geometry.get())) {
        meshes.Append(mesh);
        return 1;
    }
    if (!ON_Brep::Cast(m_geometry.get()) && !ON_Surface::Cast(m_geometry.get())) return 0;
    const ON_MeshParameters parameters = m_doc ? m_doc->Properties().RenderMeshParameters() : ON_MeshParameters();
    if (!m_render_meshes_made || m_render_mesh_parameters != parameters) {
        CheckCacheBuild(m_doc, "render meshes");
        m_render_meshes.clear();
        if (const ON_Brep* brep = Brep()) {
            ON_SimpleArray<ON_Mesh*> made;
            brep->CreateMesh(parameters, made);
            for (int i = 0; i < made.Count(); ++i) m_render_meshes.emplace_back(made[i]);
        }
        ++g_render_mesh_builds;
        m_render_mesh_parameters = parameters;
        m_render_meshes_made = true;
    }
    for (const std::unique_ptr<ON_Mesh>& mesh : m_render_meshes) meshes.Append(mesh.get());
    return static_cast<int>(m_render_meshes.size());
}

bool CRhinoObject::HasCurrentRenderMeshes() const {
    if (ON_Mesh::Cast(m_geometry.get())) return true;
    const ON_MeshParameters parameters = m_doc ? m_doc->Properties().RenderMeshParameters() : ON_MeshParameters();
    return m_render_meshes_made && m_render_mesh_parameters == parameters;
}

const CRhinoMaterial& CRhinoObject::ObjectMaterial() const {
    static const CRhinoMaterialTable no_document;  // immutable: only its default is read
    const CRhinoMaterialTable& table = m_doc ? m_doc->m_material_table : no_document;
    return table[m_attributes.m_material_index];
}

const CRhinoObject* CRhinoInstanceObject::SubObject(int i) const {
    return i >= 0 && i < SubObjectCount() ? m_parts[static_cast<size_t>(i)].get() : nullptr;
}

bool CRhinoObject::EnableAnalysisMode(const ON_UUID& mode_id, bool enable) {
    auto it = std::find(m_analysis_modes.begin(), m_analysis_modes.end(), mode_id);
    if (!enable) {
        if (it != m_analysis_modes.end()) {
            m_analysis_modes.erase(it);
            RhinoViewsChanged();
        }
        return true;
    }
    const CRhinoVisualAnalysisMode* mode = CRhinoVisualAnalysisMode::Mode(mode_id);
    if (!mode || !mode->ObjectSupportsAnalysisMode(this)) return false;
    if (it == m_analysis_modes.end()) {
        m_analysis_modes.push_back(mode_id);
        RhinoViewsChanged();
    }
    return true;
}

bool CRhinoObject::InAnalysisMode(const ON_UUID& mode_id) const {
    if (mode_id == ON_nil_uuid) return !m_analysis_modes.empty();
    return std::find(m_analysis_modes.begin(), m_analysis_modes.end(), mode_id) != m_analysis_modes.end();
}
