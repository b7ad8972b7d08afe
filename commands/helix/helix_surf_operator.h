// KAM_HelixSurfOperator: the model side of the Helix Surface command. Its list "KAM_HelixSurf_ParamList"
// holds the profile, the axis (a point, a kind: world X, Y, Z or free, and a direction), the lift
// angle of the helix the profile's start traces, the rotation range and the profile limits; each
// step sweeps the profile into NURBS surfaces and reports the largest deviation from the exact sweep,
// which it can show as a labelled line.
#pragma once

#include "commands/helix/helix_surf_keys.h"
#include "framework/commands/cmd_operator_base.h"
#include "framework/commands/deviation_marker.h"
#include "kernel/base/line.h"
#include "kernel/base/surface.h"
#include "kernel/nurbs/nurbs_curve3d.h"

class KAM_HelixSurfOperator : public KAM_CmdOperatorBase {
    KAM_DECLARE_KIND(KAM_HelixSurfOperator, "KAM_CmdOperatorBase", "KAM_EventSubscriber")

public:
    static constexpr int kAxisFree = helix_surf::kAxisFree;
    static constexpr int kAxisX = helix_surf::kAxisX;
    static constexpr int kAxisY = helix_surf::kAxisY;
    static constexpr int kAxisZ = helix_surf::kAxisZ;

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

    bool HasDeviationDisplay() const { return m_marker.IsShown(); }

private:
    void RemoveDeviationDisplay(bool redraw);

    // The last sweep and what it was made from, the profile as a copy: a step that changes none of
    // it (OK after the preview, a keystroke that leaves the value as it was) takes its results
    // again instead of sweeping and measuring anew. Only a plain NURBS profile is compared.
    struct LastSweep {
        KAM_NurbsCurve3d_ptr profile;
        KAM_Point3d startLimit, endLimit;
        KAM_Line axis;
        double from = 0.0, to = 0.0, lift = 0.0;
        bool made = false;
        KAM_ObjectArray<KAM_Surface_ptr> surfaces;
        double deviation = 0.0;
        KAM_Point3d resultPosition, exactPosition;
    };
    LastSweep m_last;

    KAM_ObjListParameter_ptr m_curve, m_stopPointSelection;
    KAM_ValueParameter_ptr m_pointOnAxis, m_typeOfAxis, m_directionOfAxis, m_useStopPoint, m_stopPoint, m_liftAngle,
        m_from, m_to, m_positionMin, m_positionMax, m_deviation, m_deviationExact, m_deviationResult;
    bool m_fetched = false;
    KAM_DeviationMarker m_marker;
};
KAM_DECLARE_PTR(KAM_HelixSurfOperator);
