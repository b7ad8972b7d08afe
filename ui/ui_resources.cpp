// The user-interface layer's resources.
#include "ui/ui_resources.h"

#include "ui/dialog.h"

void KAM_RegisterUiResources(AFX_MODULE_STATE& s) {
    (void)s.RegisterDialogTemplate(KAM_Dialog::kResizableTemplate, L"Dialog",
                                   WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, 0, 0, 78, 63);
    (void)s.RegisterDialogTemplate(KAM_Dialog::kFixedTemplate, L"Dialog", WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 100,
                                   75);
    (void)s.RegisterIcon(KAM_Dialog::kDialogIcon, 16, 16);
    (void)s.RegisterBitmap(KAM_Dialog::kHeaderBitmap, 66, 43);
    (void)s.RegisterIcon(KAM_Dialog::kUndoIcon, 16, 16);
    (void)s.RegisterIcon(KAM_Dialog::kRedoIcon, 16, 16);
}
