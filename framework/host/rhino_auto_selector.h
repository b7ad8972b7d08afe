// KAM_RhinoAutoSelector: completes a selection from the document after one pick. Chain mode extends
// the picked curve at both ends by curves and surface edges that meet it tangentially.
#pragma once

#include "framework/commands/selector.h"
#include "platform/opennurbs/on_bounding_box.h"
#include "platform/opennurbs/on_point.h"

class ON_Brep;
class ON_Curve;
class CRhinoObject;

class KAM_RhinoAutoSelector : public KAM_AutoSelector {
    KAM_DECLARE_KIND(KAM_RhinoAutoSelector, "KAM_AutoSelector")

public:
    KAM_RhinoAutoSelector() = default;

    // One completion; true when objects were added.
    bool Run() override;

    // The edge of another surface or polysurface (or another curve) that lies along the seed; empty
    // when none does.
    KAM_FeatureObj_ptr FindAdjacentEdge(const KAM_FeatureObj_ptr& seed, const ON_Curve& curve);
    // Whether the candidate lies along the seed (samples of one projected onto the other within the
    // overlap tolerance), with the largest deviation found.
    bool CurvesOverlap(const ON_Curve& candidate, const ON_Curve& seed, const ON_BoundingBox& box,
                       const ON_3dPoint* samples, double& deviation) const;

    // The curve or edge continuing the seed at the enabled ends (by the pick point's thirds), and
    // the joining point; empty when nothing continues it.
    KAM_FeatureObj_ptr FindContinuation(const KAM_FeatureObj_ptr& seed, const ON_Curve& curve, const ON_3dPoint* pick,
                                        ON_3dPoint& join);

    // The pieces that continue the seed at both ends, in the order found (the seed not among them).
    void ExtendChain(const KAM_FeatureObj_ptr& seed, const ON_Curve& curve, KAM_FeatureList& chain);
    // Overlap and end tolerances at most a tenth of the curve's length.
    void AdjustTolerances(const ON_Curve& curve);

private:
    struct Best {
        double distance = 0.0;
        double angle = 0.0;
        ON_3dPoint point;
        bool found = false;
    };
    bool ScoreContinuation(const ON_Curve& candidate, const ON_3dPoint& p, const ON_3dVector& t, bool atStart,
                           Best& best) const;
    bool CollectPartnerObjects(KAM_FeatureList& out);
    // A chain end: its point and the tangent pointing along the chain.
    struct End {
        ON_3dPoint point;
        ON_3dVector tangent;
    };
    bool CompleteChain(const KAM_SelectionParameter_ptr& parameter, bool refresh);
    bool MatchEnd(const ON_Curve& candidate, bool atStart, End& end) const;
    bool MatchEither(const KAM_FeatureObj_ptr& feature, const ON_Curve& curve, const KAM_FeatureObj_ptr& seed,
                     const KAM_FeatureList& chain, End& start, End& finish) const;
    KAM_FeatureObj_ptr MatchBrepEdges(const ON_Brep& brep, CRhinoObject* host, const KAM_FeatureObj_ptr& seed,
                                      const KAM_FeatureList& chain, End& start, End& finish) const;
    KAM_FeatureObj_ptr MatchCandidate(const KAM_FeatureObj_ptr& candidate, const KAM_FeatureObj_ptr& seed,
                                      const KAM_FeatureList& chain, End& start, End& finish) const;
};
KAM_DECLARE_PTR(KAM_RhinoAutoSelector);
