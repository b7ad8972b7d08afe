// Writes seed inputs of the document fuzz target into the folder given as the argument.

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "core/binary_writer.h"
#include "display/render/base_material.h"
#include "display/render/render_data.h"
#include "display/render/render_mesh.h"
#include "document/model/geo_feature_obj.h"
#include "document/model/on_memory_archive.h"
#include "document/wrappers/wrapper_factories.h"
#include "fuzz/document_elements_readers.h"
#include "kernel/base/vertex3d.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_mesh.h"
#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/opennurbs/on_nurbs_surface.h"

namespace {

KAM_RenderMesh_ptr Mesh() {
    const float v[12] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 1};
    const int f[8] = {0, 1, 2, 2, 0, 2, 3, 3};
    const float n[12] = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
    const double s[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    const float c[16] = {1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 1, 1, 1, 1, 0};
    KAM_RenderMesh_ptr mesh = KAM_RenderMesh_ptr::Adopt(new KAM_RenderMesh);
    KAM_OwningRenderMesh* m = mesh->GetOwningMesh();
    bool ok = mesh->SetMesh(4, v, 2, f, true) && m->SetVertexNormals(n) && m->SetFaceNormals(n) &&
              m->SetSurfaceParameters(s) && m->SetVertexColors(c) && m->Resize(8, kRenderMeshTextureCoordinates);
    if (ok) {
        for (int i = 0; i < 8; ++i) m->GetTextureCoordinates()[i] = 0.125f * i;
        m->SetTextureSetCount(1);
    }
    return mesh;
}

KAM_SurfaceRenderData_ptr SurfaceData() {
    KAM_SurfaceRenderData_ptr data = KAM_SurfaceRenderData_ptr::Adopt(new KAM_SurfaceRenderData);
    data->GetRenderMeshes().Append(Mesh());
    const float points[6] = {0, 0, 0, 1, 2, 3};
    for (unsigned int n : {2u, 0u}) {
        KAM_CurveRenderData_ptr curve = KAM_CurveRenderData_ptr::Adopt(new KAM_CurveRenderData);
        (void)curve->CopyPoints(n, points);  // a seed without points is still a seed
        data->AddObjectRenderData(curve);
    }
    return data;
}

std::string Element(const KAM_Serializable& object) {
    std::ostringstream out;
    KAM_BinaryWriter writer(out);
    (void)object.WriteElement(writer);  // an empty seed is harmless
    return out.str();
}

void Save(const char* folder, const char* name, int reader, const std::string& bytes) {
    for (int stream = 0; stream < 2; ++stream) {
        const std::string path = std::string(folder) + "/doc-" + name + (stream ? "-pipe" : "");
        std::ofstream file(path, std::ios::binary);
        file.put(static_cast<char>(DocumentFuzzSelector(reader, stream)));
        file << bytes;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || !DocumentFuzzRegister()) return 1;
    const char* folder = argv[1];

    KAM_GeoFeatureObj feature;
    KAM_NurbsSurface* surface = new KAM_NurbsSurface(2, 2, 3, 3, true);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) (void)surface->SetCV(i, j, KAM_Point3d(i, j, i * j * 0.5));  // in range
    feature.SetGeometry(KAM_Geometry3d_ptr::Adopt(surface));
    const unsigned char host[] = {1, 2, 3, 4, 5};
    feature.SetHostBytes(5, host);
    feature.SetName(L"seed");
    feature.AddMark(8, 1, KAM_String("m"), 0, -1);
    auto* properties = KAM_KindCast<KAM_DocGeoElemProperties>(feature.GetProperties());
    if (properties) properties->SetRenderData(KAM_ObjectRenderData_ptr(SurfaceData()));
    KAM_DocElemPropertySet set;
    set.m_visible = true;
    if (properties) properties->m_propertySets.Append(set);
    Save(folder, "feature", 0, Element(feature));

    KAM_GeoFeatureObj vertex;
    vertex.SetGeometry(KAM_Geometry3d_ptr::Adopt(new KAM_Vertex3d(KAM_Point3d(1, 2, 3))));
    Save(folder, "vertex-feature", 0, Element(vertex));
    if (properties) Save(folder, "properties", 1, Element(*properties));
    Save(folder, "render-mesh", 2, Element(*Mesh()));
    Save(folder, "curve-data", 3, Element(*SurfaceData()->GetCurveRenderData(0)));
    Save(folder, "surface-data", 4, Element(*SurfaceData()));
    KAM_BaseMaterial material;
    material.SetName(L"steel");
    material.SetTextureName(1, L"bump.png");
    Save(folder, "material", 5, Element(material));

    ON_Mesh mesh;
    (void)mesh.SetVertex(0, ON_3dPoint(0, 0, 0));  // appends, as the index equals the count
    (void)mesh.SetVertex(1, ON_3dPoint(1, 0, 0));
    (void)mesh.SetVertex(2, ON_3dPoint(0, 1, 0));
    (void)mesh.SetTriangle(0, 0, 1, 2);
    ON_NurbsCurve curve(3, false, 3, 4);
    for (int i = 0; i < 4; ++i) (void)curve.SetCV(i, ON_3dPoint(i, i % 2, 0));
    (void)curve.MakeClampedUniformKnotVector(1.0);
    for (const ON_Object* object : {static_cast<const ON_Object*>(&mesh), static_cast<const ON_Object*>(&curve)}) {
        std::ostringstream out;
        KAM_BinaryWriter writer(out);
        KAM_ON_WriteArchive archive(&writer);
        (void)WriteONObjectToStream(archive, *object);  // an empty seed is harmless
        Save(folder, object == &mesh ? "host-mesh" : "host-curve", 6, out.str());
    }

    // Wrappers with and without own geometry.
    std::unique_ptr<ON_NurbsSurface> patch(new ON_NurbsSurface(3, false, 2, 2, 2, 2));
    (void)patch->MakeClampedUniformKnotVector(0);
    (void)patch->MakeClampedUniformKnotVector(1);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) (void)patch->SetCV(i, j, ON_3dPoint(i, j, i * j));
    KAM_Rhino_Surface_Object surfaceWrapper(patch->Duplicate());
    surfaceWrapper.SetName(L"patch");
    Save(folder, "surface-wrapper", 7, Element(surfaceWrapper));
    KAM_Rhino_Mesh_Object meshWrapper(mesh.Duplicate());
    Save(folder, "mesh-wrapper", 8, Element(meshWrapper));
    KAM_Rhino_Point_Object pointWrapper(ON_3dPoint(1, 2, 3));
    Save(folder, "point-wrapper", 9, Element(pointWrapper));
    KAM_Rhino_Brep_Object brepWrapper(ON_BrepFromSurface(*patch));
    Save(folder, "brep-wrapper", 10, Element(brepWrapper));
    KAM_Rhino_Curve_Object curveWrapper(curve.Duplicate());
    Save(folder, "curve-wrapper", 11, Element(curveWrapper));
    KAM_Rhino_Curve_Object emptyWrapper;
    Save(folder, "empty-wrapper", 11, Element(emptyWrapper));
    return 0;
}
