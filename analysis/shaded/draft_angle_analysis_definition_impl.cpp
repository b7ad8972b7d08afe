// The draft angle computation.
#include "analysis/shaded/draft_angle_analysis_definition_impl.h"

#include <cmath>

#include "document/wrappers/feature_geometry.h"
#include "document/wrappers/rhino_brep_object.h"
#include "document/wrappers/rhino_mesh_object.h"
#include "document/wrappers/rhino_object.h"
#include "document/wrappers/rhino_surface_object.h"
#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_mesh_topology.h"
#include "platform/opennurbs/on_uuid.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_doc.h"
#include "platform/rhino/rhino_doc_properties.h"
#include "platform/rhino/rhino_view.h"

namespace {

constexpr double kHalfPi = 1.5707963267948966;

void DeferredRedrawOfActiveDocument() {
    if (CRhinoDoc* doc = RhinoApp().ActiveDoc()) doc->DeferredRedraw();
}

ON_3dPoint CornerPoint(const KAM_ON_MeshRefinement& r, const ON_Mesh& mesh, const KAM_ON_RefinementKey& key, bool& ok) {
    if (key.m_kind == 1) {
        const KAM_ON_EdgePoint* e = r.FindEdgePoint(key.EdgePointKey());
        if (!e) return ok = false, ON_3dPoint();
        return ON_3dPoint(e->m_point);
    }
    const ON_MeshTopology& top = mesh.Topology();
    if (key.m_index < 0 || key.m_index >= top.m_topv.Count() || top.m_topv[key.m_index].m_v_count < 1)
        return ok = false, ON_3dPoint();
    return ON_3dPoint(mesh.m_V[top.m_topv[key.m_index].m_vi[0]]);
}

// The area of the surface over a parameter triangle: the triangle cut in four, |Su x Sv| at each
// quarter's edge midpoints (exact for quadratics).
double SurfaceArea(const ON_Surface& surface, const ON_2dPoint& a, const ON_2dPoint& b, const ON_2dPoint& c, bool& ok) {
    const double whole = 0.5 * std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y));
    if (whole == 0.0) return 0.0;
    auto at = [&](double s, double t) {
        // The point a + s (b - a) + t (c - a).
        ON_3dPoint p;
        ON_3dVector su, sv;
        if (!surface.Ev1Der(a.x + s * (b.x - a.x) + t * (c.x - a.x), a.y + s * (b.y - a.y) + t * (c.y - a.y), p, su,
                            sv)) {
            ok = false;
            return 0.0;
        }
        return ON_CrossProduct(su, sv).Length();
    };
    // Edge midpoints of the four quarters in (s, t): three per quarter.
    static const double kMidpoints[4][3][2] = {{{0.25, 0}, {0.25, 0.25}, {0, 0.25}},
                                               {{0.75, 0}, {0.75, 0.25}, {0.5, 0.25}},
                                               {{0.25, 0.5}, {0.25, 0.75}, {0, 0.75}},
                                               {{0.25, 0.5}, {0.5, 0.25}, {0.25, 0.25}}};
    double sum = 0.0;
    for (const auto& quarter : kMidpoints)
        for (const auto& m : quarter) sum += at(m[0], m[1]);
    return whole * sum / 12.0;
}

// The parameter region the surface maps onto a mesh face, as a convex polygon of up to 8 corners;
// 0 where the mesh carries no surface parameters or the surface cannot tell. A corner at a singular
// point (a pole, where a parameter line collapses) stands for that collapsed line from one
// neighbour's parameter to the other's.
int FaceParameterRegion(const ON_Surface& surface, const ON_Mesh& mesh, int n, ON_2dPoint region[8]) {
    if (!mesh.HasSurfaceParameters()) return 0;
    const ON_MeshFace& f = mesh.m_F[n];
    const int corners = f.IsQuad() ? 4 : 3;
    int count = 0;
    for (int k = 0; k < corners; ++k) {
        const ON_2dPoint& uv = mesh.m_S[f.vi[k]];
        const ON_2dPoint& before = mesh.m_S[f.vi[(k + corners - 1) % corners]];
        const ON_2dPoint& after = mesh.m_S[f.vi[(k + 1) % corners]];
        ON_3dPoint point;
        ON_3dVector su, sv;
        if (!surface.Ev1Der(uv.x, uv.y, point, su, sv)) return 0;
        const double scale = 1e-9 * (su.Length() + sv.Length() + 1.0);
        if (su.Length() < scale && sv.Length() >= scale) {
            region[count++] = ON_2dPoint(before.x, uv.y);
            region[count++] = ON_2dPoint(after.x, uv.y);
        } else if (sv.Length() < scale && su.Length() >= scale) {
            region[count++] = ON_2dPoint(uv.x, before.y);
            region[count++] = ON_2dPoint(uv.x, after.y);
        } else {
            region[count++] = uv;
        }
    }
    return count;
}

// The surface's area over a mesh face against the face's own area; 1 where the region is unknown.
double SurfaceToFaceAreaRatio(const ON_Surface& surface, const ON_Mesh& mesh, int n) {
    const ON_MeshFace& f = mesh.m_F[n];
    const int corners = f.IsQuad() ? 4 : 3;
    double chords = 0.0;
    const int triangles[2][3] = {{0, 1, corners == 3 ? 2 : 3}, {2, 3, 1}};
    for (int k = 0; k < corners - 2; ++k) {
        const ON_3dPoint p(mesh.m_V[f.vi[triangles[k][0]]]), q(mesh.m_V[f.vi[triangles[k][1]]]),
            r(mesh.m_V[f.vi[triangles[k][2]]]);
        chords += 0.5 * ON_CrossProduct(q - p, r - p).Length();
    }
    ON_2dPoint region[8];
    const int count = FaceParameterRegion(surface, mesh, n, region);
    if (!(chords > 0.0) || count < 3) return 1.0;
    double exact = 0.0;
    bool ok = true;
    for (int k = 1; k + 1 < count; ++k) exact += SurfaceArea(surface, region[0], region[k], region[k + 1], ok);
    const double ratio = exact / chords;
    // A face off its surface (a parameter mapping that does not fit it) keeps its own area.
    return ok && std::isfinite(ratio) && ratio > 0.8 && ratio < 1.25 ? ratio : 1.0;
}

// A face that a threshold crosses, split on the surface itself: its parameter region cut into a
// fine grid of triangles, each counted at its surface area on the side of N . D at its centre, the
// normal's sense taken from the mesh's. Twice the areas, as the chord triangles count, into
// `areas`; false where the surface cannot tell.
bool SplitFaceOnSurface(const ON_Surface& surface, const ON_Mesh& mesh, int n, const ON_3dVector& draft,
                        const KAM_ON_MeshRefinement& r, double areas[3]) {
    constexpr int kSteps = 16;
    ON_2dPoint region[8];
    const int count = FaceParameterRegion(surface, mesh, n, region);
    if (count < 3 || !mesh.HasVertexNormals()) return false;
    const ON_MeshFace& f = mesh.m_F[n];
    double sense = 0.0;
    for (int k = 0; k < (f.IsQuad() ? 4 : 3) && sense == 0.0; ++k) {
        ON_3dPoint p;
        ON_3dVector su, sv;
        const ON_2dPoint& uv = mesh.m_S[f.vi[k]];
        if (!surface.Ev1Der(uv.x, uv.y, p, su, sv)) return false;
        const double d = ON_CrossProduct(su, sv) * ON_3dVector(mesh.m_N[f.vi[k]]);
        if (std::fabs(d) > 1e-12 * (su.Length() * sv.Length() + 1e-300)) sense = d > 0 ? 1.0 : -1.0;
    }
    if (sense == 0.0) return false;
    double split[3] = {0, 0, 0};
    auto add = [&](const ON_2dPoint& a, const ON_2dPoint& b, const ON_2dPoint& c) {
        const double size = 0.5 * std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y));
        ON_3dPoint p;
        ON_3dVector su, sv;
        if (!surface.Ev1Der((a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3, p, su, sv)) return false;
        const ON_3dVector normal = ON_CrossProduct(su, sv);
        const double length = normal.Length();
        if (length > 0.0) split[r.Side(sense * (normal * draft) / length) + 1] += 2.0 * size * length;
        return true;
    };
    for (int k = 1; k + 1 < count; ++k) {
        const ON_2dPoint &o = region[0], &e1 = region[k], &e2 = region[k + 1];
        auto at = [&](int i, int j) {
            const double s = double(i) / kSteps, t = double(j) / kSteps;
            return ON_2dPoint(o.x + s * (e1.x - o.x) + t * (e2.x - o.x), o.y + s * (e1.y - o.y) + t * (e2.y - o.y));
        };
        for (int i = 0; i < kSteps; ++i)
            for (int j = 0; i + j < kSteps; ++j) {
                if (!add(at(i, j), at(i + 1, j), at(i, j + 1))) return false;
                if (i + j + 1 < kSteps && !add(at(i + 1, j), at(i + 1, j + 1), at(i, j + 1))) return false;
            }
    }
    for (int k = 0; k < 3; ++k) areas[k] += split[k];
    return true;
}

}  // namespace

KAM_DraftAngleAnalysisDefinitionImpl::KAM_DraftAngleAnalysisDefinitionImpl() {
    ON_UUID id;
    ON_CreateUuid(id);
    m_analysisMode.reset(new KAM_ShadedAnalysisMode(id, L"KAMDraftAngleAnalysisDisplay"));
    m_analysisMode->m_isoCurves = false;
    m_analysisMode->m_meshesAllowed = true;
    m_display.reset(new KAM_DraftAngleAnalysisDisplay(this));
}

KAM_DraftAngleAnalysisDefinitionImpl::~KAM_DraftAngleAnalysisDefinitionImpl() {
    ClearDisplay();
    ReleaseMeshes();
    m_display.reset();
    m_analysisMode.reset();
}

void KAM_DraftAngleAnalysisDefinitionImpl::GetThresholds(double a, bool both, bool invert, double& lower,
                                                         double& upper) {
    if (std::fabs(a) <= 0.001) {
        lower = upper = 0.0;
    } else if (both) {
        lower = std::cos(a + kHalfPi);
        upper = std::cos(kHalfPi - a);
    } else if (invert) {
        lower = std::cos(a + kHalfPi);
        upper = 0.0;
    } else {
        lower = 0.0;
        upper = std::cos(kHalfPi - a);
    }
}

void KAM_DraftAngleAnalysisDefinitionImpl::ClearDisplay() {
    if (m_analysisMode) m_analysisMode->DisableForAllObjects();
    m_valueMeshes.Empty();
    if (m_display && m_display->m_container) {
        (void)m_display->m_container->RemoveByName(nullptr);
        m_display->ForgetComposites();
    }
    DeferredRedrawOfActiveDocument();
}

void KAM_DraftAngleAnalysisDefinitionImpl::RebuildDisplay() {
    if (!m_display) m_display.reset(new KAM_DraftAngleAnalysisDisplay(this));
    GetThresholds(m_angle, m_bothDirections, m_invertDirection, m_lower, m_upper);
    if (m_display->m_container) (void)m_display->m_container->RemoveByName(nullptr);
    m_display->ForgetComposites();
    m_display->BuildBorderLines();
    DeferredRedrawOfActiveDocument();
}

void KAM_DraftAngleAnalysisDefinitionImpl::ReleaseMeshes() {
    m_valueMeshes.Empty();
    m_refinements.Empty();
    m_surfaces.clear();
    m_reversed.clear();
    m_inputIndices.SetCount(0);
    m_entryCount = 0;
}

bool KAM_DraftAngleAnalysisDefinitionImpl::Calculate(const KAM_FeatureList& features) {
    m_analysisMode->DisableForAllObjects();
    for (int k = 0; k < 3; ++k) m_areas[k] = m_suggested[k] = KAM_UNSET_VALUE;
    if (features.GetCount() == 0) {
        m_valueMeshes.Empty();
        if (m_display->m_container) (void)m_display->m_container->RemoveByName(nullptr);
        m_display->ForgetComposites();
        DeferredRedrawOfActiveDocument();
        return false;
    }
    if (BuildValueMeshes(features) < 1) {
        ReleaseMeshes();
        return false;
    }
    if (!ComputeVertexValues()) {
        for (int k = 0; k < m_dropped.GetCount(); ++k) {
            const int i = m_dropped[k];
            const auto* wrapper =
                i >= 0 && i < features.GetCount() ? KAM_KindCast<const KAM_Rhino_Object>(features[i].Get()) : nullptr;
            if (wrapper && wrapper->GetHostObject()) m_analysisMode->DisableForObject(wrapper->GetHostObject());
        }
    }
    GetThresholds(m_angle, m_bothDirections, m_invertDirection, m_lower, m_upper);
    // Every entry dropped leaves nothing to measure: no areas, no display.
    if (m_entryCount > 0 && BuildRefinements() && ComputeAreas()) {
        RebuildDisplay();
        return true;
    }
    ReleaseMeshes();
    return false;
}

int KAM_DraftAngleAnalysisDefinitionImpl::BuildValueMeshes(const KAM_FeatureList& features) {
    m_entryCount = 0;
    m_inputIndices.SetCount(0);
    int needed = 0;
    for (int i = 0; i < features.GetCount(); ++i) {
        const auto* wrapper = KAM_KindCast<const KAM_Rhino_Object>(features[i].Get());
        if (!wrapper) continue;
        const int kind = wrapper->GetFeatureKind();
        if (kind == KAM_Rhino_Object::kFeatureMesh || kind == KAM_Rhino_Object::kFeatureSurface) {
            ++needed;
        } else if (kind == KAM_Rhino_Object::kFeaturePolysurface) {
            if (const ON_Brep* brep = GetFeatureONBrep(features[i])) needed += brep->m_F.Count();
        }
    }
    m_valueMeshes.Empty();
    m_refinements.Empty();
    m_surfaces.clear();
    m_reversed.clear();
    if (needed < 1) return 0;
    m_surfaces.reserve(static_cast<size_t>(needed));
    m_reversed.reserve(static_cast<size_t>(needed));
    CRhinoDoc* doc = RhinoApp().ActiveDoc();
    const ON_MeshParameters defaults;
    const ON_MeshParameters& parameters = doc ? doc->Properties().RenderMeshParameters() : defaults;
    auto append = [&](const KAM_ON_ValueMesh_ptr& vm, const ON_Surface* surface, bool reversed, int input) {
        m_valueMeshes.Append(vm);
        m_surfaces.push_back(surface);
        m_reversed.push_back(reversed);
        m_inputIndices.Append(input);
        ++m_entryCount;
    };
    for (int i = 0; i < features.GetCount(); ++i) {
        const auto* wrapper = KAM_KindCast<const KAM_Rhino_Object>(features[i].Get());
        if (!wrapper || !wrapper->GetHostObject()) continue;
        const int kind = wrapper->GetFeatureKind();
        if (kind != KAM_Rhino_Object::kFeatureMesh && kind != KAM_Rhino_Object::kFeatureSurface &&
            kind != KAM_Rhino_Object::kFeaturePolysurface)
            continue;
        m_analysisMode->EnableForObject(wrapper->GetHostObject());
        if (kind == KAM_Rhino_Object::kFeatureMesh) {
            // The host's own mesh: the wrapper's copy gains normals it never had, which would hide
            // an imported mesh without them.
            const ON_Mesh* mesh = ON_Mesh::Cast(wrapper->GetHostObject()->Geometry());
            if (!mesh) mesh = GetFeatureONMesh(features[i]);
            if (mesh) append(KAM_ON_ValueMesh_ptr::Adopt(new KAM_ON_ValueMesh(*mesh)), nullptr, false, i);
        } else if (kind == KAM_Rhino_Object::kFeaturePolysurface && !wrapper->GetONBrepFace()) {
            const ON_Brep* brep = GetFeatureONBrep(features[i]);
            if (!brep) continue;
            for (int f = 0; f < brep->m_F.Count(); ++f) {
                const ON_BrepFace& face = brep->m_F[f];
                append(KAM_ON_ValueMesh_ptr::Adopt(new KAM_ON_ValueMesh(face, &parameters)), &face, face.m_bRev, i);
            }
        } else {
            const ON_BrepFace* face = wrapper->GetONBrepFace();
            const ON_Surface* surface = face ? face : wrapper->GetONSurface();
            if (!surface) continue;
            append(KAM_ON_ValueMesh_ptr::Adopt(new KAM_ON_ValueMesh(*surface, &parameters)), surface,
                   face ? face->m_bRev : false, i);
        }
    }
    return m_entryCount;
}

void KAM_DraftAngleAnalysisDefinitionImpl::RemoveEntry(int i) {
    m_dropped.Append(m_inputIndices[i]);
    m_valueMeshes.RemoveAt(i);
    m_surfaces.erase(m_surfaces.begin() + i);
    m_reversed.erase(m_reversed.begin() + i);
    m_inputIndices.Remove(i);
    --m_entryCount;
}

bool KAM_DraftAngleAnalysisDefinitionImpl::ComputeVertexValues() {
    m_dropped.SetCount(0);
    // Three components, else (0, 0, 0): every value is then 0.
    const bool set = KAM_IsSet(m_draft[0]) && KAM_IsSet(m_draft[1]) && KAM_IsSet(m_draft[2]);
    const double D[3] = {set ? m_draft[0] : 0.0, set ? m_draft[1] : 0.0, set ? m_draft[2] : 0.0};
    for (int i = m_valueMeshes.GetCount() - 1; i >= 0; --i) {
        KAM_ON_ValueMesh* vm = m_valueMeshes[i].Get();
        bool ok = vm && vm->m_mesh && vm->m_mesh->IsValid() && vm->m_mesh->HasVertexNormals();
        if (ok) {
            const ON_Mesh& mesh = *vm->m_mesh;
            const ON_MeshTopology& top = mesh.Topology();
            for (int j = 0; j < vm->m_count && ok; ++j) {
                if (top.m_topv[j].m_v_count < 1) {
                    ok = false;
                    break;
                }
                const ON_3fVector& n = mesh.m_N[top.m_topv[j].m_vi[0]];
                vm->SetValue(j, n.x * D[0] + n.y * D[1] + n.z * D[2]);
            }
        }
        if (!ok) RemoveEntry(i);
    }
    return m_dropped.GetCount() == 0;
}

bool KAM_DraftAngleAnalysisDefinitionImpl::BuildRefinements() {
    GetThresholds(m_angle, m_bothDirections, m_invertDirection, m_lower, m_upper);
    m_refinements.Empty();
    for (int i = 0; i < m_valueMeshes.GetCount(); ++i)
        m_refinements.Append(KAM_ON_MeshRefinement::Create(m_valueMeshes[i], m_lower, m_upper, kRefinementTolerance));
    return true;
}

void KAM_DraftAngleAnalysisDefinitionImpl::AddTriangleArea(int kind, const ON_3dPoint& p0, const ON_3dPoint& p1,
                                                           const ON_3dPoint& p2, double scale) {
    const ON_3dVector a = p1 - p0, b = p2 - p1;
    const ON_3dVector c(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
    m_areas[kind] += scale * std::sqrt(c.x * c.x + c.y * c.y + c.z * c.z);
    m_sum[0] += c.x;
    m_sum[1] += c.y;
    m_sum[2] += c.z;
}

bool KAM_DraftAngleAnalysisDefinitionImpl::ComputeAreas() {
    for (int k = 0; k < 3; ++k) m_areas[k] = m_sum[k] = 0.0;
    for (int i = 0; i < m_valueMeshes.GetCount() && i < m_refinements.GetCount(); ++i) {
        const KAM_ON_ValueMesh& vm = *m_valueMeshes[i];
        const KAM_ON_MeshRefinement& r = *m_refinements[i];
        const ON_Mesh& mesh = *vm.m_mesh;
        const ON_MeshTopology& top = mesh.Topology();
        const ON_Surface* surface = i < static_cast<int>(m_surfaces.size()) ? m_surfaces[i] : nullptr;
        for (int n = 0; n < mesh.FaceCount(); ++n) {
            // A curved surface's faces are chords of it, short of its area most where it bends
            // most: each face's pieces count at the area of the surface over the face.
            const double scale = surface ? SurfaceToFaceAreaRatio(*surface, mesh, n) : 1.0;
            const auto refined = r.m_refinedFaces.find(n);
            if (refined != r.m_refinedFaces.end()) {
                // The pieces' cuts lie where the values interpolate linearly between the corners;
                // on a surface the areas come from the surface itself, the pieces giving the mean
                // normal alone.
                const bool onSurface = surface && SplitFaceOnSurface(*surface, mesh, n, DraftVector(), r, m_areas);
                const double pieceScale = onSurface ? 0.0 : scale;
                for (const KAM_ON_RefinedPolygon& piece : refined->second.m_polygons) {
                    if (piece.m_region < -1 || piece.m_region > 1) return false;
                    const int kind = piece.m_region + 1;
                    bool ok = true;
                    ON_3dPoint p[4];
                    for (int k = 0; k < 3; ++k) {
                        if (piece.m_corners[k].IsAbsent()) return false;
                        p[k] = CornerPoint(r, mesh, piece.m_corners[k], ok);
                    }
                    const bool quad = !piece.m_corners[3].IsAbsent();
                    if (quad) p[3] = CornerPoint(r, mesh, piece.m_corners[3], ok);
                    if (!ok) return false;
                    if (quad) {
                        AddTriangleArea(kind, p[0], p[1], p[3], pieceScale);
                        AddTriangleArea(kind, p[2], p[3], p[1], pieceScale);
                    } else {
                        AddTriangleArea(kind, p[0], p[1], p[2], pieceScale);
                    }
                }
                continue;
            }
            const ON_MeshFace& f = mesh.m_F[n];
            const int t = top.m_topv_map[f.vi[0]];
            if (t < 0 || t >= vm.m_count) return false;
            // A face the refinement left whole lies on one side as the refinement takes it, within
            // its tolerance of a threshold: a normal exactly across the pull, whose value rounding
            // leaves a hair below 0, is on the threshold, not below it.
            const int kind = r.Side(vm.m_values[static_cast<size_t>(t)]) + 1;
            const ON_3dPoint v0(mesh.m_V[f.vi[0]]), v1(mesh.m_V[f.vi[1]]), v2(mesh.m_V[f.vi[2]]), v3(mesh.m_V[f.vi[3]]);
            if (f.IsTriangle()) {
                AddTriangleArea(kind, v0, v1, v2, scale);
            } else if (f.IsQuad()) {
                AddTriangleArea(kind, v0, v1, v3, scale);
                AddTriangleArea(kind, v2, v3, v1, scale);
            } else {
                return false;
            }
        }
    }
    const double length = std::sqrt(m_sum[0] * m_sum[0] + m_sum[1] * m_sum[1] + m_sum[2] * m_sum[2]);
    for (int k = 0; k < 3; ++k) m_suggested[k] = length > 0 ? m_sum[k] / length : 0.0;
    return true;
}

bool KAM_DraftAngleAnalysisDefinitionImpl::CreateConstructionPlane() {
    CRhinoDoc* doc = RhinoApp().ActiveDoc();
    if (!doc) {
        RhinoApp().Print(L"Failed to create CPlane.\n");
        return false;
    }
    wchar_t name[32] = {0};
    bool found = false;
    for (int i = 1; i <= 9 && !found; ++i) {
        std::swprintf(name, 32, L"DAA-CPlane 0%d", i);
        found = doc->Properties().FindNamedConstructionPlane(name) < 0;
    }
    CRhinoView* view = RhinoApp().ActiveView();
    if (!found || !view) {
        RhinoApp().Print(L"Failed to create CPlane.\n");
        return false;
    }
    ON_3dmConstructionPlane cplane = view->ActiveViewport().ConstructionPlane();
    const ON_3dVector normal(KAM_IsSet(m_draft[0]) ? m_draft[0] : 0.0, KAM_IsSet(m_draft[1]) ? m_draft[1] : 0.0,
                             KAM_IsSet(m_draft[2]) ? m_draft[2] : 0.0);
    cplane.m_plane = ON_Plane(cplane.m_plane.origin, normal);
    cplane.m_name = name;
    if (doc->Properties().AddNamedConstructionPlane(cplane) < 0) {
        RhinoApp().Print(L"Failed to create CPlane.\n");
        return false;
    }
    view->ActiveViewport().PushConstructionPlane(cplane);
    doc->Redraw();
    RhinoApp().Print(L"CPlane '%s' has been successfully created.\n", name);
    return true;
}
