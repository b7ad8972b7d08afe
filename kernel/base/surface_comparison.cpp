#include "kernel/base/revolution_surface.h"
#include "kernel/base/sum_surface.h"
#include "kernel/base/surface.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/strips/helix_surface.h"

namespace {

// Both surfaces pass the kind test of name and are of the C++ type that answers it.
template <class Kind>
bool BothOfKind(const KAM_Surface& a, const KAM_Surface& b, const char* name, const Kind*& ka,
                const Kind*& kb) {
    if (!a.IsKindOf(name) || !b.IsKindOf(name)) return false;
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
        if (BothOfKind(*this, other, "KAM_NurbsSurface", a, b)) return a && b && a->IsEqual(*b, tolerance);
    }
    {
        const KAM_RevolutionSurface *a = nullptr, *b = nullptr;
        if (BothOfKind(*this, other, "KAM_RevolutionSurface", a, b))
            return a && b && a->IsSameSurface(*b, tolerance);
    }
    {
        const KAM_HelixSurface *a = nullptr, *b = nullptr;
        if (BothOfKind(*this, other, "KAM_HelixSurface", a, b)) return a && b && a->IsSameSurface(*b, tolerance);
    }
    {
        const KAM_SumSurface *a = nullptr, *b = nullptr;
        if (BothOfKind(*this, other, "KAM_SumSurface", a, b))
            return a && b && a->IsSameSurface(*b, tolerance);
    }
    return false;
}
