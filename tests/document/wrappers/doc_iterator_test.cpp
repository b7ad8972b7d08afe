// The host document iterator: kind, face, visibility and layer filters, extrusions, and block parts
// handed out in order whatever the filters refuse among them.
#include "document/wrappers/rhino_doc_iterator.h"
#include "tests/document/wrappers/wrapper_fixtures.h"

using namespace wrapper_test;

namespace {

struct Setting {
    const char* name;
    int filter;
    bool singleFace;
    bool visibleOnly;
    int layer;
    bool extrusions;
    bool untrimmed;
    std::vector<std::string> expected;  // "object:kind" or "object#part"
};

}  // namespace

TEST_F(WrapperTest, IteratorTable) {
    ON_Layer layer;
    layer.SetLayerName(L"second");
    const int second = doc->m_layer_table.AddLayer(layer);
    ON_3dmObjectAttributes onSecond;
    onSecond.m_layer_index = second;
    ON_3dmObjectAttributes hidden;
    hidden.SetVisible(false);
    const ON_NurbsCurve cubic = Cubic();
    const ON_PolylineCurve polyline = Polyline();
    std::map<unsigned int, std::string> names;
    auto name = [&](CRhinoObject* o, const char* n) {
        EXPECT_NE(o, nullptr) << n;
        if (o) names[o->RuntimeSerialNumber()] = n;
    };
    name(doc->AddCurveObject(cubic), "curve");
    name(AddSingleFaceBrep(), "face");
    name(doc->AddBrepObject(*HoledFace(*Dome(2, 2))), "holed");
    name(AddPolysurface(), "poly");
    name(doc->AddMeshObject(QuadMesh()), "mesh");
    name(doc->AddCurveObject(cubic, &hidden), "hidden");
    name(doc->AddCurveObject(polyline, &onSecond), "second");
    name(doc->AddExtrusionObject(Extrusion(false)), "tube");
    name(doc->AddExtrusionObject(Extrusion(true)), "box");
    ON_SimpleArray<const ON_Geometry*> parts;
    parts.Append(&cubic);
    parts.Append(&polyline);
    parts.Append(&cubic);
    name(doc->AddInstanceObject(parts, ON_Xform::Translation(ON_3dVector(0, 0, 1))), "block");
    name(doc->AddPointObject(ON_3dPoint(1, 1, 1)), "point");
    name(AddDome(), "plain");

    const Setting table[] = {
        {"surfaces and curves",
         9,
         false,
         true,
         -1,
         false,
         false,
         {"curve:2", "face:6", "holed:6", "block#0:2", "block#2:2", "plain:6"}},
        {"everything",
         -1,
         false,
         true,
         -1,
         false,
         false,
         {"curve:2", "face:6", "holed:6", "poly:7", "mesh:5", "second:3", "block#0:2", "block#1:3", "block#2:2",
          "point:1", "plain:6"}},
        {"hidden too", 8, false, false, -1, false, false, {"curve:2", "hidden:2", "block#0:2", "block#2:2"}},
        {"one layer", -1, false, true, second, false, false, {"second:3"}},
        {"polysurfaces of one face", 3, true, true, -1, false, false, {"face:6", "holed:6", "plain:6"}},
        {"untrimmed faces", 1, false, true, -1, true, true, {"face:6", "tube:6", "plain:6"}},
        {"polysurfaces", 3, false, true, -1, false, false, {"face:6", "holed:6", "poly:7", "plain:6"}},
        {"extrusions", 3, false, true, -1, true, false, {"face:6", "holed:6", "poly:7", "tube:6", "box:7", "plain:6"}},
        {"nothing", 0, false, true, -1, false, false, {}},
    };
    for (const Setting& s : table) {
        SCOPED_TRACE(s.name);
        KAM_RhinoDocIterator it;
        it.SetTypeFilter(s.filter);
        it.SetSingleFacePolysurfacesOnly(s.singleFace);
        it.SetVisibleFilter(s.visibleOnly);
        it.SetLayerFilter(s.layer);
        it.m_acceptExtrusions = s.extrusions;
        it.SetUntrimmedFacesOnly(s.untrimmed);
        std::vector<std::string> got;
        for (KAM_FeatureObj_ptr f = it.First(); f; f = it.Next()) {
            const KAM_Rhino_Object_ptr w(f);
            ASSERT_TRUE(w);
            std::string n = names[w->GetHostObject()->RuntimeSerialNumber()];
            if (w->IsInstancePart()) n += "#" + std::to_string(w->GetComponentIndexValue());
            got.push_back(n + ":" + std::to_string(w->GetFeatureKind()));
        }
        EXPECT_EQ(got, s.expected);
    }
    // Two walks hand out new wrappers of the same objects.
    KAM_RhinoDocIterator a, b;
    const KAM_FeatureObj_ptr fa = a.First(), fb = b.First();
    EXPECT_NE(fa.Get(), fb.Get());
    EXPECT_TRUE(fa->IsSameObject(*fb));
}

TEST_F(WrapperTest, IteratorWithoutDocumentIsEmpty) {
    RhinoApp().CloseDocument();
    KAM_RhinoDocIterator it;
    EXPECT_FALSE(it.First());
    EXPECT_FALSE(it.Next());
    doc = RhinoApp().NewDocument();
}
