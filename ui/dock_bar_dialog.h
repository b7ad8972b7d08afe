// KAM_DockBarDialog: the base of the plug-in's pages in host dock bars. The page is the bar's client
// dialog and watches the host's events for as long as it exists: a finished document open reaches its
// OnDocumentOpened hook, a material table change its OnMaterialTableEvent hook, and the host's
// "FullScreen" command hides the page's own bar.
#pragma once

#include "platform/rhino/rhino_event_watcher.h"
#include "platform/rhino/rhino_ui_dock_bar.h"

class KAM_DockBarDialog : public CRhinoUiDockBarDialog, public CRhinoEventWatcher {
    DECLARE_DYNCREATE(KAM_DockBarDialog)

public:
    // The template of a page made with one: 181 x 199 units holding one black frame (3114).
    static constexpr UINT kTemplateId = 3010;
    static constexpr UINT kFrameId = 3114;

    // Construction: without a template, or with kTemplateId; either way the watcher is registered
    // and enabled, and disabled and unregistered first thing at destruction.
    KAM_DockBarDialog();
    explicit KAM_DockBarDialog(UINT templateId);
    ~KAM_DockBarDialog() override;

    // The page's hooks; nothing in the base.
    virtual void OnDocumentOpened(CRhinoDoc& doc, const wchar_t* fileName, bool merge, bool reference);
    virtual void OnMaterialTableEvent(material_event event, const CRhinoMaterialTable& table, int index,
                                      const ON_Material* old);

    // The bar whose client this page is; null before the host has made it.
    CRhinoUiDockBar* OwnBar() const;

    // Watcher notifications the page answers.
    void OnEndOpenDocument(CRhinoDoc& doc, const wchar_t* fileName, bool merge, bool reference) override;
    void MaterialTableEvent(material_event event, const CRhinoMaterialTable& table, int index,
                            const ON_Material* old) override;
    void OnCreateView(CRhinoView*) override {}
    void OnSetActiveView(CRhinoView*) override {}
    // "FullScreen" (case aside) hides the page's bar when it is visible.
    void OnBeginCommand(const CRhinoCommand& command, const CRhinoCommandContext& context) override;
};
