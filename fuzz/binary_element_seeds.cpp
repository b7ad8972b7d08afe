// Writes seed inputs of the element fuzz target into the folder given as the argument.

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/binary_writer.h"
#include "fuzz/binary_element_classes.h"
#include "fuzz/binary_element_readers.h"
#include "kernel/base/polyline2d.h"
#include "kernel/base/polyline_curve3d.h"
#include "kernel/base/vertex3d.h"
#include "kernel/nurbs/composite_curve3d.h"
#include "kernel/nurbs/ellipse3d.h"
#include "kernel/nurbs/knot_vector.h"
#include "kernel/nurbs/nurbs_curve1d.h"
#include "kernel/nurbs/nurbs_curve2d.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/nurbs/nurbs_curve_base.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/nurbs/polyline_curve2d.h"
#include "kernel/strips/face.h"
#include "kernel/strips/face_trim.h"
#include "kernel/strips/revolution_surface.h"
#include "kernel/strips/sum_surface.h"

namespace {

KAM_FuzzLeaf_ptr MakeLeaf(int seed) {
    KAM_FuzzLeaf_ptr leaf = KAM_FuzzLeaf_ptr::Adopt(new KAM_FuzzLeaf);
    leaf->m_flag = seed % 2 == 0;
    leaf->m_int = -seed;
    leaf->m_uint = 0xFFFF0000u + unsigned(seed);
    leaf->m_long = seed * 1000;
    leaf->m_float = 0.5f * float(seed);
    leaf->m_double = 1.0 / (seed + 1);
    leaf->m_point = {1.0 * seed, -2.0, 1e300};
    for (int i = 0; i < 4; ++i) leaf->m_float4[i] = float(i - seed);
    leaf->m_uuid = {0x01234567u + unsigned(seed), 0x89AB, 0x4DEF, {0x80, 1, 2, 3, 4, 5, 6, 7}};
    leaf->m_text = "KAM_NurbsSurface";
    leaf->m_wideText = L"Fl\u00E4che \u20AC";
    for (int i = 0; i < seed % 4 + 1; ++i) {
        leaf->m_ints.Append(i - seed);
        leaf->m_doubles.Append(0.1 * i);
        leaf->m_bools.Append(i % 2 == 1);
    }
    return leaf;
}

KAM_FuzzNode_ptr MakeNode(int depth, int width) {
    KAM_FuzzNode_ptr node = KAM_FuzzNode_ptr::Adopt(new KAM_FuzzNode);
    for (int i = 0; i < width; ++i) {
        if (depth > 0 && i == 0)
            node->Add(MakeNode(depth - 1, width));
        else
            node->Add(MakeLeaf(depth * 10 + i));
    }
    return node;
}

KAM_FuzzPair_ptr MakePair() {
    KAM_FuzzPair_ptr pair = KAM_FuzzPair_ptr::Adopt(new KAM_FuzzPair);
    pair->m_leaf = MakeLeaf(7);
    pair->m_node = MakeNode(1, 2);
    return pair;
}

bool WriteSeed(const std::string& folder, const std::string& name, int selector, const KAM_Serializable_ptr& a,
               const KAM_Serializable_ptr& b = KAM_Serializable_ptr()) {
    std::ostringstream out;
    out.put(static_cast<char>(selector));
    KAM_BinaryWriter writer(out);
    if (a->WriteElement(writer) < 0) return false;
    if (b && b->WriteElement(writer) < 0) return false;
    std::ofstream file(folder + "/" + name, std::ios::binary);
    file << out.str();
    return bool(file);
}

// Engine bodies follow one another without a frame.
bool WriteEngineSeed(const std::string& folder, const std::string& name, int selector, bool rational, int degree) {
    std::ostringstream out;
    out.put(static_cast<char>(selector));
    KAM_BinaryWriter writer(out);
    for (int dimension = 1; dimension <= 3; ++dimension) {
        const int count = degree + dimension + 1;
        KAM_NurbsCurveBase engine(dimension, degree, count, rational);
        for (int i = 0; i < degree + count - 1; ++i)
            if (!engine.Knots().SetKnot(i, i < degree       ? 0.0
                                           : i >= count - 1 ? double(count - degree)
                                                            : double(i - degree + 1)))
                return false;
        double point[3] = {0, 0, 0};
        for (int i = 0; i < count; ++i) {
            for (int x = 0; x < dimension; ++x) point[x] = (i * 7 + x * 3) % 5 - 2.0;
            if (!engine.SetCV(i, point)) return false;
            if (rational && !engine.SetWeight(i, 1.0 + 0.25 * (i % 3))) return false;
        }
        if (engine.Write(writer) <= 0) return false;
    }
    std::ofstream file(folder + "/" + name, std::ios::binary);
    file << out.str();
    return bool(file);
}

// The position of a reader in the table, so that seeds follow the table as it grows.
int SelectorOf(const char* name) {
    int count = 0;
    const KAM_FuzzElementReader* readers = KAM_FuzzElementReaders(&count);
    for (int i = 0; i < count; ++i)
        if (std::string(readers[i].name) == name) return i;
    return 0;
}

// The first input byte of a seed for the named reader through stream kind `stream`.
int Pick(const char* name, int stream) { return KAM_FuzzSelectorByte(SelectorOf(name), stream); }

KAM_KnotVector KnotsOf(int degree, const std::vector<double>& knots) {
    KAM_KnotVector kv;
    kv.SetDegree(degree);
    kv.SetCount(int(knots.size()) - degree + 1);
    if (kv.Allocate()) (void)kv.SetKnots(knots.data(), int(knots.size()));  // fixture data the program builds itself
    return kv;
}

// Curves whose edits take every path: kinks and jumps, a periodic seam, a clamped closed loop,
// weights and an unclamped start.
bool WriteCurveSeeds(const std::string& folder, const std::string& tag, int stream) {
    KAM_Array<double> law;
    for (double v : {0.0, 1.0, 3.0, 2.0, 2.5, 4.0}) law.Append(v);
    KAM_NurbsCurve1d_ptr scalar;
    scalar = new KAM_NurbsCurve1d(KnotsOf(2, {0, 0, 1, 1, 2, 3, 3}), law);
    KAM_Array<KAM_Point2d> loop;
    for (const KAM_Point2d& p : {KAM_Point2d(0, 0), KAM_Point2d(2, 0), KAM_Point2d(2, 2), KAM_Point2d(0, 2),
                                 KAM_Point2d(0, 0), KAM_Point2d(2, 0), KAM_Point2d(2, 2)})
        loop.Append(p);
    KAM_NurbsCurve2d_ptr periodic;
    periodic = new KAM_NurbsCurve2d(KnotsOf(3, {-2, -1, 0, 1, 2, 3, 4, 5, 6}), &loop, nullptr);
    KAM_Array<KAM_Point2d> square;
    KAM_Array<double> weights;
    for (int i = 0; i < 5; ++i) {
        square.Append(loop[i]);
        weights.Append(i % 2 == 0 ? 1.0 : 0.5);
    }
    KAM_NurbsCurve2d_ptr closed;
    closed = new KAM_NurbsCurve2d(KnotsOf(2, {0, 0, 1, 2, 3, 3}), &square, &weights);
    KAM_Array<KAM_Point3d> space;
    for (int i = 0; i < 8; ++i) space.Append(KAM_Point3d(i, (i * 3) % 4, i % 2));
    KAM_NurbsCurve3d_ptr kinked, unclamped;
    kinked = new KAM_NurbsCurve3d(KnotsOf(3, {0, 0, 0, 1, 1, 1, 2, 3, 3, 3}), &space, nullptr);
    unclamped = new KAM_NurbsCurve3d(KnotsOf(3, {-1, -0.5, 0, 0.5, 0.5, 1, 2, 3, 3.5, 4}), &space, nullptr);
    const int one = SelectorOf("nurbs curve 1d"), two = SelectorOf("nurbs curve 2d"),
              three = SelectorOf("nurbs curve 3d");
    return WriteSeed(folder, "curve1d" + tag, KAM_FuzzSelectorByte(one, stream), scalar) &&
           WriteSeed(folder, "curve2d" + tag, KAM_FuzzSelectorByte(two, stream), periodic, closed) &&
           WriteSeed(folder, "curve3d" + tag, KAM_FuzzSelectorByte(three, stream), kinked, unclamped);
}

KAM_Ellipse3d_ptr MakeEllipse(double sweep) {
    return KAM_Ellipse3d_ptr::Adopt(new KAM_Ellipse3d({1, -2, 0.5}, {3, 0.5, 0}, {0.4, 1.5, 0.8},
                                                      KAM_Interval(0.25, 0.25 + sweep), KAM_Interval(-1, 3)));
}

KAM_PolylineCurve2d_ptr MakePlaneCurve(int n) {
    KAM_ObjectArray<KAM_Point2d> points;
    KAM_Array<double> parameters;
    for (int i = 0; i < n; ++i) {
        points.Append({0.5 * i, double((i * 3) % 4)});
        parameters.Append(0.75 * i * i + i);
    }
    return KAM_PolylineCurve2d_ptr::Adopt(new KAM_PolylineCurve2d(points, parameters));
}

// An arc followed by a polyline curve.
KAM_CompositeCurve3d_ptr MakeChain() {
    KAM_CompositeCurve3d_ptr chain = KAM_CompositeCurve3d_ptr::Adopt(new KAM_CompositeCurve3d);
    (void)chain->Append(KAM_Curve3d_ptr(MakeEllipse(1.5)), 0);  // fixture data the program builds itself
    KAM_ObjectArray<KAM_Point3d> points;
    for (int i = 0; i < 4; ++i) points.Append({double(i), double(i % 2), 0.5 * i});
    // Fixture data the program builds itself.
    (void)chain->Append(KAM_Curve3d_ptr::Adopt(new KAM_PolylineCurve3d(points)), 1);
    return chain;
}

// The chain turned about an oblique axis, backwards; transposed when asked.
KAM_RevolutionSurface_ptr MakeRevolution(bool transposed) {
    KAM_RevolutionSurface_ptr surface = KAM_RevolutionSurface_ptr::Adopt(
        new KAM_RevolutionSurface(KAM_Curve3d_ptr(MakeChain()), KAM_Line({0, 1, -1}, {0.2, 0.3, 1}), 2.0, -1.0));
    if (transposed) surface->Transpose();
    return surface;
}

// An arc swept along a polyline curve.
KAM_SumSurface_ptr MakeSum() {
    KAM_SumSurface_ptr surface = KAM_SumSurface_ptr::Adopt(new KAM_SumSurface);
    surface->SetCurve1(KAM_Curve3d_ptr(MakeEllipse(2.0)));
    KAM_ObjectArray<KAM_Point3d> points;
    for (int i = 0; i < 3; ++i) points.Append({0.5 * i, 2.0 * i, double(i % 2)});
    surface->SetCurve2(KAM_Curve3d_ptr::Adopt(new KAM_PolylineCurve3d(points)));
    surface->m_basePoint = {1, -2, 0.5};
    return surface;
}

// A surface with clamped u and uniform v knots, a double knot in u and uneven weights.
KAM_Serializable_ptr MakeSurface(bool rational) {
    KAM_NurbsSurface_ptr s = KAM_NurbsSurface_ptr::Adopt(new KAM_NurbsSurface(3, 2, 6, 4, rational));
    const double ku[] = {0, 0, 0, 1, 1, 2, 2, 2}, kv[] = {-1, 0, 1, 2, 3};
    if (!s->Knots(0).SetKnots(ku, 8) || !s->Knots(1).SetKnots(kv, 5)) return KAM_Serializable_ptr();
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 4; ++j) {
            s->SetCV(i, j, KAM_Point3d(i, j, (i * 7 + j * 3) % 5 - 2.0));
            if (rational && !s->SetWeight(i, j, 1.0 + 0.25 * ((i + j) % 3))) return KAM_Serializable_ptr();
        }
    return s;
}

// A trim over the middle of a cubic, running backwards; or over a whole plane polyline curve.
KAM_FaceTrim_ptr MakeTrim(bool part) {
    if (!part) return KAM_FaceTrim_ptr::Adopt(new KAM_FaceTrim(KAM_Curve2d_ptr(MakePlaneCurve(4))));
    KAM_Array<KAM_Point2d> points;
    for (int i = 0; i < 6; ++i) points.Append({0.3 * i, 0.5 + 0.2 * ((i * 5) % 3)});
    KAM_FaceTrim_ptr trim = KAM_FaceTrim_ptr::Adopt(new KAM_FaceTrim(
        KAM_Curve2d_ptr::Adopt(new KAM_NurbsCurve2d(KnotsOf(3, {0, 0, 0, 1, 2, 3, 3, 3}), &points, nullptr))));
    (void)trim->SetInterval(KAM_Interval(0.5, 2.5));  // fixture data the program builds itself
    trim->SetReversed(true);
    return trim;
}

// A face on the NURBS surface with two holes, one of them bounded by a part of a curve and a
// polyline; or a face on the surface of revolution with its natural boundary.
KAM_Face_ptr MakeFace(bool holes) {
    if (!holes) return KAM_Face_ptr::Adopt(new KAM_Face(KAM_Surface_ptr(MakeRevolution(false)), 1e-6));
    KAM_Face_ptr face = KAM_Face_ptr::Adopt(new KAM_Face(KAM_Surface_ptr(MakeSurface(false)), 1e-5));
    KAM_ObjectArray<KAM_FaceTrim_ptr> triangle;
    const KAM_Point2d corners[] = {{0.5, 0.5}, {1.5, 0.5}, {1, 1.5}};
    for (int i = 0; i < 3; ++i) {
        KAM_ObjectArray<KAM_Point2d> side;
        side.Append(corners[(i + 1) % 3]);  // given backwards, for the loop to turn round
        side.Append(corners[i]);
        triangle.Append(
            KAM_FaceTrim_ptr::Adopt(new KAM_FaceTrim(KAM_Curve2d_ptr::Adopt(new KAM_PolylineCurve2d(side)))));
    }
    face->AddInnerLoop(triangle);
    KAM_FaceTrim_ptr arc = MakeTrim(true);
    KAM_ObjectArray<KAM_Point2d> chord;
    chord.Append(arc->EndPoint());
    chord.Append(arc->StartPoint());
    KAM_ObjectArray<KAM_FaceTrim_ptr> lens;
    lens.Append(arc);
    lens.Append(KAM_FaceTrim_ptr::Adopt(new KAM_FaceTrim(KAM_Curve2d_ptr::Adopt(new KAM_PolylineCurve2d(chord)))));
    face->AddInnerLoop(lens);
    return face;
}

// A triangular hole whose middle side is a polyline used up to just past a vertex: the side's
// trimmed copy keeps the spacing rule only by dropping that vertex, else it writes but cannot be read.
KAM_Face_ptr MakeFaceEndingBesideVertex() {
    const KAM_Point2d a(0.5, 0.5), b(1.5, 0.5), c(1, 1.5);
    KAM_ObjectArray<KAM_Point2d> middle;
    for (const KAM_Point2d& p : {b, c, KAM_Point2d(0.5, 2.5)}) middle.Append(p);
    KAM_FaceTrim_ptr side =
        KAM_FaceTrim_ptr::Adopt(new KAM_FaceTrim(KAM_Curve2d_ptr::Adopt(new KAM_PolylineCurve2d(middle))));
    // Fixture data the program builds itself.
    (void)side->SetInterval(KAM_Interval(0, 1 + 1.5 * KAM_PolylineCurve2d::kDefaultSnapTolerance));
    KAM_ObjectArray<KAM_FaceTrim_ptr> hole;
    KAM_ObjectArray<KAM_Point2d> first, last;
    first.Append(a);
    first.Append(b);
    last.Append(side->EndPoint());
    last.Append(a);
    hole.Append(KAM_FaceTrim_ptr::Adopt(new KAM_FaceTrim(KAM_Curve2d_ptr::Adopt(new KAM_PolylineCurve2d(first)))));
    hole.Append(side);
    hole.Append(KAM_FaceTrim_ptr::Adopt(new KAM_FaceTrim(KAM_Curve2d_ptr::Adopt(new KAM_PolylineCurve2d(last)))));
    KAM_Face_ptr face = KAM_Face_ptr::Adopt(new KAM_Face(KAM_Surface_ptr(MakeSurface(false)), 1e-5));
    face->AddInnerLoop(hole);
    return face;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    KAM_RegisterFuzzedClasses();
    bool ok = true;
    for (int stream = 0; stream < 3; ++stream) {
        const std::string tag = "-s" + std::to_string(stream);
        ok = ok && WriteSeed(folder, "any-leaf" + tag, KAM_FuzzSelectorByte(0, stream), MakeLeaf(1));
        ok = ok && WriteSeed(folder, "any-two" + tag, KAM_FuzzSelectorByte(0, stream), MakeNode(0, 1), MakePair());
        ok = ok && WriteSeed(folder, "leaf" + tag, KAM_FuzzSelectorByte(1, stream), MakeLeaf(2), MakeLeaf(3));
        ok = ok && WriteSeed(folder, "node-deep" + tag, KAM_FuzzSelectorByte(2, stream), MakeNode(4, 2));
        ok = ok && WriteSeed(folder, "node-empty" + tag, KAM_FuzzSelectorByte(2, stream), MakeNode(0, 0));
        ok = ok && WriteSeed(folder, "pair" + tag, KAM_FuzzSelectorByte(3, stream), MakePair());
        ok = ok && WriteSeed(folder, "pair-as-any" + tag, KAM_FuzzSelectorByte(0, stream), MakePair());
        ok = ok && WriteSeed(folder, "knots" + tag, KAM_FuzzSelectorByte(4, stream),
                             KAM_KnotVector_ptr::Adopt(new KAM_KnotVector(3, KAM_Interval(0, 2))));
        ok = ok && WriteEngineSeed(folder, "engine" + tag, KAM_FuzzSelectorByte(5, stream), false, 3);
        ok = ok && WriteEngineSeed(folder, "engine-rational" + tag, KAM_FuzzSelectorByte(5, stream), true, 2);
        ok = ok && WriteCurveSeeds(folder, tag, stream);
        ok = ok &&
             WriteSeed(folder, "surface" + tag, Pick("nurbs surface", stream), MakeSurface(false), MakeSurface(true));
        ok = ok && WriteSeed(folder, "ellipse" + tag, Pick("ellipse", stream), MakeEllipse(7.0), MakeEllipse(-2.0));
        ok = ok && WriteSeed(folder, "composite" + tag, Pick("composite curve", stream), MakeChain());
        ok = ok && WriteSeed(folder, "composite-as-any" + tag, Pick("any serialisable", stream), MakeChain());
        KAM_Polyline2d_ptr plane = KAM_Polyline2d_ptr::Adopt(new KAM_Polyline2d);
        for (int i = 0; i < 5; ++i) plane->Points().Append({double(i), -0.5 * i});
        ok = ok && WriteSeed(folder, "plane-polyline" + tag, Pick("plane polyline", stream), plane);
        ok = ok && WriteSeed(folder, "plane-polyline-curve" + tag, Pick("plane polyline curve", stream),
                             MakePlaneCurve(3), MakePlaneCurve(6));
        ok = ok && WriteSeed(folder, "revolution" + tag, Pick("surface of revolution", stream), MakeRevolution(false),
                             MakeRevolution(true));
        ok = ok && WriteSeed(folder, "sum" + tag, Pick("sum surface", stream), MakeSum());
        ok = ok && WriteSeed(folder, "face-trim" + tag, Pick("face trim", stream), MakeTrim(true), MakeTrim(false));
        ok = ok && WriteSeed(folder, "face" + tag, Pick("face", stream), MakeFace(true), MakeFace(false));
        ok = ok && WriteSeed(folder, "face-beside-vertex" + tag, Pick("face", stream), MakeFaceEndingBesideVertex());
        ok = ok && WriteSeed(folder, "face-as-any" + tag, Pick("any serialisable", stream), MakeFace(true));
        ok = ok && WriteSeed(folder, "vertex" + tag, Pick("vertex", stream),
                             KAM_Vertex3d_ptr::Adopt(new KAM_Vertex3d(KAM_Point3d(1, -2, 3e5))),
                             KAM_Vertex3d_ptr::Adopt(new KAM_Vertex3d(KAM_Point3d(0, 0, 0))));
    }
    return ok ? 0 : 1;
}
