// The span bases' dispatch on the degree to each degree's file.
#include "kernel/nurbs/span_basis.h"

namespace kam_span_basis {

void SpanBasisOfDegree(int degree, const double* k, int s, double t, int order, double* ders) {
    switch (degree) {
        case 1: SpanBasisOfOrder<1>(k, s, t, order, ders); break;
        case 2: SpanBasisOfOrder<2>(k, s, t, order, ders); break;
        case 3: SpanBasisOfOrder<3>(k, s, t, order, ders); break;
        case 4: SpanBasisOfOrder<4>(k, s, t, order, ders); break;
        default: SpanBasisOfOrder<5>(k, s, t, order, ders); break;
    }
}

void SpanBasisPairOfDegree(int degree, const double* ku, int su, double u, const double* kv, int sv, double v,
                           int order, double* bu, double* bv) {
    switch (degree) {
        case 1: SpanBasisPairOfOrder<1>(ku, su, u, kv, sv, v, order, bu, bv); break;
        case 2: SpanBasisPairOfOrder<2>(ku, su, u, kv, sv, v, order, bu, bv); break;
        case 3: SpanBasisPairOfOrder<3>(ku, su, u, kv, sv, v, order, bu, bv); break;
        case 4: SpanBasisPairOfOrder<4>(ku, su, u, kv, sv, v, order, bu, bv); break;
        default: SpanBasisPairOfOrder<5>(ku, su, u, kv, sv, v, order, bu, bv); break;
    }
}

}  // namespace kam_span_basis
