// The curve-to-curve deviation set by the analysis layer.
#include "document/geometry/curve_deviation_hook.h"

#include <atomic>

namespace {
std::atomic<KAM_CurveToCurveDeviation> g_deviation{nullptr};
}  // namespace

void SetCurveToCurveDeviation(KAM_CurveToCurveDeviation measure) { g_deviation.store(measure); }
KAM_CurveToCurveDeviation GetCurveToCurveDeviation() { return g_deviation.load(); }
