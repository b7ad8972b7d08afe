// KAM_StripPlaneMap and the strips' chain rule of a surface record up to order 4.
#pragma once

#include "kernel/base/curve_derivatives.h"
#include "kernel/base/curve_derivatives2d.h"
#include "kernel/base/surface_derivatives.h"

// The chain rule of a surface record that the strips need, up to order 4: curves through the
// record's point (the record's own operations, on a copy so that a const frame stays untouched)
// and the composition of the record with a plane map. Closed formulas on the fixed records,
// without allocation.

// The space curve t -> S(pc(t)): order min(record order, pc order, 4); the order-0 record at S when
// that is 0, the invalid record for a negative record order.
KAM_CurveDerivatives StripCurveOnFrame(const KAM_SurfaceDerivatives& s, const KAM_CurveDerivatives2d& pc);

// For a space curve lying on the surface, the derivatives of its parameter-plane curve, split order
// by order with the dual basis; the record {order 0, d1 (1, 0)} when either order is below 1.
KAM_CurveDerivatives2d StripParameterCurve(const KAM_SurfaceDerivatives& s, const KAM_CurveDerivatives& c);

// The surface curve t -> S(d t) for the parameter direction d = (v . Su*, v . Sv*) of a space vector.
KAM_CurveDerivatives StripDirectionalCurve(const KAM_SurfaceDerivatives& s, const KAM_Point3d& v);

// The record re-expressed in the linear parameters x a + y b, its partials formed only up to its
// order (those above it zero), as LinearReparametrize forms them; the strips' frames take most
// records at order 1 or 2, where the full rule spends its time on the third and fourth partials.
void StripLinearReparametrize(KAM_SurfaceDerivatives& s, const KAM_Point2d& a, const KAM_Point2d& b);

// How a strip frame's parameter plane turns along the strip: the value (index 0, the identity) and
// the derivatives (index l) at t of the 2 x 2 map G(s) that carries parameters of the frame at s into
// those of the frame at t, by its columns: the image of the across and of the along direction.
struct KAM_StripFrameTurn {
    KAM_Point2d across[4] = {{1, 0}, {0, 0}, {0, 0}, {0, 0}};
    KAM_Point2d along[4] = {{0, 1}, {0, 0}, {0, 0}, {0, 0}};
};

// The turn, up to derivative order n - 1 (at most 3), of a frame whose along partial is the unit
// tangent T of the strip curve and whose across partial is the unit T x N (or, with fixedAcross, one
// constant parameter direction), both in the tangent plane of the surface that `frame` re-expresses
// linearly; c is the strip curve in the frame's plane, of order n. False, turn untouched, when an
// order is too low or the metric along the curve degenerates.
[[nodiscard]] bool StripUnitFrameTurn(const KAM_SurfaceDerivatives& frame, const KAM_CurveDerivatives2d& c,
                                      bool fixedAcross, int n, KAM_StripFrameTurn& turn);

// Derivatives of a plane map phi(x, y) at a point: phi[i][j] has i derivatives in x and j in y
// (1 <= i + j <= 4; the other entries are not read).
struct KAM_StripPlaneMap {
    KAM_Point2d phi[5][5];
};

// The partials of S(phi(x, y)) up to order n (at most 4) replace those of s, by Faa di Bruno's
// formula; the partials above n are set to 0 and the order becomes min(n, s.order).
void StripComposeWithMap(KAM_SurfaceDerivatives& s, const KAM_StripPlaneMap& map, int n);
