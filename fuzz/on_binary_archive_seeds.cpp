// Writes seed inputs of the openNURBS archive fuzz target into the folder given as the argument: one
// archive per class, and one holding them all.

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/opennurbs/on_arc_curve.h"
#include "platform/opennurbs/on_binary_archive.h"
#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_curve_on_surface.h"
#include "platform/opennurbs/on_extrusion.h"
#include "platform/opennurbs/on_line_curve.h"
#include "platform/opennurbs/on_material.h"
#include "platform/opennurbs/on_mesh.h"
#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/opennurbs/on_nurbs_surface.h"
#include "platform/opennurbs/on_poly_curve.h"
#include "platform/opennurbs/on_polyline_curve.h"
#include "platform/opennurbs/on_rev_surface.h"
#include "platform/opennurbs/on_sum_surface.h"

int main(int argc, char** argv) {
    if (argc < 2) return 1;
    std::vector<std::unique_ptr<ON_Object>> objects;
    auto nurbs = std::make_unique<ON_NurbsCurve>(3, true, 4, 6);
    if (!nurbs->MakeClampedUniformKnotVector(1.0)) return 1;
    for (int i = 0; i < 6; ++i)
        if (!nurbs->SetCV(i, ON_4dPoint(i, i % 2, 0.5 * i, 1.0 + 0.1 * i))) return 1;
    objects.push_back(std::move(nurbs));
    objects.push_back(std::make_unique<ON_LineCurve>(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 2, 3)));
    objects.push_back(std::make_unique<ON_ArcCurve>(ON_Arc(ON_Circle(ON_Plane(), 2.0), ON_Interval(0.0, 1.5))));
    ON_3dPointArray pts;
    for (int i = 0; i < 4; ++i) pts.Append(ON_3dPoint(i, i * i, 0));
    objects.push_back(std::make_unique<ON_PolylineCurve>(pts));
    auto surface = std::make_unique<ON_NurbsSurface>(3, true, 3, 2, 4, 2);
    if (!surface->MakeClampedUniformKnotVector(0, 1.0) || !surface->MakeClampedUniformKnotVector(1, 1.0)) return 1;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 2; ++j)
            if (!surface->SetCV(i, j, ON_4dPoint(i, j, i * j, 1.0 + 0.25 * i))) return 1;
    std::unique_ptr<ON_NurbsSurface> surface_for_brep(surface->Duplicate());
    objects.push_back(std::move(surface));
    auto sum = std::make_unique<ON_SumSurface>();
    if (!sum->Create(ON_LineCurve(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 0, 0)), ON_PolylineCurve(pts))) return 1;
    objects.push_back(std::move(sum));
    auto rev = std::make_unique<ON_RevSurface>();
    if (!rev->Create(ON_PolylineCurve(pts), ON_Line(ON_3dPoint(0, 0, 0), ON_3dPoint(0, 0, 1)), ON_Interval(0.0, 3.0)))
        return 1;
    objects.push_back(std::move(rev));
    auto mesh = std::make_unique<ON_Mesh>();
    for (int i = 0; i < 4; ++i)
        if (!mesh->SetVertex(i, ON_3dPoint(i % 2, i / 2, 0.1 * i))) return 1;
    if (!mesh->SetQuad(0, 0, 1, 3, 2) || !mesh->SetTriangle(1, 0, 1, 2) || !mesh->ComputeVertexNormals()) return 1;
    for (int i = 0; i < 4; ++i) {
        mesh->m_S.Append(ON_2dPoint(i % 2, i / 2));
        mesh->m_T.Append(ON_2fPoint(0.5f * static_cast<float>(i), 1.0f));
        mesh->m_C.Append(ON_Color(40 * i, 255, 0));
    }
    objects.push_back(std::move(mesh));
    auto material = std::make_unique<ON_Material>();
    ON_Texture texture;
    texture.m_filename = L"map.png";
    (void)material->AddTexture(texture);  // the index is known: 0
    texture.m_type = ON_Texture::TYPE::bump_texture;
    (void)material->AddTexture(texture);  // the index is known: 1
    objects.push_back(std::move(material));
    auto chain = std::make_unique<ON_PolyCurve>();
    auto first = std::make_unique<ON_LineCurve>(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 0, 0));
    auto second = std::make_unique<ON_PolylineCurve>(pts);
    if (!chain->Append(first.get())) return 1;
    (void)first.release();  // the chain owns it
    if (!chain->Append(second.get())) return 1;
    (void)second.release();
    objects.push_back(std::move(chain));
    auto trim = std::make_unique<ON_LineCurve>(ON_3dPoint(0.1, 0.2, 0), ON_3dPoint(0.9, 0.7, 0));
    if (!trim->ChangeDimension(2)) return 1;
    auto base = std::make_unique<ON_NurbsSurface>(3, false, 2, 2, 2, 2);
    if (!base->MakeClampedUniformKnotVector(0, 1.0) || !base->MakeClampedUniformKnotVector(1, 1.0)) return 1;
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            if (!base->SetCV(i, j, ON_4dPoint(i, j, i * j, 1.0))) return 1;
    objects.push_back(std::make_unique<ON_CurveOnSurface>(
        trim.release(), new ON_LineCurve(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 1, 1)), base.release()));
    auto extrusion = std::make_unique<ON_Extrusion>();
    if (!extrusion->Create(ON_PolylineCurve(pts), ON_Line(ON_3dPoint(0, 0, 0), ON_3dPoint(0, 0, 2)))) return 1;
    // Breps: a patch with four boundary trims, a revolution with seams and singular trims, a capped
    // extrusion with mated trims.
    std::unique_ptr<ON_Brep> patch(surface_for_brep->BrepForm());
    ON_NurbsCurve half;
    if (!patch ||
        ON_ArcCurve(ON_Arc(ON_Plane(ON_3dPoint(0, 0, 0), ON_3dVector(0, 0, -1), ON_3dVector(1, 0, 0)), 1.0, ON_PI))
                .GetNurbForm(half) <= 0)
        return 1;
    ON_RevSurface sphere;
    if (!sphere.Create(half, ON_Line(ON_3dPoint(0, 0, 0), ON_3dPoint(0, 0, 1)), ON_Interval(0.0, 2.0 * ON_PI)))
        return 1;
    std::unique_ptr<ON_Brep> ball(sphere.BrepForm());
    ON_Extrusion can;
    if (!ball ||
        !can.Create(ON_ArcCurve(ON_Circle(ON_Plane(), 1.0)), ON_Line(ON_3dPoint(0, 0, 0), ON_3dPoint(0, 0, 2))) ||
        !can.SetCapped(true))
        return 1;
    std::unique_ptr<ON_Brep> solid(can.BrepForm());
    if (!solid) return 1;
    objects.push_back(std::move(patch));
    objects.push_back(std::move(ball));
    objects.push_back(std::move(solid));
    objects.push_back(std::make_unique<ON_Extrusion>(can));
    ON_MemoryArchive all(ON::write3dm);
    int n = 0;
    for (const auto& object : objects) {
        ON_MemoryArchive one(ON::write3dm);
        if (!one.WriteObject(*object) || !all.WriteObject(*object)) return 1;
        std::ofstream(std::string(argv[1]) + "/seed" + std::to_string(n++), std::ios::binary)
            .write(reinterpret_cast<const char*>(one.Bytes().data()), static_cast<std::streamsize>(one.Bytes().size()));
    }
    std::ofstream(std::string(argv[1]) + "/seed_all", std::ios::binary)
        .write(reinterpret_cast<const char*>(all.Bytes().data()), static_cast<std::streamsize>(all.Bytes().size()));
    return 0;
}
