// The self-measure of the hole-filling patches: how the patches of one hole meet its boundary
// strips and each other, at stations between the ends of every patch edge.
#pragma once

#include <limits>

#include "core/array.h"
#include "core/object_array.h"
#include "kernel/base/surface.h"
#include "kernel/strips/strip.h"
#include "kernel/strips/triangle_bezier_surface.h"

// A tenth of the multi-blend creator's default gap tolerance (0.01): the largest distance of a patch
// edge from its strip, or from the patch across a seam, that a patch routine accepts on its own.
constexpr double kPatchGapTolerance = 0.001;
// The largest angle (radians) between the normals of a patch and the strip's surface, or of two
// patches across a seam, at a station: 0.4 degree, so that between stations it stays within 0.5.
constexpr double kPatchAngleTolerance = 0.006981317007977318;
// The largest relative difference of the normal curvatures across an edge at curvature
// continuity, against the larger of the two curvatures and kPatchCurvatureFloor.
constexpr double kPatchCurvatureTolerance = 0.02;
// Curvatures below this count as flat when the relative difference is taken.
constexpr double kPatchCurvatureFloor = 1e-2;
// Evenly spaced stations strictly between the ends of every patch edge; the middle of every knot
// span along the edge is measured besides.
constexpr int kPatchMeasureStations = 41;

// How far a patch routine may raise the degree it chose itself for its boundary and seams to be met.
constexpr int kPatchAutomaticDegreeRaise = 6;

namespace patch_measure {

struct Tolerances {
    double gap = kPatchGapTolerance;
    double angle = kPatchAngleTolerance;
    double curvature = kPatchCurvatureTolerance;
    double curvatureFloor = kPatchCurvatureFloor;
    // The measure may stop once the worst ratio of a figure to its tolerance passes this: a routine
    // that only needs to know the fill misses (it is its last try, or the raise would bring no
    // progress either way) sets it and is spared the rest of the stations.
    double stopAbove = std::numeric_limits<double>::infinity();
};

// The worst figures found: along the hole's boundary (the angle only on strips asked for tangency or
// more, the curvature only on strips asked for curvature) and across the seams between patches (the
// angle only at seam continuity 1 or more, the curvature only at 2). A failed evaluation or a patch edge near no strip
// and no other patch gives infinite figures.
struct Figures {
    double boundaryGap = 0.0, boundaryAngle = 0.0, boundaryCurvature = 0.0;
    double seamGap = 0.0, seamAngle = 0.0, seamCurvature = 0.0;

    bool Meet(const Tolerances& t) const {
        return boundaryGap <= t.gap && seamGap <= t.gap && boundaryAngle <= t.angle && seamAngle <= t.angle &&
               boundaryCurvature <= t.curvature && seamCurvature <= t.curvature;
    }
    // The largest ratio of a figure to its tolerance: at most 1 when they are met.
    double Excess(const Tolerances& t) const;
};

// Whether a routine that raises its automatic degree for the figures to be met should go on: not
// once `stalls` raises in a row have brought the excess no nearer than nine tenths of the best so far.
class DegreeRaise {
public:
    // stalls: how many raises in a row may bring no progress before the raising stops.
    explicit DegreeRaise(int stalls = 2) : m_stalls(stalls) {}
    bool WorthRaising(const Figures& f, const Tolerances& t);
    // The excess past which a measure decides nothing more: a fill whose figures pass it neither
    // meets (every try before it missed, so it lies above 1) nor makes progress. Infinite before the
    // first measure.
    double Enough() const { return m_started ? m_best : std::numeric_limits<double>::infinity(); }
    // The tolerances with the measure's stop set: at 1 on a last try (only whether it meets counts),
    // else at Enough().
    Tolerances ToMeasure(const Tolerances& t, bool lastTry) const {
        Tolerances out = t;
        out.stopAbove = lastTry ? 1.0 : Enough();
        return out;
    }

private:
    int m_stalls = 2;
    double m_best = 0.0;
    int m_stalled = 0;
    bool m_started = false;
};

// The patches of one hole, given as surfaces; a triangular patch is measured through its three
// quads split at its centre. strips[k] is to be met to orders[k] (capped at 2 and at the strip's own
// order; negative counts as position). Every edge of every patch is measured at
// kPatchMeasureStations stations strictly between its ends and at the middle of every knot span
// along it: an edge whose middle station
// lies on another patch's edge within the gap tolerance is a seam, measured against the nearest
// patch edge at every station; any other edge of positive length follows the strip nearest to its
// middle and is measured against the nearest point of that strip.
// It stops after the first edge whose figures bring the excess above tolerances.stopAbove (1 or more),
// answering the figures found so far: the fill then misses whatever the rest would show.
Figures MeasureHole(const KAM_ObjectArray<KAM_Strip_ptr>& strips, const KAM_Array<int>& orders,
                    const KAM_ObjectArray<KAM_Surface_ptr>& patches, int seamContinuity,
                    const Tolerances& tolerances = Tolerances());

// The three quads of a triangular Bezier patch split at its centre, appended to out; false when
// the patch is not one or the split fails.
[[nodiscard]] bool AppendTriangleQuads(const KAM_TriangleSurface_ptr& triangle, KAM_ObjectArray<KAM_Surface_ptr>& out);

// The continuity each strip asks of the patch routines that read the working continuity
// (KAM_Strip::ActiveOrder), capped at cap, and of those that read the strip's own order.
KAM_Array<int> ActiveOrders(const KAM_ObjectArray<KAM_Strip_ptr>& strips, int cap);
KAM_Array<int> OwnOrders(const KAM_ObjectArray<KAM_Strip_ptr>& strips, int cap);

}  // namespace patch_measure
