// The shaded normal curvature computation.
#include "analysis/shaded/shaded_normal_curvature_computation.h"

#include <algorithm>
#include <cmath>

#include "analysis/geometry/surface_curvature_line.h"
#include "analysis/shaded/surface_foot.h"
#include "document/conversions/on_curve_on_surface.h"
#include "document/geometry/plane_sections.h"
#include "document/wrappers/feature_geometry.h"
#include "document/wrappers/rhino_curve_object.h"
#include "document/wrappers/rhino_object.h"
#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_line.h"
#include "platform/opennurbs/on_mesh_topology.h"
#include "platform/opennurbs/on_polyline.h"
#include "platform/opennurbs/on_polyline_curve.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_doc.h"
#include "platform/rhino/rhino_message_box.h"

namespace {

constexpr double kArcLengthTolerance = 1e-8;
constexpr double kCurvatureMargin = 0.0001;
constexpr double kRefinementTolerance = 1e-6;

void DeferredRedraw() {
    if (CRhinoDoc* doc = RhinoApp().ActiveDoc()) doc->DeferredRedraw();
}

void DeleteCurves(ON_SimpleArray<ON_Curve*>& curves) {
    for (int i = 0; i < curves.Count(); ++i) delete curves[i];
    curves.Empty();
}

// The fractions s_i of the curve length where the planes stand, indent kept free at each end.
std::vector<double> PlaneFractions(int count, double indent) {
    std::vector<double> s(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) s[static_cast<size_t>(i)] = indent + i * (1.0 - 2.0 * indent) / (count - 1);
    return s;
}

const ON_Curve* HostCurveOf(const KAM_FeatureObj_ptr& feature) {
    if (!KAM_KindCast<KAM_Rhino_Curve_Object>(feature.Get())) return nullptr;
    return GetFeatureONCurve(feature);
}

double Squared(const ON_3dVector& v) { return v.x * v.x + v.y * v.y + v.z * v.z; }

}  // namespace

int OrientSectionCurves(ON_SimpleArray<ON_Curve*>& sections) {
    int reversed = 0;
    for (int i = 1; i < sections.Count(); ++i) {
        const ON_3dPoint ps = sections[i - 1]->PointAtStart(), pe = sections[i - 1]->PointAtEnd();
        const ON_3dPoint cs = sections[i]->PointAtStart(), ce = sections[i]->PointAtEnd();
        const double kept = Squared(ce - pe) + Squared(cs - ps);
        const double turned = Squared(cs - pe) + Squared(ce - ps);
        if (kept > turned && sections[i]->Reverse()) ++reversed;
    }
    return reversed;
}

bool ParametersAtArcLengthFractions(const ON_PolylineCurve& polyline, int count, const double* fractions,
                                    double* parameters, double tolerance) {
    const ON_3dPointArray& p = polyline.m_pline;
    const ON_SimpleArray<double>& t = polyline.m_t;
    if (p.Count() < 2 || t.Count() != p.Count() || !fractions || !parameters) return false;
    const ON_Interval domain = polyline.Domain();
    double length = 0.0;
    if (!polyline.GetLength(&length, tolerance) || !(length > 0.0)) return false;
    for (int k = 0; k < count; ++k) {
        const double g = fractions[k];
        if (std::fabs(g) < tolerance) {
            parameters[k] = domain[0];
            continue;
        }
        if (std::fabs(1.0 - g) < tolerance) {
            parameters[k] = domain[1];
            continue;
        }
        if (!(g > 0.0 && g < 1.0)) return false;
        double h = g * length;
        bool found = false;
        for (int i = 0; i + 1 < p.Count(); ++i) {
            const double segment = p[i].DistanceTo(p[i + 1]);
            if (h > segment) {
                h -= segment;
                continue;
            }
            parameters[k] = h == segment ? t[i + 1] : t[i] + (h / segment) * (t[i + 1] - t[i]);
            found = parameters[k] <= domain[1];
            break;
        }
        if (!found) return false;
    }
    return true;
}

bool TrimCurveOnSurfaceBetween(KAM_ON_CurveOnSurface& curve, const ON_3dPoint& p, const ON_3dPoint& q) {
    if (!curve.m_s || !curve.m_c2) return false;
    double parameter[2] = {0.0, 0.0};
    const ON_3dPoint ends[2] = {p, q};
    for (int k = 0; k < 2; ++k) {
        double u = 0.0, v = 0.0;
        if (!curve.m_s->GetClosestPoint(ends[k], &u, &v)) return false;
        if (!curve.m_c2->GetClosestPoint(ON_3dPoint(u, v, 0.0), &parameter[k])) return false;
    }
    const ON_Interval interval(parameter[0], parameter[1]);
    if (interval == curve.m_c2->Domain()) return true;
    if (!curve.m_c2->Trim(interval)) return false;
    delete curve.m_c3;
    curve.m_c3 = nullptr;
    return true;
}

bool ResampleSectionCurves(const ON_Surface& surface, const ON_SimpleArray<ON_Curve*>& sections, int count,
                           ON_SimpleArray<KAM_ON_CurveOnSurface*>& out) {
    if (count <= 2) return false;
    std::vector<double> fractions(static_cast<size_t>(count)), parameters(static_cast<size_t>(count));
    for (int j = 0; j < count; ++j) fractions[static_cast<size_t>(j)] = double(j) / (count - 1);
    for (int i = 0; i < sections.Count(); ++i) {
        const ON_CurveOnSurface* cos = ON_CurveOnSurface::Cast(sections[i]);
        ON_SimpleArray<ON_3dPoint> uv;
        if (!cos || !cos->m_c2 || !cos->m_c2->IsPolyline(&uv) || uv.Count() < 2) return false;
        ON_3dPointArray space;
        for (int k = 0; k < uv.Count(); ++k) {
            ON_3dPoint point;
            if (!surface.EvPoint(uv[k].x, uv[k].y, point)) return false;
            space.Append(point);
        }
        const ON_PolylineCurve polyline(space);
        if (!ParametersAtArcLengthFractions(polyline, count, fractions.data(), parameters.data(), kArcLengthTolerance))
            return false;
        ON_3dPointArray feet;
        for (int j = 0; j < count; ++j) {
            // Started from the parameters between the segment's ends (vertex k sits at parameter k).
            const double t = parameters[static_cast<size_t>(j)];
            const int k = std::min(std::max(static_cast<int>(std::floor(t)), 0), uv.Count() - 2);
            const double f = std::min(std::max(t - k, 0.0), 1.0);
            double u = (1.0 - f) * uv[k].x + f * uv[k + 1].x, v = (1.0 - f) * uv[k].y + f * uv[k + 1].y;
            const ON_3dPoint point = polyline.PointAt(t);
            if (!SurfaceFootFrom(surface, point, u, v)) return false;
            feet.Append(ON_3dPoint(u, v, 0.0));
        }
        auto* c2 = new ON_PolylineCurve(feet);
        (void)c2->ChangeDimension(2);
        KAM_ON_CurveOnSurface* resampled = KAM_ON_CurveOnSurface::Owning(c2, nullptr, &surface);
        if (!resampled->IsValid()) {
            delete resampled;
            return false;
        }
        out.Append(resampled);
    }
    return true;
}

bool BuildNormalCurvatureMesh(const ON_Surface& surface, KAM_ON_ValueMesh_ptr& slot, int planeCount,
                              const ON_Plane* planes, int evaluationCount, bool reversed, const double* chordLengths) {
    if (planeCount < 2 || evaluationCount < 2 || !planes) return false;
    ON_SimpleArray<ON_Curve*> sections;
    for (int i = 0; i < planeCount; ++i) {
        ON_SimpleArray<ON_Curve*> found;
        (void)IntersectPlaneWithGeometry(&surface, &planes[i], found);
        if (found.Count() != 1) {
            DeleteCurves(found);
            continue;
        }
        if (chordLengths) {
            // A failing trim keeps the whole section.
            if (auto* cos = KAM_ON_CurveOnSurface::Cast(found[0]))
                (void)TrimCurveOnSurfaceBetween(*cos, planes[i].origin, planes[i].PointAt(chordLengths[i], 0.0));
        }
        sections.Append(found[0]);
    }
    (void)OrientSectionCurves(sections);
    ON_SimpleArray<KAM_ON_CurveOnSurface*> resampled;
    const bool sampled = ResampleSectionCurves(surface, sections, evaluationCount, resampled);
    DeleteCurves(sections);
    struct Owner {
        ON_SimpleArray<KAM_ON_CurveOnSurface*>& curves;
        ~Owner() {
            for (int i = 0; i < curves.Count(); ++i) delete curves[i];
        }
    } owner{resampled};
    if (!sampled) return false;

    const int lines = resampled.Count();
    std::vector<KAM_ON_SurfaceCurvatureLine_ptr> curvature;
    for (int k = 0; k < lines; ++k) {
        ON_SimpleArray<ON_3dPoint> uv;
        if (!resampled[k]->m_c2 || !resampled[k]->m_c2->IsPolyline(&uv) || uv.Count() < 2) return false;
        KAM_ON_SurfaceCurvatureLineList list;
        ON_Polyline polyline;
        for (int i = 0; i < uv.Count(); ++i) polyline.Append(uv[i]);
        if (!BuildCurvatureLinesAlongPolyline(&surface, polyline, list, reversed, kCurvatureMargin) ||
            list.GetCount() != 1 || !list[0] || list[0]->m_samples.Count() != evaluationCount)
            return false;
        curvature.push_back(list[0]);
    }

    ON_Mesh mesh;
    for (const KAM_ON_SurfaceCurvatureLine_ptr& line : curvature)
        for (int l = 0; l < evaluationCount; ++l) {
            const ON_2dPoint& uv = line->m_samples[l];
            ON_3dPoint point;
            ON_3dVector normal;
            if (!surface.EvNormal(uv.x, uv.y, point, normal)) return false;
            mesh.m_V.Append(ON_3fPoint(point));
            mesh.m_N.Append(ON_3fVector(normal));
            mesh.m_S.Append(uv);
        }
    auto at = [evaluationCount](int k, int l) { return k * evaluationCount + l; };
    for (int k = lines - 2; k >= 0; --k)
        for (int l = evaluationCount - 1; l >= 1; --l) {
            const int a = at(k, l - 1), b = at(k, l), c = at(k + 1, l), d = at(k + 1, l - 1);
            mesh.m_F.Append(ON_MeshFace{{d, c, b, b}});
            mesh.m_F.Append(ON_MeshFace{{d, b, a, a}});
        }
    if (!mesh.IsValid()) return false;
    slot = KAM_ON_ValueMesh_ptr::Adopt(new KAM_ON_ValueMesh(mesh));
    const ON_MeshTopology& top = slot->m_mesh->Topology();
    for (int k = 0; k < lines; ++k)
        for (int l = 0; l < evaluationCount; ++l) {
            const int t = top.m_topv_map[at(k, l)];
            if (t >= 0 && t < slot->m_count) slot->SetValue(t, curvature[static_cast<size_t>(k)]->m_values[l]);
        }
    return true;
}

KAM_ShadedNormalCurvatureAnalysisDefinitionImpl::KAM_ShadedNormalCurvatureAnalysisDefinitionImpl()
    : m_display(new KAM_ShadedNormalCurvatureDisplay), m_container(new KAM_RhinoDisplayContainer) {}

KAM_ShadedNormalCurvatureAnalysisDefinitionImpl::~KAM_ShadedNormalCurvatureAnalysisDefinitionImpl() {
    ClearDisplay(true);
    m_display.reset();
    m_container.reset();
    FreePlanes();
}

void KAM_ShadedNormalCurvatureAnalysisDefinitionImpl::ClearDisplay(bool redraw) {
    if (m_display) {
        m_display->m_valueMeshes->Empty();
        m_display->m_refinements->Empty();
    }
    if (m_container) (void)m_container->RemoveByName(nullptr);
    if (redraw) DeferredRedraw();
}

void KAM_ShadedNormalCurvatureAnalysisDefinitionImpl::FreePlanes() {
    m_planes.clear();
    m_chordLengths.clear();
}

void KAM_ShadedNormalCurvatureAnalysisDefinitionImpl::ApplyRangeToDisplay() {
    if (!m_display) return;
    if (m_lower == kValueUnset || m_upper == kValueUnset) {
        m_display->m_lower = m_minimum;
        m_display->m_upper = m_maximum;
    } else {
        m_display->m_lower = m_lower;
        m_display->m_upper = m_upper;
    }
    m_display->m_gradient = true;
}

void KAM_ShadedNormalCurvatureAnalysisDefinitionImpl::RefineValueMeshes() {
    if (!m_display) return;
    KAM_ON_MeshRefinementArray& refinements = *m_display->m_refinements;
    refinements.Empty();
    // Unset bounds colour over the found range, which cuts into nothing.
    if (m_lower == kValueUnset || m_upper == kValueUnset) return;
    if (!(m_lower > m_minimum || m_maximum > m_upper)) return;
    const KAM_ON_ValueMeshArray& meshes = *m_display->m_valueMeshes;
    for (int i = 0; i < meshes.GetCount(); ++i)
        refinements.Append(meshes[i] ? KAM_ON_MeshRefinement::Create(meshes[i], m_lower, m_upper, kRefinementTolerance)
                                     : KAM_ON_MeshRefinement_ptr());
}

bool KAM_ShadedNormalCurvatureAnalysisDefinitionImpl::Calculate(const KAM_FeatureList& surfaces,
                                                                const KAM_FeatureList& curves) {
    m_minimum = kValueUnset;
    m_maximum = -kValueUnset;
    m_display->m_valueMeshes->Empty();
    m_display->m_refinements->Empty();
    m_surfaces.clear();
    m_reversed.clear();
    bool result = surfaces.GetCount() > 0;
    for (int i = 0; result && i < surfaces.GetCount(); ++i) {
        const auto* object = KAM_KindCast<KAM_Rhino_Object>(surfaces[i].Get());
        const ON_Surface* surface = object ? GetFeatureONSurface(*object) : nullptr;
        if (!surface) {
            result = false;
            break;
        }
        unsigned char reversed = 0;
        if (const ON_BrepFace* face = ON_BrepFace::Cast(surface)) {
            surface = face->SurfaceOf();
            reversed = face->m_bRev ? 1 : 0;
        }
        if (!surface) {
            result = false;
            break;
        }
        m_surfaces.push_back(surface);
        m_reversed.push_back(reversed);
    }
    if (!result) {
        m_surfaces.clear();
        m_reversed.clear();
    } else if (m_mode == kNormalCurvatureRadialMode) {
        result = PlaceRadialPlanes(curves);
    } else if (m_mode == kNormalCurvatureConnectingMode) {
        result = PlaceConnectingPlanes(curves);
    } else {
        result = false;
    }
    if (result) {
        KAM_ON_ValueMeshArray& meshes = *m_display->m_valueMeshes;
        for (size_t i = 0; i < m_surfaces.size(); ++i) meshes.Append(KAM_ON_ValueMesh_ptr());
        for (size_t i = 0; i < m_surfaces.size(); ++i) {
            KAM_ON_ValueMesh_ptr mesh;
            if (!BuildNormalCurvatureMesh(*m_surfaces[i], mesh, static_cast<int>(m_planes.size()), m_planes.data(),
                                          m_evaluationCount, m_reversed[i] != 0,
                                          m_chordLengths.empty() ? nullptr : m_chordLengths.data())) {
                result = false;
                break;
            }
            meshes[static_cast<int>(i)] = mesh;
            if (mesh->m_minimum < m_minimum) m_minimum = mesh->m_minimum;
            if (mesh->m_maximum > m_maximum) m_maximum = mesh->m_maximum;
        }
    }
    ApplyRangeToDisplay();
    RefineValueMeshes();
    DeferredRedraw();
    return result;
}

bool KAM_ShadedNormalCurvatureAnalysisDefinitionImpl::PlaceRadialPlanes(const KAM_FeatureList& curves) {
    const int n = m_curveCount;
    if (n <= 1 || !(m_indent >= 0.0 && m_indent <= kNormalCurvatureMaxIndent) || m_surfaces.empty() ||
        curves.GetCount() != 1)
        return false;
    if (!KAM_KindCast<KAM_Rhino_Curve_Object>(curves[0].Get())) return false;
    FreePlanes();
    m_firstCurve = m_secondCurve = nullptr;
    m_planes.resize(static_cast<size_t>(n));
    m_firstCurve = HostCurveOf(curves[0]);
    if (!m_firstCurve) return false;
    const std::vector<double> s = PlaneFractions(n, m_indent);
    std::vector<double> t(static_cast<size_t>(n));
    if (!m_firstCurve->GetNormalizedArcLengthPoints(n, s.data(), t.data(), 0.0, kArcLengthTolerance)) return false;
    for (int i = 0; i < n; ++i) {
        ON_3dPoint point;
        ON_3dVector tangent;
        if (!m_firstCurve->EvTangent(t[static_cast<size_t>(i)], point, tangent)) return false;
        if (!m_planes[static_cast<size_t>(i)].CreateFromNormal(point, tangent)) return false;
    }
    return true;
}

bool KAM_ShadedNormalCurvatureAnalysisDefinitionImpl::BuildConnectingPlanes(const double* tA, const double* tB,
                                                                            double* lengths, ON_Plane* planes,
                                                                            bool forward) const {
    const int n = m_curveCount;
    if (!m_firstCurve || !m_secondCurve || m_surfaces.empty()) return false;
    const ON_Surface& surface = *m_surfaces[0];
    for (int i = 0; i < n; ++i) {
        const int j = forward ? i : n - 1 - i;
        ON_3dPoint a, b;
        if (!m_firstCurve->EvPoint(tA[i], a) || !m_secondCurve->EvPoint(tB[j], b)) return false;
        double u = 0.0, v = 0.0;
        if (!surface.GetClosestPoint(a, &u, &v)) return false;
        ON_3dVector normal;
        if (!surface.EvNormal(u, v, normal)) return false;
        if (m_reversed[0]) normal = -normal;
        const ON_3dVector d = b - a;
        if (!planes[i].CreateFromFrame(a, d, normal)) return false;
        lengths[i] = d.Length();
    }
    return true;
}

int KAM_ShadedNormalCurvatureAnalysisDefinitionImpl::CountSeparatedPlanes(const ON_Plane* planes,
                                                                          const double* lengths) const {
    int count = 1;
    for (int i = 1; i < m_curveCount; ++i) {
        const ON_Line chord(planes[i].origin, planes[i].origin + lengths[i] * planes[i].xaxis);
        double t = 0.0;
        if (ON_Intersect(chord, planes[i - 1], &t) && t >= 0.0 && t <= 1.0) break;
        ++count;
    }
    return count;
}

bool KAM_ShadedNormalCurvatureAnalysisDefinitionImpl::PlaceConnectingPlanes(const KAM_FeatureList& curves) {
    const int n = m_curveCount;
    if (n <= 1 || !(m_indent >= 0.0 && m_indent <= kNormalCurvatureMaxIndent) || m_surfaces.empty() ||
        curves.GetCount() != 2)
        return false;
    const ON_Curve* first = HostCurveOf(curves[0]);
    const ON_Curve* second = HostCurveOf(curves[1]);
    if (!first || !second) return false;
    FreePlanes();
    m_planes.resize(static_cast<size_t>(n));
    m_chordLengths.resize(static_cast<size_t>(n));
    m_firstCurve = first;
    m_secondCurve = second;
    const std::vector<double> s = PlaneFractions(n, m_indent);
    std::vector<double> tA(static_cast<size_t>(n)), tB(static_cast<size_t>(n));
    if (!first->GetNormalizedArcLengthPoints(n, s.data(), tA.data(), 0.0, kArcLengthTolerance) ||
        !second->GetNormalizedArcLengthPoints(n, s.data(), tB.data(), 0.0, kArcLengthTolerance))
        return false;
    if (!BuildConnectingPlanes(tA.data(), tB.data(), m_chordLengths.data(), m_planes.data(), true)) return false;
    bool crossing = true;
    const int o = CountSeparatedPlanes(m_planes.data(), m_chordLengths.data());
    if (o < n) {
        std::vector<ON_Plane> planes(static_cast<size_t>(n));
        std::vector<double> lengths(static_cast<size_t>(n));
        if (BuildConnectingPlanes(tA.data(), tB.data(), lengths.data(), planes.data(), false)) {
            const int m = CountSeparatedPlanes(planes.data(), lengths.data());
            if (m > o) {
                m_planes.swap(planes);
                m_chordLengths.swap(lengths);
                crossing = m < n;
            }
        }
    } else {
        crossing = false;
    }
    if (crossing && m_warningPending) {
        (void)RhinoMessageBox(
            L"Connecting selected curves will probably lead to pairwise intersecting directions on "
            L"target surface. Please, reconsider selection of curves.",
            L"Selection of Connecting Curve", 0);
        m_warningPending = false;
    }
    return true;
}
