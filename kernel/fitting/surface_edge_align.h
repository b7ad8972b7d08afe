// The five surface edge alignment steps (orders 0 to 4) that KAM_SurfaceAlignOperator runs on a
// control net; the shared frame and all orders are in surface_edge_align.cpp.
#pragma once

#include "core/array.h"
#include "kernel/base/matrix.h"
#include "kernel/base/plane.h"
#include "kernel/base/point3d.h"
#include "kernel/nurbs/knot_vector.h"
#include "kernel/strips/strip.h"

// Edges are the boundary sides 0 (v-min), 1 (u-max), 2 (v-max), 3 (u-min); edge e runs along
// direction e mod 2. The step of order k recomputes, for every edge whose target asks for order k or
// more, the control row k rows inside the edge, so that the k-th cross-boundary derivative meets
// the target (a strip, or a plane, which wins over a strip); the rows nearer the edge are kept as the
// earlier steps left them. Rows of neighbouring edges are made to agree at the corners, then written
// into the grid by ApplyEdgeRows (with blendFactor 0 only the rows change, else the change spreads
// into the interior).
//
// Where the strip parameters follow the samples linearly and the target has the edge's knots, the
// boundary row is the target's own curve (with the row's weights), and in derivative mode rows 1 to
// 4 are built on the target surface's own rows instead of being fitted, when the weights of both
// sides' rows keep one ratio across along the edge (rows 2 to 4 with a slide along the edge only
// on one polynomial span). Otherwise the rows are fitted.
//
// An edge whose direction across is closed, whose strip is missing or invalid, or whose strip
// parameters do not match the samples in count is left alone. Unset sample or strip parameters are
// missing data: those samples are left out of the fits. Each step answers ApplyEdgeRows' result;
// the grid is unchanged when it is false.
//
// Inputs: grid (in/out) and weights of count u x count v; the knot vectors in u and v; the periodic
// continuity per direction (-1 open); target strips and planes per edge; the sample parameters per
// direction and the matching strip parameters per edge (they may decrease); the blend factor; the
// transfer order per edge up to which target rows may be copied exactly. Orders 1 to 4 add, per edge,
// the end continuities (start, end: up to that order the new cross derivatives keep no part along
// the edge there), the transfer order (up to it derivatives are taken with their magnitudes, above
// it only the target's directions), the scale factors of the step's order (start, end; 0 = none)
// and the fairing weight of the row fits; order 1 adds the flags that negate the cross direction.
struct KAM_SurfaceEdgeAlignInputs {
    KAM_Matrix<KAM_Point3d>* grid = nullptr;
    const KAM_Matrix<double>* weights = nullptr;
    const KAM_KnotVector* knots[2] = {nullptr, nullptr};
    int closedContinuity[2] = {-1, -1};
    const KAM_Strip* strips[4] = {nullptr, nullptr, nullptr, nullptr};
    const KAM_Plane* planes[4] = {nullptr, nullptr, nullptr, nullptr};
    const KAM_Array<double>* sampleParams[2] = {nullptr, nullptr};
    const KAM_Array<double>* stripParams[4] = {nullptr, nullptr, nullptr, nullptr};
    double blendFactor = 0.0;
    int edgeTransferOrder[4] = {0, 0, 0, 0};
    int endContinuity[4][2] = {{0, 0}, {0, 0}, {0, 0}, {0, 0}};
    int transferOrder[4] = {0, 0, 0, 0};
    double scaleFactors[4][2] = {{0, 0}, {0, 0}, {0, 0}, {0, 0}};
    double smoothingWeights[4] = {0, 0, 0, 0};
    bool flipCrossDirection[4] = {false, false, false, false};
};

[[nodiscard]] bool AlignSurfaceEdgeOrder0(const KAM_SurfaceEdgeAlignInputs& in);
[[nodiscard]] bool AlignSurfaceEdgeOrder1(const KAM_SurfaceEdgeAlignInputs& in);
[[nodiscard]] bool AlignSurfaceEdgeOrder2(const KAM_SurfaceEdgeAlignInputs& in);
[[nodiscard]] bool AlignSurfaceEdgeOrder3(const KAM_SurfaceEdgeAlignInputs& in);
[[nodiscard]] bool AlignSurfaceEdgeOrder4(const KAM_SurfaceEdgeAlignInputs& in);
