// The multi-plane sections: object records, the preparation and section passes on the pool, and the
// section curves chained across faces.
#include "analysis/sections/section_analysis_n_definition_impl.h"

#include <algorithm>
#include <memory>

#include "analysis/sections/host_plane_intersections.h"
#include "analysis/sections/surface_plane_intersection.h"
#include "document/conversions/curve_conversions.h"
#include "document/conversions/face_conversions.h"
#include "document/conversions/surface_conversions.h"
#include "document/wrappers/rhino_brep_object.h"
#include "document/wrappers/wrapper_factories.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_nurbs_surface.h"
#include "platform/opennurbs/on_plane.h"
#include "platform/opennurbs/on_polyline_curve.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_doc.h"

namespace {

KAM_Rhino_Object_ptr AsRhinoObject(const KAM_FeatureObj_ptr& feature) { return KAM_Rhino_Object_ptr(feature); }

KAM_BoundingBox BoxOf(const KAM_FeatureObj_ptr& feature) {
    KAM_BoundingBox box;
    const KAM_Rhino_Object_ptr object = AsRhinoObject(feature);
    if (!object || !object->GetBoundingBox(box)) return KAM_BoundingBox();
    return box;
}

bool IsFilledBox(const KAM_BoundingBox& box) {
    for (int a = 0; a < 3; ++a)
        if (box.m_min[a] == KAM_UNSET_VALUE || box.m_max[a] == KAM_UNSET_VALUE ||
            box.m_min[a] == KAM_NEGATIVE_UNSET_VALUE || box.m_max[a] == KAM_NEGATIVE_UNSET_VALUE ||
            box.m_min[a] > box.m_max[a])
            return false;
    return true;
}

double DocumentTolerance() {
    const CRhinoDoc* doc = RhinoApp().ActiveDoc();
    const double t = doc ? doc->Properties().GetCurrentSettings().m_ModelAbsoluteTolerance : ON_UNSET_VALUE;
    return ON_IsValid(t) && t > 0.0 ? t : 0.001;
}

// Document objects by serial number; free objects (serial 0, all alike) by their own identity.
bool Designates(const KAM_FeatureObj_ptr& a, const KAM_FeatureObj_ptr& b) {
    if (!a || !b) return false;
    const unsigned int serial = a->GetSerialNumber();
    if (serial != b->GetSerialNumber()) return false;
    return serial != 0 || a.Get() == b.Get() || a->IsSameObject(*b);
}

double SquaredDistance(const KAM_Point3d& a, const KAM_Point3d& b) { return (a - b).SquaredLength(); }

}  // namespace

// ---- results and records -------------------------------------------------------------------------

KAM_SectionAnalysisNDefinitionImpl::PlaneResult::PlaneResult()
    : contours(new KAM_ObjectArray<KAM_CurveOnSurface_ptr>(10)),
      polylines(new KAM_ObjectArray<KAM_Polyline3d_ptr>(10)) {
    // The world XY plane with its equation.
    (void)plane.CreateFromNormal({0, 0, 0}, {0, 0, 1});
}

KAM_SectionAnalysisNDefinitionImpl::PlaneResult::PlaneResult(const PlaneResult& other)
    : plane(other.plane),
      contours(new KAM_ObjectArray<KAM_CurveOnSurface_ptr>(*other.contours)),
      polylines(new KAM_ObjectArray<KAM_Polyline3d_ptr>(*other.polylines)),
      samples(other.samples) {}

KAM_SectionAnalysisNDefinitionImpl::PlaneResult& KAM_SectionAnalysisNDefinitionImpl::PlaneResult::operator=(
    const PlaneResult& other) {
    if (this == &other) return *this;
    plane = other.plane;
    *contours = *other.contours;
    *polylines = *other.polylines;
    samples = other.samples;
    return *this;
}

KAM_SectionAnalysisNDefinitionImpl::PlaneResult::~PlaneResult() {
    delete contours;
    delete polylines;
}

KAM_SectionAnalysisNDefinitionImpl::ObjectRecord* KAM_SectionAnalysisNDefinitionImpl::FindActive(
    const KAM_FeatureObj_ptr& feature, std::size_t* index) const {
    for (std::size_t i = 0; i < m_active.size(); ++i)
        if (Designates(m_active[i]->feature, feature)) {
            if (index) *index = i;
            return m_active[i];
        }
    return nullptr;
}

KAM_SectionAnalysisNDefinitionImpl::ObjectRecord* KAM_SectionAnalysisNDefinitionImpl::FindInactive(
    const KAM_FeatureObj_ptr& feature, std::size_t* index) const {
    for (std::size_t i = 0; i < m_inactive.size(); ++i)
        if (Designates(m_inactive[i]->feature, feature)) {
            if (index) *index = i;
            return m_inactive[i];
        }
    return nullptr;
}

void KAM_SectionAnalysisNDefinitionImpl::AddObject(const KAM_FeatureObj_ptr& feature) {
    if (!feature) return;
    if (FindActive(feature)) return;
    std::size_t index = 0;
    if (ObjectRecord* cached = FindInactive(feature, &index)) {
        m_inactive.erase(m_inactive.begin() + static_cast<std::ptrdiff_t>(index));
        m_active.push_back(cached);
        return;
    }
    ObjectRecord& record = m_records.emplace_back();
    record.feature = feature;
    record.box = BoxOf(feature);
    m_active.push_back(&record);
}

int KAM_SectionAnalysisNDefinitionImpl::ReplaceObject(const KAM_FeatureObj_ptr& oldFeature,
                                                      const KAM_FeatureObj_ptr& newFeature) {
    if (!oldFeature || !newFeature) return -1;
    if (oldFeature->GetSerialNumber() != newFeature->GetSerialNumber() || oldFeature->GetSerialNumber() == 0) {
        AddObject(newFeature);
        return RemoveObject(oldFeature);
    }
    for (ObjectRecord& record : m_records) {
        if (!Designates(record.feature, oldFeature)) continue;
        const int id = record.displayId;
        record.displayId = -1;
        record.feature = newFeature;
        record.prepared = false;
        record.box = BoxOf(newFeature);
        record.faces.Empty();
        record.results.clear();
        return id;
    }
    return -1;
}

int KAM_SectionAnalysisNDefinitionImpl::RemoveObject(const KAM_FeatureObj_ptr& feature) {
    if (!feature) return -1;
    std::size_t index = 0;
    ObjectRecord* record = FindActive(feature, &index);
    if (!record) return -1;
    const int id = record->displayId;
    record->displayId = -1;
    m_inactive.push_back(record);
    m_active.erase(m_active.begin() + static_cast<std::ptrdiff_t>(index));
    return id;
}

void KAM_SectionAnalysisNDefinitionImpl::Clear() {
    for (ObjectRecord* record : m_active) {
        record->displayId = -1;
        m_inactive.push_back(record);
    }
    m_active.clear();
}

void KAM_SectionAnalysisNDefinitionImpl::ReleaseAll() {
    m_active.clear();
    m_inactive.clear();
    m_records.clear();
}

KAM_BoundingBox KAM_SectionAnalysisNDefinitionImpl::GetBoundingBox() const {
    KAM_BoundingBox box;
    for (const ObjectRecord* record : m_active) {
        if (!IsFilledBox(record->box)) continue;
        (void)box.Union(record->box.m_min);
        (void)box.Union(record->box.m_max);
    }
    return box;
}

// ---- the passes ----------------------------------------------------------------------------------

void KAM_SectionAnalysisNDefinitionImpl::RunItems(const KAM::Concurrency::ThreadPool::WorkList& items) {
    KAM::Concurrency::ThreadPool pool;
    pool.threadCount = KAM::Concurrency::FillCachedWorkerCount();
    pool.Run(items);
    for (KAM::Concurrency::ThreadPool::WorkItem* item : items) delete item;
}

KAM_SectionAnalysisNDefinitionImpl::PrepareWorker::PrepareWorker(ObjectRecord& record,
                                                                 const KAM_ObjectArray<KAM_Plane>& planes)
    : m_record(record), m_planes(planes), m_kind(KAM_FeatureObj::kFeatureNone), m_geometry(nullptr) {
    // On the calling thread: the wrapper's host geometry, an extrusion's brep form included, is made
    // current here so that the worker only reads it.
    const KAM_Rhino_Object_ptr object = AsRhinoObject(record.feature);
    if (!object) return;
    m_kind = object->GetFeatureKind();
    if (m_kind == KAM_FeatureObj::kFeatureSurface) m_geometry = object->GetONGeometry();
    if (m_kind == KAM_FeatureObj::kFeaturePolysurface) m_geometry = KAM_Rhino_Brep_Object::GetONBrep(*object);
}

void KAM_SectionAnalysisNDefinitionImpl::PrepareWorker::Run() {
    bool meets = false;
    for (const KAM_Plane& plane : m_planes)
        if (m_record.box.IntersectsPlane(plane)) {
            meets = true;
            break;
        }
    if (!meets) return;
    KAM_ObjectArray<KAM_Face_ptr> kept(10);
    bool failed = false;
    switch (m_kind) {
        case KAM_FeatureObj::kFeatureSurface: {
            m_record.mode = kOwnKernel;
            if (const ON_BrepFace* face = ON_BrepFace::Cast(m_geometry)) {
                KAM_Face_ptr out;
                if (ConvertONBrepFaceToFace(*face, out, kFaceTolerance) && out)
                    kept.Append(out);
                else
                    failed = true;
            } else if (const ON_NurbsSurface* nurbs = ON_NurbsSurface::Cast(m_geometry)) {
                auto surface = KAM_Ptr<KAM_NurbsSurface>::Adopt(new KAM_NurbsSurface);
                if (nurbs->IsValid() && ConvertONNurbsSurfaceToNurbsSurface(*nurbs, *surface))
                    kept.Append(KAM_Face_ptr::Adopt(new KAM_Face(KAM_Surface_ptr(surface.Get()), kFaceTolerance)));
                else
                    failed = true;
            }
            break;
        }
        case KAM_FeatureObj::kFeaturePolysurface: {
            m_record.mode = kOwnKernel;
            const ON_Brep* brep = ON_Brep::Cast(m_geometry);
            if (!brep) break;
            for (int i = 0; i < brep->m_F.Count(); ++i) {
                KAM_Face_ptr out;
                const bool converted = ConvertONBrepFaceToFace(brep->m_F[i], out, kFaceTolerance) && out;
                if (!converted) failed = true;
                if (converted && !failed) kept.Append(out);
            }
            break;
        }
        case KAM_FeatureObj::kFeatureMesh:
            m_record.mode = kHostMesh;
            m_record.results.assign(1, ResultVector());
            return;
        default: return;
    }
    if (failed) return;
    for (const KAM_Face_ptr& face : kept) {
        (void)face->RepairLoops(0.0);
        m_record.faces.Append(face);
    }
    m_record.results.assign(static_cast<std::size_t>(m_record.faces.GetCount()), ResultVector());
    m_record.prepared = true;
}

void KAM_SectionAnalysisNDefinitionImpl::KamSectionWorker::Run() {
    KAM_SurfacePlaneIntersection context(kGridSpacing);
    context.SetFace(m_face);
    const std::size_t n = static_cast<std::size_t>(m_planes.GetCount());
    for (std::size_t j = 0; j < n && j < m_results.size(); ++j) {
        PlaneResult& result = m_results[j];
        result.plane = m_planes[static_cast<int>(j)];
        context.plane = result.plane;
        context.Intersect(*result.contours);
        result.polylines->Empty();
        for (const KAM_CurveOnSurface_ptr& contour : *result.contours) {
            auto polyline = KAM_Polyline3d_ptr::Adopt(new KAM_Polyline3d);
            if (contour) (void)contour->ToPolyline3d(*polyline);
            result.polylines->Append(polyline);
        }
    }
}

void KAM_SectionAnalysisNDefinitionImpl::OnSectionWorker::Run() {
    const int n = m_planes.GetCount();
    m_results.resize(static_cast<std::size_t>(n));
    for (int j = 0; j < n; ++j) {
        PlaneResult& result = m_results[static_cast<std::size_t>(j)];
        result.plane = m_planes[j];
        result.polylines->Empty();
        const KAM_Plane& p = result.plane;
        const ON_Plane host(ON_3dPoint(p.origin.x, p.origin.y, p.origin.z),
                            ON_3dVector(p.zAxis.x, p.zAxis.y, p.zAxis.z));
        ON_SimpleArray<ON_Curve*> curves;
        (void)IntersectObjectMeshesWithPlane(m_object.Get(), &host, curves);
        for (int k = 0; k < curves.Count(); ++k) {
            if (const ON_PolylineCurve* c = ON_PolylineCurve::Cast(curves[k])) {
                auto polyline = KAM_Polyline3d_ptr::Adopt(new KAM_Polyline3d);
                if (ConvertONPolylineCurveToPolyline3d(*c, *polyline)) result.polylines->Append(polyline);
            }
            delete curves[k];
        }
    }
}

void KAM_SectionAnalysisNDefinitionImpl::RunPrepareWorkers(const KAM_ObjectArray<KAM_Plane>& planes) {
    KAM::Concurrency::ThreadPool::WorkList items;
    for (ObjectRecord* record : m_active)
        if (!record->prepared) items.Append(new PrepareWorker(*record, planes));
    m_lastPrepareItems = items.GetCount();
    RunItems(items);
}

void KAM_SectionAnalysisNDefinitionImpl::RunSectionWorkers(const KAM_ObjectArray<KAM_Plane>& planes) {
    const std::size_t n = static_cast<std::size_t>(planes.GetCount());
    KAM::Concurrency::ThreadPool::WorkList items;
    m_lastFaceItems = 0;
    m_lastMeshItems = 0;
    for (ObjectRecord* record : m_active) {
        if (record->mode == kOwnKernel) {
            const int faces = std::min<int>(record->faces.GetCount(), static_cast<int>(record->results.size()));
            for (int i = 0; i < faces; ++i) {
                ResultVector& results = record->results[static_cast<std::size_t>(i)];
                bool current = results.size() == n;
                for (std::size_t j = 0; current && j < n; ++j)
                    current = results[j].plane == planes[static_cast<int>(j)];
                if (current) continue;
                results.clear();
                results.resize(n);
                record->curvatureDone = false;
                items.Append(new KamSectionWorker(record->faces[i], planes, results));
                ++m_lastFaceItems;
            }
        } else if (record->mode == kHostMesh && !record->results.empty()) {
            record->curvatureDone = false;
            const KAM_Rhino_Object_ptr object = AsRhinoObject(record->feature);
            if (!object) continue;
            items.Append(new OnSectionWorker(object, planes, record->results[0]));
            ++m_lastMeshItems;
        }
    }
    RunItems(items);
}

// ---- section curves ------------------------------------------------------------------------------

namespace {

struct ChainNode {
    bool taken = false;
    int index = 0;
    int linkFirst = -1;
    int linkLast = -1;
    KAM_Point3d first, last;
};

void LinkChainNodes(std::vector<ChainNode>& nodes, double tolerance) {
    const double limit = tolerance * tolerance;
    for (std::size_t p = 0; p < nodes.size(); ++p)
        for (std::size_t q = p + 1; q < nodes.size(); ++q) {
            const double d[4] = {
                SquaredDistance(nodes[p].first, nodes[q].first), SquaredDistance(nodes[p].first, nodes[q].last),
                SquaredDistance(nodes[p].last, nodes[q].first), SquaredDistance(nodes[p].last, nodes[q].last)};
            int best = 0;
            for (int k = 1; k < 4; ++k)
                if (d[k] < d[best]) best = k;
            if (!(d[best] < limit)) continue;
            const bool pAtFirst = best < 2, qAtFirst = best % 2 == 0;
            (pAtFirst ? nodes[p].linkFirst : nodes[p].linkLast) = static_cast<int>(q);
            (qAtFirst ? nodes[q].linkFirst : nodes[q].linkLast) = static_cast<int>(p);
        }
}

void AppendPoints(const KAM_Polyline3d& piece, bool forwards, KAM_Polyline3d& chain) {
    const KAM_ObjectArray<KAM_Point3d>& points = piece.Points();
    const int n = points.GetCount();
    for (int i = 0; i < n; ++i) (void)chain.AppendPoint(points[forwards ? i : n - 1 - i]);
}

KAM_Polyline3d BuildChainPolyline(std::vector<ChainNode>& nodes, int start, const std::vector<KAM_Polyline3d>& input) {
    KAM_Polyline3d chain;
    ChainNode& s = nodes[static_cast<std::size_t>(start)];
    // The start ends at its linked end: backwards when that is its first point.
    const bool atFirst = s.linkFirst >= 0;
    AppendPoints(input[static_cast<std::size_t>(s.index)], !atFirst, chain);
    s.taken = true;
    int previous = start;
    int next = atFirst ? s.linkFirst : s.linkLast;
    while (next >= 0 && !nodes[static_cast<std::size_t>(next)].taken) {
        ChainNode& node = nodes[static_cast<std::size_t>(next)];
        // The exit is the first link not pointing back; the piece runs towards it.
        const bool exitAtLast = node.linkFirst == previous;
        AppendPoints(input[static_cast<std::size_t>(node.index)], exitAtLast, chain);
        node.taken = true;
        previous = next;
        next = exitAtLast ? node.linkLast : node.linkFirst;
    }
    return chain;
}

}  // namespace

void ChainPolylines(const std::vector<KAM_Polyline3d>& input, double tolerance, std::vector<KAM_Polyline3d>& out) {
    std::vector<ChainNode> nodes;
    nodes.reserve(input.size());
    for (std::size_t i = 0; i < input.size(); ++i) {
        ChainNode node;
        node.index = static_cast<int>(i);
        const KAM_ObjectArray<KAM_Point3d>& points = input[i].Points();
        if (points.GetCount() > 0) {
            node.first = points[0];
            node.last = points[points.GetCount() - 1];
        }
        nodes.push_back(node);
    }
    LinkChainNodes(nodes, tolerance);
    auto emit = [&](KAM_Polyline3d chain) {
        if (!chain.IsValid(KAM_SectionAnalysisNDefinitionImpl::kChainThinning))
            (void)chain.RemoveClosePoints(KAM_SectionAnalysisNDefinitionImpl::kChainThinning);
        if (chain.IsValid(KAM_SectionAnalysisNDefinitionImpl::kChainThinning)) out.push_back(chain);
    };
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        ChainNode& node = nodes[i];
        if (node.taken) continue;
        const int links = (node.linkFirst >= 0) + (node.linkLast >= 0);
        if (links == 1) {
            emit(BuildChainPolyline(nodes, static_cast<int>(i), input));
        } else if (links == 0) {
            out.push_back(input[i]);
            node.taken = true;
        }
    }
    for (std::size_t i = 0; i < nodes.size(); ++i)
        if (!nodes[i].taken && nodes[i].linkFirst >= 0 && nodes[i].linkLast >= 0)
            emit(BuildChainPolyline(nodes, static_cast<int>(i), input));
}

void KAM_SectionAnalysisNDefinitionImpl::GetSectionCurves(KAM_FeatureList& out) const {
    std::vector<KAM_Polyline3d> pieces;
    for (const ObjectRecord* record : m_active) {
        if (record->mode == kOwnKernel) {
            for (const ResultVector& results : record->results)
                for (const PlaneResult& result : results)
                    for (const KAM_CurveOnSurface_ptr& contour : *result.contours) {
                        KAM_Polyline3d polyline;
                        if (contour && contour->ToPolyline3d(polyline)) pieces.push_back(polyline);
                    }
        } else if (record->mode == kHostMesh && !record->results.empty()) {
            for (const PlaneResult& result : record->results[0])
                for (const KAM_Polyline3d_ptr& polyline : *result.polylines)
                    if (polyline) pieces.push_back(*polyline);
        }
    }
    std::vector<KAM_Polyline3d> chains;
    ChainPolylines(pieces, DocumentTolerance(), chains);
    for (const KAM_Polyline3d& chain : chains) {
        ON_Polyline points;
        for (const KAM_Point3d& p : chain.Points()) points.Append(ON_3dPoint(p.x, p.y, p.z));
        (void)points.Clean(kCurveClean);
        auto* curve = new ON_PolylineCurve(points);
        if (!curve->IsValid()) {
            delete curve;
            continue;
        }
        const KAM_Rhino_Object_ptr wrapper = CreateRhinoObjectFromONGeometry(curve);
        if (wrapper)
            out.Append(KAM_FeatureObj_ptr(wrapper));
        else
            delete curve;
    }
}
