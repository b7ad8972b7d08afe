// The light-lines command's operator and conduit: KAM_LightLinesOperator writes the dialog's settings
// into the process-wide light-line record and keeps the one conduit, KAMLightLinesDisplay, that draws
// every visible object's render meshes with the stripe texture while the command runs.
#pragma once

#include "framework/commands/cmd_operator_base.h"
#include "framework/parameters/obj_list_parameter.h"
#include "framework/parameters/value_parameter.h"
#include "platform/rhino/rhino_display_conduit.h"

class KAMLightLinesDisplay : public CRhinoDisplayConduit {
public:
    KAMLightLinesDisplay() : CRhinoDisplayConduit(CRhinoDisplayConduit::channel_pre_draw_objects, true) {}
    // Always true; draws only in the pre-draw-objects channel of a GL pass.
    bool ExecConduit(CRhinoDisplayPipeline& dp, unsigned int drawChannel, bool& terminate) override;
};

// The one conduit of the plug-in, or null.
KAMLightLinesDisplay* GetLightLinesConduit();

class KAM_LightLinesOperator : public KAM_CmdOperatorBase {
    KAM_DECLARE_KIND(KAM_LightLinesOperator, "KAM_CmdOperatorBase", "KAM_EventSubscriber")

public:
    static constexpr const char* kSelectButton = "LL_SelectSurfButton";
    static constexpr const char* kSelection = "LL_SurfaceMeshSelection";
    static constexpr const char* kDirection = "LL_Direction";
    static constexpr const char* kEnable = "LL_Enable";
    static constexpr const char* kTransparent = "LL_Transparent";
    static constexpr const char* kCycles = "LL_Cycles";
    static constexpr const char* kMode = "LL_Mode";
    static constexpr const char* kProjection = "LL_Projection";
    // The dialog's range of the cycles; a value from elsewhere is clamped into it.
    static constexpr int kMinCycles = 1;
    static constexpr int kMaxCycles = 1000;

    KAM_LightLinesOperator() = default;
    // Removes the conduit and redraws; the record's enabled flag is left as it is.
    ~KAM_LightLinesOperator() override;

    int Execute(int mode) override;                       // always kStepDone
    bool MakesResults() const override { return false; }  // OK keeps the settings
    void DefineParameters() override;
    void FetchParameters();

    static int ClampCycles(int cycles);

private:
    KAM_ObjListParameter_ptr m_selection;
    KAM_ValueParameter_ptr m_direction, m_enable, m_transparent, m_cycles, m_mode, m_projection;
};
KAM_DECLARE_PTR(KAM_LightLinesOperator);

// Removes the conduit (at the plug-in's unload).
void ReleaseLightLinesConduit();
