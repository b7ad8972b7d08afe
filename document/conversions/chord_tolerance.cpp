// The chord tolerance of the active document.
#include "document/conversions/chord_tolerance.h"

#include <algorithm>

#include "platform/opennurbs/on_defines.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_doc.h"
#include "platform/rhino/rhino_doc_properties.h"

namespace {

// Tolerances above this cap count as the cap; the chord tolerance is half the tolerance.
constexpr double kToleranceCap = 0.1;
constexpr double kChordFraction = 0.5;
// The tolerance taken without a document or with an unset one.
constexpr double kDefaultTolerance = 0.01;

}  // namespace

double GetActiveDocumentChordTolerance() {
    double x = kDefaultTolerance;
    if (const CRhinoDoc* doc = RhinoApp().ActiveDoc()) {
        const double t = doc->Properties().GetCurrentSettings().m_ModelAbsoluteTolerance;
        // The unset value is compared exactly, as the host writes it.
        if (t != ON_UNSET_VALUE && t != -ON_UNSET_VALUE) x = std::min(t, kToleranceCap);
    }
    return kChordFraction * x;
}

static_assert(kChordFraction * kDefaultTolerance == kNoDocumentChordTolerance);
