// Adjusting and comparing the knot sets shared by curves fitted with one parameterisation.
#pragma once

#include "core/array.h"
#include "core/object_array.h"
#include "kernel/base/curve3d.h"
#include "kernel/nurbs/knot_vector.h"

// Operations on the knot sets that several curves or strips fitted with one parameterisation share.
// The merging and intersecting constructors of KAM_KnotVector build those sets; the functions here
// adjust and test them.

// Makes the merged set (distinct values with multiplicities, and the parameter maps of the inputs)
// have exactly targetSpans spans: interior values of the lowest multiplicity on the shortest double
// spans are dropped, or the longest gaps are cut into equal pieces. spans follows every change.
void AdjustSpanCount(int targetSpans, int& spans, KAM_Array<double>& mergedValues, KAM_Array<int>& mergedMultiplicities,
                     KAM_ObjectArray<KAM_Array<double>>& parameterMaps);

// Removes interior knots of the curve's knot vector, cheapest first, where a span shorter than
// minSpanLength (arc length) makes them cheap: the cost weighs the jump of the curvature vector and
// of the tangent direction there with the longer neighbouring span. Stops at the first cost above
// maxCost (0 or less: the curve's length). keepFullMultiplicity protects knots of multiplicity
// degree or more. Answers the number of knots removed.
int RemoveKnotsOnShortSpans(const KAM_Curve3d_ptr& curve, double maxCost, double minSpanLength,
                            bool keepFullMultiplicity, KAM_KnotVector& knots);

// True when every curve's normalised arc length grows along its parameter like the first curve's:
// at common normalised parameters it may lag or lead by at most the fraction of the first curve's
// neighbouring length step.
bool HaveSimilarParameterization(const KAM_ObjectArray<KAM_Curve3d_ptr>& curves, double fraction);

// True when all vectors, mapped to the domain (0, 1) and brought to a common degree, have the same
// knots within the tolerance; true for fewer than two.
bool AreKnotVectorsCompatible(const KAM_ObjectArray<KAM_KnotVector>& vectors, double tolerance);
