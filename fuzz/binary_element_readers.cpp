// The element fuzz target's destinations: kernel readers, round-trip rewrites and edits on what was read.
#include "fuzz/binary_element_readers.h"

#include <sstream>
#include <string>

#include "core/string.h"
#include "fuzz/binary_element_classes.h"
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
#include "kernel/strips/face_loop.h"
#include "kernel/strips/face_trim.h"
#include "kernel/strips/revolution_surface.h"
#include "kernel/strips/sum_surface.h"

namespace {

std::string Rewrite(const KAM_NurbsCurveBase& engine, int* result) {
    std::ostringstream out;
    KAM_BinaryWriter writer(out);
    *result = engine.Write(writer);
    return out.str();
}

// The extent, seam and discontinuity edits on a copy of whatever engine was read: an edit that
// succeeds must leave a valid engine, and a discontinuity search must answer a parameter of the
// domain.
void ExerciseEngineEdits(const KAM_NurbsCurveBase& source) {
    if (!source.IsValid()) return;
    const KAM_Interval domain = source.Domain();
    const double a = domain.ParameterAt(0.3), b = domain.ParameterAt(0.7);
    KAM_NurbsCurveBase trimmed(source);
    if (trimmed.Trim(KAM_Interval(b, a), -1) && !trimmed.IsValid()) __builtin_trap();
    const int d = source.Dimension();
    KAM_NurbsCurveBase left(d, 1, 2, false), right(d, 1, 2, false);
    if (KAM_NurbsCurveBase::Split(source, domain.Mid(), left, right, -1) && !(left.IsValid() && right.IsValid()))
        __builtin_trap();
    KAM_NurbsCurveBase extended(source);
    const double reach = 0.25 * domain.Length();
    if (extended.Extend(KAM_Interval(domain.t0 - reach, domain.t1 + reach)) && !extended.IsValid()) __builtin_trap();
    KAM_NurbsCurveBase edited(source);
    for (double t : {a, b}) {
        const double previous = edited.PreviousDiscontinuity(t), next = edited.NextDiscontinuity(t);
        if (!(previous >= domain.t0 && previous <= domain.t1 && next >= domain.t0 && next <= domain.t1))
            __builtin_trap();
    }
    KAM_Array<double> kinks, from, to;
    (void)edited.GetKinkParameters(kinks, false);  // only crashes count here, not answers
    if (KAM_NurbsCurveBase::MatchSpeedAtKinks(edited, &from, &to) && !edited.IsValid()) __builtin_trap();
    if (KAM_NurbsCurveBase::SetUnitSegmentLengths(edited, kinks, &from, &to) && !edited.IsValid()) __builtin_trap();
    KAM_NurbsCurveBase seamed(source);
    if (seamed.RotateSeam(1) && !seamed.IsValid()) __builtin_trap();
    if (seamed.ChangeSeam(a, false, 0.1) && !seamed.IsValid()) __builtin_trap();
    KAM_NurbsCurveBase joined(source);
    if (joined.Append(source, false, 1e-9) && !joined.IsValid()) __builtin_trap();
    if (joined.Append(trimmed, true, -1) && !joined.IsValid()) __builtin_trap();
}

// A knot vector element. Knots read need not be in order, so only a strictly valid vector must
// write again; it must then read back to the same bytes.
int ReadKnotVector(KAM_BinaryReader& reader, std::string*) {
    KAM_KnotVector_ptr knots;
    const int n = reader.ReadElement(knots);
    if (n <= 0 || !knots->IsValid(false)) return n;
    std::ostringstream out;
    KAM_BinaryWriter writer(out);
    if (knots->WriteElement(writer) < 0) __builtin_trap();
    const std::string bytes = out.str();
    std::istringstream in(bytes);
    KAM_BinaryReader again(in);
    KAM_KnotVector_ptr copy;
    if (again.ReadElement(copy) != int(bytes.size())) __builtin_trap();
    std::ostringstream out2;
    KAM_BinaryWriter writer2(out2);
    if (copy->WriteElement(writer2) < 0 || out2.str() != bytes) __builtin_trap();
    return n;
}

// The body of a NURBS curve engine straight from the stream (it has no element of its own). A failed
// read must leave the engine as it was; an engine that reads and writes must read back to the same
// bytes; the dump must cope with whatever was read.
int ReadNurbsCurveEngine(KAM_BinaryReader& reader, std::string*) {
    KAM_NurbsCurveBase engine(2, 2, 3, true);
    int before = 0;
    const std::string original = Rewrite(engine, &before);
    const int n = engine.Read(reader);
    int written = 0;
    const std::string bytes = Rewrite(engine, &written);
    if (n <= 0) {
        if (bytes != original || written != before) __builtin_trap();
        return n;
    }
    KAM_String text;
    engine.Dump(text, false);
    if (written <= 0) return n;
    if (written != int(bytes.size())) __builtin_trap();
    std::istringstream in(bytes);
    KAM_BinaryReader again(in);
    KAM_NurbsCurveBase copy(1, 1, 2, false);
    if (copy.Read(again) != written) __builtin_trap();
    int rewritten = 0;
    if (Rewrite(copy, &rewritten) != bytes) __builtin_trap();
    ExerciseEngineEdits(engine);
    return n;
}

// A NURBS surface element. Knots read need not be in order, so only a valid surface must write
// again (and read back to the same bytes); whatever was read must survive evaluation, iso and
// boundary curves, the direction queries and the dump.
int ReadNurbsSurface(KAM_BinaryReader& reader, std::string* rewritten) {
    KAM_NurbsSurface_ptr surface;
    const int n = reader.ReadElement(surface);
    if (n <= 0) return n;
    const KAM_NurbsSurface& s = *surface;
    KAM_String text;
    s.Dump(text, false);
    const KAM_Interval du = s.Domain(0), dv = s.Domain(1);
    for (double f : {0.0, 0.37, 1.0}) {
        double values[3 * 15];
        // Only crashes count here, not answers.
        (void)s.Evaluate(du.ParameterAt(f), dv.ParameterAt(1 - f), values, 4, 0, 1);
        KAM_NurbsCurve3d_ptr curve;
        s.IsoCurveAsNurbs(0, du.ParameterAt(f), curve);
        s.IsoCurveAsNurbs(1, dv.ParameterAt(f), curve);
        s.PreviousDiscontinuity(0, du.ParameterAt(f));
        s.NextDiscontinuity(1, dv.ParameterAt(f));
    }
    for (int side = 0; side < 4; ++side) {
        KAM_NurbsCurve3d_ptr curve;
        (void)s.BoundaryCurveAsNurbs(side, curve);  // only crashes count here, not answers
        (void)s.EdgeRowCurve(side, 1, curve);       // only crashes count here, not answers
    }
    s.IsClosed(0, 1e-6);
    s.IsPeriodic(1);
    if (!s.IsValid() || !rewritten) return n;
    std::ostringstream out;
    KAM_BinaryWriter writer(out);
    if (surface->WriteElement(writer) < 0) __builtin_trap();  // read and valid, yet cannot be written
    *rewritten = out.str();
    return n;
}

// A NURBS curve element of one dimension. A valid curve must write again; its engine goes
// through the edits.
template <class Curve>
int ReadNurbsCurve(KAM_BinaryReader& reader, std::string* rewritten) {
    KAM_Ptr<Curve> curve;
    const int n = reader.ReadElement(curve);
    if (n <= 0) return n;
    KAM_String text;
    curve->Dump(text, false);
    if (curve->IsValid() && rewritten) {
        std::ostringstream out;
        KAM_BinaryWriter writer(out);
        if (curve->WriteElement(writer) < 0) __builtin_trap();
        *rewritten = out.str();
    }
    ExerciseEngineEdits(curve->Engine());
    return n;
}

KAM_Surface_ptr UnitSquare() {
    KAM_NurbsSurface_ptr s = KAM_NurbsSurface_ptr::Adopt(new KAM_NurbsSurface(1, 1, 2, 2, false));
    const double knots[] = {0, 1};
    // A bilinear patch of fixed, valid data.
    (void)s->Knots(0).SetKnots(knots, 2);
    (void)s->Knots(1).SetKnots(knots, 2);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) (void)s->SetCV(i, j, KAM_Point3d(i, j, 0));
    return KAM_Surface_ptr(s);
}

// The loop operations on a loop of the faces' choosing: whatever they do, a loop they leave valid
// must join into a closed curve or refuse, and no trim may be left pointing elsewhere.
void ExerciseLoop(KAM_FaceLoop& loop) {
    loop.ToNurbsCurve();
    KAM_BoundingBox2d box;
    (void)loop.GetBoundingBox(box);  // only crashes count here, not answers
    KAM_FaceLoop_ptr copy(loop.Duplicate());
    loop.MergeShortTrims(0, true);
    loop.CloseGaps(0, true);
    for (const KAM_FaceTrim_ptr& trim : loop.Trims())
        if (trim && trim->Loop() != &loop) __builtin_trap();
    if (copy)
        for (const KAM_FaceTrim_ptr& trim : copy->Trims())
            if (trim && trim->Loop() != copy.Get()) __builtin_trap();
}

// A trim element. Only a trim over a valid curve is written again; the trim then goes into loops
// of a face, alone and after a reversed copy of itself.
int ReadFaceTrim(KAM_BinaryReader& reader, std::string* rewritten) {
    KAM_FaceTrim_ptr trim;
    const int n = reader.ReadElement(trim);
    if (n <= 0) return n;
    trim->StartPoint();
    trim->EndPoint();
    trim->IsoFlags();
    KAM_BoundingBox2d box;
    (void)trim->GetBoundingBox(box);  // only the call is exercised
    KAM_Face face(UnitSquare(), 1e-6);
    KAM_ObjectArray<KAM_FaceTrim_ptr> trims;
    trims.Append(trim);
    face.AddInnerLoop(trims);
    KAM_FaceTrim_ptr reversed(trim->Duplicate());
    reversed->SetReversed(!reversed->IsReversed());
    trims.Prepend(reversed);
    face.AddInnerLoop(trims);
    for (int i = 1; i < face.LoopCount(); ++i) ExerciseLoop(*face.Loop(i));
    face.Validate(true);
    const KAM_Curve2d_ptr curve = trim->BaseCurve(), copy = trim->TrimmedCurve();
    if (!rewritten || !curve || !curve->IsValid() || (copy && !copy->IsValid())) return n;
    std::ostringstream out;
    KAM_BinaryWriter writer(out);
    if (trim->WriteElement(writer) < 0) __builtin_trap();  // read over a valid curve, yet cannot be written
    *rewritten = out.str();
    return n;
}

// A face element: its loops, copies and repairs must cope with whatever was read; only a valid face
// is written again.
int ReadFace(KAM_BinaryReader& reader, std::string* rewritten) {
    KAM_Face_ptr face;
    const int n = reader.ReadElement(face);
    if (n <= 0) return n;
    face->HasNaturalBoundary();
    KAM_BoundingBox box;
    (void)face->GetBoundingBox(box);  // only the call is exercised
    KAM_Face copy(*face);
    if (copy.IsValid() != face->IsValid()) __builtin_trap();
    for (int i = 0; i < copy.LoopCount(); ++i)
        if (KAM_FaceLoop_ptr loop = copy.Loop(i)) ExerciseLoop(*loop);
    copy.RepairLoops(0);
    copy.MergeShortTrims(0);
    if (!rewritten || !face->IsValid()) return n;
    std::ostringstream out;
    KAM_BinaryWriter writer(out);
    if (face->WriteElement(writer) < 0) __builtin_trap();  // read and valid, yet cannot be written
    *rewritten = out.str();
    return n;
}

// Any registered kind; a knot vector or a geometry that read but is not valid is not rewritten.
int ReadAnySerializable(KAM_BinaryReader& reader, std::string* rewritten) {
    KAM_Serializable_ptr object;
    const int n = reader.ReadElement(object);
    if (n <= 0 || !rewritten) return n;
    const KAM_KnotVector* knots = KAM_KindCast<KAM_KnotVector>(object);
    if (knots && !knots->IsValid(false)) return n;
    // Geometry reads without checks, and only valid geometry writes.
    const KAM_Geometry* geometry = KAM_KindCast<KAM_Geometry>(object);
    if (geometry && !geometry->IsValid()) return n;
    std::ostringstream out;
    KAM_BinaryWriter writer(out);
    if (object->WriteElement(writer) < 0) __builtin_trap();  // read, yet cannot be written
    *rewritten = out.str();
    return n;
}

}  // namespace

void KAM_RegisterFuzzedClasses() {
    KAM_RegisterFuzzClasses();
    KAM_KnotVector().EnsureRegistered();
    KAM_NurbsCurve1d().EnsureRegistered();
    KAM_NurbsCurve2d().EnsureRegistered();
    KAM_NurbsCurve3d().EnsureRegistered();
    KAM_NurbsSurface().EnsureRegistered();
    // The chain's segments are created by class id, so the kinds it may hold are registered too.
    KAM_CompositeCurve3d().EnsureRegistered();
    KAM_Ellipse3d().EnsureRegistered();
    KAM_Face().EnsureRegistered();
    KAM_FaceTrim().EnsureRegistered();
    KAM_Polyline2d().EnsureRegistered();
    KAM_PolylineCurve2d().EnsureRegistered();
    KAM_PolylineCurve3d().EnsureRegistered();
    KAM_RevolutionSurface().EnsureRegistered();
    KAM_SumSurface().EnsureRegistered();
    KAM_Vertex3d().EnsureRegistered();
}

const KAM_FuzzElementReader* KAM_FuzzElementReaders(int* count) {
    static const KAM_FuzzElementReader kReaders[] = {
        {"any serialisable", ReadAnySerializable, true},
        {"fuzz leaf", KAM_FuzzReadAs<KAM_FuzzLeaf>, true},
        {"fuzz node", KAM_FuzzReadAs<KAM_FuzzNode>, true},
        {"fuzz pair", KAM_FuzzReadAs<KAM_FuzzPair>, true},
        {"knot vector", ReadKnotVector, false},
        {"nurbs curve engine", ReadNurbsCurveEngine, false},
        {"nurbs curve 1d", ReadNurbsCurve<KAM_NurbsCurve1d>, true},
        {"nurbs curve 2d", ReadNurbsCurve<KAM_NurbsCurve2d>, true},
        {"nurbs curve 3d", ReadNurbsCurve<KAM_NurbsCurve3d>, true},
        {"composite curve", KAM_FuzzReadAs<KAM_CompositeCurve3d>, true},
        {"ellipse", KAM_FuzzReadAs<KAM_Ellipse3d>, true},
        {"plane polyline", KAM_FuzzReadAs<KAM_Polyline2d>, true},
        {"plane polyline curve", KAM_FuzzReadAs<KAM_PolylineCurve2d>, true},
        {"surface of revolution", KAM_FuzzReadAs<KAM_RevolutionSurface>, true},
        {"sum surface", KAM_FuzzReadAs<KAM_SumSurface>, true},
        {"nurbs surface", ReadNurbsSurface, true},
        {"face trim", ReadFaceTrim, true},
        {"face", ReadFace, true},
        {"vertex", KAM_FuzzReadAs<KAM_Vertex3d>, true},
    };
    *count = int(sizeof kReaders / sizeof kReaders[0]);
    return kReaders;
}

int KAM_FuzzSelectorByte(int reader, int stream) {
    int count = 0;
    KAM_FuzzElementReaders(&count);
    return reader + count * stream;
}
