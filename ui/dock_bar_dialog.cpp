// The dock-bar page base.
#include "ui/dock_bar_dialog.h"

#include <cwchar>

IMPLEMENT_DYNCREATE(KAM_DockBarDialog, CRhinoUiDockBarDialog)

KAM_DockBarDialog::KAM_DockBarDialog() {
    Register();
    Enable(true);
}

KAM_DockBarDialog::KAM_DockBarDialog(UINT templateId) : CRhinoUiDockBarDialog(templateId) {
    Register();
    Enable(true);
}

KAM_DockBarDialog::~KAM_DockBarDialog() {
    Enable(false);
    UnRegister();
}

void KAM_DockBarDialog::OnDocumentOpened(CRhinoDoc&, const wchar_t*, bool, bool) {}

void KAM_DockBarDialog::OnMaterialTableEvent(material_event, const CRhinoMaterialTable&, int, const ON_Material*) {}

CRhinoUiDockBar* KAM_DockBarDialog::OwnBar() const {
    for (CRhinoUiDockBar* bar : CRhinoUiDockBarManager::Bars())
        if (bar && bar->ClientWnd() == this) return bar;
    return nullptr;
}

void KAM_DockBarDialog::OnEndOpenDocument(CRhinoDoc& doc, const wchar_t* fileName, bool merge, bool reference) {
    OnDocumentOpened(doc, fileName, merge, reference);
}

void KAM_DockBarDialog::MaterialTableEvent(material_event event, const CRhinoMaterialTable& table, int index,
                                           const ON_Material* old) {
    OnMaterialTableEvent(event, table, index, old);
}

void KAM_DockBarDialog::OnBeginCommand(const CRhinoCommand& command, const CRhinoCommandContext&) {
    const wchar_t* name = const_cast<CRhinoCommand&>(command).EnglishCommandName();
    if (!name || wcscasecmp(name, L"FullScreen") != 0) return;
    const CRhinoUiDockBar* bar = OwnBar();
    if (!bar) return;
    const ON_UUID id = bar->BarId();
    if (RhinoUiDockBarManager().IsDockBarVisible(id)) (void)RhinoUiDockBarManager().ShowDockBar(id, false, false);
}
