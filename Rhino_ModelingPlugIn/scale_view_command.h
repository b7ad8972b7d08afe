// TQScaleView: stretches the active view horizontally or vertically in steps, fits a view's frustum
// to a dragged window, or makes the view undistorted again, directly on the host's viewport.
#pragma once

#include "ui/shell/rhino_command.h"

class CCommandKAMScaleView : public KAM_CRhinoCommand {
public:
    static constexpr double kStep = 0.95;
    static constexpr double kDefaultLens = 50.0;

    CCommandKAMScaleView() : KAM_CRhinoCommand(false, false) {}
    ON_UUID CommandUUID() const override;
    const wchar_t* EnglishCommandName() override { return L"TQScaleView"; }
    // Success in every case; no active view, a cancelled window and one of no width or height change
    // nothing.
    result RunCommand(const CRhinoCommandContext& context) override;
    void PrepareHelpUrl() override { (void)BuildHelpUrl(KAM_WString(L"KAM_ScaleView.htm")); }

    // The lens saved by the first window scaling since start or the last Equal run.
    static double SavedLens();
    static bool LensSaved();
};
