// Where each kind of display label sits on the geometry of its displayable kind.
#include "display/displayables/display_label.h"

#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_curve.h"
#include "platform/opennurbs/on_mesh.h"
#include "platform/opennurbs/on_mesh_topology.h"
#include "platform/opennurbs/on_polyline.h"
#include "platform/opennurbs/on_surface.h"

namespace {

// The parameter itself when the domain holds it, else the domain start.
double InDomainOrStart(const ON_Interval& domain, double t) { return domain.Includes(t) ? t : domain[0]; }

bool Evaluated(const ON_3dPoint& p, ON_3dPoint& point) {
    if (!p.IsValid()) return false;
    point = p;
    return true;
}

}  // namespace

KAM_DisplayLabel::KAM_DisplayLabel(const wchar_t* text) : m_text(text) {}

ON_3dPoint KAM_DisplayLabelLine::Place(const ON_3dPoint& start, const ON_3dPoint& end) const {
    return (1.0 - m_position) * start + m_position * end;
}

bool KAM_DisplayLabelPolyline::Place(const ON_Polyline& polyline, ON_3dPoint& point) const {
    const int count = polyline.PointCount();
    if (m_placement == kAtVertex) {
        if (count < 1) return false;
        point = polyline[m_index >= 0 && m_index < count ? m_index : 0];
        return true;
    }
    if (m_placement != kInSegment || count < 2) return false;
    const int segment = m_index >= 0 && m_index < polyline.SegmentCount() ? m_index : 0;
    const ON_3dPoint& a = polyline[segment];
    const ON_3dPoint& b = polyline[segment + 1];
    point = (1.0 - m_fraction) * a + m_fraction * b;
    return true;
}

bool KAM_DisplayLabelCurve::Place(const ON_Curve& curve, ON_3dPoint& point) const {
    return Evaluated(curve.PointAt(InDomainOrStart(curve.Domain(), m_parameter)), point);
}

bool KAM_DisplayLabelBrepEdge::Place(const ON_Curve& edgeCurve, ON_3dPoint& point) const {
    return Evaluated(edgeCurve.PointAt(InDomainOrStart(edgeCurve.Domain(), m_parameter)), point);
}

bool KAM_DisplayLabelSurface::Place(const ON_Surface& surface, ON_3dPoint& point) const {
    return Evaluated(surface.PointAt(InDomainOrStart(surface.Domain(0), m_u), InDomainOrStart(surface.Domain(1), m_v)),
                     point);
}

bool KAM_DisplayLabelBrep::Place(const ON_Brep& brep, ON_3dPoint& point) const {
    const ON_BrepFace* face = brep.Face(m_faceIndex);
    if (!face) face = brep.Face(0);
    if (!face) return false;
    return Evaluated(face->PointAt(m_u, m_v), point);
}

bool KAM_DisplayLabelMesh::Place(const ON_Mesh& mesh, ON_3dPoint& point) const {
    auto indexIn = [this](int count) { return m_index >= 0 && m_index < count ? m_index : 0; };
    auto toDouble = [](const ON_3fPoint& p) { return ON_3dPoint(p.x, p.y, p.z); };
    if (m_placement == kAtFace) {
        if (mesh.FaceCount() < 1) return false;
        const ON_MeshFace& face = mesh.m_F[indexIn(mesh.FaceCount())];
        if (!face.IsValid(mesh.VertexCount())) return false;
        const int corners = face.IsQuad() ? 4 : 3;
        ON_3dPoint sum(0.0, 0.0, 0.0);
        for (int k = 0; k < corners; ++k) sum = sum + toDouble(mesh.m_V[face.vi[k]]);
        point = sum / corners;
        return true;
    }
    if (m_placement != kAtVertex && m_placement != kAtEdge) return false;
    if (mesh.VertexCount() < 1) return false;
    const ON_MeshTopology& topology = mesh.Topology();
    if (m_placement == kAtVertex) {
        if (topology.TopVertexCount() < 1) return false;
        point = toDouble(topology.TopVertexPoint(indexIn(topology.TopVertexCount())));
        return true;
    }
    if (topology.TopEdgeCount() < 1) return false;
    const ON_MeshTopologyEdge& edge = topology.m_tope[indexIn(topology.TopEdgeCount())];
    const ON_3dPoint a = toDouble(topology.TopVertexPoint(edge.m_topvi[0]));
    const ON_3dPoint b = toDouble(topology.TopVertexPoint(edge.m_topvi[1]));
    point = 0.5 * (a + b);
    return true;
}
