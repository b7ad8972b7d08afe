// KAM_Rhino_Dialog, a widget dialog that watches the host's document events for its whole life, and
// KAM_WebGL_Dialog, the export plug-in's one window: the page options of a WebGL export.
#pragma once

#include <string>

#include "Rhino_WebGLPlugIn/active_viewport_display.h"
#include "core/wstring.h"
#include "platform/rhino/rhino_event_watcher.h"
#include "ui/choice_box.h"
#include "ui/combo_box.h"
#include "ui/dialog.h"
#include "ui/edit.h"
#include "ui/static.h"

class KAM_Rhino_Dialog : public KAM_Dialog, public CRhinoEventWatcher {
public:
    // The watcher is registered and enabled at once, before the window exists.
    KAM_Rhino_Dialog(CWnd* parent, const wchar_t* title, int flags);
    ~KAM_Rhino_Dialog() override;

    virtual void OnDocumentOpened() {}
    virtual void OnDocumentClosed() {}
    // A change of the document's material table: the event's kind and the material's index.
    virtual void OnMaterialTableEvent(material_event, int) {}

    void OnEndOpenDocument(CRhinoDoc&, const wchar_t*, bool, bool) override { OnDocumentOpened(); }
    void OnCloseDocument(CRhinoDoc&) override { OnDocumentClosed(); }
    void MaterialTableEvent(material_event event, const CRhinoMaterialTable&, int index, const ON_Material*) override {
        OnMaterialTableEvent(event, index);
    }

    // EnableWindow with the flag on every child window in z-order, then the dialog repainted at once.
    void EnableAllControls(bool enable);

protected:
    void PostNcDestroy() override;
    void StopWatching();
};

// The active document's title cut before its last '.'; the whole title without one; empty without a
// document. The title is the saved model's file name, empty for a new one.
KAM_WString GetActiveDocumentBaseName();

// The page's author link: empty for kind 3 (no link); with neither "://" nor "mailto:" in it,
// "mailto:" before it for kind 1 and "http://" for kind 2; otherwise as typed. Empty stays empty.
std::wstring KAM_CompleteLink(const std::wstring& link, int kind);

class KAM_WebGL_Dialog : public KAM_Rhino_Dialog {
public:
    static constexpr int kFileMode = 1;
    static constexpr int kEmailMode = 2;

    explicit KAM_WebGL_Dialog(CWnd* parent);
    ~KAM_WebGL_Dialog() override;

    void Refresh() override;
    void CreateControls(ETSLayoutPane& pane) override { BuildContents(pane); }
    void BuildContents(ETSLayoutPane& pane);
    void UnsubscribeAll() override;
    void OnDocumentOpened() override;
    void OnCommandHook(int code, int id, NMHDR* record) override;
    // Every tick: the estimate from the counter's four counts; the label is rewritten only when the
    // value changed; the next tick in 500 ms.
    void OnTimerTick() override;
    // Ok: the export. In file mode the save dialog asks for the page's path (the last one first);
    // nothing is written when it is not confirmed.
    void OnOkHook() override { OnApply(); }
    void OnApply();
    // One page of the active document seen from the active view at the path; false when the path
    // cannot be written (after a message box) or the page cannot be begun.
    bool ExportPage(const wchar_t* path);

    // Called at every show: controls enabled, mode, title and author defaults, window title, the zip
    // box and the size label.
    void SetExportMode(int mode);
    int GetExportMode() const { return m_exportMode; }
    void SetHelpTopic(const wchar_t* url) { m_helpTopic = url ? url : L""; }
    // The F1 request: the command's help page through HTML Help; handled.
    BOOL OnHelpInfo();
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    const KAM_WString& GetRememberedTitle() const { return m_rememberedTitle; }
    const KAM_WString& GetRememberedAuthor() const { return m_rememberedAuthor; }
    const KAM_ActiveViewportDisplay& GetViewportDisplay() const { return m_viewportDisplay; }
    float GetLastEstimate() const { return m_lastEstimate; }

private:
    KAM_Static m_titleLabel, m_authorLabel, m_styleLabel, m_sizeLabel, m_textureLabel, m_variantsLabel;
    KAM_Edit m_titleEdit, m_authorEdit, m_linkEdit;
    KAM_ComboBox m_styleBox, m_linkKindBox, m_textureBox, m_variantsBox;
    KAM_CheckBox m_zipCheck, m_notesCheck, m_dotsCheck, m_turntableCheck;
    int m_exportMode = kFileMode;
    float m_lastEstimate = 0.0f;
    KAM_ActiveViewportDisplay m_viewportDisplay;
    KAM_WString m_rememberedTitle;
    KAM_WString m_rememberedAuthor;
};
