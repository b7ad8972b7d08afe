#pragma once

#include "kernel/base/interval.h"
#include "kernel/base/point3d.h"

class KAM_BinaryReader;
class KAM_BinaryWriter;
class KAM_KnotVector;
class KAM_NurbsCurveBase;
class KAM_Serializable;
class KAM_String;

// The operations the NURBS curves of every dimension share: they touch only the engine.

// The element body of a NURBS curve is the engine's binary form. -1 when the curve's class cannot
// be registered; the engine's codes otherwise. A failed read leaves the engine as it was.
int NurbsCurveWrite(const KAM_Serializable& curve, const KAM_NurbsCurveBase& engine, KAM_BinaryWriter& writer);
int NurbsCurveRead(const KAM_Serializable& curve, KAM_NurbsCurveBase& engine, KAM_BinaryReader& reader);

[[nodiscard]] bool NurbsCurveIsClosed(KAM_NurbsCurveBase& engine, double tolerance);
// Maps the knots linearly onto the domain; the curve's shape stays.
[[nodiscard]] bool NurbsCurveSetDomain(KAM_NurbsCurveBase& engine, const KAM_Interval& domain);
bool NurbsCurveReverse(KAM_NurbsCurveBase& engine);
[[nodiscard]] bool NurbsCurveTrim(KAM_NurbsCurveBase& engine, const KAM_Interval& domain, double tolerance);
void NurbsCurveDump(const KAM_NurbsCurveBase& engine, KAM_String& text, bool append);

// An engine of the dimension on the knot vector's degree and count with its knots copied; the
// control values stay unset (weights 1.0). Inconsistent knots leave the knot vector unset.
void NurbsCurveInitFromKnots(KAM_NurbsCurveBase& engine, const KAM_KnotVector& knots);

// Straightness of a control polygon by the polyline rules: coincident consecutive points dropped
// (distance tolerance), the rest at least the tolerance apart, and the turning angles, one by one
// and summed, within the angle tolerance. Plane points pass z = 0.
bool IsControlPolygonLinear(KAM_Point3d* points, int count, double distanceTolerance, double angleTolerance);
