// The widgets and steps the three blend dialogs share.
#include "commands/blend/shared/blend_dialog_parts.h"

namespace blend_dialog {

void CreateLatch(KAM_Button& button, CWnd* owner, const wchar_t* text) {
    (void)button.Create(owner, text);
    button.SetCheckMode(false);
}

void PlaceContinuityRadios(KAM_RadioBox& radios, CWnd* owner) {
    radios.Place(owner);
    (void)radios.AddContinuityButtons();
    radios.SetHeight(kRowHeight);
}

ETSLayoutPane& ContinuityPane(KAM_Dialog& dialog, ETSLayoutPane& parent, KAM_GroupBox& group, KAM_RadioBox& radios) {
    ETSLayoutPane& pane = Framed(dialog, parent, group, ETSLayoutOrientation::Vertical, ETS_GROW_HORZ);
    for (int v = 0; v < radios.GetButtonCount(); ++v) (void)dialog.AddItem(pane, &radios.Button(v), ETS_GROW_HORZ);
    return pane;
}

void CreateValueBox(KAM_Static& value, CWnd* owner) {
    (void)value.Create(owner, L"");
    (void)value.ModifyStyleEx(0, WS_EX_STATICEDGE | WS_EX_RIGHT);
}

void KAM_BlendShapeGroup::CreateFrame(CWnd* owner) {
    (void)group.Create(owner, L"Shape");
    (void)factorLabels[0].Create(owner, L"Factor 1");
    (void)factorLabels[1].Create(owner, L"Factor 2");
    (void)factorLock.Create(owner);
    (void)ratioLabels[0].Create(owner, L"Ratio 1");
    (void)ratioLabels[1].Create(owner, L"Ratio 2");
    (void)ratioLock.Create(owner);
}

void KAM_BlendShapeGroup::CreateSliders(CWnd* owner, int side) {
    (void)factorSliders[side & 1].Create(owner);
    (void)ratioSliders[side & 1].Create(owner);
}

void KAM_BlendShapeGroup::Layout(KAM_Dialog& dialog, ETSLayoutPane& parent) {
    ETSLayoutPane& shape = Framed(dialog, parent, group, ETSLayoutOrientation::Vertical, ETS_GROW_HORZ);
    auto row = [&](KAM_Static* labels, KAM_SliderEdit* sliders, KAM_LockButton& lock) {
        ETSLayoutPane& line = shape.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ);
        ETSLayoutPane& names = line.AddPane(ETSLayoutOrientation::Vertical, ETS_NORESIZE);
        ETSLayoutPane& values = line.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW_HORZ);
        for (int s = 0; s < 2; ++s) {
            (void)dialog.AddItem(names, &labels[s], ETS_NORESIZE);
            (void)dialog.AddItem(values, &sliders[s], ETS_GROW_HORZ);
        }
        (void)dialog.AddItem(line, &lock, ETS_GROW_VERT);
    };
    row(factorLabels, factorSliders, factorLock);
    row(ratioLabels, ratioSliders, ratioLock);
}

}  // namespace blend_dialog
