// Trimmed faces between kernel and host: a kernel face becomes a host brep of one face, with the
// vertices, shared seam edges, polyline edge curves and singular trims the kernel does not store; a
// host brep face, or every face of a brep, becomes a kernel face.
//
// The rules of curve_conversions.h hold (source read only, no state between calls), except where a
// declaration says that a target is changed on failure.
#pragma once

#include "core/object_array.h"
#include "kernel/base/surface.h"
#include "kernel/base/tessellation_settings.h"
#include "kernel/strips/face.h"
#include "kernel/strips/face_loop.h"
#include "kernel/strips/face_trim.h"

class ON_Brep;
class ON_BrepFace;
class ON_BrepLoop;

// out is rebuilt as a brep of one face on the face's surface (NURBS, revolution or sum), its loops
// converted with AddFaceTrimsToONBrep and edge curves tessellated within the active document's chord
// tolerance, or off the user-interface thread, which may not read the document, within
// kNoDocumentChordTolerance (a worker that needs the document's passes its settings). out is empty
// after a failure before the last step; the result is the finished brep's validity, and an invalid
// brep stays in out.
[[nodiscard]] bool ConvertFaceToONBrep(const KAM_Face& face, ON_Brep& out);
// The same with the edge tessellation given.
[[nodiscard]] bool ConvertFaceToONBrep(const KAM_Face& face, ON_Brep& out, const KAM_TessellationSettings& settings);
// The edge tessellation: 10 initial segments, one point inserted per refined segment, segments of at
// least 0.01, the chord tolerance given, no maximum length and no angle criterion.
KAM_TessellationSettings FaceEdgeTessellationSettings(double chord_tolerance);

// Appends the loop to the host face's brep: its distinct corners as vertices (within the loop's face
// tolerance), one edge per trim but one shared edge for two iso trims between the same corners in
// opposite directions (a seam), singular trims for trims that stay on one point in space. Edge curves
// are degree-1 polylines through the tessellation of each trim on the surface; their tolerance is the
// larger of the face tolerance and the tessellation's chord tolerance, which is how far they may lie
// from the trims. Relies on the brep's trim and edge counts matching its 2D and 3D curve counts on
// entry (a brep built by ConvertFaceToONBrep). False for an empty loop, a trim that is neither a
// NURBS nor a polyline curve or a failed evaluation; the brep may then hold part of the loop.
[[nodiscard]] bool AddFaceTrimsToONBrep(const KAM_Surface_ptr& surface, const KAM_FaceLoop_ptr& loop,
                                        const KAM_TessellationSettings& settings, ON_BrepFace& face);

// A valid host face with a surface (revolution, sum, NURBS, any other through its NURBS form) to a new
// kernel face in out, the tolerance held in [1e-6, 0.01]; the first host loop is the outer loop and
// every later one a hole, whatever their types. False with out untouched when the surface does not
// convert; false with out holding the face built so far when a loop does not.
[[nodiscard]] bool ConvertONBrepFaceToFace(const ON_BrepFace& face, KAM_Face_ptr& out, double tolerance);

// out is emptied and sized to the loop's trim count; while go_on holds, each trim's NURBS form (over
// the trim's own domain and direction) becomes a new kernel trim. The last go_on: false at the first
// trim that does not convert, the later places staying empty.
[[nodiscard]] bool ConvertONBrepLoopToFaceTrims(const ON_BrepLoop& loop, KAM_ObjectArray<KAM_FaceTrim_ptr>& out,
                                                bool go_on);

// out is emptied and sized to the brep's face count; while go_on holds, each face converts with
// tolerance 1e-6. The last go_on: false at the first face that does not convert.
[[nodiscard]] bool ConvertONBrepToFaces(const ON_Brep& brep, KAM_ObjectArray<KAM_Face_ptr>& out, bool go_on);

// The tolerance of ConvertONBrepToFaces, and the range ConvertONBrepFaceToFace holds its tolerance to.
constexpr double kBrepFaceTolerance = 1e-6;
constexpr double kBrepFaceMaximumTolerance = 0.01;
