#include "framework/parameters/range_edits.h"

namespace {

bool SameRange(const KAM_ValueParameterUI_ptr& p, double minimum, double maximum, double step) {
    const KAM_UIAttributes& a = p->GetAttributes();
    return a.m_minimum == minimum && a.m_maximum == maximum && a.m_step == step;
}

}  // namespace

void SetRangeIfDifferent(const KAM_ValueParameterUI_ptr& p, double minimum, double maximum, double step) {
    if (p && !SameRange(p, minimum, maximum, step)) p->SetRealRange(minimum, maximum, step);
}

void SetIntRangeIfDifferent(const KAM_ValueParameterUI_ptr& p, int minimum, int maximum, int step) {
    if (p && !SameRange(p, minimum, maximum, step)) p->SetRange(minimum, maximum, step);
}
