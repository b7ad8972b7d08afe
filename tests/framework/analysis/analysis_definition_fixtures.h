// A concrete analysis definition for the framework tests: one object-list group, one parameter of
// each value kind, and a switch for UpgradeVersion's answer.
#pragma once

#include "framework/analysis/rhino_analysis_definition.h"
#include "framework/parameters/par_factory.h"

namespace analysis_test {

inline constexpr const char* kSelectedObjects = "SelectedObjects";

class ProbeDefinition : public KAM_Rhino_AnalysisDefinition {
    KAM_DECLARE_KIND(ProbeDefinition, "KAM_Rhino_AnalysisDefinition", "KAM_AnalysisDefinition", "KAM_Serializable")

public:
    KAM_String GetActivityFlagKey() const override { return MakeInstanceKey("ProbeActivityFlag"); }
    void InitInputGroups() override { SetInputGroup(0, kInputObjectList, kSelectedObjects); }
    bool Calculate(int) override {
        ++m_calculations;
        return IsActive();
    }
    bool UpgradeVersion(int, int, int, int) override { return m_acceptUpgrade; }
    KAM_ParameterList_ptr CreateParameters(const KAM_ParameterList_ptr& parent, const KAM_String& listName,
                                           bool lock) override {
        KAM_ParameterList_ptr list = parent ? KAM_ParFactory::CreateParameterList(parent, listName, 1)
                                            : KAM_ParFactory::CreateRootParameterList(listName, 1);
        KAM_ParFactory::CreateIntParameter(list, "ProbeInt", 7, 1);
        KAM_ParFactory::CreateBoolParameter(list, "ProbeBool", true, 1);
        KAM_ParFactory::CreateDoubleParameter(list, "ProbeDouble", 0.25, 1);
        KAM_ParFactory::CreateWStringParameter(list, "ProbeWString", L"w", 1);
        KAM_ParFactory::CreateDoubleListParameter(list, "ProbeDoubleList", 1, 10);
        KAM_ParFactory::CreateWStringListParameter(list, "ProbeWStringList", 1, 10);
        KAM_ParFactory::CreatePlaneParameter(list, "ProbePlane", 1);
        KAM_ParFactory::CreateVectorParameter(list, "ProbeVector", 1);
        KAM_ParFactory::CreateObjListParameter(list, kSelectedObjects, 1);
        KAM_ParameterList_ptr sub = KAM_ParFactory::CreateParameterList(list, "ProbeSubList", 1);
        KAM_ParFactory::CreateIntParameter(sub, "ProbeNestedInt", 3, 1);
        if (lock) list->SetLocked(true);
        return list;
    }

    int m_calculations = 0;
    bool m_acceptUpgrade = true;
};
KAM_DECLARE_PTR(ProbeDefinition);

inline ProbeDefinition_ptr NewProbe() { return ProbeDefinition_ptr::Adopt(new ProbeDefinition); }

// A probe with its own list as the document reader builds it.
inline ProbeDefinition_ptr BuiltProbe() {
    ProbeDefinition_ptr d = NewProbe();
    d->InitInputGroups();
    KAM_ParameterList_ptr source = KAM_ParFactory::CreateRootParameterList("source", 1);
    d->BuildParameterList(source, "ProbeList");
    source->Invalidate();
    return d;
}

}  // namespace analysis_test
