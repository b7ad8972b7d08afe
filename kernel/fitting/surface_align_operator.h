// KAM_SurfaceAlignOperator: moves the edges of a NURBS surface onto target strips or planes with
// position, tangent, curvature and up to fourth-order continuity (steps in surface_edge_align.cpp).
#pragma once

#include "core/base_unknown.h"
#include "kernel/base/plane.h"
#include "kernel/base/point3d.h"
#include "kernel/base/surface.h"
#include "kernel/strips/strip.h"

// Edges are numbered 0 (v-min), 1 (u-max), 2 (v-max), 3 (u-min). Fill the fields, call Align, take
// ResultSurface. Align works on a copy: Surface and its control points are never changed. It does
// set the working (usable) order of each target strip to min(strip order, continuity). An edge on
// the seam of a direction in which the surface is closed is left free whatever is asked for it.
//
// Align prepares the copy (clamped constrained ends), maps the surface's sample parameters along
// each constrained edge onto its target, runs the alignment steps of orders 0 up to the largest
// continuity asked, and builds Result from the aligned net. It answers false, with Result empty,
// when Surface is not a NURBS surface or is invalid, a continuity lies outside -1 .. 4, the blend
// factor is not finite, a constrained end cannot be clamped, or any step fails (a non-zero blend
// factor on a surface not clamped at both ends of either direction is such a failure). It also
// answers false when the result misses what was asked: every constrained edge is measured against
// its target (a plane: the surface's mirror image) at its ends and between the samples, and must
// meet it within Tolerance in position and in the angle of the tangent planes (radians), and for
// orders 2 to 4 in the contact of its cross curves with the target, to ten times Tolerance relative
// to their size (curvature as the difference of both sides' normal curvatures, held to at most 5 %
// relative, the size counted from a tenth of one over the edge's length). Where a result misses
// only so, the spans along that edge that hold the misses are halved on the copy (knot insertion
// keeps its shape) and the run starts again, up to four times and 64 spans along; a result still
// missing only the curvature's 5 % is then taken where it meets the wider acceptance (ten times
// Tolerance relative, the size from one over the edge's length), what is still missed otherwise
// answers false. A strip edge asking for more orders than the degree across (after AdaptDegree)
// answers false at once. Rows the control points across cannot hold are such misses.
//
// On a rational surface the rows the steps rebuild next to a constrained edge (1 to 3 at a plane,
// up to 4 at a strip) first take weights in one ratio to the boundary row's along the edge (each
// its mean ratio): only then does the cross derivative between the control points follow what the
// rules make it at them (normal to a plane, or in it), and can a target's own rows be transferred.
//
// With Adapt and Adopt on an edge the copy takes the union of its own knots and the target's along
// the edge (and the target's degree when higher), refined to carry a target without NURBS form that
// follows no iso line to within Tolerance; when either is rational its boundary row takes the
// target's weights, the target's end weights being changed to the copy's corner weights, and the
// rows the steps rebuild next to it are scaled alike, so that their ratios across stay. Such
// adopted targets, like the strips of pinned edges, are local to the run: the caller's strips are
// never replaced. Without Adopt the edge's samples map onto the target by foot points, or by arc
// length (ArcLengthMapping, or a foot point farther than FootPointTolerance); usable EndPositions
// delimit the target's range, snapping within GapTolerance to its kinks and ends.
class KAM_SurfaceAlignOperator : public KAM_BaseUnknown {
    KAM_DECLARE_KIND(KAM_SurfaceAlignOperator)
public:
    KAM_SurfaceAlignOperator();
    ~KAM_SurfaceAlignOperator() override;
    KAM_SurfaceAlignOperator(const KAM_SurfaceAlignOperator&) = delete;
    KAM_SurfaceAlignOperator& operator=(const KAM_SurfaceAlignOperator&) = delete;

    // Stores a copy of the plane for the edge and releases its strip; an edge outside 0 .. 3 is
    // ignored.
    void SetTargetPlane(int edge, const KAM_Plane& plane);
    [[nodiscard]] bool Align();
    // A new reference to Result; empty before a successful Align.
    KAM_Surface_ptr ResultSurface() const { return Result; }

    // Inputs
    KAM_Surface_ptr Surface;
    KAM_Strip_ptr TargetStrips[4];
    KAM_Plane* TargetPlanes[4] = {nullptr, nullptr, nullptr, nullptr};  // owned copies
    int Continuity[4] = {-1, -1, -1, -1};                               // -1 free, 0 .. 4
    bool AlignPosition = true;
    double BlendFactor = 0.0;
    int EndContinuity[4][2] = {{0, 0}, {0, 0}, {0, 0}, {0, 0}};
    int TransferOrder[4] = {0, 0, 0, 0};
    double ScaleFactors[4][4][2] = {};  // order 1 .. 4, edge, end
    double SmoothingWeights[4] = {KAM_UNSET_VALUE, KAM_UNSET_VALUE, KAM_UNSET_VALUE, KAM_UNSET_VALUE};
    bool UseEndPositions[4] = {false, false, false, false};
    bool FlipCrossDirection[4] = {false, false, false, false};
    bool PositionsGiveDirection = true;
    int EndBlendSamples = 0;
    KAM_Point3d EndPositions[4][2] = {{KAM_UNSET_POINT, KAM_UNSET_POINT},
                                      {KAM_UNSET_POINT, KAM_UNSET_POINT},
                                      {KAM_UNSET_POINT, KAM_UNSET_POINT},
                                      {KAM_UNSET_POINT, KAM_UNSET_POINT}};
    double GapTolerance = 0.01;
    double FootPointTolerance = 1.0;
    bool Adopt[4] = {true, true, true, true};
    bool ArcLengthMapping[4] = {false, false, false, false};
    bool Adapt[4] = {false, false, false, false};
    double Tolerance = 0.001;  // re-approximation of targets, and what a result must meet (see above)
    bool RaiseDegree[4] = {false, false, false, false};
    bool SmoothKnots[2] = {false, false};
    bool AdaptDegree[2] = {false, false};

    // Output
    KAM_Surface_ptr Result;

private:
    // The stages of Align, in order, on one run's working state; each false ends the run.
    struct Run;
    [[nodiscard]] bool ChooseTargets(Run& run);
    [[nodiscard]] bool TargetRanges(Run& run);
    [[nodiscard]] bool RaiseDegrees(Run& run);
    [[nodiscard]] bool MatchTargetKnots(Run& run);
    [[nodiscard]] bool MapSamples(Run& run);
    [[nodiscard]] bool PrepareRows(Run& run);
    [[nodiscard]] bool RunSteps(Run& run);
};
KAM_DECLARE_PTR(KAM_SurfaceAlignOperator);

class KAM_NurbsSurface;
// The highest order up to `order` (at most 4) to which edge `edge` of the surface meets the strip,
// by Align's measure of a result with the strip parameters of its foot points, the orders from 2
// taken across the edge at right angles and curvature held to its 5 %: -1 when not even in
// position, or for bad input.
int SurfaceEdgeContinuity(const KAM_NurbsSurface& s, int edge, int order, const KAM_Strip& strip, double tolerance);
