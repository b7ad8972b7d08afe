// KAM_FlangeOperator: the model side of the Flange command. Its list "KAMFlange" holds the edges, the
// chaining tolerances, the direction (surface normal, a world axis or a free vector), the length,
// the tilt angle and the side options; each step chains the edges and grows one flange per chain.
#pragma once

#include "commands/patches/flange_keys.h"
#include "core/array.h"
#include "framework/commands/cmd_operator_base.h"
#include "kernel/base/point3d.h"
#include "kernel/creators/flange_surface_creator.h"

class KAM_FlangeOperator : public KAM_CmdOperatorBase {
    KAM_DECLARE_KIND(KAM_FlangeOperator, "KAM_CmdOperatorBase", "KAM_EventSubscriber")

public:
    static constexpr int kModeNormal = flange::kModeNormal;
    static constexpr int kModeX = flange::kModeX;
    static constexpr int kModeY = flange::kModeY;
    static constexpr int kModeZ = flange::kModeZ;
    static constexpr int kModeVector = flange::kModeVector;

    void DefineParameters() override;
    // "SelectEdges" holds at least one object.
    bool CanExecute(const char* stepName, int mode) override;
    // 0 with one surface feature per built surface; 2 when nothing was built. Every chain that could
    // not be flanged is named on the command line, and the others are kept.
    int Execute(int mode) override;
    void Close() override;

    // Binds the typed members at the first call.
    void FetchParameters();
    // The creator's inputs as the parameters give them (the strips of the selected edges included).
    void SetUpCreator(KAM_FlangeSurfaceCreator& creator) const;
    // Whether each chain of the last step was built, in chain order.
    const KAM_Array<bool>& GetChainsBuilt() const { return m_chainsBuilt; }

private:
    KAM_ObjListParameter_ptr m_edges;
    KAM_ValueParameter_ptr m_directionMode, m_gapTolerance, m_angleTolerance, m_direction, m_length, m_angle,
        m_bothSides, m_singleSurface, m_invert;
    KAM_Array<bool> m_chainsBuilt;
    bool m_fetched = false;
};
KAM_DECLARE_PTR(KAM_FlangeOperator);
