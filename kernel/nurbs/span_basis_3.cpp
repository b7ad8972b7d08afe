// The span bases of degree 3, one direction and both.
#include "kernel/nurbs/span_basis.h"

namespace kam_span_basis {

template <>
void SpanBasisOfOrder<3>(const double* k, int s, double t, int order, double* ders) {
    SpanBasisOfOrderBody<3>(k, s, t, order, ders);
}

template <>
void SpanBasisPairOfOrder<3>(const double* ku, int su, double u, const double* kv, int sv, double v, int order,
                             double* bu, double* bv) {
    SpanBasisPairOfOrderBody<3>(ku, su, u, kv, sv, v, order, bu, bv);
}

}  // namespace kam_span_basis
