// The user-interface layer's resources.
#include "ui/ui_resources.h"

#include "ui/dialog.h"
#include "ui/selection_list.h"

void KAM_RegisterUiResources(AFX_MODULE_STATE& s) {
    (void)s.RegisterDialogTemplate(KAM_Dialog::kResizableTemplate, L"Dialog",
                                   WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, 0, 0, 78, 63);
    (void)s.RegisterDialogTemplate(KAM_Dialog::kFixedTemplate, L"Dialog", WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 100,
                                   75);
    (void)s.RegisterIcon(KAM_Dialog::kDialogIcon, 16, 16);
    (void)s.RegisterBitmap(KAM_Dialog::kHeaderBitmap, 66, 43);
    (void)s.RegisterIcon(KAM_Dialog::kUndoIcon, 16, 16);
    (void)s.RegisterIcon(KAM_Dialog::kRedoIcon, 16, 16);
    // The selection lists: the list takes the placeholder's place.
    constexpr UINT list = KAM_Dlg_SelectionList::kTemplateId;
    (void)s.RegisterDialogTemplate(list, L"Selection", WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 132, 214,
                                   L"MS Shell Dlg", 8);
    (void)s.AddDialogItem(list, L"Button", L"OK", IDOK, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 79, 197,
                          50, 14);
    (void)s.AddDialogItem(list, L"Button", L"Cancel", IDCANCEL, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 3,
                          197, 50, 14);
    (void)s.AddDialogItem(list, L"Static", L"Statisch", KAM_Dlg_SelectionList::kPlaceholderId, WS_CHILD | WS_VISIBLE, 3,
                          3, 126, 190);
}
