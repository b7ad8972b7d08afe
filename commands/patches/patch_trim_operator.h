// KAM_PatchTrimOperator: the model side of the Surface Split command. Its list "KAMSurfaceSplit"
// holds the surface to split and where it was picked, the limiting object, the split curve of the
// last computation and the settings; each step hands them to its KAM_PatchTrimOpImpl and takes its
// parts as results.
#pragma once

#include "commands/patches/patch_trim_keys.h"
#include "commands/patches/patch_trim_op_impl.h"
#include "framework/commands/cmd_operator_base.h"

class KAM_PatchTrimOperator : public KAM_CmdOperatorBase {
    KAM_DECLARE_KIND(KAM_PatchTrimOperator, "KAM_CmdOperatorBase", "KAM_EventSubscriber")

public:
    KAM_PatchTrimOperator();

    void DefineParameters() override;
    // Both the surface and the limiting object are selected.
    bool CanExecute(const char* stepName, int mode) override;
    // 0 with the parts as results; 2 when the inputs are incomplete or nothing was made.
    int Execute(int mode) override;
    void Close() override;

    void FetchParameters();
    KAM_PatchTrimOpImpl& GetOpImpl() { return *m_impl; }

private:
    KAM_PatchTrimOpImpl_ptr m_impl;
    KAM_ObjListParameter_ptr m_surface, m_trimObject, m_calculatedTrimObject;
    KAM_ValueParameter_ptr m_surfacePoint, m_bothSurfaces, m_edgeTolerance, m_maxEdgeDeviation, m_maxDegree,
        m_allowExtrapolate;
    bool m_fetched = false;
};
KAM_DECLARE_PTR(KAM_PatchTrimOperator);
