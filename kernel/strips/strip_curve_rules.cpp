// KAM_Strip's answers to the curve interface's questions of the lower layers: samples and break
// knots; the rest of the class is in strip.cpp.
#include "kernel/base/sample_parameters.h"
#include "kernel/strips/strip.h"

namespace {

// Samples added per span of a strip without a NURBS form.
constexpr int kStripExtraPerSpan = 3;

}  // namespace

// Strips are sampled on their knot vector, more densely when it only says where they may break;
// a kind that gives no knot vector is divided evenly.
void KAM_Strip::GetSampleParameters(KAM_Array<double>& out, const KAM_Interval* interval, int minimum, int perSpan,
                                    int maximum) const {
    const KAM_KnotVector knots = GetKnotVector();
    if (!knots.IsValid(false)) {
        DivideInterval(interval ? *interval : Domain(), out, minimum, perSpan, maximum);
        return;
    }
    knots.GetSampleParameters(out, interval, minimum, HasNurbsForm() ? perSpan : perSpan + kStripExtraPerSpan, maximum);
}

bool KAM_Strip::BreakKnots(KAM_KnotVector& out) const {
    out = GetKnotVector();
    return true;
}
