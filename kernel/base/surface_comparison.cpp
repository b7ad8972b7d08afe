// KAM_Surface::IsSameSurface: whether two surfaces are the same; the rest of KAM_Surface is in surface.cpp.
#include "kernel/base/revolution_surface.h"
#include "kernel/base/sum_surface.h"
#include "kernel/base/surface.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/strips/helix_surface.h"

namespace {

// Both surfaces pass the kind test of Kind and are of the C++ type that answers it.
template <class Kind>
bool BothOfKind(const KAM_Surface& a, const KAM_Surface& b, const Kind*& ka, const Kind*& kb) {
    if (!a.IsKindOf(Kind::KindName()) || !b.IsKindOf(Kind::KindName())) return false;
    // The type is checked apart from the name, so that a stand-in answering the name is refused.
    ka = dynamic_cast<const Kind*>(&a);
    kb = dynamic_cast<const Kind*>(&b);
    return true;
}

} // namespace

bool KAM_Surface::IsSameSurface(const KAM_Surface& other, double tolerance) const {
    // The first kind both pass decides; a kind that both pass but that is not the expected type
    // (a stand-in answering the name) is not the same surface.
    {
        const KAM_NurbsSurface *a = nullptr, *b = nullptr;
        if (BothOfKind(*this, other, a, b)) return a && b && a->IsEqual(*b, tolerance);
    }
    {
        const KAM_RevolutionSurface *a = nullptr, *b = nullptr;
        if (BothOfKind(*this, other, a, b))
            return a && b && a->IsSameSurface(*b, tolerance);
    }
    {
        const KAM_HelixSurface *a = nullptr, *b = nullptr;
        if (BothOfKind(*this, other, a, b)) return a && b && a->IsSameSurface(*b, tolerance);
    }
    {
        const KAM_SumSurface *a = nullptr, *b = nullptr;
        if (BothOfKind(*this, other, a, b))
            return a && b && a->IsSameSurface(*b, tolerance);
    }
    return false;
}
