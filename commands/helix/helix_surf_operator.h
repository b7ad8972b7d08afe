// KAM_HelixSurfOperator: the model side of the Helix Surface command. Its list "KAM_HelixSurf_ParamList"
// holds the profile, the axis (a point, a kind: world X, Y, Z or free, and a direction), the lift
// angle of the helix the profile's start traces, the rotation range and the profile limits; each
// step sweeps the profile into NURBS surfaces and reports the largest deviation from the exact sweep,
// which it can show as a labelled line.
#pragma once

#include "display/displayables/container_displayable_id.h"
#include "display/displayables/display_parameter.h"
#include "display/host/rhino_display_container.h"
#include "framework/commands/cmd_operator_base.h"

class KAM_HelixSurfOperator : public KAM_CmdOperatorBase {
    KAM_DECLARE_KIND(KAM_HelixSurfOperator, "KAM_CmdOperatorBase", "KAM_EventSubscriber")

public:
    static constexpr int kAxisFree = -1;
    static constexpr int kAxisX = 0;
    static constexpr int kAxisY = 1;
    static constexpr int kAxisZ = 2;

    KAM_HelixSurfOperator();
    ~KAM_HelixSurfOperator() override;

    void DefineParameters() override;
    // A profile is picked.
    bool CanExecute(const char* stepName, int mode) override;
    // 0 with the surfaces in the output list and the deviation written; 2 when nothing was made.
    int Execute(int mode) override;
    void Close() override;

    // Binds the typed members at the first call.
    void FetchParameters();
    // Removes the deviation line, then shows it again when asked and a deviation is known.
    void UpdateDeviationDisplay(bool show);
    void CreateDeviationDisplay();
    // "P: " and the deviation, "%f" (%g above 1e12), below 1e-10 as 0.
    static KAM_WString DeviationLabel(double deviation);

    bool HasDeviationDisplay() const { return m_deviationId.IsInContainer(); }

private:
    void RemoveDeviationDisplay(bool redraw);

    KAM_ObjListParameter_ptr m_curve, m_stopPointSelection;
    KAM_ValueParameter_ptr m_pointOnAxis, m_typeOfAxis, m_directionOfAxis, m_useStopPoint, m_stopPoint, m_liftAngle,
        m_from, m_to, m_positionMin, m_positionMax, m_deviation, m_deviationExact, m_deviationResult;
    bool m_fetched = false;
    KAM_DisplayParameterPolyline_ptr m_deviationParameter;
    KAM_ContainerDisplayableID m_deviationId;
    KAM_RhinoDisplayContainer_ptr m_container;
};
KAM_DECLARE_PTR(KAM_HelixSurfOperator);
