// KAM_FlangeOperator: the model side of the Flange command; see flange_operator.h.
#include "commands/patches/flange_operator.h"

#include <cmath>

#include "document/conversions/chord_tolerance.h"
#include "document/wrappers/feature_converter.h"
#include "framework/commands/degeneracy_test.h"
#include "framework/parameters/par_factory.h"
#include "framework/parameters/parameter_lookup.h"
#include "framework/parameters/parameter_values.h"
#include "kernel/base/kernel_constants.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/strips/strip.h"
#include "platform/rhino/rhino_app.h"

using namespace flange;

void KAM_FlangeOperator::DefineParameters() {
    m_parameterList = KAM_ParFactory::CreateRootParameterList(kListName, 1);
    KAM_ParFactory::CreateParameters(m_parameterList, kParameters);
    FetchParameters();
}

void KAM_FlangeOperator::FetchParameters() {
    if (m_fetched || !m_parameterList) return;
    const auto find = [this](const char* key) { return FindBelow(m_parameterList, key); };
    m_edges = find(kSelectEdges);
    m_directionMode = find(kDirectionMode);
    m_gapTolerance = find(kGapTolerance);
    m_angleTolerance = find(kAngleTolerance);
    m_direction = find(kFlangeDirection);
    m_length = find(kFlangeLength);
    m_angle = find(kFlangeAngle);
    m_bothSides = find(kBothSides);
    m_singleSurface = find(kSingleSurface);
    m_invert = find(kInvertDirection);
    // The point starts unset; the direction of mode 5 reads it as three numbers.
    if (m_direction) m_direction->SetPointValue(KAM_Point3d(0, 0, 0), false);
    m_fetched = true;
}

bool KAM_FlangeOperator::CanExecute(const char*, int) { return m_edges && m_edges->GetCount() > 0; }

void KAM_FlangeOperator::SetUpCreator(KAM_FlangeSurfaceCreator& creator) const {
    KAM_ObjectArray<KAM_Strip_ptr> strips;
    if (m_edges) CollectFeatureStrips(m_edges->GetFeatures(), strips);
    for (int i = 0; i < strips.GetCount(); ++i)
        if (strips[i]) strips[i]->PrepareForUse();
    KAM_Point3d direction(0, 0, 0);
    if (m_direction) m_direction->GetPointValue(direction);
    // Only a value of three numbers is a direction.
    if (!std::isfinite(direction.x) || !std::isfinite(direction.y) || !std::isfinite(direction.z) ||
        direction.x == KAM_UNSET_VALUE || direction.y == KAM_UNSET_VALUE || direction.z == KAM_UNSET_VALUE)
        direction = KAM_Point3d(0, 0, 0);
    direction.Normalize();
    const int mode = m_directionMode ? m_directionMode->GetIntValue() : kModeNormal;
    const double angle = DoubleOf(m_angle, 0.0);
    creator.m_strips = strips;
    creator.m_gapTolerance = DoubleOf(m_gapTolerance, kDefaultGapTolerance);
    creator.m_angleTolerance = DoubleOf(m_angleTolerance, RowOf(kParameters, kAngleTolerance).value);
    creator.m_approximationTolerance = GetActiveDocumentChordTolerance();
    creator.m_smoothKnots = true;  // the flag byte 1
    creator.m_directionMode = mode;
    creator.m_directionVector = direction;
    creator.m_length = DoubleOf(m_length, RowOf(kParameters, kFlangeLength).value);
    creator.m_angle = mode == kModeVector ? 0.0 : (IsOn(m_invert) ? kPi - angle : angle);
    creator.m_bothSides = IsOn(m_bothSides) ? 1.0 : 0.0;
    creator.m_singleSurface = IsOn(m_singleSurface) ? 1.0 : 0.0;
}

int KAM_FlangeOperator::Execute(int) {
    m_outputFeatures.Clear();
    m_chainsBuilt.SetCount(0);
    if (!CanExecute(nullptr, 0)) return kStepNothingDone;
    KAM_FlangeSurfaceCreator creator;
    SetUpCreator(creator);
    m_resultCheck.SetCommandName(L"Flange");
    if (creator.Create()) {
        const KAM_ArrayHolder<KAM_Surface_ptr> surfaces = creator.ResultSurfaces();
        // A flange narrower than the gap tolerance (a length of 0) is no surface: the step fails.
        const double width = DoubleOf(m_gapTolerance, kDefaultGapTolerance);
        for (int i = 0; i < surfaces.GetCount(); ++i)
            if (surfaces[i] && KAM_DegeneracyTest::Refuse(*surfaces[i], width, m_resultCheck,
                                                          KAM_DegeneracyTest::kZeroArea | KAM_DegeneracyTest::kFold))
                return kStepNothingDone;
        for (int i = 0; i < surfaces.GetCount(); ++i) {
            const KAM_Surface_ptr& s = surfaces[i];
            if (!dynamic_cast<const KAM_NurbsSurface*>(s.Get())) continue;
            if (KAM_FeatureObj_ptr f = CreateFeatureFromGeometry(KAM_Geometry_ptr(s))) m_outputFeatures.Append(f);
        }
    }
    m_chainsBuilt = creator.m_chainsBuilt;
    // A chain left without a flange is named; what was built of the others stays.
    for (int i = 0; i < m_chainsBuilt.GetCount(); ++i)
        if (!m_chainsBuilt[i]) RhinoApp().Print(L"Flange %d could not be built.\n", i + 1);
    return m_outputFeatures.IsEmpty() ? kStepNothingDone : kStepDone;
}

void KAM_FlangeOperator::Close() {
    m_edges.Reset();
    for (KAM_ValueParameter_ptr* p : {&m_directionMode, &m_gapTolerance, &m_angleTolerance, &m_direction, &m_length,
                                      &m_angle, &m_bothSides, &m_singleSurface, &m_invert})
        p->Reset();
    m_fetched = false;
    KAM_CmdOperatorBase::Close();
}
